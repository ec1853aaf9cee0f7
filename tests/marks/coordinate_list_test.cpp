// The vertex list on its own: clicks with Ctrl and Shift write the editing state's selected
// vertices, the anchor survives reloads until ClearSelection, and an empty list shows white.
#include "marks/coordinate_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/marks/mark_panel_fixture.h"

namespace Vantir {
namespace {

using MarksTest::MarkPanelTest;
using UI::CCoordList;

class CoordinateListTest : public MarkPanelTest {
 protected:
  CCoordList* Place(int32_t vertices) {
    MarkEditState& state = MarkEditState::Instance();
    for (int32_t i = 0; i < vertices; ++i) state.vertices.push_back(PointD{100.0 * i, 50.0 * i});
    auto* list = new CCoordList(6);
    UiTest::PlaceAt(list, RectF{20, 20, 320, 400});
    EXPECT_TRUE(window.Root()->AddChild(list));
    window.Layout();
    list->Reload();
    return list;
  }
};

TEST_F(CoordinateListTest, ClicksSelectVerticesByTheAnchorRule) {
  CCoordList* list = Place(7);
  std::vector<int32_t> clicked;
  list->onRowClicked = [&clicked](int32_t row) { clicked.push_back(row); };
  MarkEditState& state = MarkEditState::Instance();
  struct Step {
    bool ctrl, shift;
    int32_t row;
    std::set<int32_t> selected;
    int32_t anchor;
    bool clearFirst;
  };
  const Step steps[] = {
      {false, false, 2, {2}, 2, false},
      {false, true, 5, {2, 3, 4, 5}, 2, false},
      {true, false, 3, {2, 4, 5}, 3, false},
      {true, true, 0, {0, 1, 2, 3, 4, 5}, 3, false},
      {false, true, 1, {1}, 1, true},  // after ClearSelection the clicked row is the anchor
      {false, false, 6, {6}, 6, false},
  };
  for (const Step& s : steps) {
    if (s.clearFirst) list->ClearSelection();
    keys = KeyModifiers{s.ctrl, s.shift};
    ClickRow(list, s.row);
    EXPECT_EQ(state.selectedVertices, s.selected) << "row " << s.row;
    EXPECT_EQ(list->Model().Anchor(), s.anchor) << "row " << s.row;
  }
  EXPECT_EQ(clicked, (std::vector<int32_t>{2, 5, 3, 0, 1, 6}));
  // The selection lives in the editing state: a reload keeps it.
  list->Reload();
  EXPECT_EQ(state.selectedVertices, std::set<int32_t>{6});
  Picture("coordinate_list");
}

TEST_F(CoordinateListTest, AnEmptyListIsWhite) {
  CCoordList* list = Place(0);
  EXPECT_EQ(list->GetItemCount(), 0);
  UiTest::CanvasImage img(800, 600);
  img.canvas.Clear(Color{0, 0, 0, 255});
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(170, 200), (Color{255, 255, 255, 255}));
  EXPECT_EQ(img.At(400, 200), (Color{0, 0, 0, 255}));
}

}  // namespace
}  // namespace Vantir
