// Pixel stamps: the rows a stamp keeps, compositing in one colour and in layers checked pixel by
// pixel against the arithmetic of laying a colour over a pixel (rows of every width, so that the
// eight-, four- and one-pixel steps all run), clipping at every edge of the target, on every vector
// path the machine has (scalar, 128-bit, 256-bit) and the same bytes from each; a picture laid over
// another the same way; and the band painter giving the picture that painting one stamp after the
// other gives.
#include "render/stamps/pixel_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/stamps/band_painter.h"
#include "render/stamps/pixel_blend.h"
#include "render/stamps/pixel_paths.h"

namespace Vantir {
namespace {

// A picture of premultiplied BGRA pixels filled with one pixel value.
struct Picture {
  int32_t width, height;
  std::vector<uint8_t> pixels;
  Picture(int32_t w, int32_t h, Color fill) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = uint8_t(fill.b * fill.a / 255);
      pixels[i + 1] = uint8_t(fill.g * fill.a / 255);
      pixels[i + 2] = uint8_t(fill.r * fill.a / 255);
      pixels[i + 3] = fill.a;
    }
  }
  StampTarget Target() { return StampTarget{pixels.data(), width * 4, RectI{0, 0, width, height}}; }
  const uint8_t* At(int32_t x, int32_t y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// A pixel (premultiplied BGRA) with `colour` laid over at coverage a / 255 (a double).
void LayOver(double d[4], Color colour, double a) {
  const double c[4] = {double(colour.b), double(colour.g), double(colour.r), 255.0};
  for (int k = 0; k < 4; ++k) d[k] = c[k] * a + d[k] * (1 - a);
}

// Within one 8-bit rounding per composite laid over the pixel.
void ExpectPixelNear(const uint8_t* got, const double want[4], int x, int y, double tolerance = 1.01) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(double(got[k]), want[k], tolerance) << "pixel " << x << "," << y << " byte " << k;
  }
}

// A test run on one vector path, the pixel code taking it for the test's length.
class PixelPathTest : public ::testing::TestWithParam<PixelPath> {
 protected:
  void SetUp() override { ASSERT_EQ(LimitPixelPath(GetParam()), GetParam()); }
  void TearDown() override { LimitPixelPath(PixelPath::kVector256); }
};

std::vector<PixelPath> PathsOfThisMachine() {
  std::vector<PixelPath> paths;
  for (PixelPath path : {PixelPath::kScalar, PixelPath::kVector128, PixelPath::kVector256}) {
    if (path <= WidestPixelPath()) paths.push_back(path);
  }
  return paths;
}

std::string PathName(const ::testing::TestParamInfo<PixelPath>& info) {
  switch (info.param) {
    case PixelPath::kScalar: return "Scalar";
    case PixelPath::kVector128: return "Vector128";
    case PixelPath::kVector256: return "Vector256";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PixelPathTest, ::testing::ValuesIn(PathsOfThisMachine()), PathName);

// Coverage planes of w x h pixels, one byte per plane each, interleaved, from a rule.
template <class Rule>
std::vector<uint8_t> Planes(int32_t w, int32_t h, int32_t planes, Rule rule) {
  std::vector<uint8_t> out(size_t(w) * size_t(h) * size_t(planes));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t k = 0; k < planes; ++k) out[(size_t(y) * size_t(w) + size_t(x)) * size_t(planes) + size_t(k)] = rule(x, y, k);
  return out;
}

TEST(PixelStampTest, KeepsTheCoveredRowsAndColumns) {
  // Coverage only in columns 3..6 of rows 2..4 of a 10 x 8 box.
  const std::vector<uint8_t> planes = Planes(10, 8, 2, [](int x, int y, int k) {
    return uint8_t(x >= 3 && x <= 6 && y >= 2 && y <= 4 ? 40 * (k + 1) + x : 0);
  });
  const PixelStamp stamp = PixelStamp::FromPlanes(RectI{-5, -4, 5, 4}, 2, planes.data(), 20);
  ASSERT_FALSE(stamp.Empty());
  EXPECT_EQ(stamp.Planes(), 2);
  EXPECT_EQ(stamp.Box().top, -2);
  EXPECT_EQ(stamp.Box().bottom, 1);
  uint8_t bytes[PixelStamp::kMaxPlanes];
  ASSERT_TRUE(stamp.CoverageAt(-1, -1, bytes));  // column 4, row 3
  EXPECT_EQ(bytes[0], 44);
  EXPECT_EQ(bytes[1], 84);
  EXPECT_FALSE(stamp.CoverageAt(-3, -1, bytes));  // column 2: nothing
  EXPECT_FALSE(stamp.CoverageAt(-1, -3, bytes));  // row 1: nothing
  EXPECT_FALSE(stamp.CoverageAt(100, 100, bytes));

  const std::vector<uint8_t> none(40, 0);
  EXPECT_TRUE(PixelStamp::FromPlanes(RectI{0, 0, 10, 4}, 1, none.data(), 10).Empty());
  EXPECT_TRUE(PixelStamp::FromPlanes(RectI{0, 0, 0, 4}, 1, none.data(), 10).Empty());
  EXPECT_TRUE(PixelStamp::FromPlanes(RectI{0, 0, 10, 4}, 4, none.data(), 10).Empty());
  EXPECT_TRUE(PixelStamp::FromPlanes(RectI{0, 0, 10, 4}, 1, nullptr, 10).Empty());
}

// Rows 1 to 20 pixels wide at every alpha kind, over a coloured background: each pixel is the
// colour laid over at the stamp's coverage times the alpha.
TEST(PixelStampTest, OnePlaneLaysTheColourOverByCoverage) {
  constexpr Color kBackground{200, 120, 40, 255}, kInk{10, 90, 250, 255};
  for (uint8_t alpha : {uint8_t(255), uint8_t(208), uint8_t(1)}) {
    SCOPED_TRACE(int(alpha));
    // Row y covers columns 0..y with coverage from 255 down (every row a different width).
    const std::vector<uint8_t> planes =
        Planes(20, 20, 1, [](int x, int y, int) { return uint8_t(x <= y ? 255 - (x * 37 + y * 11) % 256 : 0); });
    const PixelStamp stamp = PixelStamp::FromPlanes(RectI{0, 0, 20, 20}, 1, planes.data(), 20);
    Picture picture(40, 30, kBackground);
    Color colour = kInk;
    colour.a = alpha;
    stamp.Paint(picture.Target(), 5, 3, colour);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        double want[4] = {40, 120, 200, 255};
        const int sx = x - 5, sy = y - 3;
        if (sx >= 0 && sx < 20 && sy >= 0 && sy < 20) LayOver(want, kInk, planes[size_t(sy) * 20 + size_t(sx)] / 255.0 * alpha / 255.0);
        ExpectPixelNear(picture.At(x, y), want, x, y);
      }
    }
  }
}

// Three planes in one colour each at its own alpha: what stays of the pixel below is the product of
// what each plane lets through (a body's fill, its edge and its outline).
TEST(PixelStampTest, PlanesOfOneColourMultiplyWhatTheyLetThrough) {
  constexpr Color kInk{30, 60, 90, 255};
  const uint8_t alphas[3] = {160, 160, 255};
  const std::vector<uint8_t> planes = Planes(13, 9, 3, [](int x, int y, int k) {
    return uint8_t(k == 0 ? (x + y) * 9 : k == 1 ? (x * y * 7) % 256 : (x == 6 || y == 4 ? 200 : 0));
  });
  const PixelStamp stamp = PixelStamp::FromPlanes(RectI{-6, -4, 7, 5}, 3, planes.data(), 39);
  Picture picture(20, 20, Color{255, 255, 255, 255});
  stamp.PaintPlanes(picture.Target(), 8, 8, kInk, alphas);
  for (int y = 4; y < 13; ++y) {
    for (int x = 2; x < 15; ++x) {
      double want[4] = {255, 255, 255, 255};
      const size_t i = (size_t(y - 4) * 13 + size_t(x - 2)) * 3;
      double keep = 1;
      for (int k = 0; k < 3; ++k) keep *= 1 - planes[i + size_t(k)] / 255.0 * alphas[k] / 255.0;
      LayOver(want, kInk, 1 - keep);
      ExpectPixelNear(picture.At(x, y), want, x, y, 2.01);
    }
  }
}

// Two planes in two colours: the halo first, then the text over it.
TEST(PixelStampTest, LayersLieOneOverTheOtherInTheirColours) {
  const Color colours[2] = {Color{240, 240, 200, 255}, Color{20, 20, 20, 200}};
  const std::vector<uint8_t> planes = Planes(17, 5, 2, [](int x, int y, int k) {
    return uint8_t(k == 0 ? 255 - x * 10 : (x + y) % 3 == 0 ? 180 : 0);
  });
  const PixelStamp stamp = PixelStamp::FromPlanes(RectI{0, 0, 17, 5}, 2, planes.data(), 34);
  Picture picture(17, 5, Color{0, 0, 255, 255});
  stamp.PaintLayers(picture.Target(), 0, 0, colours);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 17; ++x) {
      double want[4] = {255, 0, 0, 255};
      const size_t i = (size_t(y) * 17 + size_t(x)) * 2;
      for (int k = 0; k < 2; ++k) LayOver(want, colours[k], planes[i + size_t(k)] / 255.0 * colours[k].a / 255.0);
      ExpectPixelNear(picture.At(x, y), want, x, y, 2.01);
    }
  }
}

// A stamp over every edge of the target, and one wholly outside it: pixels outside the clip keep
// their bytes, the target's memory is never passed (the sanitiser watches), and a clip smaller
// than the picture holds the stamp in too.
TEST_P(PixelPathTest, PaintsOnlyWithinTheClip) {
  const std::vector<uint8_t> planes = Planes(11, 11, 1, [](int, int, int) { return uint8_t(255); });
  const PixelStamp stamp = PixelStamp::FromPlanes(RectI{-5, -5, 6, 6}, 1, planes.data(), 11);
  struct Case {
    const char* name;
    int x, y;
    RectI clip;
  };
  const Case cases[] = {
      {"left", 1, 8, {0, 0, 16, 16}},     {"right", 14, 8, {0, 0, 16, 16}},  {"top", 8, 2, {0, 0, 16, 16}},
      {"bottom", 8, 15, {0, 0, 16, 16}},  {"corner", 15, 15, {0, 0, 16, 16}}, {"outside", 40, 3, {0, 0, 16, 16}},
      {"inner clip", 8, 8, {3, 4, 12, 9}}, {"clip edge", 12, 8, {0, 0, 13, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(16, 16, Color{255, 255, 255, 255});
    StampTarget target = picture.Target();
    target.clip = c.clip;
    stamp.Paint(target, c.x, c.y, Color{0, 0, 0, 255});
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool inStamp = std::abs(x - c.x) <= 5 && std::abs(y - c.y) <= 5;
        const bool inClip = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        EXPECT_EQ(picture.At(x, y)[0], inStamp && inClip ? 0 : 255) << x << "," << y;
      }
    }
  }
}

// The byte a composite gives: (c a + d (255 - a)) / 255 rounded, a being the coverage times the
// alpha, rounded the same way; the alpha byte's colour counts as 255.
uint8_t ExactOver(uint8_t d, uint8_t c, uint8_t coverage, uint8_t alpha) {
  const auto div255 = [](uint32_t x) { return uint8_t((x + 128 + ((x + 128) >> 8)) >> 8); };
  const uint32_t a = alpha == 255 ? coverage : div255(uint32_t(alpha) * coverage);
  return div255(uint32_t(c) * a + uint32_t(d) * (255 - a));
}

// Paints a one-plane stamp (coverage `planes` over `box`, one byte a pixel) into the picture the slow
// way, pixel by pixel, within the clip.
void ExactPaint(Picture& picture, const RectI& clip, const std::vector<uint8_t>& planes, const RectI& box, int32_t x,
                int32_t y, Color colour) {
  const int32_t w = int32_t(box.Width());
  for (int32_t r = 0; r < box.Height(); ++r) {
    for (int32_t c = 0; c < w; ++c) {
      const int32_t px = x + box.left + c, py = y + box.top + r;
      const uint8_t coverage = planes[size_t(r) * size_t(w) + size_t(c)];
      if (coverage == 0 || px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
      uint8_t* pixel = picture.pixels.data() + (size_t(py) * size_t(picture.width) + size_t(px)) * 4;
      const uint8_t ink[4] = {colour.b, colour.g, colour.r, 255};
      for (int k = 0; k < 4; ++k) pixel[k] = ExactOver(pixel[k], ink[k], coverage, colour.a);
    }
  }
}

// Small one-plane stamps (a thin track's segments and dots, 1 to 17 pixels wide, 1 to 33 rows,
// straight, slanted and with an empty row) at every edge a band or the picture has: inside, at
// column 0 and the last column, on the last row, across a band's top and bottom, and wholly
// outside; one at a time, in batches that overlap and at rows of points. Every byte is the
// arithmetic's, and nothing outside the clip changes.
TEST_P(PixelPathTest, SmallStampsPaintEveryByteAsTheArithmeticGives) {
  constexpr int32_t kWidth = 40, kHeight = 40;
  struct Shape {
    const char* name;
    int32_t w, h;
    int32_t (*left)(int32_t row, int32_t w);  // first covered column of a row
    int32_t (*span)(int32_t row, int32_t w);  // covered columns of a row
  };
  const Shape shapes[] = {
      {"block", 0, 0, [](int32_t, int32_t) { return 0; }, [](int32_t, int32_t w) { return w; }},
      {"slanted", 0, 0, [](int32_t r, int32_t w) { return std::min(r, w - 1); },
       [](int32_t r, int32_t w) { return std::min(2, w - std::min(r, w - 1)); }},
      {"empty middle row", 0, 0, [](int32_t, int32_t) { return 0; },
       [](int32_t r, int32_t w) { return r == 1 ? 0 : w; }},
  };
  const RectI clips[] = {{0, 0, kWidth, kHeight}, {0, 9, kWidth, 17}, {3, 0, 31, kHeight}};
  std::mt19937 random(23);
  for (const Shape& shape : shapes) {
    for (int32_t w = 1; w <= 17; ++w) {
      for (int32_t h : {1, 2, 3, 4, 5, 8, 9, 32, 33}) {
        SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(w) + " x " + std::to_string(h));
        const std::vector<uint8_t> planes = Planes(w, h, 1, [&](int x, int y, int) {
          const int32_t first = shape.left(y, w), count = shape.span(y, w);
          return uint8_t(x >= first && x < first + count ? 1 + random() % 255 : 0);
        });
        const RectI box{-w / 2, -1, w - w / 2, h - 1};
        const PixelStamp stamp = PixelStamp::FromPlanes(box, 1, planes.data(), size_t(w));
        if (stamp.Empty()) continue;
        const PointI places[] = {{20, 12}, {w / 2, 5},  {kWidth - 1 - (w - w / 2 - 1), 20}, {kWidth - 1, 3},
                                 {0, 14},  {25, kHeight - h + 1}, {11, 9},  {14, 16}, {30, kHeight}, {-9, 4}};
        for (const RectI& clip : clips) {
          Picture got(kWidth, kHeight, Color{0, 0, 0, 0}), want(kWidth, kHeight, Color{0, 0, 0, 0});
          for (size_t i = 0; i < got.pixels.size(); ++i) got.pixels[i] = want.pixels[i] = uint8_t(random());
          StampTarget target = got.Target();
          target.clip = clip;
          std::vector<PixelStamp::Placed> batch;
          for (size_t i = 0; i < std::size(places); ++i) {
            const Color colour{uint8_t(random()), uint8_t(random()), uint8_t(random()), i % 3 == 2 ? uint8_t(97) : uint8_t(255)};
            ExactPaint(want, clip, planes, box, places[i].x, places[i].y, colour);
            if (i % 2 == 0) {
              stamp.Paint(target, places[i].x, places[i].y, colour);
              continue;
            }
            if (i % 4 == 1) {
              // Some odd places go in a batch in their own colour each time, three times over.
              batch.assign(3, PixelStamp::Placed{&stamp, places[i].x, places[i].y});
              PixelStamp::PaintEach(target, batch.data(), batch.size(), colour);
              ExactPaint(want, clip, planes, box, places[i].x, places[i].y, colour);
              ExactPaint(want, clip, planes, box, places[i].x, places[i].y, colour);
              continue;
            }
            // The others as a row of points, the place repeated (once painted), the place before it
            // and the place again (painted again).
            const PointI row[] = {places[i], places[i], places[i - 1], places[i]};
            stamp.PaintAt(target, row, std::size(row), colour);
            ExactPaint(want, clip, planes, box, places[i - 1].x, places[i - 1].y, colour);
            ExactPaint(want, clip, planes, box, places[i].x, places[i].y, colour);
          }
          ASSERT_EQ(std::memcmp(got.pixels.data(), want.pixels.data(), got.pixels.size()), 0)
              << "clip " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
        }
      }
    }
  }
}

// Stamps of two and three planes in one colour (a ship's body: its fill, the fill's edge and its
// outline), 1 to 19 pixels wide so that the eight-, four- and one-pixel steps all run, each plane at
// its own alpha, inside the picture and across its right edge and a clip's: every byte is the
// arithmetic's, what each plane lets through multiplied plane by plane.
TEST_P(PixelPathTest, PlanesPaintEveryByteAsTheArithmeticGives) {
  constexpr int32_t kWidth = 48, kHeight = 12;
  const auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
  std::mt19937 random(41);
  for (int32_t planeCount : {2, 3}) {
    for (int32_t w = 1; w <= 19; ++w) {
      SCOPED_TRACE(std::to_string(planeCount) + " planes, " + std::to_string(w) + " wide");
      constexpr int32_t h = 5;
      const std::vector<uint8_t> planes = Planes(w, h, planeCount, [&](int, int, int) {
        const uint32_t r = random() % 4;
        return uint8_t(r == 0 ? 0 : r == 1 ? 255 : 1 + random() % 254);
      });
      const PixelStamp stamp = PixelStamp::FromPlanes(RectI{0, 0, w, h}, planeCount, planes.data(),
                                                      size_t(w) * size_t(planeCount));
      if (stamp.Empty()) continue;
      const RectI clips[] = {{0, 0, kWidth, kHeight}, {0, 0, 29, kHeight}};
      for (const RectI& clip : clips) {
        Picture got(kWidth, kHeight, Color{0, 0, 0, 0});
        for (uint8_t& byte : got.pixels) byte = uint8_t(random());
        Picture want = got;
        StampTarget target = got.Target();
        target.clip = clip;
        const PointI places[] = {{3, 1}, {kWidth - w / 2, 4}, {26, 6}, {5, 3}};
        for (const PointI& at : places) {
          const Color colour{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
          uint8_t alphas[3];
          for (uint8_t& alpha : alphas) alpha = random() % 2 == 0 ? 255 : uint8_t(random());
          stamp.PaintPlanes(target, at.x, at.y, colour, alphas);
          for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
              const int32_t px = at.x + c, py = at.y + r;
              if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
              uint32_t keep = 255;
              for (int32_t k = 0; k < planeCount; ++k) {
                const uint32_t coverage = planes[(size_t(r) * size_t(w) + size_t(c)) * size_t(planeCount) + size_t(k)];
                const uint32_t m = alphas[k] == 255 ? coverage : div255(alphas[k] * coverage);
                keep = k == 0 ? 255 - m : div255(keep * (255 - m));
              }
              if (keep == 255) continue;
              uint8_t* pixel = want.pixels.data() + (size_t(py) * kWidth + size_t(px)) * 4;
              const uint8_t ink[4] = {colour.b, colour.g, colour.r, 255};
              for (int k = 0; k < 4; ++k) pixel[k] = ExactOver(pixel[k], ink[k], uint8_t(255 - keep), 255);
            }
          }
        }
        ASSERT_EQ(std::memcmp(got.pixels.data(), want.pixels.data(), got.pixels.size()), 0)
            << "clip right " << clip.right;
      }
    }
  }
}

// Stamps of one to three planes and 1 to 40 pixels wide, painted every way a stamp is painted (in
// one colour with each plane at its alpha, in layers, in batches, at rows of points), overlapping
// one another and the clip's edges: this path gives the scalar path's picture, byte for byte.
TEST_P(PixelPathTest, EveryWayOfPaintingGivesTheBytesOfTheScalarPath) {
  constexpr int32_t kWidth = 64, kHeight = 48;
  const auto paint = [&](PixelPath path) {
    LimitPixelPath(path);
    std::mt19937 random(77);
    Picture picture(kWidth, kHeight, Color{0, 0, 0, 0});
    for (uint8_t& byte : picture.pixels) byte = uint8_t(random());
    StampTarget target = picture.Target();
    target.clip = RectI{2, 3, kWidth - 5, kHeight - 2};
    std::vector<PixelStamp> stamps;
    for (int32_t i = 0; i < 60; ++i) {
      const int32_t planeCount = 1 + i % 3, w = 1 + (i * 7) % 40, h = 1 + (i * 5) % 13;
      const std::vector<uint8_t> planes = Planes(w, h, planeCount, [&](int x, int y, int) {
        const uint32_t r = random() % 5;
        return uint8_t(r == 0 || (i % 4 == 0 && (x + y) % 3 == 0) ? 0 : r == 1 ? 255 : 1 + random() % 254);
      });
      stamps.push_back(PixelStamp::FromPlanes(RectI{-w / 2, -h / 2, w - w / 2, h - h / 2}, planeCount, planes.data(),
                                              size_t(w) * size_t(planeCount)));
    }
    for (size_t i = 0; i < stamps.size(); ++i) {
      const PixelStamp& stamp = stamps[i];
      const int32_t x = int32_t(random() % (kWidth + 20)) - 10, y = int32_t(random() % (kHeight + 20)) - 10;
      const Color colour{uint8_t(random()), uint8_t(random()), uint8_t(random()),
                         i % 3 == 0 ? uint8_t(255) : uint8_t(random())};
      const Color layers[3] = {colour, Color{uint8_t(random()), 40, 200, uint8_t(random())}, Color{9, 9, 9, 255}};
      const uint8_t alphas[3] = {colour.a, uint8_t(random()), 255};
      switch (i % 4) {
        case 0: stamp.PaintPlanes(target, x, y, colour, alphas); break;
        case 1: stamp.PaintLayers(target, x, y, layers); break;
        case 2:
          if (stamp.Planes() == 1) {
            const PixelStamp::Placed batch[3] = {{&stamp, x, y}, {&stamp, x + 1, y + 2}, {&stamp, x, y}};
            PixelStamp::PaintEach(target, batch, 3, colour);
          }
          break;
        case 3: {
          const PointI row[4] = {{x, y}, {x, y}, {x + 3, y - 1}, {x - 2, y + 5}};
          if (stamp.Planes() == 1) stamp.PaintAt(target, row, 4, colour);
          break;
        }
      }
    }
    return picture.pixels;
  };
  const std::vector<uint8_t> scalar = paint(PixelPath::kScalar);
  const std::vector<uint8_t> got = paint(GetParam());
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != scalar[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at pixel (" << first / 4 % kWidth << ", " << first / 4 / kWidth << ")";
}

// A premultiplied row laid over another, rows of every width up to 40 with transparent, opaque and
// translucent pixels: every byte is s + d (255 - the source alpha) / 255, at most 255.
TEST_P(PixelPathTest, RowsLaidOverRowsGiveTheArithmetic) {
  std::mt19937 random(9);
  for (int32_t width = 0; width <= 40; ++width) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> src(size_t(width) * 4), dst(size_t(width) * 4);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t kind = random() % 4;
      const uint8_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
      for (int c = 0; c < 3; ++c) src[size_t(x) * 4 + size_t(c)] = kind == 0 ? 0 : uint8_t(random() % (alpha + 1u));
      src[size_t(x) * 4 + 3] = alpha;
      for (int c = 0; c < 4; ++c) dst[size_t(x) * 4 + size_t(c)] = uint8_t(random());
    }
    // Bytes past the row's end stay as they are.
    dst.push_back(0x5A);
    std::vector<uint8_t> want = dst;
    for (size_t i = 0; i + 1 < want.size(); ++i) {
      const uint32_t inverse = 255 - src[i / 4 * 4 + 3];
      const uint32_t x = uint32_t(dst[i]) * inverse + 128;
      want[i] = uint8_t(std::min<uint32_t>(255, src[i] + ((x + (x >> 8)) >> 8)));
    }
    CompositeRow(src.data(), dst.data(), width);
    EXPECT_EQ(dst, want);
  }
}

// Many stamps, overlapping each other and the bands' borders, painted by one thread, by three, and
// by two in runs submitted while the next run is recorded: the same picture, pixel for pixel.
TEST(BandPainterTest, BandsPaintWhatOneThreadPaints) {
  std::mt19937 random(5);
  std::vector<PixelStamp> stamps;
  for (int i = 0; i < 6; ++i) {
    const int w = 3 + i * 5, h = 2 + i * 7;
    const std::vector<uint8_t> planes =
        Planes(w, h, 2, [&](int x, int y, int k) { return uint8_t((x * 31 + y * 17 + k * 90 + i) % 256); });
    stamps.push_back(PixelStamp::FromPlanes(RectI{-w / 2, -h / 2, w - w / 2, h - h / 2}, 2, planes.data(), size_t(w) * 2));
  }
  Picture one(120, 90, Color{255, 255, 255, 255}), three(120, 90, Color{255, 255, 255, 255}),
      inRuns(120, 90, Color{255, 255, 255, 255});
  BandPainter single(1), banded(3), runs(2);
  for (int i = 0; i < 400; ++i) {
    const PixelStamp& stamp = stamps[random() % stamps.size()];
    const int x = int(random() % 140) - 10, y = int(random() % 110) - 10;
    const Color colours[2] = {Color{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255},
                              Color{uint8_t(random()), 40, 90, uint8_t(random())}};
    const uint8_t alphas[2] = {uint8_t(random()), 255};
    for (BandPainter* painter : {&single, &banded, &runs}) {
      if (i % 2) {
        painter->AddLayers(&stamp, x, y, colours);
      } else {
        painter->AddPlanes(&stamp, x, y, colours[0], alphas);
      }
    }
    if (i % 37 == 36) runs.Submit(inRuns.Target());
  }
  EXPECT_EQ(banded.Recorded(), 400u);
  single.Paint(one.Target());
  banded.Paint(three.Target());
  runs.Paint(inRuns.Target());
  EXPECT_EQ(banded.Recorded(), 0u);
  EXPECT_EQ(runs.Recorded(), 0u);
  EXPECT_EQ(std::memcmp(one.pixels.data(), three.pixels.data(), one.pixels.size()), 0);
  EXPECT_EQ(std::memcmp(one.pixels.data(), inRuns.pixels.data(), one.pixels.size()), 0);
}

// A table of made-up segment stamps for offsets within kReach, each with its own coverage (a
// joined segment's differs from a first one's), and a disc.
class SegmentTable {
 public:
  static constexpr int32_t kReach = 6, kSide = 2 * kReach + 1;

  SegmentTable() {
    for (int joined = 0; joined < 2; ++joined) {
      for (int32_t dy = -kReach; dy <= kReach; ++dy) {
        for (int32_t dx = -kReach; dx <= kReach; ++dx) {
          const RectI box{std::min(0, dx) - 1, std::min(0, dy) - 1, std::max(0, dx) + 2, std::max(0, dy) + 2};
          const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
          const std::vector<uint8_t> planes = Planes(w, h, 1, [&](int x, int y, int) {
            return uint8_t(60 + (x * 7 + y * 13 + dx * 3 + dy * 5 + joined * 40 + 300) % 190);
          });
          stamps_.push_back(PixelStamp::FromPlanes(box, 1, planes.data(), size_t(w)));
        }
      }
    }
    for (int joined = 0; joined < 2; ++joined) {
      for (int32_t i = 0; i < kSide * kSide; ++i) slots_[joined].push_back(&stamps_[size_t(joined * kSide * kSide + i)]);
    }
    const std::vector<uint8_t> disc = Planes(5, 5, 1, [](int x, int y, int) {
      return uint8_t(std::abs(x - 2) + std::abs(y - 2) <= 2 ? 255 : 90);
    });
    disc_ = PixelStamp::FromPlanes(RectI{-2, -2, 3, 3}, 1, disc.data(), 5);
  }
  SegmentStamps Table() const { return SegmentStamps{slots_[0].data(), slots_[1].data(), kReach}; }
  const PixelStamp& Segment(PointI from, PointI to, bool joined) const {
    return *slots_[joined ? 1 : 0][size_t((to.y - from.y + kReach) * kSide + to.x - from.x + kReach)];
  }
  const PixelStamp& Disc() const { return disc_; }

 private:
  std::vector<PixelStamp> stamps_;
  std::vector<const PixelStamp*> slots_[2];
  PixelStamp disc_;
};

// Polylines and rows of discs recorded whole and expanded by the bands, among single stamps: the
// picture painting each of their stamps one after the other gives, pixel for pixel, in one band,
// in three, and in two with a run submitted after each line (more runs than buffers in flight). A
// line's segments: a point repeated adds none, the first segment is a first one and the rest are
// joined, those whose box misses the area are left out; a disc on the point before it adds none.
TEST(BandPainterTest, ExpandedLinesAndDiscsPaintTheirStampsInOrder) {
  const SegmentTable table;
  constexpr int32_t kWidth = 100, kHeight = 80, kMargin = 3;
  const RectI area{0, 0, kWidth, kHeight};
  struct Line {
    const char* name;
    std::vector<PointI> points;
  };
  std::mt19937 random(11);
  std::vector<PointI> walk = {{50, 10}};
  for (int i = 0; i < 60; ++i) {
    const PointI step{int32_t(random() % 13) - 6, int32_t(random() % 9) - 3};
    walk.push_back(PointI{walk.back().x + step.x, walk.back().y + (i % 3 == 0 ? 0 : step.y)});
    if (i % 7 == 0) walk.push_back(walk.back());  // repeated
  }
  const std::vector<Line> lines = {
      {"walk across the bands", walk},
      {"first point repeated", {{30, 40}, {30, 40}, {30, 40}, {34, 44}, {38, 42}, {38, 42}, {33, 40}}},
      {"closed", {{60, 50}, {66, 50}, {66, 56}, {60, 56}, {60, 50}}},
      {"in from off the picture", {{-12, 30}, {-7, 33}, {-2, 30}, {3, 28}, {9, 26}, {14, 30}}},
      {"below the picture", {{20, 84}, {26, 86}, {31, 84}, {36, 85}}},
      {"over the bottom edge", {{70, 74}, {74, 78}, {78, 81}, {82, 79}, {86, 76}}},
      {"one point many times", {{10, 10}, {10, 10}, {10, 10}}},
  };
  const std::vector<PointI> dots = {{0, 0},   {0, 0},   {99, 79}, {-1, 40}, {100, 40}, {50, 80}, {50, -3},
                                    {40, 39}, {41, 39}, {41, 39}, {40, 39}, {70, 20}, {71, 21}};
  const Color lineColours[] = {{200, 30, 30, 255}, {20, 160, 40, 140}, {30, 30, 200, 255}};
  // Dots at an alpha of their own and opaque, line by line.
  const Color dotColours[] = {{250, 180, 0, 150}, {250, 180, 0, 255}}, overColour{0, 0, 0, 120};

  Picture want(kWidth, kHeight, Color{255, 255, 255, 255});
  Picture one(kWidth, kHeight, Color{255, 255, 255, 255}), three(kWidth, kHeight, Color{255, 255, 255, 255}),
      inRuns(kWidth, kHeight, Color{255, 255, 255, 255});
  BandPainter single(1), banded(3), runs(2);
  BandPainter* painters[] = {&single, &banded, &runs};
  for (size_t l = 0; l < lines.size(); ++l) {
    SCOPED_TRACE(lines[l].name);
    const std::vector<PointI>& points = lines[l].points;
    const Color colour = lineColours[l % 3], dotColour = dotColours[l % 2];
    // Each stamp painted one after the other, and the rows they cover.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    int32_t last = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      const PointI from = points[size_t(last)], to = points[i];
      if (from.x == to.x && from.y == to.y) continue;
      const bool joined = last != 0;
      last = int32_t(i);
      if (std::min(from.x, to.x) - kMargin >= area.right || std::max(from.x, to.x) + kMargin + 1 <= area.left ||
          std::min(from.y, to.y) - kMargin >= area.bottom || std::max(from.y, to.y) + kMargin + 1 <= area.top) {
        continue;
      }
      const PixelStamp& stamp = table.Segment(from, to, joined);
      stamp.Paint(want.Target(), from.x, from.y, colour);
      top = std::min(top, from.y + stamp.Box().top);
      bottom = std::max(bottom, from.y + stamp.Box().bottom);
    }
    for (size_t i = 0; i < dots.size(); ++i) {
      if (i == 0 || dots[i].x != dots[i - 1].x || dots[i].y != dots[i - 1].y) {
        table.Disc().Paint(want.Target(), dots[i].x + int32_t(l), dots[i].y, dotColour);
      }
    }
    // A single stamp over the line and its dots.
    const PixelStamp& over = table.Segment(PointI{0, 0}, PointI{6, 2}, true);
    over.Paint(want.Target(), points[0].x, points[0].y, overColour);

    std::vector<PointI> shifted = dots;
    for (PointI& d : shifted) d.x += int32_t(l);
    for (BandPainter* painter : painters) {
      const size_t before = painter->Recorded();
      if (top < bottom) {
        painter->AddSegments(points.data(), int32_t(points.size()), table.Table(), kMargin, area, colour, top, bottom);
      }
      painter->AddDiscs(&table.Disc(), shifted.data(), int32_t(shifted.size()), dotColour);
      painter->AddPlanes(&over, points[0].x, points[0].y, overColour, &overColour.a);
      EXPECT_EQ(painter->Recorded(), before + (top < bottom ? 3 : 2));  // one record a line, one for its dots
    }
    runs.Submit(inRuns.Target());
  }
  single.Paint(one.Target());
  banded.Paint(three.Target());
  runs.Paint(inRuns.Target());
  for (const Picture* got : {&one, &three, &inRuns}) {
    EXPECT_EQ(std::memcmp(want.pixels.data(), got->pixels.data(), want.pixels.size()), 0);
  }
  EXPECT_NE(std::memcmp(want.pixels.data(), Picture(kWidth, kHeight, Color{255, 255, 255, 255}).pixels.data(),
                        want.pixels.size()),
            0);
}

}  // namespace
}  // namespace Vantir
