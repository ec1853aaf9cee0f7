// The range editor in a host window: both fields follow one number rule while text is typed or
// written, limits are shown in their shortest exact form (or at the places a count of steps keeps,
// which also refuses what such a count cannot give back), values are read as leading numbers,
// disabled fields take no clicks but still draw and read, and a refused field is tinted dark red.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panels/range_editor.h"
#include "tests/panels/panel_host_fixture.h"

namespace Vantir::UiTest {
namespace {

using UI::RangeGroup;

class RangeEditorTest : public PanelHostTest {
 protected:
  RangeEditorTest() {
    range = new RangeGroup;
    // 60 mm x 6 mm: each field and the dash 20 mm (100 pixels) wide.
    PlaceAt(range, RectF{100, 100, 400, 130});
    EXPECT_TRUE(root().Root()->AddChild(range));
    EXPECT_TRUE(range->Build());
    root().Layout();
  }
  RangeGroup* range;
};

TEST_F(RangeEditorTest, BuildsTwoDisabledFieldsShowingZeroAroundTheDash) {
  ASSERT_NE(range->MinEdit(), nullptr);
  ASSERT_NE(range->MaxEdit(), nullptr);
  EXPECT_EQ(range->ChildCount(), 3);
  EXPECT_EQ(range->ChildAt(0), range->MinEdit());
  EXPECT_EQ(range->ChildAt(2), range->MaxEdit());
  EXPECT_EQ(range->MinEdit()->Text(), "0");
  EXPECT_EQ(range->MaxEdit()->Text(), "0");
  EXPECT_FALSE(range->MinEdit()->enabled);
  EXPECT_FALSE(range->MaxEdit()->enabled);
  EXPECT_FALSE(range->HasInvalid());
  const RectF minFrame = range->MinEdit()->Frame();
  const RectF maxFrame = range->MaxEdit()->Frame();
  EXPECT_FLOAT_EQ(minFrame.left, 100);
  EXPECT_FLOAT_EQ(minFrame.right, 200);
  EXPECT_FLOAT_EQ(maxFrame.left, 300);
  EXPECT_FLOAT_EQ(maxFrame.right, 400);
  EXPECT_FALSE(range->Build()) << "a second build adds nothing";
  EXPECT_EQ(range->ChildCount(), 3);
}

TEST_F(RangeEditorTest, BothFieldsMarkTheSameTexts) {
  struct Case {
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"", false},      {"-5", false},     {"1e5", false},   {"2.5E-3", false}, {"5.", false},
      {"12.7", false},  {"abc", true},     {"1.2.3", true},  {"e5", true},      {"5-", true},
      {".", true},      {"-", true},       {"-.", true},     {"1e+", true},     {"12abc", true},
      {"1e999", true},  {"-1e999", true},  {"1e-999", false},
  };
  for (const Case& c : cases) {
    range->MinEdit()->SetText(c.text);
    range->MaxEdit()->SetText(c.text);
    EXPECT_EQ(range->MinInvalid(), c.refused) << "minimum \"" << c.text << '"';
    EXPECT_EQ(range->MaxInvalid(), c.refused) << "maximum \"" << c.text << '"';
    EXPECT_EQ(range->HasInvalid(), c.refused) << c.text;
  }
  // One marked field is enough.
  range->MinEdit()->SetText("1");
  range->MaxEdit()->SetText("x");
  EXPECT_TRUE(range->HasInvalid());
  range->MaxEdit()->SetText("2");
  EXPECT_FALSE(range->HasInvalid());
}

TEST_F(RangeEditorTest, LimitsAreShownInTheirShortestExactForm) {
  struct Case {
    double minimum, maximum;
    const char* minText;
    const char* maxText;
  };
  const Case cases[] = {
      {0, 500, "0", "500"},
      {12.7, 3.2, "12.7", "3.2"},  // no rounding, and no order imposed
      {0.1, 123.456, "0.1", "123.456"},
      {-0.5, 1e-7, "-0.5", "1e-07"},
      {std::nan(""), std::numeric_limits<double>::infinity(), "0", "0"},
  };
  for (const Case& c : cases) {
    range->SetValues(c.minimum, c.maximum);
    EXPECT_EQ(range->MinEdit()->Text(), c.minText);
    EXPECT_EQ(range->MaxEdit()->Text(), c.maxText);
    EXPECT_FALSE(range->HasInvalid()) << c.minText << " " << c.maxText;
    double minimum = -1, maximum = -1;
    range->GetValues(minimum, maximum);
    EXPECT_EQ(minimum, std::isfinite(c.minimum) ? c.minimum : 0) << "reads back exactly";
    EXPECT_EQ(maximum, std::isfinite(c.maximum) ? c.maximum : 0) << "reads back exactly";
  }
  // Writing a value re-checks a field that was marked.
  range->MinEdit()->SetText("abc");
  ASSERT_TRUE(range->HasInvalid());
  range->SetValues(1, 2);
  EXPECT_FALSE(range->HasInvalid());
}

TEST_F(RangeEditorTest, WithStepsAFieldPassesOnlyWhatTheirCountGivesBack) {
  constexpr double kDecimetres = 10;            // one place
  constexpr double kMmPerSecond = 1852.0 / 3.6;  // two places of knots
  struct Case {
    double steps;
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {kDecimetres, "", false},          {kDecimetres, "-1", false},         {kDecimetres, "12.5", false},
      {kDecimetres, "1.50", false},      {kDecimetres, "125e-1", false},     {kDecimetres, "1e-1", false},
      {kDecimetres, "0.00", false},      {kDecimetres, "12.25", true},       {kDecimetres, "1e-2", true},
      {kDecimetres, "1e-999", true},     {kDecimetres, "1e9", true},         {kDecimetres, "abc", true},
      {kDecimetres, "214748364.7", false}, {kDecimetres, "214748364.8", true},
      {kDecimetres, "-214748364.7", false}, {kDecimetres, "-214748364.8", true},
      {kMmPerSecond, "12.34", false},    {kMmPerSecond, "1234e-2", false},   {kMmPerSecond, "12.345", true},
      {kMmPerSecond, "-1", false},       {kMmPerSecond, "1e9", true},        {kMmPerSecond, "4174374.26", false},
      {kMmPerSecond, "4174374.27", true}, {kMmPerSecond, "-4174374.27", true}, {0, "1e9", false},
  };
  for (const Case& c : cases) {
    range->SetStepsPerUnit(c.steps);
    range->MinEdit()->SetText(c.text);
    range->MaxEdit()->SetText(c.text);
    EXPECT_EQ(range->MinInvalid(), c.refused) << c.steps << " \"" << c.text << '"';
    EXPECT_EQ(range->MaxInvalid(), c.refused) << c.steps << " \"" << c.text << '"';
  }
  // Setting the steps re-checks what the fields hold.
  range->SetStepsPerUnit(0);
  range->MinEdit()->SetText("12.345");
  ASSERT_FALSE(range->HasInvalid());
  range->SetStepsPerUnit(kMmPerSecond);
  EXPECT_TRUE(range->MinInvalid());

  // Limits are shown at the places the count keeps: what a count read back gives is what was typed.
  range->SetValues(-514 / kMmPerSecond, 6348 / kMmPerSecond);
  EXPECT_EQ(range->MinEdit()->Text(), "-1");
  EXPECT_EQ(range->MaxEdit()->Text(), "12.34");
  EXPECT_FALSE(range->HasInvalid());
  range->SetStepsPerUnit(kDecimetres);
  range->SetValues(127 / kDecimetres, 0.04);
  EXPECT_EQ(range->MinEdit()->Text(), "12.7");
  EXPECT_EQ(range->MaxEdit()->Text(), "0");
}

TEST_F(RangeEditorTest, ValuesAreTheLeadingNumbersOfTheTexts) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {" 7.5", 7.5}, {"1e+", 1}, {"-3e2x", -300}};
  for (const Case& c : cases) {
    range->MinEdit()->SetText(c.text);
    range->MaxEdit()->SetText("8");
    double minimum = -1, maximum = -1;
    range->GetValues(minimum, maximum);
    EXPECT_EQ(minimum, c.value) << '"' << c.text << '"';
    EXPECT_EQ(maximum, 8);
  }
}

TEST_F(RangeEditorTest, DisabledFieldsTakeNoClicksButStillDrawAndRead) {
  range->SetValues(15, 250);
  EXPECT_FALSE(Type(range->MinEdit(), "9")) << "a disabled field does not start editing";
  double minimum = 0, maximum = 0;
  range->GetValues(minimum, maximum);
  EXPECT_EQ(minimum, 15);
  EXPECT_EQ(maximum, 250);
  // The outline is drawn either way.
  const RectF f = range->MinEdit()->Frame();
  const Color outline = PixelAt(PointF{(f.left + f.right) / 2, f.top});
  EXPECT_GT(outline.r, 200);
  EXPECT_GT(outline.g, 200);

  range->SetEnabled(true);
  ASSERT_TRUE(Type(range->MaxEdit(), "abc"));
  EXPECT_EQ(range->MaxEdit()->Text(), "250abc");
  EXPECT_TRUE(range->MaxInvalid());
  EXPECT_FALSE(range->MinInvalid());
  range->SetEnabled(false);
  EXPECT_FALSE(range->MaxEdit()->enabled);
}

TEST_F(RangeEditorTest, ARefusedFieldIsTintedDarkRedOutsideEditingAndTheDashIsDrawn) {
  range->SetEnabled(true);
  ASSERT_TRUE(Type(range->MinEdit(), "-"));  // "0-"
  ClickAt(PointF{600, 400});                 // away: the edit control lets go
  ASSERT_FALSE(range->MinEdit()->IsEditing());
  ASSERT_TRUE(range->MinInvalid());
  const RectF minFrame = range->MinEdit()->Frame();
  const RectF maxFrame = range->MaxEdit()->Frame();
  const PointF minInside{minFrame.right - 6, minFrame.top + 5};
  const PointF maxInside{maxFrame.right - 6, maxFrame.top + 5};
  const Color tinted = PixelAt(minInside);
  const Color plain = PixelAt(maxInside);
  Picture("range_editor_refused_minimum");
  EXPECT_GT(tinted.r, tinted.g + 40);
  EXPECT_GT(plain.g, 240) << "an unmarked field shows only its outline";
  // The dash: a grey line through the middle third, not at its ends.
  const float midY = (minFrame.top + minFrame.bottom) / 2;
  const Color dash = PixelAt(PointF{250, midY});
  const Color dashEnd = PixelAt(PointF{202, midY});
  EXPECT_LT(dash.r, 235);
  EXPECT_GT(dashEnd.r, 250);
}

}  // namespace
}  // namespace Vantir::UiTest
