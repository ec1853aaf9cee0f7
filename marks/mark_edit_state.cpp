// The rules of the mark-editing record.
#include "marks/mark_edit_state.h"

#include "marks/user_mark.h"

namespace Vantir {

// Holds the vertices being edited and decides where a click lands among them. AddPoint first lets
// RepeatsNeighbour refuse a duplicate, then appends or inserts; PreviewAddPoint follows the same
// placing on a copy but makes no duplicate check, so it can show a point that the click would
// refuse. Both take the insertion place from InsertPosition. SetAddMode and SetVertexSelected do
// nothing until `editing` is true, so that field has to be set first.
MarkEditState& MarkEditState::Instance() {
  static MarkEditState state;
  return state;
}

void MarkEditState::Reset() {
  vertices.clear();
  selectedVertices.clear();
  addMode = kAddNone;
  kind = kNoKind;
  editing = false;
  editedMarkId = 0;
  highlightedVertex = -1;
}

bool MarkEditState::GetVertex(int32_t index, double* x, double* y) const {
  if (index < 0 || index >= static_cast<int32_t>(vertices.size())) return false;
  *x = vertices[static_cast<size_t>(index)].x;
  *y = vertices[static_cast<size_t>(index)].y;
  return true;
}

void MarkEditState::SetAddMode(int32_t mode) {
  if (editing) addMode = mode;
}

void MarkEditState::SetVertexSelected(int32_t index, bool selected) {
  if (!editing) return;
  if (selected) {
    selectedVertices.insert(index);
  } else {
    selectedVertices.erase(index);
  }
}

int32_t MarkEditState::InsertPosition() const {
  // None or several selected vertices give no single place to insert. The range check is needed
  // because the selection may hold indices outside the list.
  if (selectedVertices.size() != 1) return -1;
  const int32_t i = *selectedVertices.begin();
  return i >= 0 && i < static_cast<int32_t>(vertices.size()) ? i : -1;
}

bool MarkEditState::RepeatsNeighbour(const PointD& point) const {
  if (!editing) return false;
  const auto same = [this, &point](size_t i) { return !PointD::NotEquals(vertices[i], point); };
  if (addMode == kAddAppend) return !vertices.empty() && same(vertices.size() - 1);
  if (addMode == kAddInsert) {
    const int32_t i = InsertPosition();
    // Compares with both vertices the point would stand between: position 2 checks vertices 2 and
    // 1, position 0 only vertex 0.
    return i >= 0 && (same(size_t(i)) || (i > 0 && same(size_t(i - 1))));
  }
  return false;
}

bool MarkEditState::AddPoint(const PointD& point, int32_t* index) {
  *index = -1;
  if (!editing || RepeatsNeighbour(point)) return false;
  // Reached only by a point that differs from its neighbour: repeating the same place has already
  // returned and leaves the add mode as it was.
  if (kind == kMarkPoint && !vertices.empty()) {
    addMode = kAddNone;
    return false;
  }
  if (addMode == kAddAppend) {
    vertices.push_back(point);
    *index = static_cast<int32_t>(vertices.size()) - 1;
    return true;
  }
  if (addMode == kAddInsert) {
    const int32_t i = InsertPosition();
    if (i < 0) return false;
    // The selection keeps its index, which now names the new vertex: inserting X at 1 into A B C
    // gives A X B C with X at 1.
    vertices.insert(vertices.begin() + i, point);
    *index = i;
    return true;
  }
  return false;
}

int32_t MarkEditState::PreviewAddPoint(const PointD& point, std::vector<PointD>* out) const {
  out->clear();
  if (!editing) return -1;
  *out = vertices;
  if (addMode == kAddAppend) {
    out->push_back(point);
    return static_cast<int32_t>(out->size()) - 1;
  }
  if (addMode == kAddInsert) {
    const int32_t i = InsertPosition();
    // The copied list stays in `out` unchanged, so the figure can still be drawn without the new
    // point.
    if (i < 0) return -1;
    out->insert(out->begin() + i, point);
    return i;
  }
  return -1;
}

std::vector<PointI> VerticesInCentimetres(const std::vector<PointD>& vertices) {
  std::vector<PointI> out;
  out.reserve(vertices.size());
  for (const PointD& p : vertices) out.push_back(PointToCentimetres(p.x, p.y));
  return out;
}

}  // namespace Vantir
