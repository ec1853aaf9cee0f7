// The plot list panel in the side shelf: grouping of the marks, the selection rule with Ctrl and
// Shift on real row clicks, zooming the chart to the selection, delete after confirmation, the
// edit swap to the coordinate editor, picking marks on the chart, and long names shortened in
// their row.
#include "marks/plot_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "marks/coordinate_editor.h"
#include "marks/mark_picking.h"
#include "marks/plot_list_model.h"
#include "render/canvas/display_units.h"
#include "tests/marks/mark_panel_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/forms/confirm_form.h"
#include "ui/widgets/form_title.h"
#include "ui/core/measure_canvas.h"

namespace Vantir {
namespace {

using MarksTest::MarkPanelTest;
using UI::BkObjectList;
using UI::UserMarkListModel;

class PlotListTest : public MarkPanelTest {
 protected:
  BkObjectList* OpenPanel() {
    auto* panel = new BkObjectList;
    Shelve(panel);
    return panel;
  }
  UserMarkListModel& Model(BkObjectList* panel) { return panel->GetList()->Model(); }
  std::set<int32_t> Selected(BkObjectList* panel) { return Model(panel).SelectedIds(); }
  PointD ChartCentre() { return MainChart().SyncViewport().GetCenter(false); }
  double ChartScale() { return MainChart().SyncViewport().scale; }
  ConfirmForm* Confirm() { return dynamic_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId)); }
};

TEST_F(PlotListTest, RowsAreGroupedByTypeUnderHeaders) {
  BkObjectList* empty = OpenPanel();
  EXPECT_EQ(empty->GetList()->GetItemCount(), 0);

  const int32_t a = StoreMark(kMarkLine, "实线", {{0, 0}, {10, 10}}, kMarkTypeFree, "a");
  const int32_t w1 = StoreMark(kMarkPoint, "陆标", {{5, 5}}, kMarkTypeWarning, "w1");
  const int32_t b = StoreMark(kMarkArea, "默认面", {{0, 0}, {9, 0}, {9, 9}}, kMarkTypeFree, "b");
  const int32_t odd = StoreMark(kMarkPoint, "陆标", {{1, 1}}, -1, "odd");  // a document without a type
  empty->GetList()->Rebuild();
  empty->GetList()->Reload();
  Picture("plot_list_groups");
  UserMarkListModel& m = Model(empty);
  ASSERT_EQ(m.Count(), 7);
  const int32_t expected[] = {-1, odd, -2, a, b, -3, w1};
  for (int32_t row = 0; row < 7; ++row) EXPECT_EQ(m.RowAt(row)->id, expected[row]) << row;
  EXPECT_EQ(m.RowAt(0)->markType, -1);
  EXPECT_EQ(m.RowAt(2)->markType, kMarkTypeFree);
  EXPECT_EQ(m.RowAt(5)->markType, kMarkTypeWarning);
  EXPECT_EQ(m.RowAt(4)->groupOrdinal, 2);  // b, second free plot
  EXPECT_EQ(m.RowAt(6)->groupOrdinal, 1);
  float w = 300, h = 0;
  m.ItemSize(0, w, h);
  EXPECT_NEAR(h * GetPixelSizeMm(), 10, 1e-4);
  m.ItemSize(1, w, h);
  EXPECT_NEAR(h * GetPixelSizeMm(), 15, 1e-4);
}

TEST_F(PlotListTest, ALongNameIsShortenedAtItsEndAndStopsShortOfTheKind) {
  // Names that begin alike, one short and one far longer than its row, Chinese and Latin mixed.
  for (const char* name : {"航道警", "航道警戒区North Channel Warning Area东侧边界延伸Extended部分",
                           "Anchorage锚地East东侧Extended扩展Warning警戒Zone区域"}) {
    StoreMark(kMarkPoint, "陆标", {{5, 5}}, kMarkTypeFree, name);
  }
  BkObjectList* panel = OpenPanel();
  uiList* list = panel->GetList();
  UiTest::CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  Picture("plot_list_long_names");

  // The first line of a row: the name from 20 % of the width, the kind "点" at its right end.
  struct Line {
    float left, right, top, bottom;
  };
  auto firstLine = [&](int32_t row) {
    const RectF r = MarksTest::RowRect(list, row);
    const float h = r.Height() - 1;
    return Line{r.left + 0.2f * r.Width(), r.right, r.top + 1, r.top + 1 + 0.6f * h};
  };
  const Line shortName = firstLine(1);
  ASSERT_GT(shortName.right - shortName.left, 0);
  MeasureCanvasRecord& m = MeasureCanvas();
  m.canvas.SetFont("Consolas", 0.4f * (shortName.bottom - shortName.top));
  const float mm = 1 / GetPixelSizeMm();
  const float kindLeft = shortName.right - 1.5f * mm - m.canvas.MeasureText(0, 0, "点").Width();
  // Pixels of a band of the first line, each relative to the row's top.
  auto band = [&](const Line& line, float from, float to) {
    std::vector<Color> pixels;
    for (int y = int(line.top) + 1; y < int(line.bottom) - 1; ++y)
      for (int x = int(from); x < int(to); ++x) pixels.push_back(img.At(x, y));
    return pixels;
  };
  for (int32_t row : {2, 3}) {
    SCOPED_TRACE(row);
    const Line longName = firstLine(row);
    ASSERT_FLOAT_EQ(longName.right, shortName.right);
    // Nothing of the name reaches the kind or the millimetre before it: the same pixels as beside
    // the short name.
    EXPECT_TRUE(band(longName, kindLeft - mm, longName.right) == band(shortName, kindLeft - mm, shortName.right));
    // There is a name, drawn up to near that millimetre.
    EXPECT_FALSE(band(longName, kindLeft - 8 * mm, kindLeft - mm) == band(shortName, kindLeft - 8 * mm, kindLeft - mm));
  }
  // The long name that begins as the short one shows that beginning where the short one does.
  const float start = shortName.left + mm;
  EXPECT_TRUE(band(firstLine(2), start, start + 8 * mm) == band(shortName, start, start + 8 * mm));
}

TEST_F(PlotListTest, SelectionFollowsCtrlAndShiftAndSkipsHeaders) {
  const int32_t a = StoreMark(kMarkPoint, "陆标", {{100, 100}}, kMarkTypeFree, "a");
  const int32_t b = StoreMark(kMarkPoint, "陆标", {{200, 100}}, kMarkTypeFree, "b");
  const int32_t c = StoreMark(kMarkPoint, "陆标", {{300, 100}}, kMarkTypeFree, "c");
  const int32_t d = StoreMark(kMarkPoint, "陆标", {{400, 100}}, kMarkTypeWarning, "d");
  BkObjectList* panel = OpenPanel();  // rows: header, a, b, c, header, d
  struct Step {
    bool ctrl, shift;
    int32_t row;
    std::set<int32_t> selected;
    int32_t anchor;
  };
  const Step steps[] = {
      {false, false, 1, {a}, 1},
      {false, true, 3, {a, b, c}, 1},         // Shift: the range from the anchor
      {true, false, 2, {a, c}, 2},            // Ctrl toggles and moves the anchor
      {true, true, 5, {a, b, c, d}, 2},       // Ctrl+Shift adds the range, the header left out
      {false, true, 0, {a, b}, 2},            // Shift empties first; the header row stays out
      {false, false, 4, {a, b}, 2},           // a plain click on a header changes nothing
      {true, false, 0, {a, b}, 0},            // Ctrl on a header only moves the anchor
      {false, false, 5, {d}, 5},
      {true, false, 5, {}, 5},                // Ctrl on the only selected row empties the selection
  };
  for (const Step& s : steps) {
    keys = KeyModifiers{s.ctrl, s.shift};
    ClickRow(panel->GetList(), s.row);
    EXPECT_EQ(Selected(panel), s.selected) << "row " << s.row << " ctrl " << s.ctrl << " shift " << s.shift;
    EXPECT_EQ(Model(panel).Anchor(), s.anchor) << "row " << s.row;
  }
}

TEST_F(PlotListTest, ClicksZoomTheChartToTheSelectedPlots) {
  const int32_t p = StoreMark(kMarkPoint, "陆标", {{1000, 2000}}, kMarkTypeFree, "p");
  StoreMark(kMarkLine, "实线", {{5000, 6000}, {9000, 8000}}, kMarkTypeFree, "l");
  BkObjectList* panel = OpenPanel();
  const double scale = ChartScale();

  ClickRow(panel->GetList(), 1);  // one point: centred, scale kept
  EXPECT_EQ(Selected(panel), std::set<int32_t>{p});
  EXPECT_NEAR(ChartCentre().x, 1000, 0.01);
  EXPECT_NEAR(ChartCentre().y, 2000, 0.01);
  EXPECT_NEAR(ChartScale(), scale, scale * 1e-9);

  keys.ctrl = true;  // two places: their union fitted at half the view
  ClickRow(panel->GetList(), 2);
  EXPECT_NEAR(ChartCentre().x, 5000, 0.01);
  EXPECT_NEAR(ChartCentre().y, 5000, 0.01);
  const RectD shown = MainChart().SyncViewport().ScreenRectToMap(RectD{0, 0, 400, 300}, false);
  EXPECT_NEAR(std::max((shown.right - shown.left) / 8000, (shown.bottom - shown.top) / 6000), 2.0, 0.01);

  // Deselecting the point zooms to the line alone; deselecting that too leaves the chart alone.
  ClickRow(panel->GetList(), 1);
  EXPECT_NEAR(ChartCentre().x, 7000, 0.01);
  const PointD before = ChartCentre();
  ClickRow(panel->GetList(), 2);
  EXPECT_TRUE(Selected(panel).empty());
  EXPECT_NEAR(ChartCentre().x, before.x, 1e-6);
  EXPECT_NEAR(ChartCentre().y, before.y, 1e-6);
}

TEST_F(PlotListTest, DeleteAsksFirstAndNeedsASelection) {
  const int32_t a = StoreMark(kMarkPoint, "陆标", {{100, 100}}, kMarkTypeFree, "a");
  const int32_t b = StoreMark(kMarkPoint, "陆标", {{200, 100}}, kMarkTypeFree, "b");
  const int32_t c = StoreMark(kMarkPoint, "陆标", {{300, 100}}, kMarkTypeWarning, "c");
  BkObjectList* panel = OpenPanel();

  ClickView(panel->Pack(), BkObjectList::kDeleteId);
  EXPECT_EQ(ToastText(), "请选择标绘");
  EXPECT_EQ(Confirm(), nullptr);

  ClickRow(panel->GetList(), 1);
  keys.ctrl = true;
  ClickRow(panel->GetList(), 4);
  keys.ctrl = false;
  ClickView(panel->Pack(), BkObjectList::kDeleteId);
  ConfirmForm* confirm = Confirm();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(UserMarkStore::Instance().Count(), 3);  // nothing before the answer
  ClickView(confirm->Pack(), ConfirmForm::kLeftButtonId);
  EXPECT_EQ(Confirm(), nullptr);
  EXPECT_EQ(UserMarkStore::Instance().FindById(a), nullptr);
  EXPECT_EQ(UserMarkStore::Instance().FindById(c), nullptr);
  ASSERT_NE(UserMarkStore::Instance().FindById(b), nullptr);
  EXPECT_EQ(panel->GetList()->GetItemCount(), 2);  // the free header and b
  EXPECT_TRUE(Selected(panel).empty());

  // Cancel deletes nothing.
  ClickRow(panel->GetList(), 1);
  ClickView(panel->Pack(), BkObjectList::kDeleteId);
  ASSERT_NE(Confirm(), nullptr);
  ClickView(Confirm()->Pack(), ConfirmForm::kRightButtonId);
  EXPECT_NE(UserMarkStore::Instance().FindById(b), nullptr);
}

TEST_F(PlotListTest, EditSwapsInTheCoordinateEditorForExactlyOnePlot) {
  StoreMark(kMarkPoint, "陆标", {{100, 100}}, kMarkTypeFree, "a");
  const int32_t circle = StoreMark(kMarkCircle, "实线", {{500, 500}}, kMarkTypeFree, "circle");
  BkObjectList* panel = OpenPanel();

  ClickView(panel->Pack(), BkObjectList::kEditId);  // none selected
  ASSERT_NE(Confirm(), nullptr);
  ClickView(Confirm()->Pack(), ConfirmForm::kRightButtonId);
  ClickRow(panel->GetList(), 1);
  keys.shift = true;
  ClickRow(panel->GetList(), 2);  // two selected
  keys.shift = false;
  ClickView(panel->Pack(), BkObjectList::kEditId);
  ASSERT_NE(Confirm(), nullptr);
  ClickView(Confirm()->Pack(), ConfirmForm::kRightButtonId);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{BkObjectList::kTypeId});
  EXPECT_FALSE(MarkEditState::Instance().editing);

  ClickRow(panel->GetList(), 2);
  bool gone = false;
  panel->GetList()->onDetach = [&gone, old = panel->GetList()->onDetach](uiView* v) {
    gone = true;
    if (old) old(v);
  };
  uiView* edit = panel->Pack().FindView(BkObjectList::kEditId);
  edit->onClick(edit, 0, 0);  // as the click dispatch calls it
  EXPECT_FALSE(gone);         // the panel outlives its own handler
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{UI::BkCoor::kTypeId});
  const MarkEditState& state = MarkEditState::Instance();
  EXPECT_TRUE(state.editing);
  EXPECT_EQ(state.editedMarkId, circle);
  EXPECT_EQ(state.kind, kMarkCircle);
  EXPECT_EQ(state.addMode, MarkEditState::kAddAppend);  // a circle without radius takes clicks
  Tick();
  EXPECT_TRUE(gone);
}

TEST_F(PlotListTest, ClosingFromItsTitleKeepsThePanelUntilTheNextTick) {
  BkObjectList* panel = OpenPanel();
  bool gone = false;
  panel->GetList()->onDetach = [&gone, old = panel->GetList()->onDetach](uiView* v) {
    gone = true;
    if (old) old(v);
  };
  uiView* close = panel->Pack().FindView(UI::kFormTitleCloseId);
  close->onClick(close, 0, 0);  // as the click dispatch calls it
  EXPECT_FALSE(gone);
  EXPECT_TRUE(ShelfTypes().empty());  // no remembered panel to show again
  Tick();
  EXPECT_TRUE(gone);
}

TEST_F(PlotListTest, PickingOnTheChartSelectsOrStartsEditing) {
  const int32_t far = StoreMark(kMarkPoint, "陆标", {{1000, 1000}}, kMarkTypeFree, "far");
  const int32_t near = StoreMark(kMarkPoint, "陆标", {{3000, 2000}}, kMarkTypeFree, "near");
  BkObjectList* panel = OpenPanel();
  int32_t sx, sy;
  MainChart().SyncViewport().MapToScreen(3000, 2000, &sx, &sy);
  SelectMarkAt(&window, float(sx), float(sy));
  EXPECT_EQ(Selected(panel), std::set<int32_t>{near});
  SelectMarkAt(&window, 1, 1);  // nothing there
  EXPECT_TRUE(Selected(panel).empty());

  // With the coordinate editor shown and nothing edited, a pick starts editing the mark.
  ShowCoordinateEditor(&window, -1);
  EXPECT_EQ(ShelfTypes(), std::vector<int32_t>{UI::BkCoor::kTypeId});
  MainChart().SyncViewport().MapToScreen(1000, 1000, &sx, &sy);
  SelectMarkAt(&window, float(sx), float(sy));
  EXPECT_TRUE(MarkEditState::Instance().editing);
  EXPECT_EQ(MarkEditState::Instance().editedMarkId, far);
  EXPECT_EQ(MarkEditState::Instance().kind, kMarkPoint);
}

}  // namespace
}  // namespace Vantir
