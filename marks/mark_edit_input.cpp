// Pointer input of mark editing, and the saves it makes.
#include "marks/mark_edit_input.h"

#include <cmath>
#include <vector>

#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "chartdata/viewport.h"
#include "marks/mark_edit_state.h"
#include "marks/mark_picking.h"
#include "marks/user_mark_store.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/geometry/view_transform.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// Turns pointer presses, drags, releases and clicks into changes of the edited mark's vertices,
// and saves them to the mark store as they happen. A press picks a vertex, a drag switches the
// state to moving, and the release writes the new position; a click adds a point instead. Changes
// are made in the shared editing state first, with a copy of the old vertices taken beforehand, so
// that a failed save can put them back. The hooks registered at the end connect these steps to the
// main dialog, which carries the pressed vertex from press to release.
constexpr float kPickMm = 1.5f;
inline constexpr char kSaveFailedText[] = "保存失败";
inline constexpr char kOutsideWorldText[] = "超出世界范围";

bool InWorld(const PointD& p) {
  return std::fabs(p.x) <= Viewport::kWorldHalf && std::fabs(p.y) <= Viewport::kWorldHalf;
}

void Tell(const MarkEditFeedback& feedback, const char* text) {
  if (feedback.toast) feedback.toast(text);
}

void ShowVertex(const MarkEditFeedback& feedback, int32_t vertex) {
  if (feedback.showVertex) feedback.showVertex(vertex);
}

// Saves the edited vertices of the edited mark; on failure puts `before` back and says so.
bool SaveVertices(const std::vector<PointD>& before, double radiusCm, const MarkEditFeedback& feedback) {
  MarkEditState& state = MarkEditState::Instance();
  // The store keeps centimetres while the editing state holds metres, so vertices are converted on
  // the way out; radiusCm must already be in centimetres.
  if (UserMarkStore::Instance().UpdateGeometry(state.editedMarkId, VerticesInCentimetres(state.vertices), radiusCm)) {
    return true;
  }
  state.vertices = before;
  Tell(feedback, kSaveFailedText);
  return false;
}

// A circle takes its centre, then a second point that sets the radius and is not kept.
void CircleClick(const std::vector<PointD>& before, int32_t index, const MarkEditFeedback& feedback) {
  MarkEditState& state = MarkEditState::Instance();
  // The sizes are those after the click was added. The first click saves the centre with radius 0,
  // meaning not set yet.
  if (state.vertices.size() == 1) {
    if (SaveVertices(before, 0, feedback)) ShowVertex(feedback, index);
  } else if (state.vertices.size() == 2) {
    // With the centre at (0, 0) and a second point at (300, 400) the radius is 500 metres, saved
    // as 50000. If that save fails, the centre alone remains and append mode returns, so the
    // radius can be clicked again.
    const double radius = std::hypot(state.vertices[1].x - state.vertices[0].x, state.vertices[1].y - state.vertices[0].y);
    state.addMode = MarkEditState::kAddNone;
    state.vertices.pop_back();
    if (!SaveVertices(before, radius * 100.0, feedback)) state.addMode = MarkEditState::kAddAppend;
  }
}

}  // namespace

int32_t PickEditedVertexAt(const Viewport& viewport, float x, float y) {
  MarkEditState& state = MarkEditState::Instance();
  const double limit = kPickMm / GetPixelSizeMm();
  // Vertices map to whole pixels, so the pointer is cut to whole pixels before comparing.
  const double px = std::trunc(x), py = std::trunc(y);
  for (size_t i = 0; i < state.vertices.size(); ++i) {
    PointI s;
    viewport.MapToScreen(state.vertices[i].x, state.vertices[i].y, &s.x, &s.y);
    // The first vertex within reach wins, not the nearest. With 0.25 mm pixels the limit is 6: an
    // offset of (3, 4) is 5 away and hits, (0, 6) misses. A hit also empties the selection.
    if (std::hypot(s.x - px, s.y - py) < limit) {
      state.selectedVertices.clear();
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MarkEditPointerDown(const Viewport& viewport, float x, float y) {
  MarkEditState& state = MarkEditState::Instance();
  // In append mode a press never grabs a vertex, so a click close to an existing one can still add
  // a point.
  if (!state.editing || state.addMode == MarkEditState::kAddAppend) return -1;
  const int32_t vertex = PickEditedVertexAt(viewport, x, y);
  state.highlightedVertex = vertex;
  return vertex;
}

void MarkEditVertexDragged() {
  MarkEditState& state = MarkEditState::Instance();
  // Without this switch a release treats the press as a plain pick: it shows the vertex and moves
  // nothing.
  if (state.editing) state.addMode = MarkEditState::kAddMoving;
}

void MarkEditPointerUp(int32_t pressedVertex, const PointD& to, const MarkEditFeedback& feedback) {
  if (pressedVertex < 0) return;
  MarkEditState& state = MarkEditState::Instance();
  if (state.addMode == MarkEditState::kAddMoving) {
    if (!InWorld(to) || state.vertices.empty() || pressedVertex >= static_cast<int32_t>(state.vertices.size())) {
      return;
    }
    const std::vector<PointD> before = state.vertices;
    state.vertices[static_cast<size_t>(pressedVertex)] = to;
    const UserMark* mark = UserMarkStore::Instance().FindById(state.editedMarkId);
    // Vertices and radius are saved together, so moving a circle's centre must pass its present
    // radius along; 0 would turn it back into a circle without one.
    const double radius = mark && mark->kind == kMarkCircle ? mark->radius : 0;
    SaveVertices(before, radius, feedback);
  }
  ShowVertex(feedback, pressedVertex);
  state.addMode = MarkEditState::kAddNone;
}

bool MarkEditClick(const PointD& at, const MarkEditFeedback& feedback) {
  MarkEditState& state = MarkEditState::Instance();
  if (!state.editing) return false;
  if (!InWorld(at)) {
    Tell(feedback, kOutsideWorldText);
    return true;
  }
  // The second click of a double click lands on the vertex its first click placed: taken, no change.
  if (state.RepeatsNeighbour(at)) return true;
  // Copied before AddPoint changes the list, since this is what a failed save restores.
  const std::vector<PointD> before = state.vertices;
  int32_t index = -1;
  // When no point is added, the click goes to picking a mark and still counts as taken.
  if (!state.AddPoint(at, &index)) {
    if (feedback.pickMark) feedback.pickMark();
    return true;
  }
  if (state.kind == kMarkCircle) {
    // A circle has its own path because its second point becomes a radius. Other kinds are saved
    // here only when a mark id is set; with id 0 the new point stays in the editing state alone.
    CircleClick(before, index, feedback);
  } else if (state.editedMarkId != 0 && SaveVertices(before, 0, feedback)) {
    ShowVertex(feedback, index);
  }
  return true;
}

bool EndMarkEditing() {
  MarkEditState& state = MarkEditState::Instance();
  if (!state.editing) return false;
  state.SetAddMode(MarkEditState::kAddNone);
  state.highlightedVertex = -1;
  state.editing = false;
  return true;
}

bool StartEditingMark(int32_t id) {
  const UserMark* mark = UserMarkStore::Instance().FindById(id);
  if (!mark) return false;
  MarkEditState& state = MarkEditState::Instance();
  state.Reset();
  state.editing = true;
  state.editedMarkId = id;
  state.kind = mark->kind;
  // Stored centimetres become metres: 12345 is read as 123.45.
  for (const PointI& v : mark->vertices) state.vertices.push_back(PointD{v.x / 100.0, v.y / 100.0});
  // A circle saved without a radius resumes in append mode; if its centre is already there, the
  // next click sets the radius.
  if (mark->kind == kMarkCircle && mark->radius == 0) state.addMode = MarkEditState::kAddAppend;
  return true;
}

int32_t FindMarkAt(const Viewport& viewport, float x, float y) {
  const UserMarkStore& store = UserMarkStore::Instance();
  if (store.Count() == 0) return -1;
  ViewTransform transform;
  transform.Setup(viewport, 0);
  double wx, wy;
  transform.ScreenToWorld(x, y, &wx, &wy);
  const PointI at{RoundToInt32(wx), RoundToInt32(wy)};
  // The millimetre reach becomes pixels and then world units, so it looks equally wide on screen
  // at different zoom levels.
  const double tolerance = transform.Resolution() * kPickMm / GetPixelSizeMm();
  // The search runs from the end of the store, so where marks overlap the one stored later is
  // found.
  for (int32_t i = store.Count() - 1; i >= 0; --i) {
    const UserMark* mark = store.At(i);
    if (mark && mark->HitTest(at, tolerance)) return mark->id;
  }
  return -1;
}

PointD PressMapPoint(const Viewport& viewport, const uiWindow& root, float x, float y) {
  float px = x, py = y;
  // The point goes where the button was pressed, even if the pointer slid a little before release.
  // Without a press point the given position is set again, whatever the call left in px and py.
  if (!root.PressPoint(&px, &py)) {
    px = x;
    py = y;
  }
  PointD at;
  viewport.ScreenToMap(px, py, &at.x, &at.y);
  return at;
}

void RegisterMarkEditingHooks() {
  RootHandlerHooks& hooks = GetRootHandlerHooks();
  const auto feedback = SideShelfFeedback;
  hooks.onDown = [](CCorvaneDlg& dialog, float x, float y) {
    dialog.draggedVertex = MarkEditPointerDown(MainChart().SyncViewport(), x, y);
  };
  hooks.vertexDragged = [](CCorvaneDlg& dialog) {
    MarkEditVertexDragged();
    dialog.HostWindow().Invalidate();
  };
  hooks.onUp = [feedback](CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
    const int32_t pressed = dialog.draggedVertex;
    // Cleared before the release is handled, so the drag is already over when the feedback
    // callbacks run.
    dialog.draggedVertex = -1;
    PointD to;
    MainChart().SyncViewport().ScreenToMap(x, y, &to.x, &to.y);
    MarkEditPointerUp(pressed, to, feedback(&root, x, y));
    if (pressed >= 0) dialog.HostWindow().Invalidate();
  };
  hooks.editingClick = [feedback](CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
    const bool took = MarkEditClick(PressMapPoint(MainChart().SyncViewport(), root, x, y), feedback(&root, x, y));
    if (took) {
      MainChart().Invalidate(false);
      dialog.HostWindow().Invalidate();
    }
    return took;
  };
  hooks.endMarkEditing = [](CCorvaneDlg&) { return EndMarkEditing(); };
  hooks.pickMark = [](CCorvaneDlg&, uiWindow& root, float x, float y) {
    SelectMarkAt(&root, std::trunc(x), std::trunc(y));
  };
}

}  // namespace Vantir
