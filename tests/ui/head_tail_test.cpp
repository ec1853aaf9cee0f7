// The pull-out head and tail of a list: the resisting pull, snapping back and open, the rest
// behaviour with its hold time, and the tail's limits past the end.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "tests/ui/list_fixture.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_list.h"

namespace Vantir::UiTest {
namespace {

// Pulls a list past its start or end and checks where the rows and the head or tail come to rest,
// on a clock moved by hand. Offset is the raw scroll position, negative in the head and past the
// content's end in the tail; DisplayOffset is what the pull curve makes of it for drawing. A pull
// comes from pointer events, SetScrollOffset or ScrollTo. A release or a later tick then starts
// the closing or opening animation, and TickUntilSettled runs it out and returns the time it took.
constexpr RectF kListRect{100, 50, 400, 350};  // 300 x 300 at 0.2 mm per pixel

class HeadTailTest : public ListTest {
 protected:
  // The default 100 rows of 30 px make 3000 px of content, ten times the list's height, so the end
  // stays far from the pulls at the start.
  uiList* ListWithHead(int rows = 100) {
    RowModel& model = MakeModel(std::vector<float>(rows, 30.0f));
    uiList* list = AddList(kListRect, &model);
    list->head = std::make_shared<uiHeadTail>();
    return list;
  }
};

TEST_F(HeadTailTest, DefaultPullResistsAndReleaseSnapsBackIn500Ms) {
  uiList* list = ListWithHead();
  uiHeadTail* head = list->head.get();
  // 90 px down in slow steps: no fling.
  window.OnDown(200, 100);
  for (int i = 1; i <= 5; ++i) {
    clock.Advance(100);
    window.OnMove(200, 100 + 18.0f * i);
  }
  EXPECT_FLOAT_EQ(list->Offset(), -90);
  // The pull is 90 of 300 px, which leaves a share of 0.7; 0.7 cubed is 0.343, and 100 x 0.657 is
  // 65.7. The rows lag behind the finger while Offset keeps the full 90.
  EXPECT_NEAR(list->DisplayOffset(), -65.7f, 1e-3) << "100 x (1 - 0.7^3) with S = 100, P = 300";
  EXPECT_NEAR(list->VisiblePacks()[0]->offset.y, 50 + 65.7f, 1e-3);
  ASSERT_EQ(list->ExtraPack(), head);
  // The head is as high as the list and hangs above the first row: its top is at -184.3 and its
  // bottom at 115.7, where the row starts.
  EXPECT_NEAR(head->offset.y, 50 - 300 + 65.7f, 1e-3) << "the head ends where the first row begins";
  EXPECT_FLOAT_EQ(head->Root()->Frame().Height(), 300);

  CanvasImage img(800, 600);
  head->Root()->onDraw = FillWith(Color{0, 200, 0, 255});
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(150, 60), (Color{0, 200, 0, 255}));

  clock.Advance(100);
  window.OnUp(200, 190);
  EXPECT_TRUE(list->IsScrollAnimating());
  EXPECT_NEAR(TickUntilSettled(list), 500, 10);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
  // Once closed, the list detaches the head but still holds it through its shared pointer, so the
  // raw pointer used below stays valid.
  EXPECT_EQ(list->ExtraPack(), nullptr);
  EXPECT_EQ(head->owner, nullptr);
}

// One release of a pulled head. Lengths are in millimetres and become pixels at 5 px per mm;
// direction is the fling at release, kScrollNone for a slow one. The cases fix the slow-release
// limit at 60 mm or a third of the pull length, whichever is less: 60 for a length of 400, 40 for
// 120.
struct SnapOpenCase {
  const char* name;
  float pullLengthMm;
  float pullMm;
  int32_t direction;
  bool opens;
};

class SnapOpenTest : public HeadTailTest, public ::testing::WithParamInterface<SnapOpenCase> {};

TEST_P(SnapOpenTest, HeadOpensByDistanceOrBackwardFling) {
  const SnapOpenCase& c = GetParam();
  uiList* list = ListWithHead();
  list->head->releaseAction = uiHeadTail::SnapOpen;
  list->head->pullCurve = uiHeadTail::Linear;
  list->head->pullLength = c.pullLengthMm * 5;
  // The offset is set directly, without pointer events, so no release follows by itself and the
  // test calls releaseAction. A 59 mm pull becomes -295.
  list->SetScrollOffset(-c.pullMm * 5, false);
  list->head->releaseAction(list, list->head.get(), c.direction);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), c.opens ? -c.pullLengthMm * 5 : 0);
}

// The last argument names each test after its case; gtest needs these names to be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Pulls, SnapOpenTest,
                         ::testing::Values(SnapOpenCase{"Long59mmCloses", 400, 59, kScrollNone, false},
                                           SnapOpenCase{"Long60mmOpens", 400, 60, kScrollNone, true},
                                           SnapOpenCase{"ShortThirdOpens", 120, 40, kScrollNone, true},
                                           SnapOpenCase{"ShortBelowThirdCloses", 120, 39, kScrollNone, false},
                                           SnapOpenCase{"BackwardFlingOpensFromAnyPull", 400, 5, kScrollBackward, true},
                                           SnapOpenCase{"ForwardFlingCloses", 400, 100, kScrollForward, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadTailTest, HeadReleasedWhileClosingDoesNotOpen) {
  uiList* list = ListWithHead();
  list->head->releaseAction = uiHeadTail::SnapOpen;
  list->head->pullCurve = uiHeadTail::Linear;
  list->SetScrollOffset(-200, false);
  // 190 px is well past a third of the 300 px pull length, so distance alone would open the head.
  // The direction of the last move overrides it.
  list->SetScrollOffset(-190, false);  // last move towards the start: closing
  list->head->releaseAction(list, list->head.get(), kScrollNone);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(HeadTailTest, FullyOpenHeadStaysForItsHoldTimeThenCloses) {
  uiList* list = ListWithHead();
  list->head->pullCurve = uiHeadTail::Linear;
  ASSERT_TRUE(list->ScrollTo(-300, 0.5f));
  TickUntilSettled(list);
  ASSERT_FLOAT_EQ(list->Offset(), -300);
  // The hold time counts from the last scroll movement, when the head reached full opening, and
  // not from the ScrollTo call.
  const int64_t opened = list->LastScrollTime();
  // The condition looks one 10 ms tick ahead, so the loop stops at 990 ms and the tick after it
  // reaches exactly 1000.
  while (clock.ms.load() + 10 - opened < 1000) {
    Tick();
    ASSERT_FLOAT_EQ(list->Offset(), -300) << "still within the hold time";
  }
  Tick();
  EXPECT_TRUE(list->IsScrollAnimating()) << "closing after 1 s";
  EXPECT_NEAR(TickUntilSettled(list), 500, 10);
  EXPECT_FLOAT_EQ(list->Offset(), 0);

  list->head->holdMs = uiHeadTail::kHoldForever;
  ASSERT_TRUE(list->ScrollTo(-300, 0.5f));
  TickUntilSettled(list);
  // Fifty ticks of 100 ms are 5 s, five times the default hold.
  for (int i = 0; i < 50; ++i) Tick(100);
  EXPECT_FLOAT_EQ(list->Offset(), -300) << "kept open until the owner scrolls";
}

TEST_F(HeadTailTest, PartlyOpenOrZeroHoldClosesAtOnce) {
  uiList* list = ListWithHead();
  list->head->pullCurve = uiHeadTail::Linear;
  // Half of the 300 px is open. The default hold time is still set but applies to a fully open
  // head, so the first tick starts the closing.
  list->SetScrollOffset(-150, false);
  Tick();
  EXPECT_TRUE(list->IsScrollAnimating());
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0);

  list->head->holdMs = 0;
  list->SetScrollOffset(-300, false);
  Tick();
  EXPECT_TRUE(list->IsScrollAnimating());
}

TEST_F(HeadTailTest, WheelIntoTheHeadSnapsBack) {
  uiList* list = ListWithHead();
  // A wheel turn has no release to run the release action, so the following ticks have to bring
  // the head back.
  window.OnWheel(200, 200, 120);
  EXPECT_LT(list->Offset(), 0);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 0);
}

TEST_F(HeadTailTest, TailLetsTheContentFollowUpToThePullLengthPastTheEnd) {
  RowModel& model = MakeModel(std::vector<float>(20, 30.0f));  // content 600, end at 300
  uiList* plain = AddList(kListRect, &model);
  Drag(200, 340, 0, -100, 5, 100);
  EXPECT_FLOAT_EQ(plain->Offset(), 300) << "without a tail the list stops exactly at the end";
  TickUntilSettled(plain);
  // The second list takes the same rectangle, so the first has to go before the pointer events are
  // sent again.
  window.RemoveView(plain->Id(), true);

  RowModel& tailed = MakeModel(std::vector<float>(20, 30.0f));
  uiList* list = AddList(kListRect, &tailed);
  list->tail = std::make_shared<uiHeadTail>();
  list->tail->pullCurve = uiHeadTail::Linear;
  window.OnDown(200, 340);
  for (int i = 1; i <= 4; ++i) {
    clock.Advance(100);
    window.OnMove(200, 340 - 90.0f * i);
    EXPECT_FLOAT_EQ(list->DisplayOffset(), std::min(90.0f * i, 600.0f)) << i;
  }
  clock.Advance(100);
  // The finger has moved 720 px in all, but the offset stops at 300 for the end plus 300 for the
  // pull length.
  window.OnMove(200, 340 - 90.0f * 8);
  EXPECT_FLOAT_EQ(list->Offset(), 600) << "limited to the end plus the pull length";
  ASSERT_EQ(list->ExtraPack(), list->tail.get());
  EXPECT_EQ(list->ExtraKind(), 1);
  // With L = 300, d = 600 and m = 300 the tail's top is at the list's own top, 50, so it fills the
  // list.
  EXPECT_FLOAT_EQ(list->tail->offset.y, 50 + 300 - 300) << "at L - (d - m)";
  clock.Advance(100);
  window.OnUp(200, 340 - 90.0f * 8);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 300);
}

TEST_F(HeadTailTest, TailSnapOpenOpensForwardAndClosesBackward) {
  RowModel& model = MakeModel(std::vector<float>(20, 30.0f));
  uiList* list = AddList(kListRect, &model);
  list->tail = std::make_shared<uiHeadTail>();
  list->tail->releaseAction = uiHeadTail::SnapOpen;
  // Only 20 px into the tail, a forward fling opens it fully; 20 px short of full, a backward one
  // closes it. The directions mirror those of the head.
  list->SetScrollOffset(320, false);
  list->tail->releaseAction(list, list->tail.get(), kScrollForward);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 600);
  list->SetScrollOffset(580, false);
  list->tail->releaseAction(list, list->tail.get(), kScrollBackward);
  TickUntilSettled(list);
  EXPECT_FLOAT_EQ(list->Offset(), 300);
}

TEST_F(HeadTailTest, IndicatorThumbShrinksTowardsTheEndInsideATailPull) {
  RowModel& model = MakeModel(std::vector<float>(20, 30.0f));  // content 600, end at 300
  uiList* list = AddList(kListRect, &model);
  list->tail = std::make_shared<uiHeadTail>();
  list->tail->pullCurve = uiHeadTail::Linear;
  list->scrollBarColor = Color{255, 0, 0, 255};
  const Color red{255, 0, 0, 255};
  const int x = static_cast<int>(400 - 7.5f - 3.75f);
  auto paint = [&](float offset) {
    list->SetScrollOffset(offset, false);
    list->ScrollTo(offset + 1, 100.0f);  // a running animation shows the indicator; no tick moves it
    auto img = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&img->canvas);
    return img;
  };
  // At the end: the thumb covers the lower half of the track (y 200..350, ends kept inside).
  auto atEnd = paint(300);
  // The list shows 300 of 600 px, so the thumb takes half of the 300 px track.
  EXPECT_EQ(atEnd->At(x, 215), red);
  EXPECT_EQ(atEnd->At(x, 340), red);
  // 150 px into the tail: the track is 750 px, the thumb its last 300 (y 230..350 on the screen).
  auto pulled = paint(450);
  // The thumb is now 300 / 750 of the 300 px track, or 120 px. Its top moves from 200 to 230,
  // which uncovers the probe at 215.
  EXPECT_NE(pulled->At(x, 215), red);
  EXPECT_EQ(pulled->At(x, 250), red);
  EXPECT_EQ(pulled->At(x, 340), red);
}

}  // namespace
}  // namespace Vantir::UiTest
