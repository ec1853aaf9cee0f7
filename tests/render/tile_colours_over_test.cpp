// A cached tile written straight into a picture in its colours laid over the background gives the
// pixels that drawing the decoded tile over that background gives, byte for byte: for colours of
// every alpha over opaque and translucent backgrounds, with the tile partly off the picture.
#include "render/frame/tile_colours_over.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/stamps/pixel_blend.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"

namespace Vantir {
namespace {

constexpr int32_t kTile = 48;
constexpr int32_t kWidth = 70, kHeight = 50;

// A premultiplied pixel of alpha `a` whose colour bytes do not exceed it.
uint32_t Premultiplied(std::mt19937& rng, uint32_t a) {
  const auto channel = [&] { return a == 0 ? 0u : uint32_t(rng() % (a + 1)); };
  return channel() | channel() << 8 | channel() << 16 | a << 24;
}

std::vector<uint32_t> PixelsOf(Image& image) {
  ImageLock lock;
  EXPECT_TRUE(lock.Lock(&image));
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) out.push_back(LoadPixel(lock.data + int64_t{y} * lock.stride + x * 4));
  return out;
}

class TileColoursOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SmallBlockPool::Start();
    ASSERT_TRUE(cache.Configure(TileFormat{kTile, kTile, 4, kTile * 4}, Color{0, 0, 0, 0}));
    store = cache.GetStore(1, true);
    ASSERT_NE(store, nullptr);
  }
  void TearDown() override {
    cache.Clear();
    SmallBlockPool::Shutdown();
  }
  TileCache cache;
  TileStore* store = nullptr;
};

TEST_F(TileColoursOverTest, WrittenTilesMatchTilesDrawnOver) {
  std::mt19937 rng(77);
  // Tiles of 64 colours in stripes of a few pixels (each tile a palette stream), the alphas
  // covering 0 .. 255 over the tiles; and a tile of one translucent colour.
  std::vector<std::vector<uint32_t>> tiles;
  for (int t = 0; t < 5; ++t) {
    uint32_t colours[kMaxPaletteColors];
    for (int i = 0; i < kMaxPaletteColors; ++i) colours[i] = Premultiplied(rng, uint32_t(t * 64 + i) % 256);
    std::vector<uint32_t> px(kTile * kTile);
    for (size_t i = 0; i < px.size(); ++i) px[i] = colours[(i / 3 + i / kTile) % kMaxPaletteColors];
    tiles.push_back(px);
  }
  tiles.push_back(std::vector<uint32_t>(kTile * kTile, Premultiplied(rng, 90)));

  const Color backgrounds[] = {{201, 185, 122, 255}, {12, 40, 90, 255}, {255, 255, 255, 255}, {80, 160, 30, 128}};
  // Where the tile's top-left corner goes: inside the picture and across each of its edges.
  const PointI places[] = {{5, 1}, {-20, -9}, {40, 20}, {-3, 30}};
  TileColoursOver over;
  for (size_t t = 0; t < tiles.size(); ++t) {
    std::vector<uint32_t> px = tiles[t];
    ASSERT_TRUE(cache.StoreTile(store, t, reinterpret_cast<uint8_t*>(px.data())));
    const TileStore::Entry entry = store->Find(t);
    ASSERT_TRUE(entry.kind == TileStore::kSolid ||
                (entry.kind == TileStore::kBlob && (entry.blob->Encoding() == TileBlob::kPalette ||
                                                    entry.blob->Encoding() == TileBlob::kLz4Palette)));
    Image tile;
    ASSERT_TRUE(tile.Create(kTile, kTile, ImageBase::kBgraPremultiplied));
    {
      ImageLock lock;
      ASSERT_TRUE(lock.Lock(&tile));
      ASSERT_EQ(cache.DecodeTile(store, t, lock.data) == TileCache::kNotCached, false);
    }
    for (const Color& background : backgrounds) {
      for (const PointI& at : places) {
        Image drawn, written;
        Canvas drawnCanvas, writtenCanvas;
        ASSERT_TRUE(drawn.Create(kWidth, kHeight, ImageBase::kBgraPremultiplied) && drawnCanvas.BindImage(&drawn));
        ASSERT_TRUE(written.Create(kWidth, kHeight, ImageBase::kBgraPremultiplied) && writtenCanvas.BindImage(&written));
        drawnCanvas.BeginDraw();
        drawnCanvas.Clear(background);
        drawnCanvas.DrawImage(&tile, RectF{float(at.x), float(at.y), float(at.x), float(at.y)}, RectI{}, 1.0f);
        drawnCanvas.EndDraw();

        writtenCanvas.BeginDraw();
        writtenCanvas.Clear(background);
        Canvas::PixelWrites pixels;
        ASSERT_TRUE(writtenCanvas.BeginPixelWrites(&pixels));
        const RectI shown{std::max(at.x, 0), std::max(at.y, 0), std::min(at.x + kTile, kWidth),
                          std::min(at.y + kTile, kHeight)};
        const RectI window = shown.Moved(PointI{-at.x, -at.y});
        const TileCache::DecodeResult result = cache.DecodeTileWindow(
            store, t, window, [&](uint32_t* colours, int n) { return over.Map(colours, n, background); },
            pixels.data + int64_t{shown.top} * pixels.stride + shown.left * 4, pixels.stride);
        writtenCanvas.EndPixelWrites();
        writtenCanvas.EndDraw();
        ASSERT_TRUE(result == TileCache::kDecoded || result == TileCache::kSolid);

        const std::vector<uint32_t> a = PixelsOf(drawn), b = PixelsOf(written);
        for (size_t i = 0; i < a.size(); ++i) {
          ASSERT_EQ(a[i], b[i]) << "tile " << t << " background alpha " << int(background.a) << " at (" << at.x
                                << ", " << at.y << "), pixel " << i % kWidth << ", " << i / kWidth;
        }
      }
    }
  }
}

}  // namespace
}  // namespace Vantir
