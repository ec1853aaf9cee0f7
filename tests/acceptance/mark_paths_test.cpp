// User marks as the operator places them: 标绘 → 添加, the geometry and the first style of its page
// in the 添加标绘 form, 确定, then clicks on the chart (a double click ends a line or an area). The
// marks go on the demo island, where no ship passes, so that what changes there is the mark.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "marks/add_plot_form.h"
#include "marks/mark_edit_state.h"
#include "marks/plot_list.h"
#include "marks/style_pickers.h"
#include "marks/user_mark.h"
#include "marks/user_mark_store.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "ui/widgets/option_list.h"

namespace Vantir::Acceptance {
namespace {

constexpr double kIslandLon = 124.5, kIslandLat = 29.0;

struct MarkCase {
  const char* geometry;
  int32_t option;  // index in the form's geometry row
  int32_t page;    // the style page it shows
  uint8_t kind;
  // Clicks in pixels from the chart's centre; the last of a line or an area is a double click.
  std::vector<PointF> clicks;
};

std::set<int32_t> MarkIds() {
  std::set<int32_t> ids;
  UserMarkStore& store = UserMarkStore::Instance();
  std::lock_guard<std::mutex> lock(store.Mutex());
  for (int32_t i = 0; i < store.Count(); ++i)
    if (const UserMark* m = store.At(i)) ids.insert(m->id);
  return ids;
}

// The screen points of a stored mark's vertices; empty when there is no such mark.
std::vector<PointF> MarkVertices(int32_t id, uint8_t* kind) {
  std::vector<PointF> points;
  UserMarkStore& store = UserMarkStore::Instance();
  std::lock_guard<std::mutex> lock(store.Mutex());
  const UserMark* m = store.FindById(id);
  if (!m) return points;
  *kind = m->kind;
  for (const PointI& v : m->vertices) points.push_back(OperatorTest::ScreenPointOfMap(v.x / 100.0, v.y / 100.0));
  return points;
}

// Places a mark as the operator does and checks where its vertices went and that it is drawn.
void PlaceMarkByClicks(const MarkCase& c) {
  using T = OperatorTest;
  T::ShowChartAt(kIslandLon, kIslandLat, 8000);
  const PointF centre = T::ScreenPointOf(kIslandLon, kIslandLat);
  std::vector<PointF> clicks;
  for (const PointF& d : c.clicks) clicks.push_back(PointF{float(int(centre.x + d.x)), float(int(centre.y + d.y))});
  const std::set<int32_t> before = MarkIds();

  T::ClickEntry("标绘");
  uiBlock* list = T::AwaitPanel(UI::BkObjectList::kTypeId, "the plot list");
  ASSERT_NE(list, nullptr);
  T::ClickText(list->Pack(), "添加");
  ASSERT_TRUE(T::PumpUntil([] { return T::FormView(UI::AddObjectForm::kViewId) != nullptr; }, "the 添加标绘 form"));
  auto* form = dynamic_cast<UI::AddObjectForm*>(T::FormView(UI::AddObjectForm::kViewId));
  ASSERT_NE(form, nullptr);
  if (c.option != 0) {
    T::ClickListItem(dynamic_cast<uiList*>(form->Pack().FindView(UI::AddObjectForm::kGeometryId)), c.option,
                     c.geometry);
    ASSERT_TRUE(T::PumpUntil([&] { return form->CurrentPage() == c.page; }, std::string("the page of ") + c.geometry));
  }
  ASSERT_TRUE(T::PumpUntil([&] { return form->PageList(c.page) != nullptr; }, "the style page"));
  uiList* styles = form->PageList(c.page);
  if (c.page == UI::AddObjectForm::kPointPage) {
    // The point styles are a grid: its first cell.
    ASSERT_FALSE(styles->VisiblePacks().empty());
    T::ClickView(styles->VisiblePacks()[0]->FindView(1), "the first point style");
  } else {
    T::ClickListItem(styles, 0, "the first style");
  }
  ASSERT_TRUE(T::PumpUntil([&] { return form->ChosenStyle() != nullptr; }, "the style chosen"));
  const RectF ok = T::WindowRect(form->Pack().FindView(UI::AddObjectForm::kOkId));
  T::ClickView(form->Pack().FindView(UI::AddObjectForm::kOkId), "确定");
  ASSERT_TRUE(T::PumpUntil([] { return T::FormView(UI::AddObjectForm::kViewId) == nullptr; }, "the form closed"));

  ProgramSession& session = T::Session();
  const ScreenImage bare = session.GrabAll();
  for (size_t i = 0; i < clicks.size(); ++i) {
    if (i + 1 == clicks.size() && c.kind != kMarkPoint)
      session.DoubleClick(int(clicks[i].x), int(clicks[i].y));
    else
      session.Click(clicks[i]);
  }

  int32_t id = -1;
  uint8_t kind = 0;
  std::vector<PointF> vertices;
  ASSERT_TRUE(T::PumpUntil(
      [&] {
        for (int32_t m : MarkIds())
          if (!before.count(m)) id = m;
        if (id < 0) return false;
        vertices = MarkVertices(id, &kind);
        // A point ends with its one vertex; a line or an area with the double click.
        return vertices.size() >= clicks.size() && (c.kind == kMarkPoint || !MarkEditState::Instance().editing);
      },
      "the mark stored"))
      << Describe(vertices);
  EXPECT_EQ(kind, c.kind);
  for (const PointF& v : vertices) EXPECT_FALSE(Inside(ok, v)) << "a vertex under 确定: " << Describe({v});
  ASSERT_TRUE(SameVertices(vertices, clicks, 1.5f)) << "the mark's vertices are " << Describe(vertices) << ", not "
                                                    << Describe(clicks);

  // The chart shows it: at the point and at the middle of each side of a line, the island's land
  // is drawn over; inside an area, its fill tints the land (faintly: it is see-through).
  std::vector<PointF> probes;
  if (c.kind != kMarkArea)
    for (size_t i = 0; i < clicks.size(); ++i) {
      if (c.kind == kMarkPoint) probes.push_back(clicks[i]);
      if (i + 1 < clicks.size())
        probes.push_back(PointF{(clicks[i].x + clicks[i + 1].x) / 2, (clicks[i].y + clicks[i + 1].y) / 2});
    }
  // Inside the area: the middle of its first three corners, clear of the island's name.
  PointF inside{};
  if (c.kind == kMarkArea)
    inside = PointF{(clicks[0].x + clicks[1].x + clicks[2].x) / 3, (clicks[0].y + clicks[1].y + clicks[2].y) / 3};
  ASSERT_TRUE(T::PumpUntil(
      [&] {
        const ScreenImage now = session.GrabAll();
        for (const PointF& p : probes)
          if (!ChangedNear(now, bare, p, 2)) return false;
        if (c.kind != kMarkArea) return true;
        int tinted = 0;  // of the 81 pixels round the inside point
        for (int y = int(inside.y) - 4; y <= int(inside.y) + 4; ++y)
          for (int x = int(inside.x) - 4; x <= int(inside.x) + 4; ++x)
            tinted += NearColour(now.At(x, y), bare.At(x, y), 6) ? 0 : 1;
        return tinted >= 70;
      },
      std::string("the ") + c.geometry + " mark drawn"));
}

TEST_F(LiveViewPaths, PointMarkStandsWhereTheOperatorClicked) {
  PlaceMarkByClicks(MarkCase{"点", 0, UI::AddObjectForm::kPointPage, kMarkPoint, {{-120, -80}}});
}

TEST_F(LiveViewPaths, LineMarkHasEveryClickedVertexAndNoneUnderTheButton) {
  PlaceMarkByClicks(
      MarkCase{"线", 1, UI::AddObjectForm::kLinePage, kMarkLine, {{-200, 120}, {-40, 180}, {150, 110}}});
}

TEST_F(LiveViewPaths, AreaMarkHasEveryClickedVertexAndNoneUnderTheButton) {
  PlaceMarkByClicks(MarkCase{
      "面", 2, UI::AddObjectForm::kAreaPage, kMarkArea, {{-150, -150}, {140, -140}, {150, 60}, {-140, 80}}});
}

}  // namespace
}  // namespace Vantir::Acceptance
