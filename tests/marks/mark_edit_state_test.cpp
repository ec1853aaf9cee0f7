// The mark-editing record: clicks appended and inserted, point marks that take one vertex, the
// preview the edited-object layer draws, and everything refused while not editing.
#include "marks/mark_edit_state.h"

#include <gtest/gtest.h>

#include "marks/user_mark.h"

namespace Vantir {
namespace {

// Compares coordinates exactly, with no tolerance, which suits these tests because they only
// compare copied points. The size check comes first so that b[i] stays in range.
bool Same(const std::vector<PointD>& a, const std::vector<PointD>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// Writes the fields directly and leaves the selection empty. Vertex i is placed at (i, i), so its
// x still tells its original index after an insertion has shifted the list.
MarkEditState Editing(uint8_t kind, int32_t mode, int vertexCount) {
  MarkEditState s;
  s.editing = true;
  s.kind = kind;
  s.addMode = mode;
  for (int i = 0; i < vertexCount; ++i) s.vertices.push_back(PointD{double(i), double(i)});
  return s;
}

// The outputs start with leftovers, index at 7 and one point in the preview, so the checks show
// that a refused call overwrites them with -1 and an empty list.
TEST(MarkEditStateTest, NothingChangesWhileNotEditing) {
  MarkEditState s;
  s.vertices = {{1, 1}};
  s.addMode = MarkEditState::kAddAppend;
  int32_t index = 7;
  EXPECT_FALSE(s.AddPoint({5, 5}, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(s.vertices.size(), 1u);
  s.SetVertexSelected(0, true);
  EXPECT_TRUE(s.selectedVertices.empty());
  // Goes into the set directly because SetVertexSelected has just been refused. Index 3 is also
  // beyond the single vertex, so the lookup checks neither editing nor range.
  s.selectedVertices.insert(3);
  EXPECT_TRUE(s.IsVertexSelected(3));  // still answers from the set
  s.SetAddMode(MarkEditState::kAddInsert);
  EXPECT_EQ(s.addMode, MarkEditState::kAddAppend);
  std::vector<PointD> preview = {{9, 9}};
  EXPECT_EQ(s.PreviewAddPoint({5, 5}, &preview), -1);
  EXPECT_TRUE(preview.empty());
}

TEST(MarkEditStateTest, AppendingAndThePointMarksSingleVertex) {
  MarkEditState line = Editing(kMarkLine, MarkEditState::kAddAppend, 0);
  int32_t index = -1;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(line.AddPoint({double(i * 10), 0}, &index));
    EXPECT_EQ(index, i);
  }
  EXPECT_EQ(line.vertices.back().x, 20);

  MarkEditState point = Editing(kMarkPoint, MarkEditState::kAddAppend, 0);
  ASSERT_TRUE(point.AddPoint({1, 2}, &index));
  EXPECT_EQ(index, 0);
  // This refusal has a side effect: besides setting index to -1, it switches the mode to kAddNone.
  // The mode must therefore be set back to appending before the preview below can be tried.
  EXPECT_FALSE(point.AddPoint({3, 4}, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(point.addMode, MarkEditState::kAddNone);
  EXPECT_EQ(point.vertices.size(), 1u);
  // The preview of a point mark knows no such rule: it shows a second vertex while appending.
  point.addMode = MarkEditState::kAddAppend;
  std::vector<PointD> preview;
  EXPECT_EQ(point.PreviewAddPoint({3, 4}, &preview), 1);
  EXPECT_EQ(preview.size(), 2u);
}

// The new vertex takes the selected index and pushes the rest up. With {2}, (100, 100) lands at
// index 2 and the old (2, 2) moves to 3. Index 5 is refused because the five vertices end at 4.
TEST(MarkEditStateTest, InsertingBeforeTheOneSelectedVertex) {
  struct Case {
    const char* what;
    std::set<int32_t> selection;
    int32_t expected;  // -1: nothing inserted
  };
  const Case cases[] = {
      {"one selected in range", {2}, 2},
      {"first", {0}, 0},
      {"two selected", {0, 3}, -1},
      {"none selected", {}, -1},
      {"selected beyond the list", {7}, -1},
      {"selected at the count", {5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkEditState s = Editing(kMarkArea, MarkEditState::kAddInsert, 5);
    s.selectedVertices = c.selection;
    std::vector<PointD> preview;
    // Previewed before AddPoint changes the list, so that the preview can be compared with the
    // real result afterwards.
    EXPECT_EQ(s.PreviewAddPoint({100, 100}, &preview), c.expected);
    int32_t index = 99;
    EXPECT_EQ(s.AddPoint({100, 100}, &index), c.expected >= 0);
    EXPECT_EQ(index, c.expected);
    if (c.expected >= 0) {
      ASSERT_EQ(s.vertices.size(), 6u);
      EXPECT_EQ(s.vertices[size_t(c.expected)].x, 100);
      EXPECT_EQ(s.vertices[size_t(c.expected) + 1].x, c.expected);  // the old vertex moved up
      EXPECT_TRUE(Same(preview, s.vertices));
      EXPECT_EQ(s.selectedVertices, c.selection);  // now naming the inserted vertex
    } else {
      EXPECT_EQ(s.vertices.size(), 5u);
      EXPECT_TRUE(Same(preview, s.vertices));  // a plain copy
    }
  }
}

// Only the neighbours of the new place count. Appending compares with the last vertex; inserting
// at 1 compares with (0, 0) and (1, 1), so (2, 2) is accepted although the list already holds it.
TEST(MarkEditStateTest, APointBesideAnEqualVertexIsNotAddedAgain) {
  struct Case {
    const char* what;
    int32_t mode;
    std::set<int32_t> selection;
    PointD point;
    bool repeats;
  };
  // Vertices (0, 0), (1, 1), (2, 2).
  const Case cases[] = {
      {"appending the last vertex again", MarkEditState::kAddAppend, {}, {2, 2}, true},
      {"appending an earlier vertex", MarkEditState::kAddAppend, {}, {0, 0}, false},
      {"inserting on the selected vertex", MarkEditState::kAddInsert, {1}, {1, 1}, true},
      {"inserting on the vertex before it", MarkEditState::kAddInsert, {1}, {0, 0}, true},
      {"inserting elsewhere", MarkEditState::kAddInsert, {1}, {2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkEditState s = Editing(kMarkLine, c.mode, 3);
    s.selectedVertices = c.selection;
    // Must be asked before AddPoint: once (0, 0) has been appended it is itself the last vertex,
    // and the same question would give true.
    EXPECT_EQ(s.RepeatsNeighbour(c.point), c.repeats);
    int32_t index = 99;
    EXPECT_EQ(s.AddPoint(c.point, &index), !c.repeats);
    EXPECT_EQ(s.vertices.size(), c.repeats ? 3u : 4u);
    if (c.repeats) {
      EXPECT_EQ(index, -1);
    }
  }
}

TEST(MarkEditStateTest, ModesThatAddNothingAndReset) {
  for (int32_t mode : {MarkEditState::kAddNone, MarkEditState::kAddMoving, 9}) {
    MarkEditState s = Editing(kMarkLine, mode, 2);
    int32_t index = 0;
    EXPECT_FALSE(s.AddPoint({1, 1}, &index));
    std::vector<PointD> preview;
    EXPECT_EQ(s.PreviewAddPoint({1, 1}, &preview), -1);
    // While editing, a mode that adds nothing still fills the preview with the current vertices,
    // unlike the emptied preview when not editing.
    EXPECT_EQ(preview.size(), 2u);
  }
  MarkEditState s = Editing(kMarkCircle, MarkEditState::kAddAppend, 1);
  s.cursorMap = PointD{12, 34};
  s.editedMarkId = 5;
  s.highlightedVertex = 0;
  s.selectedVertices = {0};
  double x = -1, y = -1;
  EXPECT_TRUE(s.GetVertex(0, &x, &y));
  EXPECT_FALSE(s.GetVertex(-1, &x, &y));
  EXPECT_FALSE(s.GetVertex(1, &x, &y));
  // x still holds the 0 read from vertex 0 after the two out-of-range calls.
  EXPECT_EQ(x, 0);
  // The fields checked below were given other values first, so each check shows what Reset itself
  // did.
  s.Reset();
  EXPECT_FALSE(s.editing);
  EXPECT_TRUE(s.vertices.empty());
  EXPECT_TRUE(s.selectedVertices.empty());
  EXPECT_EQ(s.kind, MarkEditState::kNoKind);
  EXPECT_EQ(s.editedMarkId, 0);
  EXPECT_EQ(s.highlightedVertex, -1);
  EXPECT_EQ(s.cursorMap.x, 12);  // kept
}

}  // namespace
}  // namespace Vantir
