// Side panel background and size, and the shelf operations the side panels share.
#include "ui/forms/side_panel.h"

#include <memory>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/ui_palette.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

constexpr float kGapMm = 0.2f;

// The block's place in its shelf; -1 outside one.
int32_t PlaceInShelf(uiBlock* block) {
  uiShelf* shelf = block->GetShelf();
  if (!shelf || !shelf->GetModel()) return -1;
  if (shelf->DraggedBlock() == block) return shelf->NullIndex();
  return shelf->GetModel()->IndexOf(block);
}

}  // namespace

void DrawSidePanelBackground(uiBlock* block, Canvas* canvas) {
  RectF r = block->Pack().Root()->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (PlaceInShelf(block) > 0) r.top += kGapMm / block->Pack().UnitScale();
  canvas->SetFillColor(ChromeColor::shelfBack);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
}

float ShelfFrameHeight(const uiBlock* block) {
  const uiShelf* shelf = block->GetShelf();
  return shelf ? shelf->Frame().Height() : 0;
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
