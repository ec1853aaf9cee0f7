// What every side panel of a shelf shares: its background, a translucent dark fill of the whole
// block that leaves a 0.2 mm gap under the block above it; the shelf's height for panels that fill
// the shelf; finding a panel by block type, scrolling to it, putting one panel in another's place,
// and freeing a panel taken off its shelf from inside one of its own handlers. UI thread only.
#pragma once

#include <cstdint>

namespace Vantir {

class Canvas;
class uiBlock;
class uiShelf;
class uiWindow;

// The block's background; nothing when the block's pack root has no area. The gap is left when the
// block is not the first of its shelf (for the block the shelf is dragging: when its place is not
// the first).
void DrawSidePanelBackground(uiBlock* block, Canvas* canvas);
// The height of the frame of the shelf holding the block; 0 outside a shelf.
float ShelfFrameHeight(const uiBlock* block);
// The height of a side panel: its shelf's frame height, or `outsideMm` when it is on no shelf.
float SidePanelHeight(const uiBlock* block, float outsideMm);

// The first block of that type on the shelf; null when none (or no shelf).
uiBlock* ShelfBlockOfType(uiShelf* shelf, int32_t typeId);
// Scrolls the shelf at once so that the block at `index` starts at its top.
void ScrollShelfToIndex(uiShelf* shelf, int32_t index);
// Puts `replacement` (a new block, or one already on the shelf) at the place of `old` on old's
// shelf, removes `old` from it, reloads and scrolls the shelf to the replacement. `old` is deleted
// at the next tick of the window, so that a handler of `old` may call this. False, changing
// nothing, when `old` is on no shelf in a window.
bool ReplaceShelfBlockLater(uiBlock* old, uiBlock* replacement);
// Deletes the block (taken off any shelf first) at the next tick of the window; at once without
// a window.
void DeleteBlockLater(uiWindow* window, uiBlock* block);

}  // namespace Vantir
