// Shelves and blocks: the model's block list, drag reordering by long press with the placeholder
// and the tinted floating copy, dragging a block out of the shelf, the information block, and the
// side panels' shelf operations (finding a block by type, replacing one from its own handler).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/ui/ui_fixture.h"
#include "ui/forms/side_panel.h"
#include "ui/lists/ui_info_block.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UiTest {
namespace {

// A block of one colour whose deletion is counted.
class ColorBlock : public uiBlock {
 public:
  // Starts out owned by nobody: a model that accepts the block deletes it later, otherwise the
  // test has to. `deletions` may be null for a block that needs no counting, and a non-null
  // counter must outlive the block.
  ColorBlock(int32_t type, float length, Color color, int* deletions)
      : type_(type), length_(length), deletions_(deletions) {
    auto* fill = new uiView;
    FillPackRoot(fill);
    fill->onDraw = FillWith(color);
    Pack().AddView(fill);
  }
  ~ColorBlock() override {
    if (deletions_) ++*deletions_;
  }
  int32_t TypeId() const override { return type_; }
  // Width and height are the same length, so a block takes 100 px along either a vertical or a
  // horizontal shelf.
  float Width() const override { return length_; }
  float Height() const override { return length_; }

 private:
  int32_t type_;
  float length_;
  int* deletions_;
};

// Four distinct colours given out by index modulo 4, so a painted pixel tells which of the first
// four blocks lies there.
const Color kColors[] = {{200, 40, 40, 255}, {40, 40, 200, 255}, {200, 160, 0, 255}, {120, 0, 160, 255}};

// Gives the tests one shelf whose geometry is simple to compute: block i of a vertical shelf spans
// y = 50 + 100 * i to 150 + 100 * i, and its type is i + 1. Ownership is followed through a single
// deletion counter.
class ShelfTest : public WindowTest {
 protected:
  // Blocks still alive must be deleted in this body, because `deletions` dies with this class
  // while the inherited window lives on a little longer. The views go first: DropInfoBlock keeps a
  // remembered block that a shelf still holds, and that block would otherwise carry over into the
  // next test.
  ~ShelfTest() override {
    window.RemoveView(0, true);
    DropInfoBlock();
  }

  // A shelf at (100, 50)-(400, 550) holding `count` blocks of 100 px, types 1, 2, 3...
  uiShelf* AddShelf(int count, int32_t orientation = uiList::kVertical) {
    // Call this once per test. It appends everything in `blocks`, so a second call would offer the
    // second shelf blocks that the first one holds, and Append refuses those.
    auto* shelf = Add<uiShelf>(orientation == uiList::kVertical ? RectF{100, 50, 400, 550} : RectF{100, 50, 600, 150});
    shelf->orientation = orientation;
    for (int i = 0; i < count; ++i) blocks.push_back(NewBlock(i + 1, kColors[i % 4]));
    for (ColorBlock* b : blocks) EXPECT_TRUE(shelf->GetModel()->Append(b));
    window.Layout();
    // The model is filled directly, so the shelf has to reload before its views and content length
    // match the blocks.
    shelf->Reload();
    return shelf;
  }
  ColorBlock* NewBlock(int32_t type, Color color) { return new ColorBlock(type, 100, color, &deletions); }
  // Leaves the button down, so the caller goes on with OnMove and must finish with OnUp. The ticks
  // let the press time run out with the pointer at rest.
  void LongPress(float x, float y) {
    window.OnDown(x, y);
    for (int i = 0; i < 50; ++i) Tick();
  }
  std::vector<uiBlock*> Order(uiShelf* shelf) const { return shelf->GetModel()->Blocks(); }

  // The blocks made by AddShelf, in creation order and not owned here. Entries dangle once a block
  // is deleted; after that they serve for comparing addresses and nothing else.
  std::vector<ColorBlock*> blocks;
  int deletions = 0;
};

TEST_F(ShelfTest, ModelInsertsAtClampedIndexesAndRefusesBlocksHeldElsewhere) {
  uiShelf* shelf = AddShelf(3);
  uiShelfModel* model = shelf->GetModel();
  auto* front = NewBlock(7, kColors[0]);
  auto* back = NewBlock(8, kColors[1]);
  // Insert clamps: -5 becomes 0 and 100 becomes the end, giving front, 1, 2, 3, back at indexes 0
  // to 4.
  EXPECT_TRUE(model->Insert(-5, front));
  EXPECT_TRUE(model->Insert(100, back));
  EXPECT_EQ(model->BlockAt(0), front);
  EXPECT_EQ(model->BlockAt(4), back);
  EXPECT_EQ(model->IndexOfType(8), 4);
  EXPECT_EQ(model->IndexOfType(99), -1);
  // Lookups do not clamp as Insert does: one step outside 0..4 gives null.
  EXPECT_EQ(model->BlockAt(-1), nullptr);
  EXPECT_EQ(model->BlockAt(5), nullptr);
  EXPECT_FALSE(model->Append(front)) << "held twice it would be deleted twice";
  EXPECT_FALSE(model->Append(nullptr));
  EXPECT_EQ(front->GetShelf(), shelf);

  auto* other = Add<uiShelf>(RectF{500, 50, 700, 300});
  EXPECT_EQ(other->GetModel()->IndexOf(front), -1) << "a block of another shelf";
  EXPECT_FALSE(other->GetModel()->Append(front));

  // Removing hands the block back without deleting it, hence the two deletes below. A second
  // removal finds nothing and reports false.
  EXPECT_TRUE(model->Remove(back));
  EXPECT_FALSE(model->Remove(back));
  EXPECT_EQ(model->IndexOf(back), -1);
  // Four blocks are left at this point, so index 9 is out of range and leaves the model as it was.
  EXPECT_EQ(model->RemoveAt(9), nullptr);
  EXPECT_EQ(model->RemoveAt(0), front);
  delete front;
  delete back;
  EXPECT_EQ(deletions, 2);

  shelf->Reload();
  EXPECT_FLOAT_EQ(shelf->ContentLength(), 300);
  EXPECT_EQ(shelf->VisiblePacks().size(), 3u);
  window.RemoveView(shelf->Id(), true);
  EXPECT_EQ(deletions, 5) << "the shelf's model deletes the blocks it holds";
}

TEST_F(ShelfTest, LongPressWithoutReorderingDoesNothing) {
  uiShelf* shelf = AddShelf(3);
  // Reordering is off until EnableDragReorder is called, so the same gesture that lifts a block in
  // the tests below must leave this shelf alone.
  LongPress(200, 100);
  window.OnMove(200, 300);
  window.OnUp(200, 300);
  Tick();
  EXPECT_EQ(shelf->DraggedBlock(), nullptr);
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[0], blocks[1], blocks[2]}));
}

TEST_F(ShelfTest, LongPressLiftsTheBlockLeavingAGapAndAGreenCopyUnderThePointer) {
  uiShelf* shelf = AddShelf(3);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  uiShelf::DragView* dragView = shelf->GetDragView();
  ASSERT_NE(dragView, nullptr);
  // The id is derived from the shelf's, which is why a shelf without an id cannot turn reordering
  // on.
  EXPECT_EQ(dragView->Id(), shelf->Id() + 0x10000);
  EXPECT_EQ(dragView->visibility, uiView::kCollapsed);

  LongPress(200, 180);  // block 1 (150..250)
  EXPECT_EQ(shelf->DraggedBlock(), blocks[1]);
  EXPECT_EQ(shelf->NullIndex(), 1);
  EXPECT_EQ(shelf->GetModel()->BlockAt(1), shelf->Placeholder());
  // The placeholder takes over the lifted block's length, so the neighbours stay where they were.
  EXPECT_FLOAT_EQ(shelf->Placeholder()->Height(), 100);
  EXPECT_EQ(dragView->visibility, uiView::kShown);
  // The copy starts exactly over the block, not centred on the pointer: the press at y = 180
  // leaves its top at 150.
  const RectF f = dragView->Frame();
  EXPECT_FLOAT_EQ(f.left, 100);
  EXPECT_FLOAT_EQ(f.top, 150);
  EXPECT_FLOAT_EQ(f.Height(), 100);
  // The drag view takes over the pointer, so the moves and the release that follow go to it and
  // not to the shelf.
  EXPECT_EQ(window.PointerView(), dragView);

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(200, 100), kColors[0]);
  EXPECT_EQ(img.At(200, 300), kColors[2]);
  const Color tinted = img.At(200, 200);  // blue block under translucent green
  // The tint covers with alpha 48, leaving 207/255 of the block's colour: red 40 becomes about 32,
  // green about 32 + 48 = 80, and blue 200 about 162. The tolerance of 2 absorbs rounding.
  EXPECT_NEAR(tinted.r, 40 * 207 / 255.0, 2);
  EXPECT_NEAR(tinted.g, 40 * 207 / 255.0 + 48, 2);
  EXPECT_NEAR(tinted.b, 200 * 207 / 255.0, 2);
  EXPECT_TRUE(shelf->WouldReturn());
  window.OnUp(200, 180);
  Tick();
}

TEST_F(ShelfTest, DraggingDownPastTheNextCentreMovesTheGapAndTheDropCallsMoved) {
  uiShelf* shelf = AddShelf(3);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  std::vector<uiBlock*> moved;
  shelf->onMoved = [&](uiBlock* b) { moved.push_back(b); };

  // Pressing at the block's exact centre makes the pointer's y equal to the dragged block's centre
  // throughout this drag, which keeps the comparisons below simple.
  LongPress(200, 100);  // block 0, centre at 100
  window.OnMove(200, 130);
  EXPECT_EQ(shelf->CurrentDragAxis(), uiShelf::kDragVertical);
  EXPECT_EQ(shelf->NullIndex(), 0) << "centre at 130, block 1's at 200";
  // 205 is past block 1's centre at 200, so the gap swaps with it. The copy's top is 205 - 50 =
  // 155.
  window.OnMove(200, 205);
  EXPECT_EQ(shelf->NullIndex(), 1);
  EXPECT_FLOAT_EQ(shelf->GetDragView()->Frame().top, 155);
  EXPECT_FLOAT_EQ(shelf->GetDragView()->Frame().left, 100) << "moves along the decided axis only";
  // The 30 px sideways are ignored once the axis is vertical. The centre at 320 has passed block
  // 2's at 300, so the gap moves to the end.
  window.OnMove(230, 320);
  EXPECT_EQ(shelf->NullIndex(), 2);
  // With the gap last, block 2 now sits at 150..250 with its centre at 200. The dragged centre at
  // 190 is above that, so the gap goes back to index 1.
  window.OnMove(200, 190);
  EXPECT_EQ(shelf->NullIndex(), 1) << "and back up past the centre of the block now above";
  window.OnUp(200, 190);
  Tick();
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[1], blocks[0], blocks[2]}));
  EXPECT_EQ(moved, (std::vector<uiBlock*>{blocks[0]}));
  EXPECT_EQ(shelf->DraggedBlock(), nullptr);
  EXPECT_EQ(shelf->NullIndex(), -1);
  EXPECT_EQ(shelf->GetDragView()->visibility, uiView::kCollapsed);
  EXPECT_EQ(shelf->GetModel()->IndexOf(shelf->Placeholder()), -1);
  // Index 1 starts at 50 + 100 = 150. The offset and the owner show that the block has gone from
  // the drag view back to the shelf.
  EXPECT_FLOAT_EQ(blocks[0]->Pack().offset.y, 150) << "shown by the shelf again";
  EXPECT_EQ(blocks[0]->Pack().owner, shelf);

  // Dropped where it came from: still a move.
  LongPress(200, 300);
  window.OnMove(200, 310);
  window.OnUp(200, 310);
  Tick();
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[1], blocks[0], blocks[2]}));
  EXPECT_EQ(moved.size(), 2u);
}

TEST_F(ShelfTest, DraggingSidewaysTakesTheBlockOutAndTheDropHandsItOver) {
  uiShelf* shelf = AddShelf(3);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  uiBlock* dropped = nullptr;
  shelf->onDroppedOut = [&](uiBlock* b) { dropped = b; };

  LongPress(200, 100);
  // At 0.2 mm per pixel the 40 px are 8 mm, less than the 10 mm limit. DroppedOut is already true
  // here while WouldReturn still is too, so the latter tells whether a release would put the block
  // back.
  window.OnMove(240, 102);  // 8 mm sideways: still in
  EXPECT_EQ(shelf->CurrentDragAxis(), uiShelf::kDragHorizontal);
  EXPECT_TRUE(shelf->DroppedOut());
  EXPECT_TRUE(shelf->WouldReturn());
  EXPECT_EQ(shelf->GetModel()->Count(), 3);
  window.OnMove(260, 102);  // 12 mm: out
  EXPECT_FALSE(shelf->WouldReturn());
  // The placeholder leaves the model as soon as the limit is passed, not at the release, so the
  // remaining blocks close up during the drag.
  EXPECT_EQ(shelf->GetModel()->Count(), 2) << "the gap is gone";
  EXPECT_FLOAT_EQ(shelf->GetDragView()->Frame().top, 50) << "moves across only";

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color tinted = img.At(300, 100);  // red block under translucent red
  // Past the limit the tint turns from green to red: 200 * 207 / 255 + 48 is about 210 for red,
  // while green drops to about 32.
  EXPECT_NEAR(tinted.r, 200 * 207 / 255.0 + 48, 2);
  EXPECT_NEAR(tinted.g, 40 * 207 / 255.0, 2);

  window.OnMove(600, 102);
  EXPECT_FLOAT_EQ(shelf->GetDragView()->Frame().left, 100 + 0.75f * 300) << "no further than 3/4 of the width";
  // Moves add to the clamped position, so the overshoot is not remembered: 200 px back from 325
  // gives 125, which is 25 px or 5 mm from home. Measured from the press point, the block would be
  // at 300 and still out.
  window.OnMove(400, 102);  // left edge at 325 - 200 = 125
  EXPECT_EQ(shelf->GetModel()->Count(), 3) << "back within 10 mm: the gap returns";
  window.OnMove(500, 102);
  EXPECT_EQ(shelf->GetModel()->Count(), 2);
  window.OnUp(500, 102);
  Tick();
  // The handler receives the block together with its ownership. It is in no model and no window
  // any more, so the test deletes it.
  EXPECT_EQ(dropped, blocks[0]);
  EXPECT_EQ(shelf->GetModel()->IndexOf(blocks[0]), -1) << "the shelf no longer holds it";
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[1], blocks[2]}));
  EXPECT_EQ(blocks[0]->Pack().Window(), nullptr);
  delete blocks[0];
}

TEST_F(ShelfTest, BlockDroppedOutWithoutAHandlerGoesBack) {
  uiShelf* shelf = AddShelf(3);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  int movedCalls = 0;
  shelf->onMoved = [&](uiBlock*) { ++movedCalls; };
  LongPress(200, 300);
  // 180 px sideways is 36 mm, well out. With no onDroppedOut set, the release puts the block back
  // at its old index 2, and that counts as a move.
  window.OnMove(380, 300);
  EXPECT_EQ(shelf->GetModel()->Count(), 2);
  window.OnUp(380, 300);
  Tick();
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[0], blocks[1], blocks[2]}));
  EXPECT_EQ(movedCalls, 1);
  window.RemoveView(shelf->Id(), true);
  EXPECT_EQ(deletions, 3) << "nothing left owned by nobody";
}

TEST_F(ShelfTest, BlockWithVerticalAxisOnAHorizontalShelfCanOnlyBeDraggedOut) {
  uiShelf* shelf = AddShelf(3, uiList::kHorizontal);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  // On a horizontal shelf the vertical axis leads out of it, so this block cannot be reordered
  // along the shelf.
  blocks[0]->SetDragAxes(uiView::kAxisVertical);
  LongPress(150, 100);
  ASSERT_EQ(shelf->DraggedBlock(), blocks[0]);
  // The 170 px along the shelf belong to an axis the block does not allow, and 2 px down are too
  // few to decide the other one. The gap therefore stays at 0.
  window.OnMove(320, 102);
  EXPECT_EQ(shelf->CurrentDragAxis(), uiShelf::kUndecided);
  EXPECT_EQ(shelf->NullIndex(), 0);
  window.OnMove(320, 200);
  EXPECT_EQ(shelf->CurrentDragAxis(), uiShelf::kDragVertical);
  // 100 px down is 20 mm, past the limit. The copy's left edge is still 100, as the sideways
  // distance never counted.
  EXPECT_FALSE(shelf->WouldReturn());
  EXPECT_FLOAT_EQ(shelf->GetDragView()->Frame().left, 100);
  window.OnUp(320, 200);
  Tick();
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[0], blocks[1], blocks[2]}));
}

TEST_F(ShelfTest, SwitchingReorderingOffRemovesTheDragViewAndTheTriggers) {
  uiShelf* shelf = AddShelf(2);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  const int32_t id = shelf->GetDragView()->Id();
  EXPECT_TRUE(blocks[0]->HasReorderTrigger());
  // Appended while reordering is on: the model has to give the trigger to newcomers as well as to
  // the blocks it held at the switch.
  auto* late = NewBlock(9, kColors[3]);
  ASSERT_TRUE(shelf->GetModel()->Append(late));
  EXPECT_TRUE(late->HasReorderTrigger());
  ASSERT_TRUE(shelf->EnableDragReorder(&window, false));
  EXPECT_EQ(window.FindView(id), nullptr);
  EXPECT_EQ(shelf->GetDragView(), nullptr);
  EXPECT_FALSE(blocks[0]->HasReorderTrigger());

  auto* unattached = new uiShelf;
  EXPECT_FALSE(unattached->EnableDragReorder(&window, true)) << "no id to derive the drag view's from";
  delete unattached;
}

TEST_F(ShelfTest, ShelfDestroyedBeforeItsDragViewAndTheOtherWayRound) {
  uiShelf* shelf = AddShelf(2);
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  const int32_t dragId = shelf->GetDragView()->Id();
  LongPress(200, 100);
  ASSERT_EQ(shelf->DraggedBlock(), blocks[0]);
  window.RemoveView(dragId, true);  // the host drops the drag view mid-drag
  // The shelf forgets the destroyed view at once, but the drag itself is wound up by the next
  // tick, which puts the block back in the placeholder's place.
  EXPECT_EQ(shelf->GetDragView(), nullptr);
  Tick();
  EXPECT_EQ(shelf->DraggedBlock(), nullptr);
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[0], blocks[1]}));

  // Reordering can be enabled again after the host dropped the view; the new drag view gets the
  // same id.
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  uiView* dragView = shelf->GetDragView();
  window.RemoveView(shelf->Id(), true);
  EXPECT_EQ(window.FindView(dragId), dragView) << "the drag view stays in its host";
  // The view outlives its shelf, so its back pointer must be cleared or it would point at freed
  // memory.
  EXPECT_EQ(static_cast<uiShelf::DragView*>(dragView)->shelf, nullptr);
  EXPECT_EQ(deletions, 2);
}

TEST_F(ShelfTest, InformationBlockIsRememberedAcrossClearsAndDroppedAtTheEnd) {
  uiShelf* shelf = AddShelf(3);
  auto* first = NewBlock(20, kColors[3]);
  // Of the blocks on the shelf, the one with the given type is kept aside and the others are
  // deleted before `first` is shown.
  ShowInfoBlock(shelf, first, 2);  // block of type 2 (blocks[1]) becomes the remembered one
  EXPECT_EQ(RememberedInfoBlock(), blocks[1]);
  EXPECT_EQ(deletions, 2) << "blocks of types 1 and 3 deleted";
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{first}));

  ReshowInfoBlock(shelf);
  EXPECT_EQ(deletions, 3) << "the shown block goes, the remembered one returns";
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[1]}));
  DropInfoBlock();
  EXPECT_EQ(RememberedInfoBlock(), blocks[1]) << "held by its shelf: kept";

  auto* second = NewBlock(21, kColors[0]);
  // No block has the type INT_MAX, so the remembered block stays blocks[1] and just makes room for
  // `second`.
  ShowInfoBlock(shelf, second, INT_MAX);
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{second}));
  EXPECT_EQ(deletions, 3) << "the remembered block is taken off, not deleted";

  auto* third = NewBlock(22, kColors[1]);
  ShowInfoBlock(shelf, third, 21);  // `second` replaces the remembered block, which is deleted
  EXPECT_EQ(RememberedInfoBlock(), second);
  EXPECT_EQ(deletions, 4);
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{third}));

  // Clearing deletes `third`, the fifth deletion. `second` is remembered but on no shelf, so
  // DropInfoBlock can delete it as the sixth.
  ClearInfoShelf(shelf);
  EXPECT_EQ(deletions, 5);
  DropInfoBlock();
  EXPECT_EQ(deletions, 6);
  EXPECT_EQ(RememberedInfoBlock(), nullptr);
}

TEST_F(ShelfTest, RememberedBlockOutlivesItsShelf) {
  uiShelf* shelf = AddShelf(2);
  ShowInfoBlock(shelf, NewBlock(30, kColors[2]), 1);
  ASSERT_EQ(RememberedInfoBlock(), blocks[0]);
  // Three deletions in turn: blocks[1] when the information block was shown, the shown block with
  // the shelf, and blocks[0] when it is dropped. The remembered block was off the shelf, so the
  // shelf's end leaves it alive.
  window.RemoveView(shelf->Id(), true);
  EXPECT_EQ(blocks[0]->GetShelf(), nullptr);
  DropInfoBlock();
  EXPECT_EQ(RememberedInfoBlock(), nullptr);
  EXPECT_EQ(deletions, 3);
}

TEST_F(ShelfTest, ScrolledShelfGetsItsOffsetBackWhenTheBlockReturns) {
  uiShelf* shelf = AddShelf(10);  // 1000 px in a 500 px shelf
  ASSERT_TRUE(shelf->EnableDragReorder(&window, true));
  // 500 is the largest offset, 1000 - 500. The press at y = 480 then hits content position 480 -
  // 50 + 500 = 930, inside block 9.
  shelf->SetScrollOffset(500, false);
  LongPress(200, 480);  // the last block
  ASSERT_EQ(shelf->DraggedBlock(), blocks[9]);
  // 100 px sideways is 20 mm, so the gap goes and 900 px of content allow an offset of 400 at
  // most. Coming back to 20 px, or 4 mm, restores both.
  window.OnMove(300, 480);
  EXPECT_FLOAT_EQ(shelf->Offset(), 400) << "one block shorter: clamped";
  window.OnMove(220, 480);
  EXPECT_FLOAT_EQ(shelf->Offset(), 500) << "the gap is back and so is the offset";
  window.OnUp(220, 480);
  Tick();
  EXPECT_EQ(shelf->GetModel()->BlockAt(9), blocks[9]);
}

TEST_F(ShelfTest, ReplacingABlockPutsTheNewOneInItsPlaceAndFreesTheOldOneAtTheNextTick) {
  uiShelf* shelf = AddShelf(3);
  EXPECT_EQ(ShelfBlockOfType(shelf, 2), blocks[1]);
  EXPECT_EQ(ShelfBlockOfType(shelf, 9), nullptr);
  EXPECT_EQ(ShelfBlockOfType(nullptr, 2), nullptr);

  auto* fresh = NewBlock(9, kColors[3]);
  // The swap in the model is immediate, while the old block's deletion waits for the next tick.
  ASSERT_TRUE(ReplaceShelfBlockLater(blocks[0], fresh));
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{fresh, blocks[1], blocks[2]}));
  EXPECT_EQ(deletions, 0) << "a handler of the replaced block may still be running";
  Tick();
  EXPECT_EQ(deletions, 1);

  // A block already on the shelf moves to the replaced one's place.
  ASSERT_TRUE(ReplaceShelfBlockLater(fresh, blocks[2]));
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[2], blocks[1]}));
  Tick();
  EXPECT_EQ(deletions, 2);

  // Refused, changing nothing: the same block, a block in no shelf, a block on another shelf.
  EXPECT_FALSE(ReplaceShelfBlockLater(blocks[1], blocks[1]));
  // `loose` is in no shelf, so the test deletes it at the end; `elsewhere` belongs to the other
  // shelf's model.
  auto* loose = NewBlock(5, kColors[0]);
  EXPECT_FALSE(ReplaceShelfBlockLater(loose, blocks[1]));
  auto* other = Add<uiShelf>(RectF{500, 50, 700, 550});
  auto* elsewhere = NewBlock(6, kColors[1]);
  ASSERT_TRUE(other->GetModel()->Append(elsewhere));
  EXPECT_FALSE(ReplaceShelfBlockLater(blocks[1], elsewhere));
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[2], blocks[1]}));
  delete loose;
}

TEST_F(ShelfTest, ABlockDeletedLaterLeavesItsShelfAtOnce) {
  uiShelf* shelf = AddShelf(2);
  // The window's next tick does the deleting, so the block leaves the model first and the shelf
  // never holds a block that is about to be freed.
  DeleteBlockLater(&window, blocks[0]);
  EXPECT_EQ(Order(shelf), (std::vector<uiBlock*>{blocks[1]}));
  EXPECT_EQ(deletions, 0);
  Tick();
  EXPECT_EQ(deletions, 1);
  DeleteBlockLater(nullptr, NewBlock(4, kColors[2]));  // no window: at once
  EXPECT_EQ(deletions, 2);
}

}  // namespace
}  // namespace Vantir::UiTest
