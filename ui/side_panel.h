// What every side panel of the side shelf shares: its background, a translucent dark fill of the
// whole block that leaves a 0.2 mm gap under the block above it, and the shelf's height for panels
// that fill the shelf. UI thread only.
#pragma once

namespace Vantir {

class Canvas;
class uiBlock;

// The block's background; nothing when the block's pack root has no area. The gap is left when the
// block is not the first of its shelf (for the block the shelf is dragging: when its place is not
// the first).
void DrawSidePanelBackground(uiBlock* block, Canvas* canvas);
// The height of the frame of the shelf holding the block; 0 outside a shelf.
float ShelfFrameHeight(const uiBlock* block);

}  // namespace Vantir
