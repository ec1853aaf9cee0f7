// Blocks, the shelf model and the shelf itself: holding blocks, their sizes, and switching drag
// reordering on and off. The drag of a lifted block is in ui_shelf_drag.cpp.
#include "ui/lists/ui_shelf.h"

#include <algorithm>

#include "ui/core/gesture_recognizers.h"
#include "ui/lists/ui_info_block.h"
#include "ui/core/ui_window.h"

namespace Vantir {

// ---- uiBlock ----

uiBlock::uiBlock() : pack_(this) {}

uiBlock::~uiBlock() { ForgetInfoBlock(this); }

float uiBlock::Width() const { return shelf_ ? shelf_->Frame().Width() : 0; }

// The handler looks up shelf_ when the press happens, so a block that has moved lifts in its
// present shelf, and one without a shelf ignores the press.
void uiBlock::SetReorderTrigger(bool on) {
  if (!on) {
    pack_.Root()->onLongPress = nullptr;
    return;
  }
  pack_.Root()->onLongPress = [this](uiView*, float, float) {
    if (shelf_) shelf_->StartDrag(this);
  };
}

// ---- uiShelfModel ----

uiShelfModel::~uiShelfModel() {
  // The list is emptied before any block is deleted, so code reached from a block's destructor
  // finds no half-deleted blocks in the model.
  std::vector<uiBlock*> blocks;
  blocks.swap(blocks_);
  for (uiBlock* b : blocks) delete b;
}

uiPack* uiShelfModel::PackAt(int32_t index, float) {
  uiBlock* block = BlockAt(index);
  return block ? &block->Pack() : nullptr;
}

// Writes only the length along the shelf; the other dimension, or both for an index out of range,
// keeps the caller's value.
void uiShelfModel::ItemSize(int32_t index, float& width, float& height) {
  const uiBlock* block = BlockAt(index);
  if (!block || !shelf_) return;
  if (shelf_->IsVertical()) {
    height = block->Height();
  } else {
    width = block->Width();
  }
}

uiBlock* uiShelfModel::BlockAt(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < blocks_.size() ? blocks_[index] : nullptr;
}

// A matching shelf_ is not enough, since Remove leaves it set on the block; the search settles
// whether the block is still held.
int32_t uiShelfModel::IndexOf(const uiBlock* block) const {
  if (!block || block->shelf_ != shelf_) return -1;
  auto it = std::find(blocks_.begin(), blocks_.end(), block);
  return it == blocks_.end() ? -1 : static_cast<int32_t>(it - blocks_.begin());
}

int32_t uiShelfModel::IndexOfType(int32_t typeId) const {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i]->TypeId() == typeId) return static_cast<int32_t>(i);
  }
  return -1;
}

bool uiShelfModel::Append(uiBlock* block) { return Insert(Count(), block); }

bool uiShelfModel::Insert(int32_t index, uiBlock* block) {
  if (!shelf_ || !block) return false;
  // Held twice, a block would be shown twice and deleted twice.
  if (block->shelf_ && block->shelf_->GetModel()->IndexOf(block) >= 0) return false;
  // With three blocks, index -5 becomes 0 and index 10 becomes 3, which appends.
  const int32_t at = std::clamp(index, 0, Count());
  blocks_.insert(blocks_.begin() + at, block);
  block->shelf_ = shelf_;
  // Blocks added while reordering is on get the trigger here; those already held get it from
  // EnableDragReorder.
  block->SetReorderTrigger(shelf_->GetDragView() != nullptr);
  return true;
}

bool uiShelfModel::Remove(uiBlock* block) {
  const int32_t index = IndexOf(block);
  if (index < 0) return false;
  blocks_.erase(blocks_.begin() + index);
  return true;
}

uiBlock* uiShelfModel::RemoveAt(int32_t index) {
  uiBlock* block = BlockAt(index);
  if (block) blocks_.erase(blocks_.begin() + index);
  return block;
}

// ---- uiShelf ----

uiShelf::uiShelf() { Init(); }
uiShelf::uiShelf(int32_t id) : uiList(id) { Init(); }

void uiShelf::Init() {
  model_ = new uiShelfModel(this);
  nullBlock_ = new NullBlock;
  SetModel(model_);
  // The drop is noticed here rather than in the drag callback: once the window no longer reports
  // the drag view as being dragged, the next tick ends the drag. A shelf that has lost its window
  // ends it too.
  onTick = [](uiView* v) {
    auto* shelf = static_cast<uiShelf*>(v);
    shelf->TickList();
    const uiWindow* w = shelf->GetWindow();
    const bool dragging = w && shelf->dragView_ && w->PointerView() == shelf->dragView_ &&
                          w->PointerStateValue() == uiWindow::kDragged;
    if (shelf->draggedBlock_ && !dragging) shelf->EndDrag();
  };
}

uiShelf::~uiShelf() {
  // This comes first because putting the lifted block back needs the model, and hiding the drag
  // view needs dragView_.
  EndDrag();
  if (dragView_) {
    dragView_->shelf = nullptr;  // the view stays in its host pack
    dragView_ = nullptr;
  }
  SetModel(nullptr);
  // Asked before the model goes: a placeholder still held is deleted with the model, and deleting
  // it again below would free it twice.
  const bool nullHeld = model_->IndexOf(nullBlock_) >= 0;
  // A remembered information block this shelf no longer holds outlives it without a shelf.
  if (uiBlock* info = RememberedInfoBlock(); info && info->shelf_ == this && model_->IndexOf(info) < 0) {
    info->shelf_ = nullptr;
  }
  delete model_;
  if (!nullHeld) delete nullBlock_;
}

uiShelf::DragView::~DragView() {
  // The host pack can delete the view before the shelf goes, so the shelf's pointer is cleared
  // here.
  if (shelf) shelf->dragView_ = nullptr;
}

void uiShelf::SetTriggers(bool on) {
  for (uiBlock* b : model_->Blocks()) b->SetReorderTrigger(on);
}

bool uiShelf::EnableDragReorder(uiPack* host, bool enable) {
  // A paging shelf takes any call as a request to switch off, so true does not mean reordering is
  // on.
  if (!enable || paging) {
    if (!dragView_) return true;
    EndDrag();
    uiPack* holder = dragView_->GetPack();
    DragView* view = dragView_;
    // If the host refuses, the drag view and the triggers stay, though a drag in progress has
    // already ended.
    if (holder && !holder->RemoveView(view->Id(), true)) return false;
    if (!holder) delete view;  // deleting it forgets it here
    dragView_ = nullptr;
    SetTriggers(false);
    return true;
  }
  if (dragView_) return true;
  // The drag view's id is derived from the shelf's: the shelf must have one.
  if (!host || Id() == INT_MAX) return false;
  const int32_t id = Id() + kDragViewIdOffset;
  // A shelf that is destroyed leaves its drag view in the host, so a later shelf with the same id
  // adopts it. Its callbacks find the shelf through the view, not a capture, and so serve the new
  // owner. Another kind of view under that id makes the call fail.
  if (uiView* existing = host->FindView(id)) {
    auto* view = dynamic_cast<DragView*>(existing);
    if (!view) return false;
    view->shelf = this;
    dragView_ = view;
  } else {
    auto* view = new DragView(id);
    view->shelf = this;
    view->onLayout = [](uiView* v) {
      if (uiShelf* s = static_cast<DragView*>(v)->shelf) s->OnDragViewLayout();
    };
    view->MakeDraggableAt(400, 300, PointF{100, 100}, LayoutLength::kPixels);
    view->clampMode = uiView::kClampNone;
    view->onDraw = [](uiView* v, Canvas* canvas) {
      if (uiShelf* s = static_cast<DragView*>(v)->shelf) s->OnDragViewDraw(canvas);
    };
    view->onDrag = [](uiView* v, uint32_t phase, const uiDragData& d) {
      if (uiShelf* s = static_cast<DragView*>(v)->shelf) s->OnDragViewDrag(phase, d);
    };
    view->visibility = uiView::kCollapsed;
    if (!host->Root()->AddChild(view)) {
      view->shelf = nullptr;
      delete view;
      return false;
    }
    dragView_ = view;
  }
  SetTriggers(true);
  return true;
}

}  // namespace Vantir
