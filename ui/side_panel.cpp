// Side panel background and size.
#include "ui/side_panel.h"

#include "render/canvas.h"
#include "ui/ui_palette.h"
#include "ui/ui_shelf.h"

namespace Vantir {
namespace {

// Fills a block's root frame with the shelf colour, lowering the top of a copied frame when the
// block has another before it, and reports the shelf's height.
constexpr float kGapMm = 0.2f;

// The block's place in its shelf; -1 outside one.
int32_t PlaceInShelf(uiBlock* block) {
  uiShelf* shelf = block->GetShelf();
  if (!shelf || !shelf->GetModel()) return -1;
  // The shelf's null index stands in for the dragged block's place, so the model is not asked.
  if (shelf->DraggedBlock() == block) return shelf->NullIndex();
  return shelf->GetModel()->IndexOf(block);
}

}  // namespace

void DrawSidePanelBackground(uiBlock* block, Canvas* canvas) {
  RectF r = block->Pack().Root()->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // Both 0 (first) and -1 (outside a shelf) leave no gap.
  if (PlaceInShelf(block) > 0) r.top += kGapMm / block->Pack().UnitScale();
  canvas->SetFillColor(ChromeColor::shelfBack);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
}

float ShelfFrameHeight(const uiBlock* block) {
  const uiShelf* shelf = block->GetShelf();
  return shelf ? shelf->Frame().Height() : 0;
}

}  // namespace Vantir
