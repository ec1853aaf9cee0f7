// The remembered information block and the free functions that show, clear and drop it.
#include "ui/lists/ui_info_block.h"

#include <climits>

#include "ui/host/edit_view.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

uiBlock*& Remembered() {
  static uiBlock* remembered = nullptr;
  return remembered;
}

bool IsHeld(const uiBlock* block) {
  const uiShelf* shelf = block->GetShelf();
  return shelf && shelf->GetModel()->IndexOf(block) >= 0;
}

// Deletes a block that may still be on a shelf, taking it off first.
void DeleteBlock(uiBlock* block) {
  if (uiShelf* shelf = block->GetShelf(); shelf && shelf->GetModel()->Remove(block)) shelf->Reload();
  delete block;
}

// The block just shown takes the keys in the field it offers for typing.
void TakeTyping(uiBlock* block) {
  if (block && block->typingField) block->typingField->BeginEdit();
}

void Clear(uiShelf* shelf, const uiBlock* keep) {
  uiShelfModel* model = shelf->GetModel();
  for (int32_t i = model->Count() - 1; i >= 0; --i) {
    uiBlock* block = model->RemoveAt(i);
    if (block == Remembered() || block == keep) continue;
    shelf->Reload();
    delete block;
  }
}

}  // namespace

uiBlock* RememberedInfoBlock() { return Remembered(); }

void ForgetInfoBlock(const uiBlock* block) {
  if (Remembered() == block) Remembered() = nullptr;
}

void ShowInfoBlock(uiShelf* shelf, uiBlock* block, int32_t typeId) {
  if (!shelf || !block) return;
  if (typeId != INT_MAX) {
    const int32_t index = shelf->GetModel()->IndexOfType(typeId);
    if (index >= 0) {
      uiBlock* found = shelf->GetModel()->BlockAt(index);
      uiBlock* previous = Remembered();
      Remembered() = found;
      if (previous && previous != found && previous != block) DeleteBlock(previous);
    }
  }
  // The block to show may already be on the shelf: it must survive the clearing.
  Clear(shelf, block);
  shelf->GetModel()->Append(block);
  shelf->Reload();
  TakeTyping(block);
}

void ReshowInfoBlock(uiShelf* shelf) {
  if (!shelf) return;
  Clear(shelf, nullptr);
  if (uiBlock* block = Remembered()) {
    shelf->GetModel()->Append(block);
    shelf->Reload();
    TakeTyping(block);
  }
}

void ReshowInfoBlockLater(uiBlock* block, std::weak_ptr<void> alive) {
  uiShelf* shelf = block ? block->GetShelf() : nullptr;
  uiWindow* window = shelf ? shelf->GetWindow() : nullptr;
  if (!window) return;
  window->PostDelayed(
      [shelf, alive = std::move(alive)] {
        if (!alive.expired()) ReshowInfoBlock(shelf);
      },
      0);
}

void ClearInfoShelf(uiShelf* shelf) {
  if (shelf) Clear(shelf, nullptr);
}

void DropInfoBlock() {
  uiBlock* block = Remembered();
  if (!block || IsHeld(block)) return;
  Remembered() = nullptr;
  delete block;
}

}  // namespace Vantir
