// Pixel stamps: the rows a stamp keeps, compositing in one colour and in layers checked pixel by
// pixel against the arithmetic of laying a colour over a pixel (rows of every width, so that the
// eight-, four- and one-pixel paths all run), clipping at every edge of the target, and the band
// painter giving the picture that painting one stamp after the other gives.
#include "render/pixel_stamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "render/band_painter.h"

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
TEST(PixelStampTest, PaintsOnlyWithinTheClip) {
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

}  // namespace
}  // namespace Vantir
