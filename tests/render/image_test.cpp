// Images: creation rules, direct pixel access, opaque bounds, decoding of PNG and JPEG into
// premultiplied BGRA, refusal of damaged, hostile and oversized input, and the resource image
// cache's misses.
#include "render/canvas/image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "render/canvas/image_decode.h"
#include "render/canvas/resource_image_cache.h"
#include "tests/support/allocation_meter.h"
#include "tests/support/image_writers.h"

namespace Vantir {
namespace {

using TestSupport::WriteJpegRgb;
using TestSupport::WritePngRgba;

// Pictures are built from raw pixels or from bytes encoded on the spot, then read back through
// ImageLock, so no test needs a file on disk. The decoding tests start from valid PNG and JPEG
// data and damage it at known or random places. Mark and ExpectMarked bracket a load that must
// fail: one plants a known image, the other checks that it survived. Random content comes from
// generators with fixed seeds, so a failing run can be repeated with the same bytes.
TEST(Image, CreateRulesAndKeptPixels) {
  Image img;
  EXPECT_EQ(img.Kind(), 0);
  // A zero or negative side is refused with kind 1; kind 2 is refused even at a valid size. After
  // each refusal the image still has no pixels, which Kind() reports as 0.
  EXPECT_FALSE(img.Create(0, 5, 1));
  EXPECT_FALSE(img.Create(5, 5, 2));
  EXPECT_FALSE(img.Create(5, -1, 1));
  EXPECT_EQ(img.Kind(), 0);
  ASSERT_TRUE(img.Create(6, 4, 1));
  EXPECT_EQ(img.Width(), 6);
  EXPECT_EQ(img.Height(), 4);
  // Rows are packed without padding: 6 pixels of 4 bytes give 24, and 4 such rows give the lock
  // size of 96.
  EXPECT_EQ(img.Stride(), 24);
  {
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(&img));
    EXPECT_EQ(lock.size, 96);
    EXPECT_EQ(lock.PixelAt(2, 3), (Color{0, 0, 0, 0})) << "a new image is transparent";
    // Row 3, column 2 starts at byte 3 * 24 + 2 * 4 = 80. Green, at offset 1, is left at zero, so
    // the pixel reads back as red 30, green 0, blue 10, alpha 255.
    lock.data[3 * 24 + 2 * 4 + 0] = 10;  // blue
    lock.data[3 * 24 + 2 * 4 + 2] = 30;  // red
    lock.data[3 * 24 + 2 * 4 + 3] = 255;
  }
  // The size matches the existing picture and only the kind is wrong, so the refusal must not
  // disturb pixels that could have been reused.
  EXPECT_FALSE(img.Create(6, 4, 2)) << "a failed create leaves the image alone";
  ASSERT_TRUE(img.Create(6, 4, 1));
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  EXPECT_EQ(lock.PixelAt(2, 3), (Color{30, 0, 10, 255})) << "same size keeps the pixels";
  // Column 6 would be byte 24, still inside the 96 bytes but belonging to row 1. The bound is
  // therefore one of columns and rows, not of the buffer size.
  EXPECT_EQ(lock.PixelAt(6, 0), (Color{})) << "outside the image";
  lock.Unlock();
  // Unlocking clears the pointer, and the same lock object can then be offered other images. A
  // null image and one without pixels are both refused.
  EXPECT_EQ(lock.data, nullptr);
  EXPECT_FALSE(lock.Lock(nullptr));
  Image empty;
  EXPECT_FALSE(lock.Lock(&empty));
  img.Release();
  EXPECT_EQ(img.Kind(), 0);
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Pixels(), nullptr);
}

// Pictures from two large pages up have pixels of a mapping of their own: whole, zeroed, starting on
// a large page, and given back and made anew on a change of size.
TEST(Image, ScreenSizedPicturesAreWholeAndZeroed) {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // One image serves all three sizes, so each later Create has to replace a picture that was
  // already drawn on. The search for nonzero bytes would find anything carried over.
  Image img;
  // 1024 x 1025 takes 4,198,400 bytes, just 4096 above two large pages. None of the three sizes is
  // a whole number of large pages, so the end of the picture lies inside the last one.
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1024, 1025}, std::pair{2560, 1600}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    ASSERT_TRUE(img.Create(width, height, 1));
    EXPECT_EQ(img.Stride(), width * 4);
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(&img));
    ASSERT_EQ(lock.size, width * height * 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lock.data) % kLargePage, 0u);
    const uint8_t* begin = lock.data;
    const uint8_t* end = begin + lock.size;
    EXPECT_EQ(std::find_if(begin, end, [](uint8_t b) { return b != 0; }), end) << "a new picture is transparent";
    // The first and the last pixel are the picture's own.
    lock.data[0] = 7;
    // The last byte is the alpha of the bottom right pixel, hence the black but opaque colour
    // expected there.
    lock.data[lock.size - 1] = 255;
    EXPECT_EQ(lock.PixelAt(width - 1, height - 1), (Color{0, 0, 0, 255}));
    lock.Unlock();
    // Cairo draws into it as into any image.
    cairo_t* cr = cairo_create(img.Pixels());
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    // The rectangle lies on whole pixel edges, so antialiasing mixes nothing in and the red can be
    // compared exactly.
    cairo_rectangle(cr, width - 2, height - 2, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_TRUE(lock.Lock(&img));
    EXPECT_EQ(lock.PixelAt(width - 2, height - 1), (Color{255, 0, 0, 255}));
    // The first byte written earlier is still there, so drawing through cairo went into the same
    // pixels and did not clear them.
    EXPECT_EQ(lock.data[0], 7);
  }
  img.Release();
  EXPECT_EQ(img.Pixels(), nullptr);
}

// OpaqueBounds returns the smallest rectangle around the pixels that differ from the given
// background. Right and bottom are exclusive: a single pixel at (5, 7) gives 5, 7, 6, 8.
TEST(Image, OpaqueBounds) {
  Image img;
  ASSERT_TRUE(img.Create(20, 30, 1));
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  // The rectangle starts out nonzero so that the failing call can be seen to reset it.
  RectI r{1, 1, 1, 1};
  EXPECT_FALSE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &r));
  EXPECT_EQ(r, (RectI{0, 0, 0, 0}));
  lock.data[7 * lock.stride + 5 * 4 + 3] = 255;
  ASSERT_TRUE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &r));
  EXPECT_EQ(r, (RectI{5, 7, 6, 8}));
  // Alpha stays 0 here, so the comparison must cover the colour channels too. The pixel at (1, 20)
  // stretches the earlier bounds to the left and down, giving 1, 7, 6, 21.
  lock.data[20 * lock.stride + 1 * 4 + 1] = 1;  // only green differs
  ASSERT_TRUE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &r));
  EXPECT_EQ(r, (RectI{1, 7, 6, 21}));
  // Against another background, every transparent pixel differs.
  ASSERT_TRUE(lock.OpaqueBounds(Color{255, 255, 255, 255}, &r));
  EXPECT_EQ(r, (RectI{0, 0, 20, 30}));
  ImageLock none;
  EXPECT_FALSE(none.OpaqueBounds(Color{}, &r));
}

// A 3 x 2 picture: opaque red, half-transparent green, transparent blue / opaque white,
// quarter-alpha grey, opaque black.
std::vector<uint8_t> SmallRgba() {
  // Bytes are in red, green, blue, alpha order with the colours not yet multiplied by alpha, row
  // after row.
  return {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255, 200, 100, 40, 64, 0, 0, 0, 255};
}

// Each colour is scaled by alpha / 255 and rounded. For the grey pixel with alpha 64, 200 becomes
// 50.2, 100 becomes 25.1 and 40 becomes 10.04, stored as 50, 25 and 10. At alpha 0 the blue of 255
// vanishes altogether.
TEST(ImageDecode, PngBecomesPremultipliedBgra) {
  const auto png = WritePngRgba(3, 2, SmallRgba());
  ASSERT_FALSE(png.empty());
  Image img;
  ASSERT_TRUE(img.LoadFromMemory(png.data(), png.size()));
  ASSERT_EQ(img.Width(), 3);
  ASSERT_EQ(img.Height(), 2);
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  EXPECT_EQ(lock.PixelAt(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(lock.PixelAt(1, 0), (Color{0, 128, 0, 128}));
  EXPECT_EQ(lock.PixelAt(2, 0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(lock.PixelAt(0, 1), (Color{255, 255, 255, 255}));
  EXPECT_EQ(lock.PixelAt(1, 1), (Color{50, 25, 10, 64}));
  EXPECT_EQ(lock.PixelAt(2, 1), (Color{0, 0, 0, 255}));
  // Memory order is blue, green, red, alpha.
  EXPECT_EQ(lock.data[1 * lock.stride + 4 + 0], 10);
  EXPECT_EQ(lock.data[1 * lock.stride + 4 + 2], 50);
}

// JPEG is lossy, so a single flat colour is used and each channel may be off by 4. The format
// carries no alpha, so the decoder has to supply exactly 255.
TEST(ImageDecode, JpegDecodesOpaque) {
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (int i = 0; i < 16 * 16; ++i) {
    rgb[i * 3] = 200;
    rgb[i * 3 + 1] = 40;
    rgb[i * 3 + 2] = 90;
  }
  const auto jpeg = WriteJpegRgb(16, 16, rgb);
  Image img;
  ASSERT_TRUE(img.LoadFromMemory(jpeg.data(), jpeg.size()));
  EXPECT_EQ(img.Width(), 16);
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  const Color c = lock.PixelAt(8, 8);
  EXPECT_NEAR(c.r, 200, 4);
  EXPECT_NEAR(c.g, 40, 4);
  EXPECT_NEAR(c.b, 90, 4);
  EXPECT_EQ(c.a, 255);
}

// Fills an image with a marker so that a failed load can be seen to leave it unchanged.
void Mark(Image& img) {
  // A fatal assertion in a helper leaves only the helper, not the test that called it.
  ASSERT_TRUE(img.Create(2, 2, 1));
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  lock.data[0] = 77;
}

// Both the width and the marker byte are checked: a load that swapped in a new picture would
// change the first, one that cleared or overwrote the pixels the second.
void ExpectMarked(Image& img, const char* what) {
  EXPECT_EQ(img.Width(), 2) << what;
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img)) << what;
  EXPECT_EQ(lock.data[0], 77) << what;
}

TEST(ImageDecode, DamagedAndHostileBytesFailCleanly) {
  std::vector<uint8_t> rgba(40 * 30 * 4);
  std::mt19937 rng(3);
  // Noise hardly compresses, which keeps the encoded files long enough to be cut and altered at
  // fixed offsets.
  for (auto& b : rgba) b = static_cast<uint8_t>(rng());
  const auto png = WritePngRgba(40, 30, rgba);
  std::vector<uint8_t> rgb(40 * 30 * 3);
  for (auto& b : rgb) b = static_cast<uint8_t>(rng());
  const auto jpeg = WriteJpegRgb(40, 30, rgb);
  // The cases below cut or alter bytes at offsets up to 60 and overwrite 40 bytes from the middle.
  // More than 100 bytes keeps all of that inside the buffers.
  ASSERT_GT(png.size(), 100u);
  ASSERT_GT(jpeg.size(), 100u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}});
  // data() of an empty vector may be null, so the loader has to cope with a null pointer and size
  // 0.
  cases.push_back({"empty", {}});
  cases.push_back({"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)});
  // The signature takes 8 bytes and the length and type of the first chunk another 8. The cut at
  // 20 leaves the width but not the height.
  cases.push_back({"png cut in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)});
  cases.push_back({"png cut in the data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)});
  {
    auto bad = png;
    // XOR with 0xFF flips every bit, so the byte is sure to change whatever the encoder wrote
    // there.
    bad[40] ^= 0xFF;  // inside IDAT: the chunk CRC no longer matches
    cases.push_back({"png with a corrupt chunk", bad});
  }
  {
    auto big = png;
    // 10^10 exceeds 32 bits, so a pixel count taken in 32-bit arithmetic would wrap round to a
    // much smaller number.
    TestSupport::SetPngHeaderSize(big, 100000, 100000);
    cases.push_back({"png claiming 10^10 pixels", big});
  }
  {
    auto tall = png;
    // The width stays right and 40 x 3000 pixels need only 480,000 bytes, so the claim is modest.
    // What gives it away is that the data ends after 30 rows.
    TestSupport::SetPngHeaderSize(tall, 40, 3000);
    cases.push_back({"png claiming more rows than it holds", tall});
  }
  cases.push_back({"jpeg SOI only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 3)});
  cases.push_back({"jpeg cut in the headers", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 60)});
  // A good part of the scan is left to decode, yet a partly filled picture must count as a
  // failure.
  cases.push_back({"jpeg cut in the scan", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 3 / 4)});
  {
    auto big = jpeg;
    // 3.6 * 10^9 fits an unsigned 32-bit integer but not a signed one, and at 4 bytes a pixel it
    // fits neither.
    TestSupport::SetJpegFrameSize(big, 60000, 60000);
    cases.push_back({"jpeg claiming 3.6 * 10^9 pixels", big});
  }
  {
    auto bad = jpeg;
    for (size_t i = bad.size() / 2; i < bad.size() / 2 + 40; ++i) bad[i] = 0xFF;  // markers in the scan
    cases.push_back({"jpeg with garbage in the scan", bad});
  }

  for (const auto& c : cases) {
    Image img;
    // Every case gets a fresh marked image, so one that damages its image cannot spoil the next.
    Mark(img);
    EXPECT_FALSE(img.LoadFromMemory(c.bytes.data(), c.bytes.size())) << c.what;
    ExpectMarked(img, c.what);
  }
}

TEST(ImageDecode, PixelLimitIsEnforcedBeforeAllocation) {
  std::vector<uint8_t> rgba(64 * 64 * 4, 200);
  const auto png = WritePngRgba(64, 64, rgba);
  // The same output is used for every call, so the check for empty pixels shows that a refused
  // decode also drops what the previous success left.
  DecodedPixels out;
  // The limit is inclusive: 64 x 64 is 4096 pixels, which passes at 4096 and fails at 4095.
  EXPECT_TRUE(DecodePng(png.data(), png.size(), &out, 64 * 64));
  EXPECT_FALSE(DecodePng(png.data(), png.size(), &out, 64 * 64 - 1));
  EXPECT_TRUE(out.bgra.empty());
  std::vector<uint8_t> rgb(64 * 64 * 3, 100);
  const auto jpeg = WriteJpegRgb(64, 64, rgb);
  EXPECT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &out, 64 * 64));
  EXPECT_FALSE(DecodeJpeg(jpeg.data(), jpeg.size(), &out, 100));
}

// A header may claim a picture within the size limits that its few kilobytes cannot hold: deflate
// makes at most 1032 bytes of one, Huffman-coded JPEG spends a bit at least on every 8 x 8 block.
// Such a header is refused before its 100 MB of pixels are allocated; pictures that compress as far
// as the formats allow still decode.
TEST(ImageDecode, AHeaderClaimingMorePixelsThanItsDataCanHoldIsRefusedUnallocated) {
  std::mt19937 rng(5);
  std::vector<uint8_t> rgba(40 * 30 * 4), rgb(40 * 30 * 3);
  for (auto& b : rgba) b = static_cast<uint8_t>(rng());
  for (auto& b : rgb) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> png = WritePngRgba(40, 30, rgba), jpeg = WriteJpegRgb(40, 30, rgb);
  // 5000 x 5000 makes 390,625 blocks of 8 x 8, so a JPEG would need at least 48 kB of scan. For
  // the PNG, even 4800 bytes expanded 1032 times make under 5 MB.
  TestSupport::SetPngHeaderSize(png, 5000, 5000);
  TestSupport::SetJpegFrameSize(jpeg, 5000, 5000);
  for (const auto* claim : {&png, &jpeg}) {
    // A new meter for each claim keeps the encoding above, and the other format, out of the
    // measurement.
    TestSupport::AllocationMeter meter;
    DecodedPixels out;
    EXPECT_FALSE(DecodeImageBytes(claim->data(), claim->size(), &out)) << (claim == &png ? "png" : "jpeg");
    // Where allocations cannot be measured, only the refusal is checked. The bound of 1 MiB leaves
    // room for a decoder's working buffers but not for the pixels.
    if (TestSupport::AllocationMeter::Available()) {
      EXPECT_LT(meter.LargestAllocation(), size_t{1} << 20);
    }
  }

  // Flat pictures are the opposite extreme: very small files whose large claims are true. They
  // keep the refusal from being made too strict.
  const std::vector<uint8_t> flatRgba(1024 * 1024 * 4, 0), flatRgb(1024 * 1024 * 3, 90);
  const std::vector<uint8_t> flatPng = WritePngRgba(1024, 1024, flatRgba), flatJpeg = WriteJpegRgb(1024, 1024, flatRgb);
  ASSERT_LT(flatPng.size(), 8u * 1024);  // over 500 pixel bytes to a byte
  DecodedPixels out;
  EXPECT_TRUE(DecodeImageBytes(flatPng.data(), flatPng.size(), &out));
  EXPECT_TRUE(DecodeImageBytes(flatJpeg.data(), flatJpeg.size(), &out));
  EXPECT_EQ(out.width, 1024);
}

TEST(ImageDecode, RandomMutationsNeverCrash) {
  std::vector<uint8_t> rgba(24 * 24 * 4);
  std::vector<uint8_t> rgb(24 * 24 * 3);
  std::mt19937 rng(11);
  // Only the values 0, 60, 120 and 180 occur, so the data compresses better than plain noise.
  for (auto& b : rgba) b = static_cast<uint8_t>(rng() % 4 * 60);
  for (auto& b : rgb) b = static_cast<uint8_t>(rng() % 4 * 60);
  const std::vector<uint8_t> sources[2] = {WritePngRgba(24, 24, rgba), WriteJpegRgb(24, 24, rgb)};
  for (const auto& src : sources) {
    for (int round = 0; round < 300; ++round) {
      auto bytes = src;
      const int flips = 1 + static_cast<int>(rng() % 8);
      // The first three bytes are spared so that the input still begins like its format and the
      // damage lands further in.
      for (int i = 0; i < flips; ++i) bytes[3 + rng() % (bytes.size() - 3)] = static_cast<uint8_t>(rng());
      // About one round in three is also cut short, to between 3 bytes and one less than the full
      // length.
      if (rng() % 3 == 0) bytes.resize(3 + rng() % (bytes.size() - 3));
      DecodedPixels out;
      // A mutation may happen to leave a decodable picture, so either outcome is accepted. What
      // must hold is that the pixels match the reported size, or that there are none.
      if (DecodeImageBytes(bytes.data(), bytes.size(), &out)) {
        EXPECT_EQ(out.bgra.size(), static_cast<size_t>(out.width) * out.height * 4);
      } else {
        EXPECT_TRUE(out.bgra.empty());
      }
    }
  }
}

TEST(ResourceImageCache, MissingResourceIsNeverCached) {
  ResourceImageCache cache;
  // Asking twice for the same id shows that the first miss left no entry that a second lookup
  // could return.
  EXPECT_EQ(cache.GetImage(31999), nullptr);
  EXPECT_EQ(cache.GetImage(31999), nullptr);
  EXPECT_EQ(cache.GetImage(0), nullptr);
  EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
}  // namespace Vantir
