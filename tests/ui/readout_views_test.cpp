// The search result line (prefix, the first match in red, each piece after the one before, no
// change when the search is not found, nothing for an empty MMSI) and the paired readout (signed
// values with one decimal, arrows by sign inside each readout's own half, a value without unit
// centred in its half), probed in pixels on a dark background.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/paired_readout_view.h"
#include "ui/widgets/search_label_view.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

// Black passes none of the three predicates below, so a column they accept was drawn by the view
// under test.
constexpr Color kDark{0, 0, 0, 255};

// The predicates are thresholds because smoothed glyph edges blend into the background. No pixel
// can be both red and light: red needs green and blue under 80, light needs them above 90.
bool IsRed(Color c) { return c.r > 150 && c.g < 80 && c.b < 80; }
bool IsGreen(Color c) { return c.g > 150 && c.r < 80 && c.b < 130; }
bool IsLight(Color c) { return c.r > 90 && c.g > 90 && c.b > 90; }

class ReadoutTest : public WindowTest {
 protected:
  ReadoutTest() {
    ApplyUiPalette(0);
    // The black backing goes in before the views of the tests, so that they are painted over it.
    Add(RectF{0, 0, 800, 600})->onDraw = FillWith(kDark);
  }
  std::unique_ptr<CanvasImage> Paint() {
    auto img = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&img->canvas);
    return img;
  }
  // The x range [first, last] of the pixels the predicate accepts in the rectangle; {-1, -1} for none.
  template <typename P>
  static std::pair<int, int> Columns(CanvasImage& img, const RectF& r, P accept) {
    // The span runs from the first to the last accepted column and may have gaps. Light text on
    // both sides of a red match gives one span enclosing the red one. The right edge is exclusive,
    // so halves that meet at x 300 share no column.
    std::pair<int, int> span{-1, -1};
    for (int x = int(r.left); x < r.right; ++x) {
      for (int y = int(r.top); y < r.bottom; ++y) {
        if (!accept(img.At(x, y))) continue;
        if (span.first < 0) span.first = x;
        span.second = x;
        // One accepted pixel settles the column.
        break;
      }
    }
    return span;
  }
};

TEST_F(ReadoutTest, TheFirstMatchIsRedBetweenTheHeadAndTheTail) {
  auto* l = new UI::LabelView(UI::LabelView::kMmsi, "413012345");
  PlaceAt(l, RectF{100, 100, 500, 140});
  ASSERT_TRUE(window.AddView(l));
  ASSERT_EQ(window.Layout(), 0);
  // "0123" begins at the fourth digit, so the number splits into "413", the red "0123" and "45".
  l->SetHighlight("0123");
  auto img = Paint();
  const RectF r{100, 100, 500, 140};
  const auto red = Columns(*img, r, IsRed);
  const auto light = Columns(*img, r, IsLight);
  ASSERT_GE(red.first, 0);
  EXPECT_GT(red.first, light.first + 20);  // "mmsi：41" comes first
  EXPECT_GT(light.second, red.second + 5);  // "45" after the match
  EXPECT_GE(light.first, 107);              // 1.5 mm margin
  EXPECT_LT(light.first, 112);

  // Only the first of two occurrences is red.
  auto* twice = new UI::LabelView(UI::LabelView::kName, "ABCABC");
  PlaceAt(twice, RectF{100, 200, 500, 240});
  ASSERT_TRUE(window.AddView(twice));
  ASSERT_EQ(window.Layout(), 0);
  twice->SetHighlight("ABC");
  auto img2 = Paint();
  const auto red2 = Columns(*img2, RectF{100, 200, 500, 240}, IsRed);
  const auto light2 = Columns(*img2, RectF{100, 200, 500, 240}, IsLight);
  // The red run comes first, with no light prefix before this name. The 2 px slack lets the
  // smoothed edges of neighbouring letters touch.
  EXPECT_LT(red2.second, light2.first + 2);
  // The 20 px leave room for the second "ABC", which must stay light.
  EXPECT_GT(light2.second, red2.second + 20);
}

TEST_F(ReadoutTest, ASearchNotFoundLooksLikeNoSearchAndAnEmptyMmsiDrawsNothing) {
  auto* l = new UI::LabelView(UI::LabelView::kCallSign, "BQXY7");
  PlaceAt(l, RectF{100, 100, 500, 140});
  ASSERT_TRUE(window.AddView(l));
  ASSERT_EQ(window.Layout(), 0);
  // Painted before a search is set, as the reference for the comparison.
  auto plain = Paint();
  l->SetHighlight("ZZ");
  auto notFound = Paint();
  for (int y = 100; y < 140; ++y) {
    // ASSERT stops at the first differing pixel instead of reporting thousands.
    for (int x = 100; x < 500; x += 2) ASSERT_EQ(plain->At(x, y), notFound->At(x, y)) << x << "," << y;
  }
  // Two blank paints would also be equal, so this makes sure that the call sign was drawn at all.
  EXPECT_GE(Columns(*plain, RectF{100, 100, 500, 140}, IsLight).first, 0);

  auto* empty = new UI::LabelView(UI::LabelView::kMmsi, "");
  PlaceAt(empty, RectF{100, 200, 500, 240});
  ASSERT_TRUE(window.AddView(empty));
  ASSERT_EQ(window.Layout(), 0);
  auto img = Paint();
  // The prefix is light too, so -1 shows that it is left out together with the number.
  EXPECT_EQ(Columns(*img, RectF{100, 200, 500, 240}, IsLight).first, -1);
}

TEST(ParallelViewText, SignedValuesKeepTheirSignWithOneDecimal) {
  struct Case {
    const char* value;
    const char* shown;
    bool isNumber;
  };
  // A number is rounded to one decimal, and a result of zero loses its minus, so "-0" gives "0.0".
  // Text that is not wholly a number, such as "5kn", comes back unchanged, and so does "1e999",
  // which is too large for a double.
  const Case cases[] = {{"-3.26", "-3.3", true}, {"12", "12.0", true},     {"0.0000004", "0.0", true},
                        {"-0", "0.0", true},     {" 7.04 ", "7.0", true},  {"--.--", "--.--", false},
                        {"5kn", "5kn", false},   {"", "", false},          {"1e999", "1e999", false}};
  for (const Case& c : cases) {
    // Starts as NaN, so a text that is not a number passes whether the call leaves the output
    // alone or sets it to NaN.
    double n = NAN;
    EXPECT_EQ(UI::ParallelView::SignedValueText(c.value, &n), c.shown) << c.value;
    EXPECT_EQ(!std::isnan(n), c.isNumber) << c.value;
  }
}

TEST_F(ReadoutTest, ArrowsShowTheSignInsideTheirOwnHalf) {
  // 400 x 100 px at (100, 100): the halves meet at x 300.
  auto* p = new UI::ParallelView(0);
  PlaceAt(p, RectF{100, 100, 500, 200});
  ASSERT_TRUE(window.AddView(p));
  ASSERT_EQ(window.Layout(), 0);
  // Without its own background the readout is drawn straight on the black backing, which the
  // colour predicates rely on.
  p->background = false;
  struct Case {
    const char* leftValue;
    const char* rightValue;
    bool leftArrow, rightArrow;
    int redLeftHalf, redRightHalf, greenLeftHalf, greenRightHalf;  // 1: some, 0: none
  };
  // The value 0.0000001 counts as zero and gets neither colour although its arrow is on. In the
  // last row both arrows are off, so a minus sign alone must not bring any red.
  const Case cases[] = {
      {"1", "5.5", false, true, 0, 0, 0, 1},
      {"1", "-2", false, true, 0, 1, 0, 0},
      {"1", "0.0000001", false, true, 0, 0, 0, 0},
      {"-4", "1", true, false, 1, 0, 0, 0},
      {"4", "1", true, false, 0, 0, 1, 0},
      {"4", "-1", false, false, 0, 0, 0, 0},
  };
  const RectF leftHalf{100, 100, 300, 200}, rightHalf{300, 100, 500, 200};
  for (const Case& c : cases) {
    p->left.value = c.leftValue;
    p->right.value = c.rightValue;
    p->left.arrow = c.leftArrow;
    p->right.arrow = c.rightArrow;
    auto img = Paint();
    // Columns gives -1 as the first column when nothing matches, so >= 0 means that at least one
    // pixel has the colour.
    EXPECT_EQ(Columns(*img, leftHalf, IsRed).first >= 0, c.redLeftHalf == 1) << c.leftValue << " " << c.rightValue;
    EXPECT_EQ(Columns(*img, rightHalf, IsRed).first >= 0, c.redRightHalf == 1) << c.leftValue << " " << c.rightValue;
    EXPECT_EQ(Columns(*img, leftHalf, IsGreen).first >= 0, c.greenLeftHalf == 1) << c.leftValue << " " << c.rightValue;
    EXPECT_EQ(Columns(*img, rightHalf, IsGreen).first >= 0, c.greenRightHalf == 1) << c.leftValue << " " << c.rightValue;
  }
}

TEST_F(ReadoutTest, AValueWithoutUnitStaysCentredAndAUnitFollowsIt) {
  auto* p = new UI::ParallelView(0);
  PlaceAt(p, RectF{100, 100, 500, 200});
  ASSERT_TRUE(window.AddView(p));
  ASSERT_EQ(window.Layout(), 0);
  // Separator and titles are removed so that the light columns measured below belong to the values
  // and the unit alone.
  p->separator = false;
  p->background = false;
  p->left.title = "";
  p->right.title = "";
  p->left.value = "12.5";
  p->right.value = "12.5";
  p->right.unit = "kn";
  auto img = Paint();
  const auto leftInk = Columns(*img, RectF{100, 125, 300, 200}, IsLight);
  // The left half runs from x 100 to 300, so its centre is 200.
  EXPECT_NEAR((leftInk.first + leftInk.second) / 2.0, 200, 3);
  const auto rightInk = Columns(*img, RectF{300, 125, 500, 200}, IsLight);
  // Both halves show the same "12.5", so the distance from each half's left edge can be compared
  // directly; a value centred together with its unit would start further left.
  EXPECT_NEAR(rightInk.first - 300, leftInk.first - 100, 1);  // the value keeps its place
  // 200 px is the shift between the halves; ink more than 5 px beyond that can only be the unit.
  EXPECT_GT(rightInk.second, leftInk.second + 200 + 5);       // the unit after it
}

}  // namespace
}  // namespace Vantir::UiTest
