// The scrolling list: virtualised item packs, placement and clipping, hit testing, wheel glide,
// drag and fling, paging and the ring, end-anchored content, the scroll indicator, and reloads
// while the list moves. Time is the fixture's fake clock; nothing sleeps.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/list_fixture.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_form.h"
#include "ui/lists/ui_list.h"

namespace Vantir::UiTest {
namespace {

// Test coordinates are window pixels, so a point at y shows list position y - 50 + offset. Rows of
// 30 px fill the viewport with exactly ten, and the largest offset is the content length minus
// 300; most expected numbers below follow from these two sums.
constexpr RectF kListTestRect{100, 50, 400, 350};  // 300 x 300 at 0.2 mm per pixel

std::vector<float> Rows(size_t count, float length) { return std::vector<float>(count, length); }

TEST_F(ListTest, OnlyRowsInTheViewportHavePacksAndLeaversGoBackToTheModel) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);

  EXPECT_EQ(list->GetItemCount(), 1000);
  EXPECT_FLOAT_EQ(list->ContentLength(), 30000);
  // ItemOffset answers 0 for an index outside the model, on either side, so callers cannot tell a
  // bad index from the first row by the result alone.
  EXPECT_FLOAT_EQ(list->ItemOffset(5), 150);
  EXPECT_FLOAT_EQ(list->ItemOffset(-1), 0);
  EXPECT_FLOAT_EQ(list->ItemOffset(1000), 0);
  ASSERT_EQ(list->VisiblePacks().size(), 10u);
  EXPECT_EQ(model.live.size(), 10u);
  // A vertical list hands its own width, 400 - 100 = 300, to the model for each pack it asks for.
  for (float w : model.widths) EXPECT_FLOAT_EQ(w, 300);
  for (size_t k = 0; k < 10; ++k) {
    uiPack* p = list->VisiblePacks()[k];
    EXPECT_EQ(model.IndexOf(p), static_cast<int32_t>(k));
    EXPECT_EQ(p->owner, list);
    EXPECT_EQ(p->Window(), &window);
    EXPECT_FLOAT_EQ(p->offset.x, 100);
    EXPECT_FLOAT_EQ(p->offset.y, 50 + 30.0f * k);
  }

  uiPack* row2 = list->VisiblePacks()[2];
  // Offset 45 falls inside row 1 (30 to 60) and the viewport then ends at 345, inside row 11 (330
  // to 360). Rows 10 and 11 came in and only row 0 left, hence eleven live packs and a single
  // recycle.
  list->SetScrollOffset(45, false);
  EXPECT_EQ(list->CurrentIndex(), 1u);
  ASSERT_EQ(list->VisiblePacks().size(), 11u);  // rows 1 (half out) to 11 (half in)
  EXPECT_EQ(model.live.size(), 11u);
  EXPECT_EQ(list->VisiblePacks()[1], row2) << "a row that stays visible keeps its pack";
  EXPECT_FLOAT_EQ(row2->offset.y, 50 + 60 - 45);
  EXPECT_EQ(model.recycled, 1);

  // Offsets are clamped at both ends: 30000 - 300 = 29700 puts row 990 (29700 / 30) at the top,
  // and a negative request becomes 0.
  list->SetScrollOffset(1e6f, false);
  EXPECT_FLOAT_EQ(list->Offset(), 29700);
  EXPECT_EQ(list->CurrentIndex(), 990u);
  EXPECT_EQ(model.live.size(), 10u);
  list->SetScrollOffset(-50, false);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  EXPECT_EQ(model.live.size(), 10u) << "only visible rows are ever alive";
}

TEST_F(ListTest, RowsAreDrawnAtTheirPlaceAndClippedToTheList) {
  RowModel& model = MakeModel(Rows(50, 30));
  uiList* list = AddList(kListTestRect, &model);
  CanvasImage img(800, 600);

  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(150, 60), RowColor(0));
  EXPECT_EQ(img.At(150, 345), RowColor(9));

  list->SetScrollOffset(45, false);
  // The canvas has to be cleared between paints, or the row colours of the first paint could still
  // be there where the second should leave white.
  img.canvas.Clear(Color{255, 255, 255, 255});
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(150, 60), RowColor(1));   // list position 10 + 45 = 55: row 1
  // Row 1 now starts at 50 + 30 - 45 = 35, so without clipping its colour would cover y 45.
  EXPECT_EQ(img.At(150, 45), (Color{255, 255, 255, 255})) << "row 1 starts above the list and is clipped";
  EXPECT_EQ(img.At(150, 345), RowColor(11));
}

// The lengths differ so that each start is a running sum (0, 40, 120, 240) rather than an index
// times a size. Along the other axis an item takes the list's full height, 300.
TEST_F(ListTest, HorizontalListPlacesItemsAlongXAndHandsTheirLengthAsWidth) {
  RowModel& model = MakeModel(std::vector<float>{40, 80, 120, 200}, /*horizontal=*/true);
  uiList* list = AddList(kListTestRect, &model, uiList::kHorizontal);
  ASSERT_EQ(list->VisiblePacks().size(), 4u);  // 0, 40, 120, 240 < 300
  EXPECT_EQ(model.widths, (std::vector<float>{40, 80, 120, 200}));
  EXPECT_FLOAT_EQ(list->VisiblePacks()[3]->offset.x, 100 + 240);
  EXPECT_FLOAT_EQ(list->VisiblePacks()[3]->Root()->Frame().Height(), 300);
  EXPECT_EQ(list->DragAxes(0, 0), uiView::kAxisHorizontal);
  list->SetScrollOffset(500, false);
  EXPECT_FLOAT_EQ(list->Offset(), 140);  // content 440 - viewport 300
}

TEST_F(ListTest, ClicksReachTheRowUnderThePointerButNotWhileTheListGlides) {
  RowModel& model = MakeModel(Rows(100, 30));
  uiList* list = AddList(kListTestRect, &model);
  // Both clicks hit row 3 (90 to 120) by different routes: position 95 with no offset, then 5 +
  // 100 = 105 after scrolling. A hit test that ignored the offset would report row 0 for the
  // second.
  Click(150, 50 + 95);
  list->SetScrollOffset(100, false);
  Click(150, 50 + 5);  // list position 105: row 3
  EXPECT_EQ(model.clicked, (std::vector<int32_t>{3, 3}));

  ASSERT_TRUE(list->ScrollTo(1000, 1.0f));
  // One tick gets the glide under way before the click; the count of two that follows is the two
  // earlier clicks.
  Tick();
  Click(150, 60);
  EXPECT_EQ(model.clicked.size(), 2u) << "views inside a gliding list receive nothing";
}

// One wheel notch has two parts: a step applied inside OnWheel itself, then a glide driven by
// ticks. The step is the smaller of 30 mm and a tenth of the viewport, so here the tenth wins.
TEST_F(ListTest, WheelStepsAtOnceThenGlidesUpTo160MillimetresAndStopsAtTheEnd) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);

  window.OnWheel(200, 200, -120);
  EXPECT_FLOAT_EQ(list->Offset(), 30) << "min(30 mm = 150 px, a tenth of 300 px)";
  EXPECT_TRUE(list->IsScrollAnimating());
  const int64_t spent = TickUntilSettled(list);
  EXPECT_NEAR(list->Offset(), 30 + 800, 1e-3);  // 160 mm at 0.2 mm per pixel
  EXPECT_NEAR(spent, 1600, 10);

  // From 29500 the step and the glide would reach 29500 + 30 + 800 = 30330, past the last offset
  // of 29700, so this run must be cut short.
  list->SetScrollOffset(29500, false);
  window.OnWheel(200, 200, -120);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 29700) << "the glide stops at the end";

  window.OnWheel(200, 200, 120);
  EXPECT_FLOAT_EQ(list->Offset(), 29670);
  TickUntilSettled(list);
  EXPECT_NEAR(list->Offset(), 29670 - 800, 1e-3);
}

// Three rows make 90 px in a 300 px viewport, so there is nothing to scroll. The list then reports
// no drag axis and refuses the wheel, which lets the drag reach the view added before it.
TEST_F(ListTest, ShortListIgnoresWheelAndDragsWhichGoToTheViewBehind) {
  int behindDrags = 0;
  auto* behind = Add(RectF{0, 0, 800, 600});
  behind->onDrag = [&](uiView*, uint32_t, const uiDragData&) { ++behindDrags; };
  RowModel& model = MakeModel(Rows(3, 30));
  uiList* list = AddList(kListTestRect, &model);

  EXPECT_EQ(list->DragAxes(0, 0), 0);
  EXPECT_FALSE(list->HandlesWheel(0, 0));
  Drag(200, 300, 0, -20, 3, 10);
  EXPECT_GT(behindDrags, 0);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
}

// The two signs are opposite: a finger moving up has a negative stepPx but raises the offset, so
// its expectedSpeed is positive.
struct FlingCase {
  const char* name;
  float stepPx;         // finger movement per interval (negative: up, scrolling forward)
  int64_t intervalMs;
  float expectedSpeed;  // px per ms the list flings at; 0: no fling
  float expectedSeconds;
};

class ListFlingTest : public ListTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(ListFlingTest, ReleaseSpeedDecidesTheGlide) {
  const FlingCase& c = GetParam();
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);
  list->SetScrollOffset(5000, false);
  // Two steps of the finger move the content by the same distance before the release: for
  // Medium04, 5000 + 2 * 20 = 5040. The glide is measured from there, not from 5000.
  Drag(200, 340, 0, c.stepPx, 2, c.intervalMs);
  const float released = list->Offset();
  EXPECT_FLOAT_EQ(released, 5000 - 2 * c.stepPx) << "the content follows the pointer";
  if (c.expectedSpeed == 0) {
    EXPECT_FALSE(list->IsScrollAnimating());
    return;
  }
  ASSERT_TRUE(list->IsScrollAnimating());
  const int64_t spent = TickUntilSettled(list);
  // Float offsets near 9000 px: the last steps of the curve may be too small to apply.
  EXPECT_NEAR(list->Offset(), released + c.expectedSpeed * 800, 0.05);
  EXPECT_NEAR(spent, c.expectedSeconds * 1000, 20);
}

// 0.2 mm per pixel: 0.1 mm/ms is 0.5 px/ms, 1 mm/ms is 5 px/ms.
INSTANTIATE_TEST_SUITE_P(Speeds, ListFlingTest,
                         ::testing::Values(FlingCase{"Slow005", -20, 80, 0, 0},  // 0.05 mm/ms
                                           FlingCase{"Medium04", -20, 10, 2, 1.1f},  // 0.4 mm/ms
                                           FlingCase{"Fast5Capped", -250, 10, 5, 2.0f},  // 5 mm/ms
                                           FlingCase{"Backward", 20, 10, -2, 1.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drag itself leaves the offset at 500 - 40 = 460, and a release at 2 px/ms would carry it
// 1600 px further back, so the start must stop it.
TEST_F(ListTest, BackwardFlingStopsAtTheStart) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);
  list->SetScrollOffset(500, false);
  Drag(200, 100, 0, 20, 2, 10);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, PressingOnAGlidingListStopsIt) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);
  ASSERT_TRUE(list->ScrollTo(3000, 2.0f));
  Tick();
  Tick();
  window.OnDown(200, 200);
  Tick();
  // The offset is read after the tick that follows the press, then compared 100 ms later, so a
  // glide that was only paused for one tick would be noticed.
  const float held = list->Offset();
  EXPECT_FALSE(list->IsScrollAnimating());
  Tick(100);
  EXPECT_FLOAT_EQ(list->Offset(), held);
  window.OnUp(200, 200);
}

// The two pairs bracket two separate limits for turning a page. At 0.2 mm per pixel, 90 px of 300
// (30%) returns and 102 px (34%) turns. At 0.5 mm per pixel, 115 px (57.5 mm) returns and 125 px
// (62.5 mm) turns, though that is only a quarter of the page.
struct PageCase {
  const char* name;
  float mmPerPixel;
  float pageLength;  // px
  float stepPx;      // slow finger steps upwards, one per 100 ms
  int steps;
  size_t expectedPage;
};

class ListPagingTest : public ListTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ListPagingTest, ReleaseWithoutFlingSettlesByDistance) {
  const PageCase& c = GetParam();
  window.SetUnitScale(c.mmPerPixel);
  // The model reports rows of 10 px, but a paging list ignores that and makes each item as long as
  // the viewport.
  RowModel& model = MakeModel(Rows(5, 10));
  auto* list = Add<uiList>(RectF{100, 50, 400, 50 + c.pageLength});
  list->paging = true;
  list->SetModel(&model);
  window.Layout();
  EXPECT_FLOAT_EQ(list->ContentLength(), 5 * c.pageLength) << "every page is one viewport long";

  // The steps are 100 ms apart to keep the release too slow for a fling, so distance alone
  // decides; the quickest case here is 12.5 px * 0.5 mm / 100 ms = 0.0625 mm/ms.
  Drag(200, 50 + c.pageLength - 5, 0, -c.stepPx, c.steps, 100);
  const int64_t spent = TickUntilSettled(list);
  EXPECT_EQ(list->CurrentIndex(), c.expectedPage);
  EXPECT_FLOAT_EQ(list->Offset(), c.expectedPage * c.pageLength);
  // Turning the page and falling back both take the same 500 ms, whatever distance is left.
  EXPECT_NEAR(spent, 500, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, ListPagingTest,
    ::testing::Values(PageCase{"ThirtyPercentReturns", 0.2f, 300, 18, 5, 0},
                      PageCase{"ThirtyFourPercentTurns", 0.2f, 300, 17, 6, 1},
                      PageCase{"SixtyMillimetresOnALongPageTurns", 0.5f, 500, 12.5f, 10, 1},
                      PageCase{"FiftySevenAndAHalfMillimetresOnALongPageReturns", 0.5f, 500, 11.5f, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each drag covers 40 px of a 300 px page, about 13%, which would fall back on distance alone. The
// release speed turns the page, and by one page only.
TEST_F(ListTest, PagingFlingTurnsOnePageEitherWay) {
  RowModel& model = MakeModel(Rows(5, 10));
  auto* list = Add<uiList>(kListTestRect);
  list->paging = true;
  list->SetModel(&model);
  window.Layout();
  Drag(200, 300, 0, -20, 2, 10);  // 2 px/ms forward
  TickUntilSettled(list);
  EXPECT_EQ(list->CurrentIndex(), 1u);
  Drag(200, 100, 0, 20, 2, 10);
  TickUntilSettled(list);
  EXPECT_EQ(list->CurrentIndex(), 0u);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(ListTest, RingShowsTheLastPageBeforeTheFirstAndSettlesOnIt) {
  RowModel& model = MakeModel(Rows(3, 10));
  auto* list = Add<uiList>(kListTestRect);
  list->paging = true;
  list->loop = true;
  list->SetModel(&model);
  window.Layout();

  window.OnDown(200, 100);
  // Six moves of 17 px pull the content down by 102 px, 34% of the page, so the release will turn
  // it. The clock advances before each move, and again before the release, to keep the finger
  // slow.
  for (int i = 1; i <= 6; ++i) {
    clock.Advance(100);
    window.OnMove(200, 100 + 17.0f * i);
  }
  // The wrapped page is kept apart from the visible packs. Page 2 is drawn directly before page 0,
  // one page length above the list's top and shifted by the drag: 50 - 300 + 102 = -148.
  ASSERT_NE(list->ExtraPack(), nullptr);
  EXPECT_EQ(list->ExtraKind(), 0);
  EXPECT_EQ(model.IndexOf(list->ExtraPack()), 2);
  EXPECT_FLOAT_EQ(list->ExtraPack()->offset.y, 50 - 300 + 102);
  clock.Advance(100);
  window.OnUp(200, 202);
  TickUntilSettled(list);
  // Once settled, the ring is back in the ordinary range: the offset is 900 - 300 = 600, page 2 is
  // a normal visible pack, and the extra one must be gone or page 2 would hold two packs.
  EXPECT_FLOAT_EQ(list->Offset(), list->ContentLength() - 300);
  EXPECT_EQ(list->CurrentIndex(), 2u);
  EXPECT_EQ(list->ExtraPack(), nullptr);
  EXPECT_EQ(model.live.size(), 1u) << "the wrapped page went back to the model";

  // Forward from the last page wraps to the first.
  list->SnapToPage(kScrollForward);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  EXPECT_EQ(list->CurrentIndex(), 0u);
}

TEST_F(ListTest, EndAnchoredListSitsShortContentAtTheEndAndStartsAtTheLastRows) {
  RowModel& shortModel = MakeModel(Rows(2, 50));
  auto* list = Add<uiList>(kListTestRect);
  list->endAnchored = true;
  window.Layout();  // laid out before it has a model: the first real layout still scrolls
  list->SetModel(&shortModel);
  // The rows fill 100 of the 300 px, so the first starts at 200. ContentLength includes the gap
  // and reports the full viewport length, which leaves nothing to scroll.
  EXPECT_FLOAT_EQ(list->ItemOffset(0), 200);
  EXPECT_FLOAT_EQ(list->ItemOffset(1), 250);
  EXPECT_FLOAT_EQ(list->ContentLength(), 300);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(150, 60), (Color{255, 255, 255, 255}));
  EXPECT_EQ(img.At(150, 340), RowColor(1));

  RowModel& longModel = MakeModel(Rows(20, 50));
  // Here the model is set before the list joins the window, the reverse of the first half. The
  // first layout must still start at the end: 20 * 50 - 300 = 700, which is row 14.
  auto* second = new uiList;
  second->endAnchored = true;
  second->SetModel(&longModel);
  PlaceAt(second, RectF{450, 50, 750, 350});
  ASSERT_TRUE(window.Root()->AddChild(second));
  window.Layout();
  EXPECT_FLOAT_EQ(second->Offset(), 700);
  EXPECT_EQ(second->CurrentIndex(), 14u);
}

TEST_F(ListTest, NullPackEndsTheRunOfVisibleRows) {
  RowModel& model = MakeModel(Rows(20, 30));
  // A null pack is not skipped: the run stops there, and rows 4 to 9 stay away too although the
  // model could supply them. Position 200, inside row 6, is therefore blank.
  model.nullIndices = {3};
  uiList* list = AddList(kListTestRect, &model);
  EXPECT_EQ(list->VisiblePacks().size(), 3u);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(150, 50 + 85), RowColor(2));
  EXPECT_EQ(img.At(150, 50 + 200), (Color{255, 255, 255, 255}));
}

TEST_F(ListTest, ScrollIndicatorShowsWhileDraggingLingers500MsAndIsAtLeast3Mm) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);
  list->scrollBarColor = Color{255, 0, 0, 255};
  EXPECT_FALSE(list->ShowsScrollBar());

  window.OnDown(200, 300);
  clock.Advance(10);
  window.OnMove(200, 280);
  clock.Advance(2000);
  window.OnMove(200, 280);
  EXPECT_TRUE(list->ShowsScrollBar()) << "shown while dragged, however long the pause";
  window.OnUp(200, 280);

  list->SetScrollOffset(0, false);
  // A full second is more than the 500 ms the indicator lingers, so the next check starts from a
  // hidden one.
  Tick(1000);
  EXPECT_FALSE(list->ShowsScrollBar());
  window.OnWheel(200, 200, -120);
  TickUntilSettled(list);
  EXPECT_TRUE(list->ShowsScrollBar());
  // The lingering time counts from the end of the glide: 480 ms later the indicator is still
  // shown, and at 480 + 20 = 500 ms it is gone.
  Tick(480);
  EXPECT_TRUE(list->ShowsScrollBar());
  Tick(20);
  EXPECT_FALSE(list->ShowsScrollBar());

  // Thumb: 300 / 30000 of the track is 3 px, lengthened to 3 mm (15 px); line 7.5 px wide with
  // its centre 1.5 mm + half the width inside the right edge.
  list->SetScrollOffset(0, true);
  window.OnWheel(200, 200, 120);  // at the start: marks the interaction, moves nothing
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const float x = 400 - 7.5f - 3.75f;
  EXPECT_EQ(img.At(static_cast<int>(x), 60), (Color{255, 0, 0, 255}));
  EXPECT_EQ(img.At(static_cast<int>(x), 66), (Color{255, 0, 0, 255}));
  EXPECT_NE(img.At(static_cast<int>(x), 76), (Color{255, 0, 0, 255}));

  // The wheel event just above would still keep the indicator up, so it is the empty colour that
  // hides it.
  list->scrollBarColor = Color{};
  EXPECT_FALSE(list->ShowsScrollBar());
}

TEST_F(ListTest, ReloadWhileGlidingDropsTheGlideAndClampsToTheNewContent) {
  RowModel& model = MakeModel(Rows(1000, 30));
  uiList* list = AddList(kListTestRect, &model);
  ASSERT_TRUE(list->ScrollTo(5000, 1.0f));
  for (int i = 0; i < 30; ++i) Tick();
  // The glide has to be past 600, the last offset of the shorter content (30 * 30 - 300), or the
  // reload would have nothing to clamp.
  ASSERT_GT(list->Offset(), 600);
  model.lengths = Rows(30, 30);
  list->Reload();
  EXPECT_FALSE(list->IsScrollAnimating());
  EXPECT_FLOAT_EQ(list->Offset(), 600);
  EXPECT_EQ(model.live.size(), 10u);
  EXPECT_EQ(model.IndexOf(list->VisiblePacks().back()), 29);
}

TEST_F(ListTest, RowDeletedFromItsOwnHandlerIsReloadedAtTheNextTick) {
  RowModel& model = MakeModel(Rows(40, 30));
  uiList* list = AddList(kListTestRect, &model);
  list->SetScrollOffset(200, false);
  // A row that deletes rows from its own click handler: the pack it lives in must survive the
  // handler, so the list reloads later.
  uiView* row = list->VisiblePacks()[1]->Root()->ChildAt(0);
  auto* doomed = new uiView;
  row->onClick = [&, list, doomed](uiView*, float, float) {
    model.lengths.resize(10);
    // The view is handed over with the request, and the test does not delete it itself.
    list->ReloadLater({doomed});
  };
  Click(150, 50 + 25);  // row 7
  // The item count is already the model's new one, while the packs of rows 6 to 16 stay alive
  // until the tick.
  EXPECT_EQ(list->GetItemCount(), 10);
  EXPECT_EQ(model.live.size(), 11u) << "nothing reloaded inside the handler";
  Tick();
  EXPECT_FLOAT_EQ(list->ContentLength(), 300);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  EXPECT_EQ(model.live.size(), 10u);
}

TEST_F(ListTest, DeletingRowsDuringAGlideKeepsOnlyValidPacks) {
  RowModel& model = MakeModel(Rows(200, 30));
  uiList* list = AddList(kListTestRect, &model);
  window.OnWheel(200, 200, -120);
  for (int i = 0; i < 20; ++i) Tick();
  model.lengths.resize(12);
  list->ReloadLater();
  for (int i = 0; i < 200; ++i) Tick();
  // Twelve rows make 360 px, so the offset ends at 360 - 300 = 60. Comparing live with visible
  // packs catches any pack the reload failed to give back.
  EXPECT_FLOAT_EQ(list->Offset(), 60);
  EXPECT_EQ(model.live.size(), list->VisiblePacks().size());
  for (uiPack* p : list->VisiblePacks()) EXPECT_LT(model.IndexOf(p), 12);
}

TEST_F(ListTest, SetModelResetsTheOffsetAndScrollCallbacksSeeTheRequest) {
  RowModel& model = MakeModel(Rows(100, 30));
  uiList* list = AddList(kListTestRect, &model);
  std::vector<float> before, after;
  // Both callbacks receive the offset as requested, 9000, not the clamped one. By the time
  // onScrolled runs, Offset() already holds the clamped 2700.
  list->onWillScroll = [&](uiList*, float r) { before.push_back(r); };
  list->onScrolled = [&](uiList* l, float r) {
    after.push_back(r);
    EXPECT_FLOAT_EQ(l->Offset(), std::clamp(r, 0.0f, 2700.0f));
  };
  list->SetScrollOffset(9000, false);
  list->SetScrollOffset(9000, false);  // clamps to the same offset: not applied
  EXPECT_EQ(before, (std::vector<float>{9000}));
  EXPECT_EQ(after, (std::vector<float>{9000}));

  RowModel& other = MakeModel(Rows(5, 30));
  // Changing the model must return the packs to the model that made them, so the old one ends with
  // none alive; a null model empties the list in the same way.
  list->SetModel(&other);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  EXPECT_EQ(model.live.size(), 0u);
  EXPECT_EQ(other.live.size(), 5u);
  list->SetModel(nullptr);
  EXPECT_EQ(other.live.size(), 0u);
}

TEST_F(ListTest, ListOfViewFindsTheListOfAnItemView) {
  RowModel& model = MakeModel(Rows(10, 30));
  uiList* list = AddList(kListTestRect, &model);
  uiView* row = list->VisiblePacks()[0]->Root()->ChildAt(0);
  EXPECT_EQ(ListOfView(row), list);
  // The search starts above the given view, so a list is not reported as its own list.
  EXPECT_EQ(ListOfView(list), nullptr);
  EXPECT_EQ(ListOfView(nullptr), nullptr);
}

}  // namespace
}  // namespace Vantir::UiTest

namespace Vantir::UiTest {
namespace {

TEST(ListLifetime, ListTakenOutOfItsWindowGivesItsPacksBackAndOutlivesTheWindow) {
  FakeClock clock;
  auto window = std::make_unique<uiWindow>(clock.Clock());
  RowModel model(std::vector<float>(50, 30));
  auto* list = new uiList;
  PlaceAt(list, kListTestRect);
  ASSERT_TRUE(window->AddView(list));
  window->Layout();
  list->SetModel(&model);
  ASSERT_EQ(model.live.size(), 10u);
  // Passing false leaves the list alive after removal; from here the test owns it and deletes it
  // at the end, after the window is gone.
  ASSERT_TRUE(window->RemoveView(list->Id(), false));
  EXPECT_EQ(model.live.size(), 0u) << "the packs went back to the model when the list left";
  window.reset();
  list->SetScrollOffset(100, false);  // no window: nothing happens
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  delete list;
}

}  // namespace
}  // namespace Vantir::UiTest

namespace Vantir::UiTest {
namespace {

// Rows that hold a form with a button: the form's own pack must follow its row when the list
// scrolls (the row's pack moves without a new layout).
class FormRows : public uiListModel {
 public:
  // The model owns its packs for its whole life. Recycle keeps them, so a row that scrolls back
  // gets the same form and button, and only this destructor frees them.
  ~FormRows() override {
    for (auto& [index, pack] : packs) delete pack;
  }
  int32_t Count() override { return 40; }
  uiPack* PackAt(int32_t index, float) override {
    // The reference points into the map, so filling it stores the pack under its index, and a
    // later request for that row returns early.
    uiPack*& pack = packs[index];
    if (pack) return pack;
    pack = new uiPack;
    auto* form = new uiForm;
    FillPackRoot(form);
    pack->AddView(form);
    auto* button = new uiView;
    PlaceAt(button, RectF{10, 5, 60, 25});
    button->onClick = [this, index](uiView*, float, float) { clicked.push_back(index); };
    form->Pack().AddView(button);
    return pack;
  }
  void Recycle(int32_t, uiPack*) override {}
  void ItemSize(int32_t, float&, float& height) override { height = 30; }
  std::map<int32_t, uiPack*> packs;
  std::vector<int32_t> clicked;
};

TEST_F(ListTest, FormsInsideRowsFollowTheirRowsWhenScrolled) {
  FormRows rows;
  auto* list = Add<uiList>(kListTestRect);
  window.Layout();
  list->SetModel(&rows);
  Click(100 + 20, 50 + 30 * 2 + 10);  // row 2's button
  list->SetScrollOffset(45, false);
  Click(100 + 20, 50 + 30 * 2 + 10 - 45);
  // After scrolling by 45, window y 120 shows position 70 + 45 = 115, which lies in row 3 (90 to
  // 120).
  Click(100 + 20, 50 + 30 * 2 + 10);  // the old place now holds row 3's button
  EXPECT_EQ(rows.clicked, (std::vector<int32_t>{2, 2, 3}));
  // The rows are a local of this test and die before the fixture's window, so the list is removed
  // and destroyed first; otherwise it would outlive its model and the packs it shows.
  window.RemoveView(list->Id(), true);
}

TEST_F(ListTest, WheelInARingTurnsOnePageAndWraps) {
  RowModel& model = MakeModel(std::vector<float>(3, 10));
  auto* list = Add<uiList>(kListTestRect);
  list->paging = true;
  list->loop = true;
  list->SetModel(&model);
  window.Layout();
  window.OnWheel(200, 200, 120);  // backward from the first page: the last one
  // While the turn runs, the display offset goes below zero to show the last page before the
  // first. Only the settled offset is back in range, at 2 * 300 = 600.
  EXPECT_LT(list->DisplayOffset(), 0);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 600);
  window.OnWheel(200, 200, -120);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0) << "forward from the last page: the first";
}

}  // namespace
}  // namespace Vantir::UiTest
