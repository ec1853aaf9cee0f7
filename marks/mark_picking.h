// What a click on the chart does with the mark panels of the side shelf: picking a mark selects it
// in the plot list (or, with the coordinate editor shown and no mark being edited, starts editing
// it), and a vertex placed or moved on the chart is shown in the coordinate editor, which takes
// the plot list's place in the shelf. Also the side panels the main toolbar opens from here.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "marks/mark_edit_input.h"

namespace Vantir {

class uiBlock;
class uiWindow;

// The pick of a user mark at a screen point of the main chart (whole pixels): see above. The
// shelf is scrolled to the plot list when it holds one. Nothing without a side shelf.
void SelectMarkAt(uiWindow* window, float x, float y);
// Shows the coordinate editor (the shelf's, or a new one in the plot list's place or at the end)
// with `vertex` selected (-1 none), and redraws the chart.
void ShowCoordinateEditor(uiWindow* window, int32_t vertex);
// Scrolls the side shelf to the plot list when it holds one.
void ScrollToPlotList(uiWindow* window);

// What the pointer input of mark editing reports at the screen point (x, y) of the root window:
// the toast on the window, a placed or moved vertex in the coordinate editor, a click that added
// nothing picks the mark under the point.
MarkEditFeedback SideShelfFeedback(uiWindow* root, float x, float y);

// A new plot list panel (the main toolbar's "标绘").
uiBlock* MakePlotListPanel();

}  // namespace Vantir
