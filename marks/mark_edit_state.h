// The geometry the operator is drawing or editing on the chart: the vertices placed so far (world
// metres), which are selected, what the next click does (append, insert, nothing, or a vertex being
// moved), the kind of geometry and the stored mark it belongs to.
//
// One process-wide plain record: the pointer handlers, the forms and panels read and write its
// fields directly, and the operations below hold the rules several of them share. The edited-
// object layer reads it while the main window paints. User-interface thread only; no lock.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class MarkEditState {
 public:
  // What a click does.
  static constexpr int32_t kAddNone = 0;
  static constexpr int32_t kAddAppend = 1;  // as a new last vertex
  static constexpr int32_t kAddInsert = 2;  // before the one selected vertex
  static constexpr int32_t kAddMoving = 3;  // a vertex is being dragged
  static constexpr uint8_t kNoKind = 255;

  // The process-wide record, created on first use.
  static MarkEditState& Instance();

  // Back to idle: no vertices or selection, nothing added, no kind, not editing, no mark, nothing
  // highlighted. The pointer position is kept.
  void Reset();
  // The vertex at `index`; false (outputs untouched) outside the list.
  bool GetVertex(int32_t index, double* x, double* y) const;
  // Only while editing.
  void SetAddMode(int32_t mode);
  bool IsVertexSelected(int32_t index) const { return selectedVertices.count(index) != 0; }
  // Only while editing; the index may lie outside the vertex list.
  void SetVertexSelected(int32_t index, bool selected);
  // Applies one click at `point` (world metres): appended, inserted before the single selected
  // vertex, or nothing. `index` gets the new vertex's position, -1 when nothing was added. A point
  // mark takes one vertex: the click that would add a second ends adding instead. A point that
  // repeats a vertex it would stand next to is not added (RepeatsNeighbour).
  bool AddPoint(const PointD& point, int32_t* index);
  // True when a click at `point` would put it beside an equal vertex: the last one when appending,
  // the selected one or the one before it when inserting. A double click delivers a click at each
  // of its releases, so its second click repeats its first.
  bool RepeatsNeighbour(const PointD& point) const;
  // The vertex list as it would be with `point` added now (for drawing), and the position the point
  // would take, -1 when it would not be added; empty while not editing.
  int32_t PreviewAddPoint(const PointD& point, std::vector<PointD>* out) const;

  std::vector<PointD> vertices;      // world metres, in drawing order
  std::set<int32_t> selectedVertices;
  int32_t addMode = kAddNone;
  uint8_t kind = kNoKind;            // 1 point, 2 line, 3 area, 4 circle (as UserMark kinds)
  bool editing = false;
  int32_t editedMarkId = 0;          // the stored mark whose vertices these are; 0 none
  PointD cursorMap;                  // pointer position in world metres at the last paint (the preview)
  int32_t highlightedVertex = -1;

 private:
  // The insertion position of a click: the one selected vertex, when it is in the list; -1 otherwise.
  int32_t InsertPosition() const;
};

// Vertices in world metres as the mark store keeps them: centimetres, each point as
// PointToCentimetres converts it.
std::vector<PointI> VerticesInCentimetres(const std::vector<PointD>& vertices);

}  // namespace Vantir
