// The coordinate editor in the side shelf, driven end to end with mouse clicks on its buttons and
// rows and with clicks on the chart: appending, inserting, moving a typed vertex, deleting, a
// circle by its centre and radius, refused saves undone on the screen, and closing.
#include "marks/coordinate_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/engine_tick.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "foundation/lat_lon_text.h"
#include "marks/coordinate_list.h"
#include "marks/mark_edit_input.h"
#include "marks/mark_picking.h"
#include "marks/plot_list.h"
#include "tests/marks/mark_panel_fixture.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_title.h"

namespace Vantir {
namespace {

using MarksTest::MarkPanelTest;
using UI::BkCoor;

class CoordinateEditorTest : public MarkPanelTest {
 protected:
  // Starts editing a stored mark and shows the editor, as the chart pick does.
  BkCoor* EditInShelf(int32_t id) {
    EXPECT_TRUE(StartEditingMark(id));
    ShowCoordinateEditor(&window, -1);
    window.Layout();
    return Editor();
  }
  BkCoor* Editor() {
    uiBlock* b = shelf->GetModel()->BlockAt(shelf->GetModel()->IndexOfType(BkCoor::kTypeId));
    return static_cast<BkCoor*>(b);
  }
  // A click on the chart at map metres (x, y), reported to the side shelf as the program does.
  void ChartClick(double x, double y) {
    ASSERT_TRUE(MarkEditClick(PointD{x, y}, SideShelfFeedback(&window, 10, 10)));
    window.Layout();
  }
  void Press(int32_t button) { ClickView(Editor()->Pack(), button); }
  void ClickVertexRow(int32_t row) { ClickRow(Editor()->VertexList(), row); }

  static std::vector<PointI> Stored(int32_t id) { return UserMarkStore::Instance().FindById(id)->vertices; }
  static std::vector<PointI> Cm(const std::vector<PointD>& metres) {
    std::vector<PointI> out;
    for (const PointD& p : metres) out.push_back(PointToCentimetres(p.x, p.y));
    return out;
  }
  static MarkEditState& State() { return MarkEditState::Instance(); }
};

TEST_F(CoordinateEditorTest, AppendInsertMoveAndDeleteVertices) {
  const int32_t id = StoreMark(kMarkLine, "实线", {});
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{BkCoor::kTypeId});

  Press(BkCoor::kAddId);
  EXPECT_EQ(State().addMode, MarkEditState::kAddAppend);
  ChartClick(100, 100);
  ChartClick(2000, 100);
  ChartClick(2000, 2000);
  EXPECT_EQ(Stored(id), Cm({{100, 100}, {2000, 100}, {2000, 2000}}));
  EXPECT_EQ(editor->VertexList()->GetItemCount(), 3);
  Picture("coordinate_editor");
  // The editor shows the vertex just placed, selected.
  EXPECT_EQ(State().selectedVertices, std::set<int32_t>{2});
  double lon, lat;
  GetMercator().Inverse(2000, 2000, &lon, &lat);
  EXPECT_EQ(editor->LongitudeEdit()->Text(), LongitudeToDegMin(lon));
  EXPECT_EQ(editor->LatitudeEdit()->Text(), LatitudeToDegMin(lat));

  // A row click selects the vertex and stops adding; "插入" then inserts before it.
  ClickVertexRow(0);
  EXPECT_EQ(State().selectedVertices, std::set<int32_t>{0});
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);
  Press(BkCoor::kInsertId);
  EXPECT_EQ(State().addMode, MarkEditState::kAddInsert);
  ChartClick(50, 900);
  EXPECT_EQ(Stored(id), Cm({{50, 900}, {100, 100}, {2000, 100}, {2000, 2000}}));

  // A typed position moves the one selected vertex and keeps it selected.
  ClickVertexRow(1);
  editor->LatitudeEdit()->SetText("0°0.540N");
  editor->LongitudeEdit()->SetText(" 0 0 36\" ");
  Press(BkCoor::kModifyId);
  PointD moved;
  GetMercator().Forward(36.0 / 3600, 0.009, &moved.x, &moved.y);
  EXPECT_EQ(Stored(id)[1], PointToCentimetres(moved.x, moved.y));
  EXPECT_NEAR(State().vertices[1].x, moved.x, 1e-6);
  EXPECT_EQ(State().selectedVertices, std::set<int32_t>{1});
  EXPECT_EQ(State().addMode, MarkEditState::kAddAppend);

  // Ctrl adds a row; "删除" drops the selected vertices and keeps the others in order.
  keys.ctrl = true;
  ClickVertexRow(3);
  keys.ctrl = false;
  EXPECT_EQ(State().selectedVertices, (std::set<int32_t>{1, 3}));
  Press(BkCoor::kDeleteId);
  EXPECT_EQ(Stored(id), Cm({{50, 900}, {2000, 100}}));
  EXPECT_EQ(editor->VertexList()->GetItemCount(), 2);
  EXPECT_TRUE(State().selectedVertices.empty());
}

TEST_F(CoordinateEditorTest, RefusedSavesLeaveTheScreenAsTheFileIs) {
  const int32_t id = StoreMark(kMarkArea, "默认面", {{0, 0}, {1000, 0}, {1000, 1000}});
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  FailWrites();
  const std::vector<PointD> before = State().vertices;

  ClickVertexRow(1);
  Press(BkCoor::kDeleteId);
  EXPECT_EQ(ToastText(), "保存失败");
  EXPECT_EQ(Cm(State().vertices), Cm(before));
  EXPECT_EQ(State().selectedVertices, std::set<int32_t>{1});
  EXPECT_EQ(editor->VertexList()->GetItemCount(), 3);

  editor->LatitudeEdit()->SetText("1°0.000N");
  editor->LongitudeEdit()->SetText("1°0.000E");
  Press(BkCoor::kModifyId);
  EXPECT_EQ(Cm(State().vertices), Cm(before));

  Press(BkCoor::kAddId);
  ChartClick(3000, 3000);
  EXPECT_EQ(Cm(State().vertices), Cm(before));
  EXPECT_EQ(Stored(id), Cm(before));
}

// A typed position that does not parse or lies off the globe is refused with its reason; the vertex
// stays where it was, on the screen and in the store.
TEST_F(CoordinateEditorTest, TypedPositionsOffTheGlobeOrUnreadableAreRefusedWithTheirReason) {
  const int32_t id = StoreMark(kMarkLine, "实线", {{0, 0}, {1000, 0}, {1000, 1000}});
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  const std::vector<PointI> before = Stored(id);
  ClickVertexRow(1);
  struct Case {
    const char* latitude;
    const char* longitude;
    const char* toast;
  } cases[] = {
      {"999", "122°30.000E", "纬度应在-90°到90°之间"},
      {"-90.5", "122.5", "纬度应在-90°到90°之间"},
      {"91°0.000N", "122.5", "纬度应在-90°到90°之间"},
      {"1.5e999", "122.5", "纬度应在-90°到90°之间"},  // infinity
      {"30.25", "180.001", "经度应在-180°到180°之间"},
      {"30.25", "200°0.000W", "经度应在-180°到180°之间"},
      {"abc", "122.5", "纬度格式错误"},
      {"", "122.5", "纬度格式错误"},
      {"30.25", "abc", "经度格式错误"},
      {"30.25", "122°E", "经度格式错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude);
    window.HideToast();
    editor->LatitudeEdit()->SetText(c.latitude);
    editor->LongitudeEdit()->SetText(c.longitude);
    Press(BkCoor::kModifyId);
    EXPECT_EQ(ToastText(), c.toast);
    EXPECT_EQ(Stored(id), before);
    EXPECT_EQ(Cm(State().vertices), before);
    EXPECT_EQ(State().selectedVertices, std::set<int32_t>{1});
  }

  // The edges themselves are positions: 90°S and 180°W move the vertex, without a word.
  window.HideToast();
  editor->LatitudeEdit()->SetText("-90");
  editor->LongitudeEdit()->SetText("180°0.000W");
  Press(BkCoor::kModifyId);
  EXPECT_EQ(ToastText(), "");
  PointD edge;
  GetMercator().Forward(-180, -90, &edge.x, &edge.y);
  EXPECT_EQ(Stored(id)[1], PointToCentimetres(edge.x, edge.y));
}

TEST_F(CoordinateEditorTest, ACircleByCentreAndRadiusMovesWithItsRadius) {
  const int32_t id = StoreMark(kMarkCircle, "实线", {});
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(State().addMode, MarkEditState::kAddAppend);  // a circle without radius takes clicks
  ChartClick(1000, 1000);
  ChartClick(1300, 1400);  // 500 m from the centre
  const UserMark* mark = UserMarkStore::Instance().FindById(id);
  EXPECT_DOUBLE_EQ(mark->radius, 50000);
  EXPECT_EQ(mark->vertices, Cm({{1000, 1000}}));
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);

  ClickVertexRow(0);
  editor->LatitudeEdit()->SetText("0°1.000N");
  editor->LongitudeEdit()->SetText("0°1.000E");
  Press(BkCoor::kModifyId);
  PointD centre;
  GetMercator().Forward(1.0 / 60, 1.0 / 60, &centre.x, &centre.y);
  EXPECT_EQ(mark->vertices, std::vector<PointI>{PointToCentimetres(centre.x, centre.y)});
  EXPECT_DOUBLE_EQ(mark->radius, 50000);
}

TEST_F(CoordinateEditorTest, APointWithItsVertexTakesNoMore) {
  const int32_t id = StoreMark(kMarkPoint, "陆标", {{500, 500}});
  EditInShelf(id);
  ClickVertexRow(0);
  Press(BkCoor::kAddId);
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);
  Press(BkCoor::kInsertId);
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);
  // A selection outside the vertices only stops adding.
  State().addMode = MarkEditState::kAddAppend;
  Editor()->OnVertexSelected(7);
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);
  EXPECT_EQ(State().highlightedVertex, 0);
}

TEST_F(CoordinateEditorTest, ClosingEndsEditingAndPutsOnePlotListInItsPlace) {
  StoreMark(kMarkLine, "实线", {{0, 0}, {100, 100}});
  const int32_t id = StoreMark(kMarkLine, "实线", {{0, 0}, {500, 500}});
  // With no plot list the editor is appended; closing puts a new one at its place.
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  ClickView(editor->Pack(), UI::kFormTitleCloseId);
  EXPECT_FALSE(State().editing);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{UI::BkObjectList::kTypeId});

  // With a plot list already on the shelf (opened from the toolbar meanwhile) no second one comes.
  EditInShelf(id);  // takes the plot list's place
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{BkCoor::kTypeId});
  Shelve(new UI::BkObjectList);
  ClickView(Editor()->Pack(), UI::kFormTitleCloseId);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{UI::BkObjectList::kTypeId});
  EXPECT_FALSE(State().editing);
}

TEST_F(CoordinateEditorTest, DraggingAVertexOnTheChartShowsItInTheEditorInThePlotListsPlace) {
  StoreMark(kMarkPoint, "陆标", {{3000, 2500}});
  const int32_t id = StoreMark(kMarkLine, "实线", {{500, 500}, {1500, 500}, {1500, 1500}});
  Shelve(new UI::BkObjectList);
  ASSERT_TRUE(StartEditingMark(id));
  const Viewport& view = MainChart().SyncViewport();
  int32_t sx, sy;
  view.MapToScreen(1500, 500, &sx, &sy);
  const int32_t pressed = MarkEditPointerDown(view, float(sx), float(sy));
  ASSERT_EQ(pressed, 1);
  MarkEditVertexDragged();
  MarkEditPointerUp(pressed, PointD{1800, 700}, SideShelfFeedback(&window, float(sx), float(sy)));
  Tick();  // the plot list it replaced goes
  EXPECT_EQ(Stored(id), Cm({{500, 500}, {1800, 700}, {1500, 1500}}));
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{BkCoor::kTypeId});
  EXPECT_EQ(State().selectedVertices, std::set<int32_t>{1});
  EXPECT_EQ(State().addMode, MarkEditState::kAddNone);
  double lon, lat;
  GetMercator().Inverse(1800, 700, &lon, &lat);
  EXPECT_EQ(Editor()->LongitudeEdit()->Text(), LongitudeToDegMin(lon));
}

TEST_F(CoordinateEditorTest, ClosingFromItsOwnButtonKeepsThePanelUntilTheNextTick) {
  const int32_t id = StoreMark(kMarkLine, "实线", {{0, 0}, {500, 500}});
  BkCoor* editor = EditInShelf(id);
  ASSERT_NE(editor, nullptr);
  bool gone = false;
  editor->Pack().FindView(BkCoor::kSpacerId)->onDetach = [&gone](uiView*) { gone = true; };
  // The close button's handler runs inside the click dispatch: its views must outlive it.
  uiView* close = editor->Pack().FindView(UI::kFormTitleCloseId);
  close->onClick(close, 0, 0);
  EXPECT_FALSE(gone);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{UI::BkObjectList::kTypeId});
  Tick();
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace Vantir
