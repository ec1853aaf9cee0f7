// What pointer input does to the mark being edited: a press picks the vertex under the pointer, a
// release after dragging it saves the moved vertex, a click appends or inserts a vertex (or, for a
// circle, sets the centre and then the radius) and saves at once, a double click ends editing.
// Every save goes to the user-mark store; a failed one puts the edited vertices back as they were
// and says "保存失败", so the screen never shows what the file does not hold.
//
// The functions take the viewport of the main chart and report through MarkEditFeedback, so that
// the shell's handlers (RegisterMarkEditingHooks) and tests drive them alike. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/value_types.h"

namespace Vantir {

struct Viewport;
class uiWindow;

struct MarkEditFeedback {
  // A message for the operator (the standard toast).
  std::function<void(const std::string&)> toast;
  // The coordinate editor should show this vertex selected.
  std::function<void(int32_t vertex)> showVertex;
  // The click added nothing: pick the mark under the point instead.
  std::function<void()> pickMark;
};

// The first edited vertex within 1.5 mm of the screen point; -1 none. A hit empties the selection.
int32_t PickEditedVertexAt(const Viewport& viewport, float x, float y);
// Pointer down: unless appending, picks the vertex under the pointer and highlights it. Returns
// the vertex being pressed (-1 none).
int32_t MarkEditPointerDown(const Viewport& viewport, float x, float y);
// The pressed vertex moved: from now on it is being dragged.
void MarkEditVertexDragged();
// Pointer up at `to` (world metres) after a press on `pressedVertex`: a dragged vertex is moved
// there and saved (restored on failure); the coordinate editor shows the vertex; adding stops.
void MarkEditPointerUp(int32_t pressedVertex, const PointD& to, const MarkEditFeedback& feedback);
// A click while editing: a vertex at `at` (world metres, where the click's press was), saved at
// once. False while not editing (the click is not this module's).
bool MarkEditClick(const PointD& at, const MarkEditFeedback& feedback);
// Where the press of the current (or last) gesture of the root window went down, in world metres:
// the place a click or double click on the chart puts its vertex. (x, y) without a press.
PointD PressMapPoint(const Viewport& viewport, const uiWindow& root, float x, float y);
// A double click while editing ends it; false when not editing.
bool EndMarkEditing();
// Starts editing a stored mark (its id, kind and vertices in metres); a circle without radius
// goes on taking clicks. False when there is no such mark.
bool StartEditingMark(int32_t id);
// The id of the topmost mark under the screen point (within 1.5 mm); -1 none.
int32_t FindMarkAt(const Viewport& viewport, float x, float y);

// Installs the handlers of pointer down, vertex drag, up, the editing click and the double click
// that ends editing on the main window's root view.
void RegisterMarkEditingHooks();

}  // namespace Vantir
