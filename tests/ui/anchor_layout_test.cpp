// The anchor layout: a table of single-view cases (point, size, span with weight and bounds,
// millimetres at two scales, custom sizes, failures), dependency chains resolved in one call,
// slices, clamping and draggable views.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/ui/ui_fixture.h"

namespace Vantir::UiTest {
namespace {

using AnchorLayoutTest = WindowTest;

// One row of the single-view table: `anchor` sets up a fresh view, the window lays it out, and
// both the result and the frame are compared. The frame is checked on failing rows too, so each
// row fixes what happens to the view's old position.
struct LayoutCase {
  const char* name;
  float unitScale;
  std::function<void(uiView*)> anchor;
  int32_t expectedResult;  // 0 or the view's id (-1 stands for it)
  RectF expectedFrame;
};

// Every row runs against a 1000 x 600 root. A row that must fail expects kOld, the frame given to
// the view before the layout, so a failed view has to stay where it was rather than end up half
// placed.
TEST_F(AnchorLayoutTest, SingleViewCases) {
  const RectF kOld{1, 2, 3, 4};
  // Ties the view's left edge (fraction 0) to fraction `f` of the root's width, moved by `px`. Id
  // 0 in a LayoutRef means the root.
  auto rootX = [](float f, float px) { return PointAnchor(0, LayoutRef(0, f), LayoutLength::Px(px)); };
  // The two references are the root's left and right edges, so the weight is a share of the whole
  // 1000 px: 0.5 asks for 500 px before the bounds apply.
  auto span = [](float weight, LayoutLength maxLen) {
    SpanAnchor s;
    s.ref1 = LayoutRef(0, 0);
    s.ref2 = LayoutRef(0, 1);
    s.weight = weight;
    s.maximum = maxLen;
    return s;
  };
  // Fixes the y axis at 0..10 for rows that are about x. In the failing rows this leaves the x
  // axis as the only possible cause.
  auto topRow = [](uiView* v) {
    v->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
    v->SetYSize(SizeAnchor(LayoutLength::Px(10)));
  };
  const LayoutCase cases[] = {
      {"point and size at both axes", 0.2f,
       [&](uiView* v) {
         v->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(10)));
         v->SetXSize(SizeAnchor(LayoutLength::Px(100)));
         // Fraction 1 is the view's bottom edge: 600 - 10 = 590, and the 50 px height then puts
         // the top at 540.
         v->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Px(-10)));
         v->SetYSize(SizeAnchor(LayoutLength::Px(50)));
       },
       0, RectF{10, 540, 110, 590}},
      {"1 mm is 5 px at 0.2", 0.2f,
       [&](uiView* v) {
         v->SetXAnchor1(rootX(0, 0));
         // The unit scale is millimetres per pixel, so a length in mm is divided by it: 1 / 0.2 =
         // 5 px here, 1 / 0.25 = 4 px in the next row.
         v->SetXSize(SizeAnchor(LayoutLength::Mm(1)));
         topRow(v);
       },
       0, RectF{0, 0, 5, 10}},
      {"1 mm is 4 px at 0.25", 0.25f,
       [&](uiView* v) {
         v->SetXAnchor1(rootX(0, 0));
         v->SetXSize(SizeAnchor(LayoutLength::Mm(1)));
         topRow(v);
       },
       0, RectF{0, 0, 4, 10}},
      {"size first, position second", 0.2f,
       [&](uiView* v) {
         // The size goes into the first x slot and the point into the second, the reverse of the
         // usual order. The view's centre lands on the root's centre at 500, so a width of 40
         // gives 480..520.
         v->SetAnchor(0, SizeAnchor(LayoutLength::Px(40)));
         v->SetXAnchor2(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
         topRow(v);
       },
       0, RectF{480, 0, 520, 10}},
      {"two point anchors at 0 and 1 span between them", 0.2f,
       [&](uiView* v) {
         v->SetXAnchor1(rootX(0, 100));
         // With no size given, the width follows from the two edges: left at 100, right at 1000 -
         // 100 = 900.
         v->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Px(-100)));
         topRow(v);
       },
       0, RectF{100, 0, 900, 10}},
      {"two point anchors at the same fraction fail", 0.2f,
       [&](uiView* v) {
         // Both anchors place the view's centre, one at 0 and the other at 1000. They contradict
         // each other and say nothing about the width.
         v->SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0)));
         v->SetXAnchor2(PointAnchor(0.5f, LayoutRef(0, 1)));
         topRow(v);
       },
       -1, kOld},
      {"two size anchors fail", 0.2f,
       [&](uiView* v) {
         // Two sizes leave the position unknown, even though they agree on 5 px.
         v->SetAnchor(0, SizeAnchor(LayoutLength::Px(5)));
         v->SetXSize(SizeAnchor(LayoutLength::Px(5)));
         topRow(v);
       },
       -1, kOld},
      {"span capped by its maximum at 0.2", 0.2f,
       [&](uiView* v) {
         v->SetXAnchor1(rootX(0, 0));
         // The weight asks for 500 px, but 50 mm is 250 px at this scale, so the maximum decides.
         // At 0.25 the same 50 mm is 200 px.
         v->SetXSpan(span(0.5f, LayoutLength::Mm(50)));
         topRow(v);
       },
       0, RectF{0, 0, 250, 10}},
      {"span capped by its maximum at 0.25", 0.25f,
       [&](uiView* v) {
         v->SetXAnchor1(rootX(0, 0));
         v->SetXSpan(span(0.5f, LayoutLength::Mm(50)));
         topRow(v);
       },
       0, RectF{0, 0, 200, 10}},
      {"span raised to its minimum", 0.2f,
       [&](uiView* v) {
         // A weight of 0.01 gives 10 px of the 1000, which is below the 30 px minimum.
         SpanAnchor s = span(0.01f, LayoutLength{});
         s.minimum = LayoutLength::Px(30);
         v->SetXAnchor1(rootX(0, 0));
         v->SetXSpan(s);
         topRow(v);
       },
       0, RectF{0, 0, 30, 10}},
      {"custom size", 0.2f,
       [&](uiView* v) {
         // A custom size returns true once it has an answer in `w`. From a left edge of 3, a width
         // of 77 ends at 80.
         v->customWidth = [](uiView*, const LayoutIdSet&, const LayoutIdSet&, const LayoutIdSet&, float& w) {
           w = 77;
           return true;
         };
         v->SetXAnchor1(rootX(0, 3));
         v->SetAnchor(1, CustomAnchor());
         topRow(v);
       },
       0, RectF{3, 0, 80, 10}},
      {"custom size that never answers", 0.2f,
       [&](uiView* v) {
         // Returning false means the size is not known yet. When that is the answer every time,
         // the run must still end and report the view.
         v->customWidth = [](uiView*, const LayoutIdSet&, const LayoutIdSet&, const LayoutIdSet&, float&) {
           return false;
         };
         v->SetXAnchor1(rootX(0, 3));
         v->SetAnchor(1, CustomAnchor());
         topRow(v);
       },
       -1, kOld},
      {"anchored to itself", 0.2f,
       [&](uiView* v) {
         // The left edge waits for the view's own right edge, so no order of resolving can settle
         // it. The run has to give up instead of looping.
         v->SetXAnchor1(PointAnchor(0, LayoutRef(v, 1)));
         v->SetXSize(SizeAnchor(LayoutLength::Px(5)));
         topRow(v);
       },
       -1, kOld},
      {"anchored to an id that does not exist", 0.2f,
       [&](uiView* v) {
         v->SetXAnchor1(PointAnchor(0, LayoutRef(999, 1)));
         v->SetXSize(SizeAnchor(LayoutLength::Px(5)));
         topRow(v);
       },
       -1, kOld},
      {"a missing anchor", 0.2f, [&](uiView* v) { topRow(v); }, -1, kOld},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the view of the previous row, so that id 5 is free again and nothing else takes part
    // in the layout.
    window.RemoveView(0, true);
    window.Root()->SetFrame(RectF{0, 0, 1000, 600});
    window.SetUnitScale(c.unitScale);
    auto* v = new uiView(5);
    v->SetFrame(kOld);
    c.anchor(v);
    ASSERT_TRUE(window.AddView(v));
    // A failing run returns the id of a view it could not place, which is 5 for all rows; a
    // complete run returns 0.
    EXPECT_EQ(window.Layout(), c.expectedResult < 0 ? 5 : c.expectedResult);
    const RectF f = v->Frame();
    EXPECT_FLOAT_EQ(f.left, c.expectedFrame.left);
    EXPECT_FLOAT_EQ(f.top, c.expectedFrame.top);
    EXPECT_FLOAT_EQ(f.right, c.expectedFrame.right);
    EXPECT_FLOAT_EQ(f.bottom, c.expectedFrame.bottom);
  }
}

// In the reversed round each view is added before the one it depends on, so a single pass in the
// order of adding could not place the chain.
TEST_F(AnchorLayoutTest, ChainsResolveInOneCallWhateverTheirOrder) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    window.RemoveView(0, true);
    constexpr int kN = 8;
    std::vector<uiView*> views;
    for (int i = 0; i < kN; ++i) views.push_back(new uiView(100 + i));
    // View i sits right of view i - 1 (view 0 at the root's left).
    for (int i = 0; i < kN; ++i) {
      // The reference names the neighbour by id, and fraction 1 is its right edge.
      const LayoutRef ref = i == 0 ? LayoutRef(0, 0) : LayoutRef(100 + i - 1, 1);
      views[i]->SetXAnchor1(PointAnchor(0, ref, LayoutLength::Px(2)));
      views[i]->SetXSize(SizeAnchor(LayoutLength::Px(10)));
      views[i]->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
      views[i]->SetYSize(SizeAnchor(LayoutLength::Px(10)));
    }
    for (int i = 0; i < kN; ++i) ASSERT_TRUE(window.AddView(views[reversed ? kN - 1 - i : i]));
    int layouts = 0;
    // Watches the far end of the chain: it must be laid out once, after its position is final, and
    // not again on each pass.
    views[kN - 1]->onLayout = [&layouts](uiView*) { ++layouts; };
    EXPECT_EQ(window.Layout(), 0);
    EXPECT_EQ(layouts, 1);
    // Each view takes 12 px, a gap of 2 and a width of 10. The last one ends at 8 * 12 = 96 and so
    // starts at 86.
    EXPECT_FLOAT_EQ(views[kN - 1]->Frame().left, kN * 12 - 10);
  }
}

TEST_F(AnchorLayoutTest, ViewAnchoredToACollapsedViewIsNotPlaced) {
  uiView* a = Add(RectF{0, 0, 50, 50}, nullptr, 1);
  auto* b = new uiView(2);
  b->SetXAnchor1(PointAnchor(0, LayoutRef(1, 1)));
  b->SetXSize(SizeAnchor(LayoutLength::Px(5)));
  b->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  b->SetYSize(SizeAnchor(LayoutLength::Px(5)));
  // A recognisable old frame, to show below that the failed layout did not move `b`.
  b->SetFrame(RectF{7, 7, 8, 8});
  ASSERT_TRUE(window.AddView(b));
  a->visibility = uiView::kCollapsed;
  // The run reports `b`, the view that depends on the collapsed one, and not `a` itself.
  EXPECT_EQ(window.Layout(), 2);
  EXPECT_FLOAT_EQ(b->Frame().left, 7);
  a->visibility = uiView::kShown;
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(b->Frame().left, 50);
}

TEST_F(AnchorLayoutTest, SlicesShareTheGroupAmongShownChildren) {
  auto* g = Add<uiGroup>(RectF{0, 0, 300, 90});
  g->layoutMode = uiGroup::kHorizontalSlices;
  std::vector<uiView*> kids;
  for (int i = 0; i < 4; ++i) {
    auto* v = new uiView;  // slice children need no anchors
    ASSERT_TRUE(g->AddChild(v));
    kids.push_back(v);
  }
  // A collapsed child gets no slice. The other three share 300 px at 100 each, so child 2 follows
  // child 0 directly.
  kids[1]->visibility = uiView::kCollapsed;
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(kids[0]->Frame().right, 100);
  EXPECT_FLOAT_EQ(kids[1]->Frame().Width(), 0);
  EXPECT_FLOAT_EQ(kids[2]->Frame().left, 100);
  EXPECT_FLOAT_EQ(kids[3]->Frame().right, 300);
  EXPECT_FLOAT_EQ(kids[3]->Frame().bottom, 90);

  g->layoutMode = uiGroup::kVerticalSlices;
  EXPECT_EQ(window.Layout(), 0);
  // Three slices of 90 / 3 = 30 px put the last one at 60..90, now across the full width.
  EXPECT_FLOAT_EQ(kids[3]->Frame().top, 60);
  EXPECT_FLOAT_EQ(kids[3]->Frame().right, 300);

  g->layoutMode = 7;  // no such mode: the run names one of its children
  const int32_t bad = window.Layout();
  // Accepts any of the children, as the order in which they are tried is not part of the contract.
  EXPECT_TRUE(std::any_of(kids.begin(), kids.end(), [bad](uiView* k) { return k->Id() == bad; }));
}

// The view is shifted, not cut: 750..850 passes the right edge at 800 by 50 and becomes 700..800,
// still 100 wide.
TEST_F(AnchorLayoutTest, ClampInsideKeepsTheViewWithinTheRoot) {
  uiView* v = Add(RectF{750, -20, 850, 30});
  v->clampMode = uiView::kClampInside;
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(v->Frame().left, 700);
  EXPECT_FLOAT_EQ(v->Frame().right, 800);
  EXPECT_FLOAT_EQ(v->Frame().top, 0);
  PlaceAt(v, RectF{0, 0, 900, 10});  // wider than the root: the root's span
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(v->Frame().left, 0);
  EXPECT_FLOAT_EQ(v->Frame().right, 800);
}

TEST_F(AnchorLayoutTest, DraggedViewKeepsTenMillimetresVisibleWithoutOvershoot) {
  uiView* v = Add(RectF{0, 0, 1, 1});
  v->MakeDraggableAt(100, 50, PointF{100, 100}, LayoutLength::kPixels);
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(v->Frame().left, 100);
  EXPECT_TRUE(JsonMemberAsBool(v->properties, "VANTIR_DRAGGABLE"));

  uiDragData d;
  // Calls the drag handler directly with a previous and a current point, so each call moves the
  // view by their difference.
  auto drag = [&](float dx) {
    d.previous = d.current;
    d.current.x += dx;
    v->onDrag(v, kPhaseChange, d);
  };
  drag(-400);  // would put the view at -300..-200: 10 mm (50 px) stays visible
  EXPECT_FLOAT_EQ(v->Frame().right, 50);
  // The view stands at -50..50 after the clamp, so 30 px brings its right edge to 80. Had the
  // handler kept the unclamped -300, this move would show no effect.
  drag(30);  // moves back at once
  EXPECT_FLOAT_EQ(v->Frame().right, 80);
  // From -20 this would reach 980; the left edge stops at 800 - 50 = 750, leaving the same 50 px
  // visible on the other side.
  drag(1000);
  EXPECT_FLOAT_EQ(v->Frame().left, 750);
}

}  // namespace
}  // namespace Vantir::UiTest
