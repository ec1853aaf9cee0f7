// What the side-shelf panels of this folder share: the block height taken from the shelf, the
// title bar whose close button gives the shelf back to its remembered block, and the scrolling
// list that fills the panel below a given view. UI thread only; the views belong to the block's
// pack.
#pragma once

#include <cstdint>
#include <string>

#include "ui/lists/ui_shelf.h"

namespace Vantir {

class uiList;
class uiView;
class uiViewList;

namespace UI {

class FormTitle;

// The shelf's height in whole pixels (0 before its first layout), or `fallbackMm` outside a shelf.
float PanelHeightIn(const uiBlock& block, float fallbackMm);
// Adds the title bar (view 16) with `text` and a close button that gives the block's shelf back to
// its remembered block at the next tick (ReshowInfoBlockLater).
FormTitle* AddPanelTitle(uiBlock& block, const std::string& text);
// Places `list` across the full width of the pack, from the bottom of view `aboveId` to the bottom,
// with an empty head and tail, and adds it to the pack.
void AddPanelList(uiBlock& block, uiList* list, int32_t aboveId);

// Appends `view` to the list as one row of `slotMm`, the view filling the slot below `gapMm`.
void AppendListRow(uiViewList* list, uiView* view, float slotMm, float gapMm);

}  // namespace UI
}  // namespace Vantir
