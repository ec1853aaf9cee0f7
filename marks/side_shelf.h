// What the plot list and the coordinate editor do with the side shelf of the main window (view
// 201): find it and its panels by block type, scroll it to a panel, put one panel in another's
// place, and free a panel that was taken off the shelf from inside one of its own handlers.
// UI thread only.
#pragma once

#include <cstdint>

namespace Vantir {

class uiBlock;
class uiShelf;
class uiView;
class uiWindow;

// The side shelf of the window; null without a window or shelf.
uiShelf* FindSideShelf(uiWindow* window);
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
// The height of a side panel: its shelf's frame height, or `outsideMm` when it is on no shelf.
float SidePanelHeight(const uiBlock* block, float outsideMm);

}  // namespace Vantir
