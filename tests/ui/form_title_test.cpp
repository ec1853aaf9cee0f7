// The form title bar and the form label: the buttons CreateButtons leaves (once each, none before
// the bar is in a pack, close as wide as the bar is high, back always 8 mm), clicks and double
// clicks on them, the bar's fill and title placement, and the label's fills, hover and pressed
// looks, text size and border, probed in the pixels of a painted root window.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

// Builds title bars and labels in a window 800 px wide and checks them by view id, laid-out frame,
// callback count and painted pixels. A bar gets its buttons in a fixed order of calls: it joins
// the window, the Show flags are set, CreateButtons reads them, and Layout places the result
// before any click at fixed pixels. AddClosableTitle covers the steps before Layout in one call.
// The label tests build on the same fixture and change colours, text and pointer state between
// paints, with no new layout.
class FormTitleTest : public WindowTest {
 protected:
  // The palette is set through a free function, so each test applies it before making a widget and
  // does not depend on what ran earlier.
  FormTitleTest() { ApplyUiPalette(0); }

  // The check is an EXPECT because a gtest ASSERT returns without a value and cannot be used in a
  // function that returns one.
  UI::FormTitle* AddTitle(float heightMm = 8) {
    auto* t = new UI::FormTitle(heightMm);
    EXPECT_TRUE(window.AddView(t));
    return t;
  }
  // Counts the pixels with both red and green above 200; the right and bottom edges are left out.
  // White text passes, while the bar's fill, at about 86 red over white, does not, so the count
  // measures the title alone.
  int CountLight(CanvasImage& img, const RectF& r) {
    int n = 0;
    for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
      for (int x = static_cast<int>(r.left); x < r.right; ++x) n += img.At(x, y).r > 200 && img.At(x, y).g > 200;
    }
    return n;
  }
};

TEST_F(FormTitleTest, CreateButtonsLeavesOneOfEachAndRemovesThemWhenTheFlagsClear) {
  auto* t = AddTitle();
  t->ShowClose = true;
  t->CreateButtons();
  // A repeated call with the same flags must not add a second close button, hence the single child
  // below.
  t->CreateButtons();
  ASSERT_NE(window.FindView(UI::kFormTitleCloseId), nullptr);
  EXPECT_EQ(t->ChildCount(), 1);
  t->ShowBack = true;
  t->CreateButtons();
  EXPECT_EQ(t->ChildCount(), 2);
  EXPECT_EQ(t->ChildAt(0)->Id(), UI::kFormTitleCloseId);  // close is made first
  EXPECT_EQ(t->ChildAt(1)->Id(), UI::kFormTitleBackId);
  t->ShowClose = t->ShowBack = false;
  t->CreateButtons();
  EXPECT_EQ(window.FindView(UI::kFormTitleCloseId), nullptr);
  EXPECT_EQ(window.FindView(UI::kFormTitleBackId), nullptr);
  EXPECT_EQ(t->ChildCount(), 0);
}

TEST_F(FormTitleTest, ButtonsAppearOnlyOnceTheBarIsInAPack) {
  auto* t = new UI::FormTitle;
  t->ShowClose = true;
  t->CreateButtons();
  EXPECT_EQ(t->ChildCount(), 0);
  // The earlier call is not remembered: joining the window creates no button, and CreateButtons
  // has to be called again.
  ASSERT_TRUE(window.AddView(t));
  EXPECT_EQ(window.FindView(UI::kFormTitleCloseId), nullptr);
  t->CreateButtons();
  EXPECT_NE(window.FindView(UI::kFormTitleCloseId), nullptr);
}

TEST_F(FormTitleTest, BarSpansTheRootAndTheButtonsHaveTheirWidths) {
  // A 10 mm bar tells the two width rules apart. At 8 mm both buttons would be 40 px wide and a
  // mix-up would pass.
  auto* t = AddTitle(10);
  t->ShowClose = t->ShowBack = true;
  t->CreateButtons();
  ASSERT_EQ(window.Layout(), 0);
  EXPECT_EQ(t->Id(), UI::kFormTitleId);
  EXPECT_FLOAT_EQ(t->Frame().left, 0);
  EXPECT_FLOAT_EQ(t->Frame().right, 800);
  EXPECT_FLOAT_EQ(t->Frame().Height(), 50);  // 10 mm at 0.2 mm per px
  const RectF close = window.FindView(UI::kFormTitleCloseId)->Frame();
  const RectF back = window.FindView(UI::kFormTitleBackId)->Frame();
  EXPECT_FLOAT_EQ(close.right, 800);
  EXPECT_FLOAT_EQ(close.Width(), 50);
  EXPECT_FLOAT_EQ(close.Height(), 50);
  EXPECT_FLOAT_EQ(back.left, 0);
  EXPECT_FLOAT_EQ(back.Width(), 40);  // 8 mm whatever the bar's height
}

TEST_F(FormTitleTest, ClicksRunTheCallbacksAndDoubleClicksStopAtTheButtons) {
  auto* t = AddTitle();
  t->ShowClose = t->ShowBack = true;
  t->CreateButtons();
  ASSERT_EQ(window.Layout(), 0);
  int barDoubleClicks = 0;
  t->onDoubleClick = [&](uiView*, float, float) { ++barDoubleClicks; };

  Click(780, 20);  // no OnClose yet: nothing happens
  // 600 ms is longer than the 500 ms a double click allows, so the next click starts afresh.
  Tick(600);
  int closes = 0, backs = 0;
  t->OnClose = [&] { ++closes; };
  t->OnBack = [&] { ++backs; };
  // The 8 mm bar makes both buttons 40 px wide: close spans 760 to 800 and back 0 to 40, so x =
  // 780 and x = 20 are their centres.
  Click(780, 20);
  Tick(600);
  Click(20, 20);
  Tick(600);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(backs, 1);

  // Two clicks with no tick between them form a double click. Each button must keep it from the
  // bar's own handler.
  for (float x : {780.0f, 20.0f}) {
    Click(x, 20);
    Click(x, 20);
    Tick(600);
  }
  EXPECT_EQ(barDoubleClicks, 0);
  Click(400, 20);
  Click(400, 20);
  Tick(600);
  EXPECT_EQ(barDoubleClicks, 1);  // the bar itself does get them
}

TEST_F(FormTitleTest, CloseFromItsOwnClickMayRemoveTheBar) {
  auto* t = AddTitle();
  t->ShowClose = true;
  t->CreateButtons();
  ASSERT_EQ(window.Layout(), 0);
  // The callback removes the bar that holds it, together with the button being clicked, so code
  // that runs after OnClose must not rely on either.
  t->OnClose = [this] { window.RemoveView(UI::kFormTitleId, true); };
  Click(780, 20);
  Tick(600);
  EXPECT_EQ(window.FindView(UI::kFormTitleId), nullptr);
  EXPECT_EQ(window.FindView(UI::kFormTitleCloseId), nullptr);
}

TEST_F(FormTitleTest, ClosableTitleHasItsTextAndACloseButtonThatRunsTheHandler) {
  int closes = 0;
  UI::FormTitle* t = UI::AddClosableTitle(window, "标题", [&closes] { ++closes; });
  ASSERT_EQ(window.FindView(UI::kFormTitleId), t);
  EXPECT_EQ(t->Text, "标题");
  EXPECT_TRUE(t->ShowClose);
  EXPECT_EQ(window.FindView(UI::kFormTitleBackId), nullptr);
  ASSERT_EQ(window.Layout(), 0);
  Click(780, 20);
  Tick(600);
  EXPECT_EQ(closes, 1);
}

TEST_F(FormTitleTest, BarIsFilledAndTheTitleSitsCentredOrTwoMillimetresIn) {
  auto* t = AddTitle();
  t->Text = "HHHH";
  ASSERT_EQ(window.Layout(), 0);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color fill = img.At(5, 20);  // (48, 32, 56, 208) over white
  // In whole numbers red is 39 + 47 = 86 and blue 45 + 47 = 92. The tolerance of 3 absorbs the
  // rounding of the division and of the blend.
  EXPECT_NEAR(fill.r, 48 * 208 / 255 + 255 * 47 / 255, 3);
  EXPECT_NEAR(fill.b, 56 * 208 / 255 + 255 * 47 / 255, 3);
  EXPECT_EQ(CountLight(img, RectF{0, 5, 300, 35}), 0);
  EXPECT_GT(CountLight(img, RectF{370, 5, 430, 35}), 20);

  // Two millimetres are 10 px, so the strip up to x = 9 must stay free of text. The new alignment
  // shows at the next paint without a layout.
  t->Alignment = 0;
  CanvasImage left(800, 600);
  window.Paint(&left.canvas);
  EXPECT_EQ(CountLight(left, RectF{0, 5, 9, 35}), 0);
  EXPECT_GT(CountLight(left, RectF{10, 5, 40, 35}), 20);
  EXPECT_EQ(CountLight(left, RectF{370, 5, 430, 35}), 0);
}

TEST_F(FormTitleTest, CloseButtonTurnsRedUnderTheMouse) {
  auto* t = AddTitle();
  t->ShowClose = true;
  t->CreateButtons();
  ASSERT_EQ(window.Layout(), 0);
  CanvasImage before(800, 600);
  window.Paint(&before.canvas);
  // The probe is near the corner of the button, which starts at x = 760, so it reads the fill and
  // not the cross.
  const Color plain = before.At(762, 3);
  window.OnMove(780, 20);
  CanvasImage hovered(800, 600);
  window.Paint(&hovered.canvas);
  const Color hot = hovered.At(762, 3);
  EXPECT_GT(hot.r, plain.r + 40);
  EXPECT_LT(hot.g, plain.g);
  // The cross itself is white: its centre is light.
  EXPECT_GT(hovered.At(780, 20).g, 200);
}

class FormLabelTest : public FormTitleTest {
 protected:
  UI::TextView* AddLabel(const RectF& r) {
    auto* l = Add<UI::TextView>(r);
    l->onClick = [](uiView*, float, float) {};  // a push button: the pointer states apply
    EXPECT_EQ(window.Layout(), 0);
    return l;
  }
  // Paints the whole window on a new canvas for each probe, so the pixel shows the label's present
  // state with nothing left from an earlier paint.
  Color PaintAt(int x, int y) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(x, y);
  }
};

TEST_F(FormLabelTest, LabelWithoutColoursOrTextDrawsNothingEvenUnderThePointer) {
  AddLabel(RectF{100, 100, 300, 140});
  const Color white{255, 255, 255, 255};
  EXPECT_EQ(PaintAt(200, 120), white);
  window.OnMove(200, 120);
  EXPECT_EQ(PaintAt(200, 120), white);
  window.OnDown(200, 120);
  EXPECT_EQ(PaintAt(200, 120), white);
  window.OnUp(200, 120);
}

TEST_F(FormLabelTest, HoverFillShowsWhileHoveredAndNoPressedFillWithoutAColour) {
  auto* l = AddLabel(RectF{100, 100, 300, 140});
  l->BackColor = Color{0, 0, 255, 255};
  l->HoverColor = Color{255, 0, 0, 255};
  EXPECT_EQ(PaintAt(105, 105), (Color{0, 0, 255, 255}));
  window.OnMove(200, 120);
  EXPECT_EQ(PaintAt(105, 105), (Color{255, 0, 0, 255}));
  window.OnDown(200, 120);
  // Without a pressed colour the label falls back to its background, not to the hover fill,
  // although the pointer is still over it.
  EXPECT_EQ(PaintAt(105, 105), (Color{0, 0, 255, 255}));
  l->PressedColor = Color{0, 255, 0, 255};
  EXPECT_EQ(PaintAt(105, 105), (Color{0, 255, 0, 255}));
  window.OnUp(200, 120);
}

TEST_F(FormLabelTest, RoundedBackgroundAndBorder) {
  auto* l = AddLabel(RectF{100, 100, 300, 140});
  l->BackColor = Color{0, 0, 255, 255};
  l->Rounded = true;
  l->CornerRadiusX = l->CornerRadiusY = 10;
  // The corner's circle is centred at (110, 110). The middle of this pixel is about 12 px away,
  // beyond the radius of 10, so the white window shows.
  EXPECT_EQ(PaintAt(101, 101), (Color{255, 255, 255, 255}));  // outside the rounded corner
  EXPECT_EQ(PaintAt(200, 101), (Color{0, 0, 255, 255}));
  l->Rounded = false;
  l->BorderColor = Color{255, 0, 0, 255};
  l->BorderWidth = 4;
  // A pixel just inside the edge lies within the 4 px border, and one 10 px in is past it.
  EXPECT_EQ(PaintAt(101, 120), (Color{255, 0, 0, 255}));
  EXPECT_EQ(PaintAt(110, 120), (Color{0, 0, 255, 255}));
}

// The box of the dark pixels inside `r`.
RectF InkBox(CanvasImage& img, const RectF& r) {
  // The box starts inside out, so the first dark pixel sets all four sides. With no dark pixel it
  // stays that way and its height is negative.
  RectF box{r.right, r.bottom, r.left, r.top};
  for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
    for (int x = static_cast<int>(r.left); x < r.right; ++x) {
      if (img.At(x, y).r > 100) continue;
      // The far sides take the pixel index plus one, so a single dark pixel at x = 120 gives 120
      // to 121, a width of 1.
      box.left = std::min(box.left, float(x)), box.right = std::max(box.right, float(x + 1));
      box.top = std::min(box.top, float(y)), box.bottom = std::max(box.bottom, float(y + 1));
    }
  }
  return box;
}

TEST_F(FormLabelTest, TextSizeFollowsTheHeightAndTheAlignmentsPlaceIt) {
  const RectF r{100, 100, 400, 160};
  auto* l = AddLabel(r);
  l->Text = "HHH";
  l->TextColor = Color{0, 0, 0, 255};
  l->TextScale = 1.0f;
  CanvasImage big(800, 600);
  window.Paint(&big.canvas);
  // The full-size ink height is the reference. Comparing the half-size text with it as a ratio
  // keeps the check free of the font's own proportions.
  const float fullInk = InkBox(big, r).Height();
  l->TextScale = 0.5f;
  CanvasImage half(800, 600);
  window.Paint(&half.canvas);
  const RectF centred = InkBox(half, r);
  EXPECT_NEAR(centred.Height() / fullInk, 0.5, 0.1);
  // The label spans 100 to 400 and 100 to 160, so its centre is (250, 130).
  EXPECT_NEAR(centred.Center().x, 250, 3);
  EXPECT_NEAR(centred.Center().y, 130, 4);

  l->HAlign = 0;
  l->VAlign = 0;
  CanvasImage topLeft(800, 600);
  window.Paint(&topLeft.canvas);
  const RectF tl = InkBox(topLeft, r);
  EXPECT_LT(tl.left, 106);
  EXPECT_LT(tl.top, 112);
  l->HAlign = 2;
  // The two alignments are numbered differently: 2 is right for HAlign, while 1 is already the
  // bottom for VAlign.
  l->VAlign = 1;
  l->TextOffset = PointF{-20, 0};
  CanvasImage bottomRight(800, 600);
  window.Paint(&bottomRight.canvas);
  const RectF br = InkBox(bottomRight, r);
  // The offset is added after alignment: the right edge at 400 moves by -20 to 380.
  EXPECT_NEAR(br.right, 380, 4);
  EXPECT_GT(br.bottom, 150);
}

}  // namespace
}  // namespace Vantir::UiTest
