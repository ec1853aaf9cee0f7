// Views, groups and packs: attaching with explicit and drawn ids, removal with and without
// deletion, visibility, bringing to front past the toast overlay, drawing clipped to ancestors,
// hit testing and view ticks.
#include <gtest/gtest.h>

#include <set>

#include "tests/ui/ui_fixture.h"

namespace Vantir::UiTest {
namespace {

using ViewPackTest = WindowTest;

TEST_F(ViewPackTest, ExplicitDuplicateIdFailsAndDrawnIdsAreFreeAndInRange) {
  uiView* a = Add(RectF{0, 0, 10, 10}, nullptr, 7);
  auto* dup = new uiView(7);
  EXPECT_FALSE(window.AddView(dup));
  EXPECT_EQ(dup->GetPack(), nullptr);
  EXPECT_EQ(window.FindView(7), a);
  EXPECT_EQ(window.Root()->ChildCount(), 1);  // the pack keeps `dup` out of the tree and frees it

  std::set<int32_t> ids{7};
  for (int i = 0; i < 300; ++i) {
    auto* v = new uiView;
    ASSERT_TRUE(window.AddView(v));
    EXPECT_GE(v->Id(), kFirstDrawnId);
    EXPECT_LE(v->Id(), kMaxDrawnId);
    EXPECT_TRUE(ids.insert(v->Id()).second);
  }
}

TEST_F(ViewPackTest, ViewsWithTheirOwnIdsAttachAfterManyDrawnOnes) {
  // A form attaches views with its own ids after views whose ids were drawn: no drawn id may have
  // taken one of them, however many were drawn before.
  for (int i = 0; i < 30000; ++i) ASSERT_TRUE(window.AddView(new uiView));
  for (int32_t id = 1; id < kFirstDrawnId; ++id) {
    auto* v = new uiView(id);
    ASSERT_TRUE(window.AddView(v)) << id;
    EXPECT_EQ(window.FindView(id), v);
  }
}

TEST_F(ViewPackTest, FullPackFindsTheLastFreeIdAndThenFailsInsteadOfLooping) {
  // Fill every id explicitly but one that ids are drawn from: the random draws rarely hit it,
  // the search does, at either end of the drawn ids.
  for (int32_t lastFree : {kFirstDrawnId, kMaxDrawnId}) {
    SCOPED_TRACE(lastFree);
    for (int32_t id = 1; id <= kMaxDrawnId; ++id) {
      if (id == lastFree) continue;
      ASSERT_TRUE(window.AddView(new uiView(id)));
    }
    auto* last = new uiView;
    ASSERT_TRUE(window.AddView(last));
    EXPECT_EQ(last->Id(), lastFree);
    auto* none = new uiView;
    EXPECT_FALSE(window.AddView(none));
    EXPECT_EQ(none->GetPack(), nullptr);
    window.RemoveView(0, true);
  }
}

TEST_F(ViewPackTest, AttachRequiresAnAttachedGroupAndADetachedView) {
  uiGroup loose;
  uiView child;
  EXPECT_FALSE(loose.AddChild(&child));  // group in no pack
  EXPECT_FALSE(window.AddView(nullptr));
  uiView* v = Add(RectF{0, 0, 5, 5});
  auto* g = Add<uiGroup>(RectF{0, 0, 5, 5});
  EXPECT_FALSE(g->AddChild(v));  // already has a parent
  // Attached already: refused, and left to the pack it is in (freed once, by that pack).
  EXPECT_FALSE(window.AddView(v));
  EXPECT_EQ(window.FindView(v->Id()), v);
}

TEST_F(ViewPackTest, RemovingAGroupKeepsItsSubtreeForReattachment) {
  auto* g = Add<uiGroup>(RectF{0, 0, 100, 100}, nullptr, 10);
  auto* c1 = Add(RectF{0, 0, 10, 10}, g, 11);
  auto* inner = Add<uiGroup>(RectF{0, 0, 10, 10}, g, 12);
  auto* c2 = Add(RectF{0, 0, 5, 5}, inner, 13);
  std::vector<int32_t> detached;
  for (uiView* v : {static_cast<uiView*>(g), c1, static_cast<uiView*>(inner), c2}) {
    v->onDetach = [&detached](uiView* x) { detached.push_back(x->Id()); };
  }
  ASSERT_TRUE(window.RemoveView(10, false));
  EXPECT_EQ(detached, (std::vector<int32_t>{10, 11, 12, 13}));
  EXPECT_EQ(window.ViewCount(), 0u);
  EXPECT_EQ(g->ChildCount(), 2);
  EXPECT_EQ(c2->GetParent(), inner);
  EXPECT_EQ(c2->GetPack(), nullptr);

  std::vector<int32_t> attached;
  c2->onAttach = [&attached](uiView* x) { attached.push_back(x->Id()); };
  g->onAttach = [&attached](uiView* x) { attached.push_back(x->Id()); };
  ASSERT_TRUE(window.AddView(g));
  EXPECT_EQ(window.FindView(13), c2);
  EXPECT_EQ(window.FindView(11), c1);
  EXPECT_EQ(attached, (std::vector<int32_t>{10, 13}));

  // A subtree whose inner id clashes with the pack is refused whole.
  ASSERT_TRUE(window.RemoveView(10, false));
  Add(RectF{0, 0, 1, 1}, nullptr, 13);
  EXPECT_FALSE(window.AddView(g));
  EXPECT_EQ(window.FindView(11), nullptr);
  EXPECT_EQ(c1->GetPack(), nullptr);
  // g was refused: the pack frees it with its subtree when it goes (the leak checker sees to it).
}

TEST_F(ViewPackTest, RemoveAllEmptiesThePackButKeepsTheRoot) {
  Add(RectF{0, 0, 1, 1});
  Add<uiGroup>(RectF{0, 0, 1, 1});
  EXPECT_EQ(window.FindView(0), window.Root());
  EXPECT_TRUE(window.RemoveView(0, true));
  EXPECT_EQ(window.ViewCount(), 0u);
  EXPECT_EQ(window.Root()->ChildCount(), 0);
  EXPECT_EQ(window.FindView(0), window.Root());
  EXPECT_FALSE(window.RemoveView(99, true));
}

TEST_F(ViewPackTest, NewViewsGoBelowTheToastOverlayButBringToFrontPassesIt) {
  auto* toast = new uiView(kToastId);
  ASSERT_TRUE(window.AddView(toast));
  uiView* a = Add(RectF{0, 0, 1, 1}, nullptr, 1);
  uiView* b = Add(RectF{0, 0, 1, 1}, nullptr, 2);
  const auto& kids = window.Root()->Children();
  EXPECT_EQ(kids, (std::vector<uiView*>{a, b, toast}));
  ASSERT_TRUE(window.BringToFront(1));
  EXPECT_EQ(kids, (std::vector<uiView*>{b, toast, a}));
  EXPECT_FALSE(window.BringToFront(0));
  EXPECT_FALSE(window.BringToFront(77));
}

TEST_F(ViewPackTest, VisibilityReachesDescendantsAndDecidesDrawHitAndTick) {
  auto* g = Add<uiGroup>(RectF{0, 0, 100, 100}, nullptr, 1);
  uiView* c = Add(RectF{10, 10, 50, 50}, g, 2);
  window.Layout();
  int ticks = 0;
  c->onTick = [&ticks](uiView*) { ++ticks; };
  c->onClick = [](uiView*, float, float) {};
  auto hit = [&] { return window.ViewAt(20, 20, [](uiView* v) { return v->HandlesClick(0, 0); }); };
  EXPECT_EQ(hit(), c);

  ASSERT_TRUE(window.SetVisibility(1, uiView::kHidden));
  EXPECT_EQ(c->visibility, uiView::kHidden);
  EXPECT_EQ(hit(), nullptr);
  Tick();
  EXPECT_EQ(ticks, 1);  // a hidden view still ticks

  c->Hide(true);
  EXPECT_EQ(c->visibility, uiView::kCollapsed);
  EXPECT_EQ(c->Frame().Width(), 0);  // the layout emptied its frame
  Tick();
  EXPECT_EQ(ticks, 1);  // a collapsed one does not

  g->Show(false);
  EXPECT_EQ(c->visibility, uiView::kShown);
  EXPECT_EQ(hit(), c);
  EXPECT_FALSE(window.SetVisibility(0, uiView::kHidden));
}

TEST_F(ViewPackTest, ChildIsDrawnAndHitOnlyWhereItOverlapsItsParent) {
  CanvasImage img(200, 200);
  auto* g = Add<uiGroup>(RectF{50, 50, 100, 100});
  uiView* c = Add(RectF{80, 80, 150, 150}, g);
  window.Layout();
  c->onDraw = FillWith(Color{255, 0, 0, 255});
  c->onClick = [](uiView*, float, float) {};
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(90, 90), (Color{255, 0, 0, 255}));
  EXPECT_EQ(img.At(120, 120), (Color{255, 255, 255, 255}));
  auto pred = [](uiView* v) { return v->HandlesClick(0, 0); };
  EXPECT_EQ(window.ViewAt(90, 90, pred), c);
  EXPECT_EQ(window.ViewAt(120, 120, pred), nullptr);
}

TEST_F(ViewPackTest, HitTestTakesTheTopmostAcceptingViewAndFallsBackToContainers) {
  auto* g = Add<uiGroup>(RectF{0, 0, 100, 100});
  uiView* low = Add(RectF{0, 0, 100, 100}, g);
  uiView* high = Add(RectF{0, 0, 50, 50}, g);
  window.Layout();
  auto accepts = [](uiView* v) { return v->HandlesDown(0, 0); };
  low->onDown = [](uiView*, float, float) {};
  EXPECT_EQ(window.ViewAt(10, 10, accepts), low);  // `high` does not accept
  high->onDown = [](uiView*, float, float) {};
  EXPECT_EQ(window.ViewAt(10, 10, accepts), high);
  EXPECT_EQ(window.ViewAt(50, 50, accepts), high);  // edges inclusive
  high->enabled = false;
  EXPECT_EQ(window.ViewAt(10, 10, accepts), low);
  low->onDown = nullptr;
  g->onDown = [](uiView*, float, float) {};
  EXPECT_EQ(window.ViewAt(10, 10, accepts), g);
  EXPECT_EQ(window.ViewAt(150, 150, accepts), nullptr);
}

TEST_F(ViewPackTest, TickIntervalIsMeasuredOnTheWallClock) {
  uiView* every = Add(RectF{0, 0, 1, 1});
  uiView* second = Add(RectF{0, 0, 1, 1});
  int a = 0, b = 0;
  every->onTick = [&a](uiView*) { ++a; };
  second->onTick = [&b](uiView*) { ++b; };
  second->tickInterval = 1000;
  for (int i = 0; i < 250; ++i) Tick(10);
  EXPECT_EQ(a, 250);
  EXPECT_EQ(b, 3);  // first tick, then at least 1000 ms apart
}

TEST_F(ViewPackTest, CaptureAllInputSwallowsEveryEventButKeepsSetHandlers) {
  uiView* below = Add(RectF{0, 0, 100, 100});
  int belowDowns = 0;
  below->onDown = [&belowDowns](uiView*, float, float) { ++belowDowns; };
  uiView* mask = Add(RectF{0, 0, 100, 100});
  int clicks = 0;
  mask->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  mask->CaptureAllInput();
  window.Layout();
  EXPECT_TRUE(mask->HandlesWheel(0, 0));
  EXPECT_EQ(mask->DragAxes(0, 0), 3);
  EXPECT_TRUE(IsNoOpHandler(mask->onDrag));
  EXPECT_FALSE(IsNoOpHandler(mask->onClick));
  Click(10, 10);
  EXPECT_EQ(belowDowns, 0);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Vantir::UiTest
