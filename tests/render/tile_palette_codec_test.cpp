// Palette run-length codec: the worked example, run forms, palette limits, round trips of random
// tiles, windows decoded in other colours and the decoder's refusal of damaged streams.
#include "render/tiles/tile_palette_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {
namespace {

// Encodes pixels into a palette run-length stream, decodes it whole or through a window, and
// compares the result with the source. A stream holds the run bytes, zeros up to a multiple of 4,
// the palette at 4 bytes a colour and the colour count in the last byte; a tile of one colour is
// just its 4 bytes. Decoding a window takes two steps: PaletteRleColours reads the palette, then
// the caller passes one replacement colour for each index. Refusals show as 0 or false, and the
// last test holds blended windows against a canvas.
constexpr uint32_t kA = 0xFF302010;  // bytes 10 20 30 FF
constexpr uint32_t kB = 0xFF030201;  // bytes 01 02 03 FF

// A stride of 0 means rows without padding; any other value is taken as given, which lets a test
// build an invalid format on purpose.
TileFormat Fmt(int w, int h, int stride = 0) { return TileFormat{w, h, 4, stride ? stride : 4 * w}; }

std::vector<uint8_t> Pixels(const TileFormat& f, const std::vector<uint32_t>& px) {
  // Row padding keeps the value 0xEE, so an encoder that read it would produce an extra colour,
  // and a decoder that copied instead of zeroing would be noticed.
  std::vector<uint8_t> out(static_cast<size_t>(f.RawSize()), 0xEE);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) std::memcpy(&out[y * f.stride + x * 4], &px[y * f.width + x], 4);
  return out;
}

std::vector<uint8_t> Encode(const TileFormat& f, const std::vector<uint8_t>& pixels) {
  // Twice the raw size plus 512 leaves ample room for the runs, a full palette of 256 bytes and
  // the count. A refusal returns 0 and so gives an empty vector, which callers check for.
  std::vector<uint8_t> out(static_cast<size_t>(f.RawSize()) * 2 + 512);
  const int32_t n = EncodePaletteRle(f, pixels.data(), out.data(), static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(TilePaletteCodec, WorkedExampleEncodesAndDecodes) {
  const TileFormat f = Fmt(4, 1);
  const auto pixels = Pixels(f, {kA, kA, kA, kB});
  const auto stream = Encode(f, pixels);
  // 0x40 0x03 is colour 0 with one length byte, 3; 0x01 is a single pixel of colour 1; 0x00 pads
  // the runs to 4 bytes. The two colours follow in order of first appearance, then the count 2.
  const std::vector<uint8_t> expected = {0x40, 0x03, 0x01, 0x00, 0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0xFF, 0x02};
  EXPECT_EQ(stream, expected);

  std::vector<uint8_t> back(16, 0x77);
  EXPECT_EQ(DecodePaletteRle(f, stream.data(), static_cast<int32_t>(stream.size()), back.data()), 16);
  EXPECT_EQ(back, pixels);

  // With one colour there are no runs and no count: the stream is the pixel alone, and the tile's
  // size comes from the format.
  const auto single = Encode(f, Pixels(f, {kA, kA, kA, kA}));
  EXPECT_EQ(single, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
  const auto one = Encode(Fmt(1, 1), Pixels(Fmt(1, 1), {kB}));
  EXPECT_EQ(one, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0xFF}));
}

// The run bytes of a two-colour row: `n` pixels of A then one B.
std::vector<uint8_t> RunBytes(int n) {
  const TileFormat f = Fmt(n + 1, 1);
  std::vector<uint32_t> px(static_cast<size_t>(n) + 1, kA);
  px.back() = kB;
  auto s = Encode(f, Pixels(f, px));
  // Strip the trailing run of B (1 byte), padding, palette (8) and count (1).
  const size_t palette = 9;
  // For n = 3 the stream has 13 bytes, and taking off 9 leaves 40 03 01 00. The loop drops the
  // padding and stops at B's 0x01, which is then removed too, leaving 40 03.
  size_t runsAndPad = s.size() - palette;
  std::vector<uint8_t> runs(s.begin(), s.begin() + static_cast<long>(runsAndPad));
  while (!runs.empty() && runs.back() == 0) runs.pop_back();  // padding (index 0 runs end with 0x01 here)
  runs.pop_back();                                            // the run of B: byte 0x01
  return runs;
}

TEST(TilePaletteCodec, RunFormsFollowTheLength) {
  // The top two bits of a run's first byte give the number of length bytes, 0 to 3, and the low
  // six the palette index. Lengths are little-endian, so 256 is 00 01. Two pixels are written as
  // two single runs, which takes no more room than a run with a length byte.
  struct Case {
    int length;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, {0x00}},
      {2, {0x00, 0x00}},
      {3, {0x40, 0x03}},
      {255, {0x40, 0xFF}},
      {256, {0x80, 0x00, 0x01}},
      {65535, {0x80, 0xFF, 0xFF}},
      {65536, {0xC0, 0x00, 0x00, 0x01}},
  };
  for (const auto& c : cases) EXPECT_EQ(RunBytes(c.length), c.bytes) << "length " << c.length;
}

TEST(TilePaletteCodec, RunCrossesRowsAndPaddingIsZeroed) {
  // 3 x 2 tile with stride 20 (8 bytes of padding per row): A A A / A A B -> one run of 5.
  const TileFormat f = Fmt(3, 2, 20);
  // The 0xEE padding between the rows must not break the run: a single run of 5 shows that the
  // encoder steps over it.
  const auto pixels = Pixels(f, {kA, kA, kA, kA, kA, kB});
  const auto stream = Encode(f, pixels);
  ASSERT_GE(stream.size(), 3u);
  EXPECT_EQ(stream[0], 0x40);
  EXPECT_EQ(stream[1], 5);
  EXPECT_EQ(stream[2], 0x01);

  // Filled with a non-zero value so that padding the decoder failed to clear would show.
  std::vector<uint8_t> back(40, 0xAB);
  ASSERT_EQ(DecodePaletteRle(f, stream.data(), static_cast<int32_t>(stream.size()), back.data()), 40);
  for (int y = 0; y < 2; ++y) {
    for (int i = 12; i < 20; ++i) EXPECT_EQ(back[y * 20 + i], 0) << "padding byte " << i << " of row " << y;
    // Only the 12 pixel bytes of a row are compared, because the source padding is 0xEE and the
    // decoded padding is 0.
    EXPECT_EQ(std::memcmp(&back[y * 20], &pixels[y * 20], 12), 0);
  }
  // The single-colour form zeroes padding too.
  const uint8_t solid[4] = {1, 2, 3, 4};
  std::fill(back.begin(), back.end(), 0xAB);
  ASSERT_EQ(DecodePaletteRle(f, solid, 4, back.data()), 40);
  // With a stride of 20, bytes 12 to 19 and 32 to 39 are padding, so bytes 15 and 39 must be 0
  // although the colour has no zero byte.
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[15], 0);
  EXPECT_EQ(back[39], 0);
}

TEST(TilePaletteCodec, PaletteHoldsAtMostSixtyFourColours) {
  const TileFormat f = Fmt(65, 1);
  std::vector<uint32_t> px(65);
  for (uint32_t i = 0; i < 65; ++i) px[i] = 0xFF000000u | i;
  std::vector<uint8_t> out(4096);
  // The 65th colour makes the encoder give up with 0. A caller then has to keep the tile in some
  // other form.
  EXPECT_EQ(EncodePaletteRle(f, Pixels(f, px).data(), out.data(), 4096), 0);

  px[64] = px[63];  // 64 colours
  const auto pixels = Pixels(f, px);
  const int32_t n = EncodePaletteRle(f, pixels.data(), out.data(), 4096);
  ASSERT_GT(n, 0);
  // The count is stored as it is, 64, while the indices run from 0 to 63 and so just fit into six
  // bits.
  EXPECT_EQ(out[n - 1], 64);
  std::vector<uint8_t> back(pixels.size());
  EXPECT_EQ(DecodePaletteRle(f, out.data(), n, back.data()), 260);
  EXPECT_EQ(back, pixels);
}

TEST(TilePaletteCodec, EncoderRespectsCapacity) {
  const TileFormat f = Fmt(8, 8);
  std::vector<uint32_t> px(64);
  // All 64 values differ, so each pixel is a run of its own and the palette is full. 64 run bytes
  // are already a multiple of 4 and need no padding.
  for (uint32_t i = 0; i < 64; ++i) px[i] = 0xFF000000u | (i * 7);
  const auto pixels = Pixels(f, px);
  // 64 one-byte runs + 256 palette bytes + count = 321 bytes.
  std::vector<uint8_t> out(321);
  // One byte short is refused with 0, the same answer as for too many colours; a stream cut to fit
  // is not returned.
  EXPECT_EQ(EncodePaletteRle(f, pixels.data(), out.data(), 320), 0);
  EXPECT_EQ(EncodePaletteRle(f, pixels.data(), out.data(), 321), 321);
}

// `count` pixels in runs of up to a random length below `longest`, each of one of `colours` colours.
std::vector<uint32_t> RandomRuns(std::mt19937& rng, int count, int colours, int longest) {
  const int maxRun = 1 + static_cast<int>(rng() % static_cast<uint32_t>(longest));
  std::vector<uint32_t> px;
  while (px.size() < static_cast<size_t>(count)) {
    // The factor spreads the index over the three colour bytes, and different indices below 64
    // give different values, so a tile has at most `colours` colours. Neighbouring runs may draw
    // the same colour and merge into one longer than maxRun.
    const uint32_t c = 0x80000000u | (rng() % static_cast<uint32_t>(colours)) * 0x010305u;
    const int run = 1 + static_cast<int>(rng() % static_cast<uint32_t>(maxRun));
    // The last run is cut off where needed, so the result has exactly `count` pixels.
    for (int i = 0; i < run && px.size() < static_cast<size_t>(count); ++i) px.push_back(c);
  }
  return px;
}

TEST(TilePaletteCodec, RandomTilesRoundTrip) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + static_cast<int>(rng() % 70);
    const int h = 1 + static_cast<int>(rng() % 40);
    // Padding of 0, 4 or 8 bytes a row.
    const int pad = static_cast<int>(rng() % 3) * 4;
    const TileFormat f = Fmt(w, h, 4 * w + pad);
    const std::vector<uint32_t> px = RandomRuns(rng, w * h, 1 + static_cast<int>(rng() % 64), 300);
    auto pixels = Pixels(f, px);
    // The decoder writes zeros into padding, so the 0xEE left by Pixels is cleared first;
    // otherwise the comparison of whole buffers would fail on any padded tile.
    for (int y = 0; y < h; ++y) std::memset(&pixels[y * f.stride + 4 * w], 0, static_cast<size_t>(pad));
    const auto stream = Encode(f, pixels);
    ASSERT_GT(stream.size(), 0u);
    std::vector<uint8_t> back(pixels.size(), 0x5A);
    ASSERT_EQ(DecodePaletteRle(f, stream.data(), static_cast<int32_t>(stream.size()), back.data()), f.stride * h)
        << "round " << round;
    ASSERT_EQ(back, pixels) << "round " << round;
  }
}

// A window of a tile decoded in colours of the caller's is the tile decoded whole, cropped, each
// pixel in the colour given for its palette index; nothing beyond the window is written.
TEST(TilePaletteCodec, AWindowDecodesInTheGivenColours) {
  std::mt19937 rng(4321);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + static_cast<int>(rng() % 60);
    const int h = 1 + static_cast<int>(rng() % 40);
    const TileFormat f = Fmt(w, h, 4 * w + static_cast<int>(rng() % 2) * 8);
    // Every tenth round has a single colour, so the 4-byte form without runs is sure to be covered
    // as well.
    const std::vector<uint32_t> px = RandomRuns(rng, w * h, 1 + static_cast<int>(rng() % (round % 10 == 0 ? 1 : 64)), 200);
    const auto stream = Encode(f, Pixels(f, px));
    ASSERT_GT(stream.size(), 0u);
    const int32_t length = static_cast<int32_t>(stream.size());
    uint32_t palette[kMaxPaletteColors];
    const int n = PaletteRleColours(stream.data(), length, palette);
    ASSERT_GT(n, 0) << "round " << round;
    uint32_t mapped[kMaxPaletteColors];
    // Inverting each colour makes the result differ from the source at every pixel, so a decoder
    // that ignored the given colours would fail.
    for (int i = 0; i < n; ++i) mapped[i] = ~palette[i];

    const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
    // Right and bottom may equal left and top. Such an empty window still has to succeed, writing
    // nothing.
    const RectI window{x0, y0, x0 + static_cast<int>(rng() % (w - x0 + 1)), y0 + static_cast<int>(rng() % (h - y0 + 1))};
    // The window's pixels in a picture of its own with a margin of two pixels round it.
    const int outW = window.right - window.left + 4, outH = window.bottom - window.top + 4;
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, 0x12345678u);
    // Starts two rows down and two pixels in, so writes beyond any side of the window land in the
    // margin and spoil the marker.
    uint8_t* at = reinterpret_cast<uint8_t*>(out.data() + 2 * outW + 2);
    ASSERT_TRUE(DecodePaletteRleWindow(f, stream.data(), length, mapped, window, at, outW * 4)) << "round " << round;
    for (int y = 0; y < outH; ++y) {
      for (int x = 0; x < outW; ++x) {
        const int tx = window.left + x - 2, ty = window.top + y - 2;
        const bool inside = tx >= window.left && tx < window.right && ty >= window.top && ty < window.bottom;
        const uint32_t expected = inside ? ~px[static_cast<size_t>(ty) * w + tx] : 0x12345678u;
        ASSERT_EQ(out[static_cast<size_t>(y) * outW + x], expected) << "round " << round << " at " << tx << ", " << ty;
      }
    }
  }
}

TEST(TilePaletteCodec, DecoderRejectsDamagedStreams) {
  const TileFormat f = Fmt(4, 1);
  const std::vector<uint8_t> good = {0x40, 0x03, 0x01, 0x00, 0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0xFF, 0x02};
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    TileFormat format;
  };
  // Copies the good stream and changes one byte, so each case made with it differs from a valid
  // stream in a single place.
  auto with = [&](size_t i, uint8_t v) {
    auto s = good;
    s[i] = v;
    return s;
  };
  // Each entry breaks one rule. Count 3 would need 12 palette bytes and the count, all 13 bytes,
  // with none left for runs. Index 2 is one past the last of two colours. Eight run bytes of which
  // three are used leave five, more than padding can account for. 0xC0 as the last run byte would
  // take its three length bytes out of the palette. A stride of 8 is too short for 4 pixels.
  std::vector<Case> cases = {
      {"count 0", with(12, 0), f},
      {"count 65", with(12, 65), f},
      {"count larger than the stream", with(12, 3), f},
      {"index equal to N", with(2, 0x02), f},
      {"zero length", with(1, 0x00), f},
      {"run past the tile", with(1, 0x05), f},
      {"too few pixels", good, Fmt(6, 1)},
      {"non-zero bytes left before the palette", with(3, 0x01), f},
      {"runs end with 4 bytes left", {0x40, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30, 0xFF,
                                      0x01, 0x02, 0x03, 0xFF, 0x02}, f},
      {"length bytes reach into the palette", {0x00, 0x00, 0x00, 0xC0, 0x10, 0x20, 0x30, 0xFF, 0x01}, f},
      {"runs part not a multiple of 4", {0x40, 0x03, 0x01, 0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0xFF, 0x02}, f},
      {"shorter than a pixel", {0x01, 0x02, 0x03}, f},
      {"stream too big for a smaller tile", good, Fmt(3, 1)},
      {"invalid format", good, TileFormat{4, 1, 4, 8}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> pixels(64, 0);
    const int32_t length = static_cast<int32_t>(c.stream.size());
    EXPECT_EQ(DecodePaletteRle(c.format, c.stream.data(), length, pixels.data()), 0) << c.what;
    // A window of it is refused as well, however small, and even where its colours can be read.
    const uint32_t colours[kMaxPaletteColors] = {};
    EXPECT_FALSE(DecodePaletteRleWindow(c.format, c.stream.data(), length, colours, RectI{0, 0, 1, 1}, pixels.data(), 16))
        << c.what;
  }
  // A window not within the tile.
  const uint32_t colours[2] = {kA, kB};
  std::vector<uint8_t> pixels(64, 0);
  // The stream is good, so only the window can be at fault: right edge past 4, negative left,
  // bottom past 1, and right less than left.
  for (const RectI& window : {RectI{0, 0, 5, 1}, RectI{-1, 0, 2, 1}, RectI{0, 0, 1, 2}, RectI{2, 0, 1, 1}}) {
    EXPECT_FALSE(DecodePaletteRleWindow(f, good.data(), static_cast<int32_t>(good.size()), colours, window,
                                        pixels.data(), 16));
  }
}

TEST(TilePaletteCodec, DecoderSurvivesRandomGarbage) {
  std::mt19937 rng(99);
  const TileFormat f = Fmt(16, 16);
  std::vector<uint8_t> pixels(static_cast<size_t>(f.RawSize()));
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> s(1 + rng() % 200);
    for (auto& b : s) b = static_cast<uint8_t>(rng());
    const int32_t r = DecodePaletteRle(f, s.data(), static_cast<int32_t>(s.size()), pixels.data());
    // Garbage may happen to be valid, for example any 4 bytes, which read as one colour. So the
    // test asks for all or nothing in the return value rather than for a refusal.
    EXPECT_TRUE(r == 0 || r == f.RawSize());
  }
}

}  // namespace
}  // namespace Vantir

namespace Vantir {
namespace {

// A window laid over a picture (a base map under the chart) is the window decoded alone and drawn
// over the picture by a canvas, byte for byte: opaque colours replace, transparent ones leave, and
// the rest blend as the canvas blends them.
TEST(TilePaletteCodec, AWindowLaidOverAPictureIsTheWindowDrawnOverIt) {
  std::mt19937 rng(97);
  for (int round = 0; round < 60; ++round) {
    const int w = 8 + static_cast<int>(rng() % 60), h = 4 + static_cast<int>(rng() % 40);
    const TileFormat f = Fmt(w, h);
    const std::vector<uint32_t> px = RandomRuns(rng, w * h, 1 + static_cast<int>(rng() % 32), 200);
    const auto stream = Encode(f, Pixels(f, px));
    const int32_t length = static_cast<int32_t>(stream.size());
    uint32_t palette[kMaxPaletteColors];
    const int n = PaletteRleColours(stream.data(), length, palette);
    ASSERT_GT(n, 0);
    // Premultiplied colours: opaque, transparent and between.
    uint32_t colours[kMaxPaletteColors];
    for (int i = 0; i < n; ++i) {
      // Cycling through the three cases by index gives opaque, transparent and arbitrary alpha in
      // turn, so a palette of three or more colours holds the first two for certain.
      const uint32_t a = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : rng() % 256;
      // Each channel is drawn from 0 to the alpha, as premultiplied colours require; alpha 0
      // forces all channels to 0.
      const uint32_t r = a ? rng() % (a + 1) : 0, g = a ? rng() % (a + 1) : 0, b = a ? rng() % (a + 1) : 0;
      colours[i] = a << 24 | r << 16 | g << 8 | b;
    }
    const RectI window{0, 0, w, h};
    Image alone, under, laid;
    ASSERT_TRUE(alone.Create(w, h, ImageBase::kBgraPremultiplied) && under.Create(w, h, ImageBase::kBgraPremultiplied) &&
                laid.Create(w, h, ImageBase::kBgraPremultiplied));
    {
      // The braces end these locks before the canvas binds `under` and draws into it.
      ImageLock a, u, l;
      ASSERT_TRUE(a.Lock(&alone) && u.Lock(&under) && l.Lock(&laid));
      ASSERT_TRUE(DecodePaletteRleWindow(f, stream.data(), length, colours, window, a.data, a.stride));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // About half of the background is opaque and the rest has any alpha, so blending is
          // tested over both.
          const uint32_t ua = rng() % 2 ? 255 : rng() % 256;
          const uint32_t v = ua << 24 | (rng() % (ua + 1)) << 16 | (rng() % (ua + 1)) << 8 | (rng() % (ua + 1));
          // The same pixel goes into both pictures: `under` is drawn on by the canvas and `laid`
          // by the decoder, so any later difference comes from the blending.
          std::memcpy(u.data + y * u.stride + x * 4, &v, 4);
          std::memcpy(l.data + y * l.stride + x * 4, &v, 4);
        }
      ASSERT_TRUE(
          DecodePaletteRleWindow(f, stream.data(), length, colours, window, l.data, l.stride, PaletteLay::kOver));
    }
    Canvas canvas;
    ASSERT_TRUE(canvas.BindImage(&under));
    canvas.BeginDraw();
    canvas.DrawImage(&alone, RectF{0, 0, 0, 0}, RectI{}, 1.0f);
    canvas.EndDraw();
    ImageLock u, l;
    ASSERT_TRUE(u.Lock(&under) && l.Lock(&laid));
    // Compared row by row over w * 4 bytes, since an image's stride may be longer than its pixels
    // and the rest of a row is not part of the result.
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(std::memcmp(u.data + y * u.stride, l.data + y * l.stride, size_t(w) * 4), 0)
          << "round " << round << " row " << y;
  }
}

}  // namespace
}  // namespace Vantir
