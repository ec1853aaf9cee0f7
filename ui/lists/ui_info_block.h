// The current information block of a shelf: one process-wide remembered block that is shown alone
// on a shelf, survives the shelf being cleared, and can be shown again later. The remembered block
// is owned here (not by a shelf model) once it is taken off its shelf; DropInfoBlock frees it at
// the end of the main window. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace Vantir {

class uiBlock;
class uiShelf;

// When a block of `typeId` is on the shelf (and the type id is not INT_MAX) it becomes the
// remembered block, replacing (and deleting) a different one remembered before; then the shelf is
// cleared and shows `block` alone, and the field it offers for typing (uiBlock::typingField) takes
// the keys.
void ShowInfoBlock(uiShelf* shelf, uiBlock* block, int32_t typeId);
// Clears the shelf and shows the remembered block again, when there is one (its typing field
// takes the keys).
void ReshowInfoBlock(uiShelf* shelf);
// A side panel's close: ReshowInfoBlock of the block's shelf at its window's next tick (so that the
// panel is not deleted inside its own button's handler), unless `alive` has expired by then.
// Nothing when the block is in no shelf or the shelf in no window.
void ReshowInfoBlockLater(uiBlock* block, std::weak_ptr<void> alive);
// Removes every block from the shelf, last first, deleting all but the remembered one.
void ClearInfoShelf(uiShelf* shelf);
// Deletes the remembered block unless a shelf model holds it, and forgets it.
void DropInfoBlock();

// The remembered block, or null.
uiBlock* RememberedInfoBlock();
// A block being destroyed is forgotten when it is the remembered one.
void ForgetInfoBlock(const uiBlock* block);

}  // namespace Vantir
