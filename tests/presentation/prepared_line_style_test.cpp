// Complex line styles prepared for the painter: stroke and symbol pieces, grouping, covering,
// normalisation, colours, and the stroker's position lookup. The painter's measuring is replaced
// by boxes given per stroke, so the grouping rules can be probed exactly.
#include "presentation/prepared_line_style.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/psl_fixture.h"

namespace Vantir {
namespace {

using TestSupport::MakeCall;
using TestSupport::MakePath;

class PreparedLineStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::BuildSmallLibrary(library_);
    ctx_.library = &library_;
    ctx_.palette = library_.colourTables.GetPalette(0);
    ctx_.measure = [this](const Stroke& s, int16_t, int16_t) {
      auto it = boxes_.find(&s);
      return it == boxes_.end() ? RectI{0, 0, 0, 0} : it->second;
    };
  }
  // Appends a stroke to the style with the box the painter would measure for it.
  void Add(std::unique_ptr<Stroke> s, RectI box) {
    boxes_[s.get()] = box;
    style_.strokes.push_back(std::move(s));
  }

  PresentationLibrary library_;
  LineStyleContext ctx_;
  Linestyle style_;
  std::map<const Stroke*, RectI> boxes_;
};

TEST_F(PreparedLineStyleTest, StraightPenStrokeBecomesAStrokePiece) {
  style_.pivotX = 0;
  style_.pivotY = 800;
  Add(MakePath("CHRED", 2, "", {'M', 'L', 1}, {200, 800, 800, 800}), RectI{10, -1, 40, 1});
  PreparedLineStyle p;
  PrepareLineStyle(p, ctx_, style_);
  ASSERT_EQ(p.strokePieces.size(), 1u);
  EXPECT_TRUE(p.symbolPieces.empty());
  const LineStrokePiece& piece = *p.strokePieces[0];
  EXPECT_EQ(piece.startX, 10);
  EXPECT_EQ(piece.endX, 40);
  EXPECT_EQ(piece.offset, 0);
  EXPECT_FLOAT_EQ(piece.width, 2.0f);  // 2 x 0.2 mm at 0.2 mm per pixel
  EXPECT_EQ(piece.colour, library_.colourTables.GetPalette(0)->ColourByToken("CHRED"));
  EXPECT_EQ(p.period, 40);
  EXPECT_EQ(p.start, 0);
  EXPECT_EQ(p.margin, 1);

  // A stroke 100 units above the line lies 5 px above it: offset 5.
  Linestyle above;
  above.pivotY = 800;
  const SkPen* pen = nullptr;
  int32_t offset = 0;
  auto high = MakePath("CHRED", 2, "", {'M', 'L', 1}, {0, 700, 300, 700});
  EXPECT_TRUE(IsStraightStroke(ctx_, above, *high, &pen, &offset));
  EXPECT_EQ(offset, 5);
}

TEST_F(PreparedLineStyleTest, OtherStrokesBecomeSymbolPieces) {
  const SkPen* pen = nullptr;
  int32_t offset = 0;
  auto slanted = MakePath("CHRED", 2, "", {'M', 'L', 2}, {0, 0, 100, 0, 200, 10});
  auto brushed = MakePath("CHRED", 2, "CHGRN", {'M', 'L', 1}, {0, 0, 100, 0});
  auto lineFirst = MakePath("CHRED", 2, "", {'L', 1, 'M'}, {100, 0, 0, 0});
  auto twoMoves = MakePath("CHRED", 2, "", {'M', 'M'}, {0, 0, 10, 0});
  for (const SkPath* s : {slanted.get(), brushed.get(), lineFirst.get(), twoMoves.get()}) {
    EXPECT_FALSE(IsStraightStroke(ctx_, style_, *s, &pen, &offset));
    EXPECT_EQ(pen, nullptr);
  }
}

TEST_F(PreparedLineStyleTest, GroupingTakesOverlapsInOnePassPerGroup) {
  // A [0, 10], B [20, 30], C [5, 25]: A takes C after passing B over, so B stands alone.
  Add(MakeCall(0, 0, "DOT"), RectI{0, -2, 10, 2});
  Add(MakeCall(0, 0, "DOT"), RectI{20, -2, 30, 2});
  Add(MakeCall(0, 0, "DOT"), RectI{5, -2, 25, 2});
  // Touching ranges join: D [40, 50] and E [50, 60].
  Add(MakeCall(0, 0, "DOT"), RectI{40, -3, 50, 3});
  Add(MakeCall(0, 0, "DOT"), RectI{50, -3, 60, 3});
  PreparedLineStyle p;
  PrepareLineStyle(p, ctx_, style_);
  ASSERT_EQ(p.symbolPieces.size(), 3u);
  EXPECT_EQ(p.symbolPieces[0]->startX, 0);
  EXPECT_EQ(p.symbolPieces[0]->endX, 25);
  EXPECT_EQ(p.symbolPieces[0]->strokes.size(), 2u);
  EXPECT_EQ(p.symbolPieces[1]->startX, 20);
  EXPECT_EQ(p.symbolPieces[1]->endX, 30);
  EXPECT_EQ(p.symbolPieces[2]->startX, 40);
  EXPECT_EQ(p.symbolPieces[2]->endX, 60);
  EXPECT_EQ(p.period, 60);
  EXPECT_EQ(p.margin, 20);  // the widest call
  // Every symbol piece takes the colour of the style's last pen or brush: here DOT's red brush.
  EXPECT_EQ(p.symbolPieces[2]->colour, library_.colourTables.GetPalette(0)->ColourByToken("CHRED"));
}

TEST_F(PreparedLineStyleTest, CoveredPiecesAndNormalisationOfAStyleLeftOfThePivot) {
  Add(MakePath("CHBLK", 1, "", {'M', 'L', 1}, {-1000, 0, -200, 0}), RectI{-50, 0, -10, 0});
  Add(MakeCall(0, 0, "DOT"), RectI{-40, -2, -20, 2});
  PreparedLineStyle p;
  PrepareLineStyle(p, ctx_, style_);
  ASSERT_EQ(p.symbolPieces.size(), 1u);
  EXPECT_TRUE(p.symbolPieces[0]->covered);
  // The end is clamped to 0 first, then everything moves right by 50.
  EXPECT_EQ(p.period, 50);
  EXPECT_EQ(p.strokePieces[0]->startX, 0);
  EXPECT_EQ(p.strokePieces[0]->endX, 40);
  EXPECT_EQ(p.symbolPieces[0]->startX, 10);
}

TEST(LineStyleStrokerTest, PointAtVerticesInsideBeforeAndBeyond) {
  LineStyleStroker sk;
  sk.windowOffset = 5;
  sk.points = {{0, 0}, {10, 0}, {10, 20}};
  sk.lengths = {10, 20};
  sk.firstSegmentStart = {-5, 0};
  sk.firstSegmentLength = 15;
  sk.lastSegmentEnd = {10, 40};
  sk.lastSegmentLength = 40;
  int32_t seg, x, y;
  bool interior;
  // Exactly at a stored vertex: the vertex itself, not interior.
  EXPECT_TRUE(sk.PointAt(15.0 + 1e-7, &seg, &interior, &x, &y));
  EXPECT_EQ(seg, 1);
  EXPECT_FALSE(interior);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  // Inside the second piece.
  EXPECT_TRUE(sk.PointAt(25.0, &seg, &interior, &x, &y));
  EXPECT_EQ(seg, 1);
  EXPECT_TRUE(interior);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  // Before the first point: extended back along the first segment.
  EXPECT_TRUE(sk.PointAt(2.0, &seg, &interior, &x, &y));
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 0);
  // Beyond the last point: false with the last point.
  EXPECT_FALSE(sk.PointAt(60.0, &seg, &interior, &x, &y));
  EXPECT_EQ(seg, 2);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

}  // namespace
}  // namespace Vantir
