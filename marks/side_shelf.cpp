// The side-shelf operations of the mark panels.
#include "marks/side_shelf.h"

#include <memory>

#include "app/root_parts.h"
#include "render/display_units.h"
#include "ui/side_panel.h"
#include "ui/ui_shelf.h"
#include "ui/ui_window.h"

namespace Vantir {

uiShelf* FindSideShelf(uiWindow* window) {
  return window ? dynamic_cast<uiShelf*>(window->FindView(kSideShelfId)) : nullptr;
}

uiBlock* ShelfBlockOfType(uiShelf* shelf, int32_t typeId) {
  if (!shelf || !shelf->GetModel()) return nullptr;
  return shelf->GetModel()->BlockAt(shelf->GetModel()->IndexOfType(typeId));
}

void ScrollShelfToIndex(uiShelf* shelf, int32_t index) {
  if (shelf) shelf->SetScrollOffset(shelf->ItemOffset(index), true);
}

bool ReplaceShelfBlockLater(uiBlock* old, uiBlock* replacement) {
  uiShelf* shelf = old ? old->GetShelf() : nullptr;
  uiWindow* window = shelf ? shelf->GetWindow() : nullptr;
  if (!window || !replacement || replacement == old) return false;
  uiShelfModel* model = shelf->GetModel();
  if (replacement->GetShelf() == shelf) {
    model->Remove(replacement);  // an existing panel moves to the old one's place
  } else if (replacement->GetShelf()) {
    return false;
  }
  const int32_t index = model->IndexOf(old);
  model->Insert(index, replacement);
  model->Remove(old);
  shelf->Reload();
  ScrollShelfToIndex(shelf, model->IndexOf(replacement));
  window->Invalidate();
  DeleteBlockLater(window, old);
  return true;
}

void DeleteBlockLater(uiWindow* window, uiBlock* block) {
  if (!block) return;
  if (uiShelf* shelf = block->GetShelf()) {
    // The shelf lets go of the block's pack now; it must not show or tick it once it is freed.
    shelf->GetModel()->Remove(block);
    shelf->Reload();
  }
  if (!window) {
    delete block;
    return;
  }
  // The call owns the block: it goes when the call has run, or with the window's pending calls.
  std::shared_ptr<uiBlock> owned(block);
  window->PostDelayed([owned] {}, 0);
}

float SidePanelHeight(const uiBlock* block, float outsideMm) {
  return block->GetShelf() ? ShelfFrameHeight(block) : outsideMm / GetPixelSizeMm();
}

}  // namespace Vantir
