// The ship layer's stamps: a mark is rasterised once and found again by its shape wherever it
// stands, as the canvas draws it; the budget drops what the current frame does not use, and a frame
// whose marks alone fill it gets no more stamps instead of pushing out its own.
#include "shiplayers/ship_stamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/image.h"

namespace Vantir {
namespace {

// Whether the stamp covers the point (relative to its anchor) in plane `plane`.
bool Covers(const PixelStamp& stamp, int32_t x, int32_t y, int32_t plane = 0) {
  uint8_t bytes[PixelStamp::kMaxPlanes];
  return stamp.CoverageAt(x, y, bytes) && bytes[plane] > 100;
}

TEST(ShipStampsTest, OneStampPerShapeWhereverItStands) {
  ShipStamps stamps;
  stamps.BeginFrame();
  const PointI a[2] = {{100, 100}, {130, 100}}, b[2] = {{-40, 7}, {-10, 7}}, c[2] = {{0, 0}, {30, 5}};
  const PixelStamp* first = stamps.Polyline(a, 2, 2.0f, Canvas::kCapFlat, Canvas::kJoinRound);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(stamps.Polyline(b, 2, 2.0f, Canvas::kCapFlat, Canvas::kJoinRound), first);
  EXPECT_EQ(stamps.Renders(), 1u);
  // Another end, width, cap or join is another mark.
  EXPECT_NE(stamps.Polyline(c, 2, 2.0f, Canvas::kCapFlat, Canvas::kJoinRound), first);
  EXPECT_NE(stamps.Polyline(a, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), first);
  EXPECT_NE(stamps.Polyline(a, 2, 2.0f, Canvas::kCapRound, Canvas::kJoinRound), first);
  EXPECT_EQ(stamps.Renders(), 4u);
  // The line runs 2 px wide from its anchor to the end's offset, not beyond (flat caps).
  EXPECT_TRUE(Covers(*first, 0, -1));
  EXPECT_TRUE(Covers(*first, 15, 0));
  EXPECT_TRUE(Covers(*first, 29, -1));
  EXPECT_FALSE(Covers(*first, 30, 0));
  EXPECT_FALSE(Covers(*first, -1, 0));
  EXPECT_FALSE(Covers(*first, 15, 1));
  // Too far from the anchor to keep, or no line at all.
  const PointI far[2] = {{0, 0}, {ShipStamps::kMaxReach + 1, 0}};
  EXPECT_EQ(stamps.Polyline(far, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr);
  EXPECT_EQ(stamps.Polyline(a, 1, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr);
}

// A body's three planes: the fill inside, the 2-pixel edge of the fill across the outline, and the
// outline itself.
TEST(ShipStampsTest, BodyHasFillEdgeAndOutline) {
  ShipStamps stamps;
  stamps.BeginFrame();
  const PointI square[5] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}};
  const PixelStamp* body = stamps.Body(square, 5, 1.0f);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Planes(), 3);
  EXPECT_TRUE(Covers(*body, 0, 0, 0));    // fill
  EXPECT_FALSE(Covers(*body, 0, 0, 1));   // no edge in the middle
  EXPECT_FALSE(Covers(*body, 0, 0, 2));   // no outline in the middle
  EXPECT_TRUE(Covers(*body, 10, 0, 1));   // edge on the side, on both sides of it
  EXPECT_TRUE(Covers(*body, 9, 0, 1));
  EXPECT_TRUE(Covers(*body, 10, 0, 2));   // outline on the side
  EXPECT_FALSE(Covers(*body, 12, 0, 0));
  EXPECT_FALSE(Covers(*body, 12, 0, 1));
  EXPECT_EQ(stamps.Body(square, 5, 1.0f), body);
  EXPECT_EQ(stamps.Body(square, 2, 1.0f), nullptr);
}

// Discs round their anchor, and runs of discs round their centres.
TEST(ShipStampsTest, DiscsRoundTheirCentres) {
  ShipStamps stamps;
  stamps.BeginFrame();
  const PixelStamp* disc = stamps.Disc(5.0f);
  ASSERT_NE(disc, nullptr);
  EXPECT_TRUE(Covers(*disc, 0, 0));
  EXPECT_TRUE(Covers(*disc, 3, -3));
  EXPECT_FALSE(Covers(*disc, 5, 5));
  const PointI centres[3] = {{50, 50}, {60, 50}, {50, 70}};
  const PixelStamp* run = stamps.Discs(centres, 3, 2.0f);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(Covers(*run, 0, 0));
  EXPECT_TRUE(Covers(*run, 10, 0));
  EXPECT_TRUE(Covers(*run, 0, 20));
  EXPECT_FALSE(Covers(*run, 5, 10));
  EXPECT_EQ(stamps.Discs(centres, 1, 5.0f), disc);
}

// Labels of 10 points on a screen of 0.2 mm pixels.
LabelLook TenPoints() {
  LabelLook look;
  look.points = 10;
  look.pixelSizeMm = 0.2f;
  return look;
}

// A label's measured size is the text drawer's, and its two planes hold the halo round the text.
TEST(ShipStampsTest, LabelsMeasureAsTheTextDrawerDoes) {
  Image image;
  ASSERT_TRUE(image.Create(200, 100, 1));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&image));
  ChartTextDrawer drawer;
  drawer.BindCanvas(&canvas);
  drawer.SetPixelSizeMm(0.2f);
  drawer.SetFont("", 10, false, false);
  const RectF measured = drawer.MeasureText(0, 0, "OCEAN STAR 7", kJustifyStart, kJustifyStart, 0, 0);
  ShipStamps stamps;
  stamps.BeginFrame();
  const LabelLook look = TenPoints();
  PointI size;
  const PixelStamp* label = stamps.Label("OCEAN STAR 7", look, &size);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(size.x, RoundToInt32(measured.right) - RoundToInt32(measured.left));
  EXPECT_EQ(size.y, RoundToInt32(measured.bottom) - RoundToInt32(measured.top));
  EXPECT_EQ(label->Planes(), 2);
  // Some text, all of it inside the measured box, and more halo than text round it.
  int text = 0, halo = 0;
  for (int32_t y = label->Box().top; y < label->Box().bottom; ++y) {
    for (int32_t x = label->Box().left; x < label->Box().right; ++x) {
      halo += Covers(*label, x, y, kLabelHalo);
      if (!Covers(*label, x, y, kLabelText)) continue;
      ++text;
      EXPECT_GE(x, 0);
      EXPECT_LT(x, size.x);
      EXPECT_GE(y, 0);
      EXPECT_LT(y, size.y);
    }
  }
  EXPECT_GT(text, 50);
  EXPECT_GT(halo, text);
  PointI again;
  EXPECT_EQ(stamps.Label("OCEAN STAR 7", look, &again), label);
  EXPECT_EQ(again.x, size.x);
  EXPECT_EQ(stamps.Label("", look, &again), nullptr);
}

// Measuring a label rasterises nothing: the size is kept, and the label is rasterised once, when
// it is drawn, with the size it was measured at.
TEST(ShipStampsTest, LabelsAreMeasuredWithoutBeingRasterised) {
  ShipStamps stamps;
  stamps.BeginFrame();
  const LabelLook look = TenPoints();
  PointI drawnSize;
  const PixelStamp* reference = stamps.Label("SEA BREEZE", look, &drawnSize);
  ASSERT_NE(reference, nullptr);
  const uint64_t renders = stamps.Renders();
  const PointI size = stamps.LabelSize("NORTH WIND", look);
  EXPECT_GT(size.x, 20);
  EXPECT_GT(size.y, 5);
  EXPECT_EQ(stamps.LabelSize("NORTH WIND", look).x, size.x);
  EXPECT_EQ(stamps.Renders(), renders);
  EXPECT_EQ(stamps.LabelSize("SEA BREEZE", look).x, drawnSize.x);  // a drawn label's size
  PointI again;
  const PixelStamp* label = stamps.Label("NORTH WIND", look, &again);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(stamps.Renders(), renders + 1);
  EXPECT_EQ(again.x, size.x);
  EXPECT_EQ(again.y, size.y);
  EXPECT_EQ(label->Planes(), 2);
  EXPECT_EQ(stamps.Label("NORTH WIND", look, &again), label);
  EXPECT_EQ(stamps.Renders(), renders + 1);
  EXPECT_EQ(stamps.LabelSize("", look).x, 0);
}

// The budget: what the current frame uses stays (its stamps may still be waiting to be painted);
// what it has not used goes first; a frame whose marks alone fill the budget gets no more.
TEST(ShipStampsTest, TheBudgetSparesTheCurrentFrame) {
  const size_t budget = 64 * 1024;
  ShipStamps stamps(budget);
  auto line = [](int32_t dx) {
    static PointI points[2];
    points[0] = PointI{0, 0};
    points[1] = PointI{dx, 40};
    return points;
  };
  stamps.BeginFrame();
  const PixelStamp* kept = stamps.Polyline(line(1), 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound);
  ASSERT_NE(kept, nullptr);
  int32_t made = 1;
  while (stamps.Polyline(line(made + 1), 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound) != nullptr) ++made;
  EXPECT_GT(made, 10);
  EXPECT_LT(made, 300);
  // Within the frame the first stamp is still there and still found.
  EXPECT_EQ(stamps.Polyline(line(1), 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), kept);
  const uint64_t renders = stamps.Renders();

  // The next frame uses only the first stamp and makes new ones: the unused ones make room.
  stamps.BeginFrame();
  EXPECT_EQ(stamps.Polyline(line(1), 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), kept);
  for (int32_t dx = 1000; dx < 1000 + made / 2; ++dx) {
    PointI points[2] = {{0, 0}, {dx % 300, -40}};
    ASSERT_NE(stamps.Polyline(points, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr) << dx;
  }
  EXPECT_LE(stamps.Bytes(), budget + budget / 4);
  EXPECT_EQ(stamps.Polyline(line(1), 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), kept);
  EXPECT_GT(stamps.Renders(), renders);
  stamps.Clear();
  EXPECT_EQ(stamps.Count(), 0u);
  EXPECT_EQ(stamps.Bytes(), 0u);
}

// A mark no frame has used for kUnusedFrames frames is dropped even with the budget far from full,
// while one used now and then stays: the marks kept follow what the frames draw.
TEST(ShipStampsTest, MarksUnusedForManyFramesAreDropped) {
  ShipStamps stamps;
  const PointI often[2] = {{0, 0}, {7, 40}}, once[2] = {{0, 0}, {-9, 40}};
  stamps.BeginFrame();
  const PixelStamp* kept = stamps.Polyline(often, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound);
  ASSERT_NE(stamps.Polyline(once, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr);
  ASSERT_NE(kept, nullptr);
  const size_t bothBytes = stamps.Bytes();
  for (uint64_t frame = 0; frame < 2 * ShipStamps::kUnusedFrames; ++frame) {
    stamps.BeginFrame();
    if (frame % 8 == 0) {
      EXPECT_EQ(stamps.Polyline(often, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), kept);
    }
  }
  EXPECT_EQ(stamps.Count(), 1u);
  EXPECT_LT(stamps.Bytes(), bothBytes);
  const uint64_t renders = stamps.Renders();
  EXPECT_NE(stamps.Polyline(once, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr);
  EXPECT_EQ(stamps.Renders(), renders + 1) << "made again";
}

// The table of short segments is kept from frame to frame while frames ask for its width first:
// its stamps are not made again, and not dropped however the other marks press on the budget (band
// threads read them). Once a frame asks for another width first, they are marks like any other.
TEST(ShipStampsTest, TheTableOfShortSegmentsOutlivesItsFrame) {
  const size_t budget = 1024 * 1024;
  ShipStamps stamps(budget);
  const int32_t reach = ShipStamps::kFilledReach;
  // Every slot within the reach, for a line's first segment and for a joined one.
  auto slots = [&](float width) {
    const SegmentStamps table = stamps.SegmentTable(width, Canvas::kCapFlat);
    EXPECT_TRUE(table.Valid());
    std::vector<const PixelStamp*> held;
    for (bool joined : {false, true}) {
      for (int32_t dy = -reach; dy <= reach; ++dy) {
        for (int32_t dx = -reach; dx <= reach; ++dx) {
          if (dx != 0 || dy != 0) held.push_back(table.Valid() ? *table.Slot({0, 0}, {dx, dy}, joined) : nullptr);
        }
      }
    }
    return held;
  };
  // Long lines, none of the same offset twice, until the frame's marks take the whole budget.
  int32_t made = 0;
  auto longLine = [](int32_t i, PointI* line) {
    line[0] = PointI{0, 0};
    line[1] = PointI{i % 200 - 100, 60 + i / 200};
  };
  auto pressBudget = [&] {
    PointI line[2];
    for (longLine(made, line); stamps.Polyline(line, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound) != nullptr;
         longLine(++made, line)) {
    }
  };

  stamps.BeginFrame();
  int32_t top = 0, bottom = 0;
  ASSERT_EQ(stamps.FilledReach(1.0f, Canvas::kCapFlat, &top, &bottom), reach);
  EXPECT_LT(top, -reach);
  EXPECT_GT(bottom, reach);
  const std::vector<const PixelStamp*> first = slots(1.0f);
  ASSERT_EQ(std::count(first.begin(), first.end(), nullptr), 0);
  const PixelStamp* across = *stamps.SegmentTable(1.0f, Canvas::kCapFlat).Slot({0, 0}, {6, 0}, false);
  // Another width in the same frame goes by the index, not by the table.
  EXPECT_EQ(stamps.FilledReach(3.0f, Canvas::kCapFlat, &top, &bottom), 0);
  EXPECT_FALSE(stamps.SegmentTable(3.0f, Canvas::kCapFlat).Valid());

  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    stamps.BeginFrame();
    pressBudget();
    const uint64_t renders = stamps.Renders();
    ASSERT_EQ(stamps.FilledReach(1.0f, Canvas::kCapFlat, &top, &bottom), reach);
    EXPECT_EQ(stamps.Renders(), renders);
    EXPECT_TRUE(slots(1.0f) == first);
    EXPECT_EQ(stamps.Segment({6, 0}, 1.0f, Canvas::kCapFlat, false), across);
    // Still the stamp it was: a flat line two pixels wide to x = 6.
    EXPECT_TRUE(Covers(*across, 3, 0));
    EXPECT_TRUE(Covers(*across, 5, -1));
    EXPECT_FALSE(Covers(*across, 7, 0));
    EXPECT_FALSE(Covers(*across, 3, 2));
    EXPECT_LE(stamps.Bytes(), budget + budget / 4);
  }
  // The first frame's long lines made room for the later ones.
  stamps.BeginFrame();
  PointI line[2];
  longLine(0, line);
  const uint64_t renders = stamps.Renders();
  EXPECT_NE(stamps.Polyline(line, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound), nullptr);
  EXPECT_EQ(stamps.Renders(), renders + 1);

  // A frame asking for 3 pixels first gets a table of its own; the 1-pixel segments then make room
  // like other marks do, and are found or made again when a frame asks for them first.
  stamps.BeginFrame();
  ASSERT_EQ(stamps.FilledReach(3.0f, Canvas::kCapFlat, &top, &bottom), reach);
  const std::vector<const PixelStamp*> wide = slots(3.0f);
  EXPECT_EQ(std::count(wide.begin(), wide.end(), nullptr), 0);
  for (int frame = 0; frame < 3; ++frame) {
    stamps.BeginFrame();
    pressBudget();
    EXPECT_LE(stamps.Bytes(), budget + budget / 4);
  }
  stamps.BeginFrame();
  const uint64_t before = stamps.Renders();
  ASSERT_EQ(stamps.FilledReach(1.0f, Canvas::kCapFlat, &top, &bottom), reach);
  EXPECT_GT(stamps.Renders(), before);
  const PixelStamp* again = stamps.Segment({6, 0}, 1.0f, Canvas::kCapFlat, false);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Covers(*again, 5, -1));
  EXPECT_FALSE(Covers(*again, 7, 0));
}

// Stamps stay where they were made while more are kept, over many hundreds of marks, and each is
// found again by its shape.
TEST(ShipStampsTest, ManyMarksKeepTheirPlaces) {
  ShipStamps stamps;
  stamps.BeginFrame();
  std::vector<const PixelStamp*> made;
  auto body = [](int32_t i, PointI* outline) {
    outline[0] = PointI{0, -6 - i % 40};
    outline[1] = PointI{4 + i / 40, 6};
    outline[2] = PointI{-4, 6};
    outline[3] = outline[0];
  };
  for (int32_t i = 0; i < 700; ++i) {
    PointI outline[4];
    body(i, outline);
    made.push_back(stamps.Body(outline, 4, 1.0f));
    ASSERT_NE(made.back(), nullptr) << i;
  }
  EXPECT_EQ(stamps.Count(), 700u);
  for (int32_t i = 0; i < 700; ++i) {
    PointI outline[4];
    body(i, outline);
    ASSERT_EQ(stamps.Body(outline, 4, 1.0f), made[size_t(i)]) << i;
    EXPECT_TRUE(Covers(*made[size_t(i)], 0, 0)) << i;
  }
  EXPECT_EQ(stamps.Renders(), 700u);
}

// Marks looked up ahead by their keys: a hint makes, keeps and uses nothing; Found makes nothing
// and gives the very stamp the mark's own call gives, or null for one not kept; a near segment has
// no key (the frame's table holds it), nor has a body of more than eight points.
TEST(ShipStampsTest, MarksFoundByTheirKeysAreTheMarksAskedFor) {
  ShipStamps stamps;
  const PointI triangle[4] = {{0, -8}, {5, 6}, {-5, 6}, {0, -8}};
  const PointI nine[9] = {{0, -8}, {2, -6}, {3, 0}, {3, 6}, {0, 7}, {-3, 6}, {-3, 0}, {-2, -6}, {0, -8}};
  StampKey body, line, unused;
  ASSERT_TRUE(ShipStamps::BodyKey(triangle, 4, 1.0f, &body));
  EXPECT_FALSE(ShipStamps::BodyKey(nine, 9, 1.0f, &unused));
  ASSERT_TRUE(ShipStamps::FarSegmentKey({60, 0}, 1.0f, Canvas::kCapFlat, &line));
  EXPECT_FALSE(ShipStamps::FarSegmentKey({3, 0}, 1.0f, Canvas::kCapFlat, &unused));
  EXPECT_FALSE(ShipStamps::FarSegmentKey({1 << 20, 0}, 1.0f, Canvas::kCapFlat, &unused));

  stamps.BeginFrame();
  stamps.Ahead(body);
  stamps.Ahead(line);
  EXPECT_EQ(stamps.Found(body), nullptr);
  EXPECT_EQ(stamps.Found(line), nullptr);
  EXPECT_EQ(stamps.Count(), 0u);
  EXPECT_EQ(stamps.Renders(), 0u);

  const PixelStamp* made = stamps.Body(body, triangle, 4, 1.0f);
  const PixelStamp* segment = stamps.Segment({60, 0}, 1.0f, Canvas::kCapFlat, false);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(stamps.Body(triangle, 4, 1.0f), made);
  const size_t count = stamps.Count(), bytes = stamps.Bytes();
  const uint64_t renders = stamps.Renders();
  stamps.BeginFrame();
  stamps.Ahead(body);
  EXPECT_EQ(stamps.Found(body), made);
  EXPECT_EQ(stamps.Found(line), segment);
  EXPECT_EQ(stamps.Body(body, triangle, 4, 1.0f), made);
  EXPECT_EQ(stamps.Count(), count);
  EXPECT_EQ(stamps.Bytes(), bytes);
  EXPECT_EQ(stamps.Renders(), renders);
}

// A stamp found ahead is used by its frame: marks made after it, however they press on the budget,
// do not push it out before the ship it was found for is drawn.
TEST(ShipStampsTest, AStampFoundAheadStaysForItsFrame) {
  const size_t budget = 64 * 1024;
  ShipStamps stamps(budget);
  const PointI triangle[4] = {{0, -8}, {5, 6}, {-5, 6}, {0, -8}};
  StampKey key;
  ASSERT_TRUE(ShipStamps::BodyKey(triangle, 4, 1.0f, &key));
  stamps.BeginFrame();
  ASSERT_NE(stamps.Body(key, triangle, 4, 1.0f), nullptr);

  stamps.BeginFrame();
  const PixelStamp* found = stamps.Found(key);
  ASSERT_NE(found, nullptr);
  for (int32_t dx = 1; dx < 400; ++dx) {
    const PointI points[2] = {{0, 0}, {dx % 300, 40 + dx / 300}};
    if (stamps.Polyline(points, 2, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound) == nullptr) break;
  }
  EXPECT_GT(stamps.Renders(), 10u);
  EXPECT_FALSE(found->Empty());
  EXPECT_EQ(stamps.Body(key, triangle, 4, 1.0f), found);
}

}  // namespace
}  // namespace Vantir
