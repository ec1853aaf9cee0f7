// Forms: content drawn and hit at the form's place, ids private to each form, content following a
// dragged form, presses falling through to the form or below it, and centring a draggable form.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ui_fixture.h"
#include "tests/support/colours.h"
#include "ui/core/ui_form.h"

namespace Vantir::UiTest {
namespace {

using FormTest = WindowTest;

using TestSupport::kRed;
using TestSupport::kWhite;

TEST_F(FormTest, ContentIsDrawnAndHitAtTheFormsPlace) {
  auto* form = Add<uiForm>(RectF{100, 50, 400, 250});
  auto* inner = new uiView(1);
  PlaceAt(inner, RectF{0, 0, 20, 20});
  ASSERT_TRUE(form->Pack().AddView(inner));
  window.Layout();
  EXPECT_FLOAT_EQ(form->Pack().offset.x, 100);
  EXPECT_FLOAT_EQ(form->Pack().Root()->Frame().right, 300);
  inner->onDraw = FillWith(kRed);
  float gotX = 0;
  inner->onDown = [&gotX](uiView*, float x, float) { gotX = x; };

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(105, 55), kRed);
  EXPECT_EQ(img.At(95, 45), kWhite);
  EXPECT_EQ(img.At(125, 75), kWhite);
  window.OnDown(105, 55);
  EXPECT_FLOAT_EQ(gotX, 105);  // handlers receive window coordinates
}

TEST_F(FormTest, FormsKeepTheirOwnIds) {
  auto* a = Add<uiForm>(RectF{0, 0, 100, 100});
  auto* b = Add<uiForm>(RectF{200, 0, 300, 100});
  auto* va = new uiView(5);
  auto* vb = new uiView(5);
  ASSERT_TRUE(a->Pack().AddView(va));
  ASSERT_TRUE(b->Pack().AddView(vb));
  EXPECT_EQ(a->Pack().FindView(5), va);
  EXPECT_EQ(b->Pack().FindView(5), vb);
  EXPECT_EQ(window.FindView(5), nullptr);
}

// Two views of a form with one id: the second is refused. It stays out of the form, the refusal is
// logged, and the form frees it when it goes (the leak checker sees nothing); until then the pointer
// the form kept stays valid, and the form and its first view work as before.
TEST_F(FormTest, AViewRefusedForATakenIdIsLoggedLeftOutAndFreedWithTheForm) {
  auto* form = Add<uiForm>(RectF{100, 50, 400, 250}, nullptr, 40);
  auto* first = new uiView(1);
  auto* second = new uiView(1);
  PlaceAt(first, RectF{0, 0, 20, 20});
  PlaceAt(second, RectF{50, 0, 70, 20});
  first->onDraw = FillWith(kRed);
  second->onDraw = FillWith(kRed);
  ASSERT_TRUE(form->Pack().AddView(first));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(form->Pack().AddView(second));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("view 1 cannot be attached to view 40"), std::string::npos) << log;
  EXPECT_EQ(second->GetPack(), nullptr);
  EXPECT_EQ(form->Pack().FindView(1), first);
  second->visibility = uiView::kHidden;  // still alive: the form may go on setting what it holds

  EXPECT_EQ(window.Layout(), 0);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(105, 55), kRed);
  EXPECT_EQ(img.At(155, 55), kWhite);  // the refused view is not drawn
  std::string got;
  first->onDown = [&got](uiView*, float, float) { got = "first"; };
  window.OnDown(105, 55);
  EXPECT_EQ(got, "first");
  EXPECT_TRUE(window.RemoveView(40, true));
}

TEST_F(FormTest, PressFallsToTheFormThenBelowIt) {
  uiView* below = Add(RectF{0, 0, 800, 600});
  auto* form = Add<uiForm>(RectF{100, 100, 300, 300});
  auto* inner = new uiView(1);
  PlaceAt(inner, RectF{0, 0, 20, 20});
  ASSERT_TRUE(form->Pack().AddView(inner));
  window.Layout();
  std::string got;
  below->onDown = [&got](uiView*, float, float) { got = "below"; };
  window.OnDown(200, 200);
  EXPECT_EQ(got, "below");
  form->onDown = [&got](uiView*, float, float) { got = "form"; };
  window.OnDown(200, 200);
  EXPECT_EQ(got, "form");
  inner->onDown = [&got](uiView*, float, float) { got = "inner"; };
  window.OnDown(110, 110);
  EXPECT_EQ(got, "inner");
}

TEST_F(FormTest, DraggingAFormMovesItsContent) {
  window.Root()->SetFrame(RectF{0, 0, 1000, 800});
  auto* form = new uiForm;
  ASSERT_TRUE(window.AddView(form));
  auto* inner = new uiView(1);
  PlaceAt(inner, RectF{10, 10, 30, 30});
  ASSERT_TRUE(form->Pack().AddView(inner));
  form->MakeDraggable(100, 60, LayoutLength::kMillimetres);  // 500 x 300 px, centred
  window.Layout();
  EXPECT_FLOAT_EQ(form->Frame().left, 250);
  EXPECT_FLOAT_EQ(form->Frame().top, 250);
  EXPECT_FLOAT_EQ(form->Frame().right, 750);

  window.OnDown(300, 300);  // on the form, outside its inner view
  window.OnMove(400, 350);
  window.OnUp(400, 350);
  EXPECT_FLOAT_EQ(form->Frame().left, 350);
  EXPECT_FLOAT_EQ(form->Pack().offset.x, 350);
  int downs = 0;
  inner->onDown = [&downs](uiView*, float, float) { ++downs; };
  window.OnDown(365, 315);
  EXPECT_EQ(downs, 1);
}

}  // namespace
}  // namespace Vantir::UiTest
