// Modal and modeless forms: mask ids and tint, input blocked below a clear mask, closing on a mask
// click, popping what was opened above, and modeless forms closing at outside presses.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "tests/support/colours.h"
#include "ui/core/ui_form.h"

namespace Vantir::UiTest {
namespace {

using FormStackTest = WindowTest;

using TestSupport::kWhite;

// Drives the window's form stack through pushes, pops and raw pointer events, then checks the
// outcome by view ids, the next free id and painted pixels. NewForm puts a heap-allocated form at
// a given place. A test then hands it to PushForm, which returns the mask group for a modal form,
// or to ShowModeless, after which the form's id can be read. That id is read before the event that
// closes the form, and only the id is used afterwards.
uiForm* NewForm(const RectF& r) {
  auto* f = new uiForm;
  PlaceAt(f, r);
  return f;
}

TEST_F(FormStackTest, OnlyTheTopMaskTintsAndPoppingRestoresTheLowerOne) {
  const Color grey{0, 0, 0, 128};
  uiGroup* m1 = window.PushForm(NewForm(RectF{10, 10, 100, 100}), grey, false);
  uiGroup* m2 = window.PushForm(NewForm(RectF{300, 300, 400, 400}), grey, false);
  ASSERT_TRUE(m1 && m2);
  // Masks take consecutive ids from 0x20000. The form on a mask uses up none of them, or the
  // second mask would be 0x20002.
  EXPECT_EQ(m1->Id(), 0x20000);
  EXPECT_EQ(m2->Id(), 0x20001);
  EXPECT_FALSE(m1->onDraw);
  EXPECT_TRUE(m2->onDraw);
  EXPECT_FLOAT_EQ(m2->Frame().right, 800);

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  // Black at alpha 128 leaves 127 of 255 on white; a second tint would bring that down to about
  // 63.
  EXPECT_EQ(img.At(200, 200), (Color{127, 127, 127, 255}));  // one tint, not two

  EXPECT_TRUE(window.PopForm());
  EXPECT_EQ(window.FindView(0x20001), nullptr);
  EXPECT_TRUE(m1->onDraw);
  EXPECT_TRUE(window.PopForm());
  EXPECT_FALSE(window.PopForm());
  EXPECT_EQ(window.Root()->ChildCount(), 0);
}

TEST_F(FormStackTest, ClearMaskDrawsNothingButBlocksPressDragAndWheel) {
  uiView* below = Add(RectF{0, 0, 800, 600});
  int events = 0;
  below->onDown = below->onClick = [&events](uiView*, float, float) { ++events; };
  below->onWheel = [&events](uiView*, float, float, int16_t) { ++events; };
  below->onDrag = [&events](uiView*, uint32_t, const uiDragData&) { ++events; };
  window.Layout();
  ASSERT_TRUE(window.PushForm(NewForm(RectF{300, 300, 400, 400}), Color{}, false));
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(10, 10), kWhite);
  window.OnDown(10, 10);
  // 90 px on both axes is far past the 15 px drag threshold, so without the mask this move would
  // start a drag on the view below.
  window.OnMove(100, 100);
  window.OnUp(100, 100);
  window.OnWheel(10, 10, 120);
  EXPECT_EQ(events, 0);
  EXPECT_NE(window.PointerStateValue(), uiWindow::kDragged);
}

TEST_F(FormStackTest, MaskClickClosesButAPressInsideTheFormDoesNot) {
  uiForm* form = NewForm(RectF{300, 300, 400, 400});
  // The empty handler gives the press a taker. A form without one lets presses fall through to
  // what lies below it, here the mask.
  form->onClick = [](uiView*, float, float) {};
  ASSERT_TRUE(window.PushForm(form, Color{}, true));
  Click(350, 350);
  // The next id shows the stack's depth: 0x20001 while one modal form is open, and 0x20000 again
  // once it has closed and given its id back.
  EXPECT_EQ(window.NextFormId(), 0x20001);
  Click(10, 10);
  EXPECT_EQ(window.NextFormId(), 0x20000);
  EXPECT_EQ(window.ViewCount(), 0u);
}

TEST_F(FormStackTest, PopRemovesViewsOpenedAboveButNeverTheToast) {
  ASSERT_TRUE(window.PushForm(NewForm(RectF{0, 0, 10, 10}), Color{}, false));
  uiForm* panel = NewForm(RectF{20, 20, 60, 60});
  window.ShowModeless(panel, false);
  const int32_t panelId = panel->Id();
  window.ShowToastText("x", 0);
  Tick();
  ASSERT_NE(window.FindView(kToastId), nullptr);
  EXPECT_TRUE(window.PopForm());
  EXPECT_EQ(window.FindView(panelId), nullptr);
  EXPECT_NE(window.FindView(kToastId), nullptr);
}

TEST_F(FormStackTest, ModelessFormClosesAtAPressOutsideOnly) {
  uiForm* f = NewForm(RectF{100, 100, 200, 200});
  window.ShowModeless(f, true);
  const int32_t id = f->Id();
  window.OnDown(150, 150);
  window.OnUp(150, 150);
  EXPECT_NE(window.FindView(id), nullptr);
  // The right button counts as an outside press too, and the form closes on the press without
  // waiting for a release.
  window.OnRightDown(10, 10);
  EXPECT_EQ(window.FindView(id), nullptr);
  EXPECT_FALSE(window.CloseModeless(id));
}

TEST_F(FormStackTest, PressInsideTheUpperFormOutsideTheLowerClosesBoth) {
  uiForm* a = NewForm(RectF{0, 0, 100, 100});
  uiForm* b = NewForm(RectF{300, 300, 400, 400});
  window.ShowModeless(a, true);
  window.ShowModeless(b, true);
  uiView* above = Add(RectF{0, 0, 1, 1});  // opened later, sits above both
  above->properties["VANTIR_MODALESS"] = true;
  above->properties["VANTIR_OUTCLICKTOCLOSE"] = true;
  const int32_t ida = a->Id(), idb = b->Id();
  // B closes although the press is inside it, because the press misses A underneath.
  window.OnDown(350, 350);  // inside B, outside A
  EXPECT_EQ(window.FindView(ida), nullptr);
  EXPECT_EQ(window.FindView(idb), nullptr);
  EXPECT_EQ(window.ViewCount(), 0u);
}

TEST_F(FormStackTest, WalkStopsAtTheFirstFormThatDoesNotCloseOnOutsidePresses) {
  uiForm* low = NewForm(RectF{0, 0, 100, 100});
  uiForm* keeper = NewForm(RectF{200, 200, 300, 300});
  uiForm* top = NewForm(RectF{400, 400, 500, 500});
  window.ShowModeless(low, true);
  window.ShowModeless(keeper, false);
  window.ShowModeless(top, true);
  const int32_t idLow = low->Id(), idTop = top->Id();
  // The press misses all three forms. The top one closes, the walk ends at the keeper, and the
  // lowest stays open although it was shown with true.
  window.OnDown(600, 100);
  EXPECT_EQ(window.FindView(idTop), nullptr);
  EXPECT_NE(window.FindView(idLow), nullptr);
}

}  // namespace
}  // namespace Vantir::UiTest
