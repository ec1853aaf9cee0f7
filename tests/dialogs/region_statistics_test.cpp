// The region statistics panel against the history service fixture: a query paged to the end of its
// period with the progress in the button, the kind of each tab, the refusals (no area, no drawn
// region, an inverted period), a tab switch or a new query dropping the pages still on their way,
// the panel going while a page is on its way, and the ways a query ends early (an error code, a
// page that does not move on, a page past the end, an unreadable reply).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_facade.h"
#include "dialogs/region_statistics.h"
#include "dialogs/stat_result_list.h"
#include "services/stat_task.h"
#include "tests/dialogs/region_panels_fixture.h"
#include "tools/fixtures/history_writer.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/progress_text_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/tab_header.h"

namespace Vantir::UI::RegionTest {
namespace {

namespace vt = ::Vantir::Test;

struct Asked {
  int32_t kind = -1;
  size_t coordinates = 0;
  double from = 0, to = 0;
};

Asked Decode(const vt::FixtureRequest& r) {
  vt::PackedValue v;
  Asked a;
  if (vt::UnpackForTest(r.body, &v) && v.items.size() == 4)
    a = Asked{int32_t(v.items[0].number), v.items[1].items.size(), v.items[2].number, v.items[3].number};
  return a;
}

// One ship of the store entering every 10 minutes of the asked span, at most 3 per page; the page's
// last time is the last item's.
vt::FixtureReply EveryTenMinutes(const vt::FixtureRequest& r) {
  const Asked a = Decode(r);
  std::vector<StatItem> items;
  for (double t = std::ceil(a.from / 600) * 600; t <= a.to && items.size() < 3; t += 600)
    items.push_back(StatItem{std::to_string(100000000 + int(t / 600) % 4), t, 0});
  vt::FixtureReply reply;
  reply.body = vt::PackStatReply(0, a.from, items.empty() ? a.to : items.back().value1, items);
  return reply;
}

class RegionStatisticsTest : public RegionPanelTest {
 protected:
  void SetUp() override {
    RegionPanelTest::SetUp();
    for (uint32_t i = 0; i < 4; ++i) PutShip(100000000 + i, i % 2 ? 31 : 70, ("SHIP" + std::to_string(i)).c_str());
    env.fixture.SetHandler("/sstat", EveryTenMinutes);
    panel = new BkRegionSta();
    panel->Build();
    Show(panel);
    SelectArea(121.0, 31.0);
    SetPeriod(panel, kStaStartTimeId, kStaEndTimeId, "2026-12-10 10:00", "2026-12-10 12:00");
    start = double(PanelTime(panel, kStaStartTimeId));
  }

  std::vector<Asked> Requests() {
    std::vector<Asked> out;
    for (const auto& r : env.fixture.Requests("/sstat")) out.push_back(Decode(r));
    return out;
  }
  void ClickTab(int32_t index) {
    const RectF r = WindowRect(panel, panel->KindTabs());
    const float w = r.Width() / 3;
    ClickAt(RectF{r.left + w * index, r.top, r.left + w * (index + 1), r.bottom});
  }
  bool QueryEnded() { return PumpUntil([&] { return !panel->IsQuerying() && TaskManager::Instance().IsIdle(); }); }
  std::string ButtonText() { return panel->QueryButton()->Text; }

  BkRegionSta* panel = nullptr;
  double start = 0;
};

TEST_F(RegionStatisticsTest, OpensIdleAndGoesWithoutLeavingTheAreaModeOn) {
  EXPECT_EQ(panel->KindTabs()->GetSelected(), 0);
  EXPECT_EQ(ButtonText(), kQueryText);
  EXPECT_EQ(panel->ResultList()->Model().Count(), 0);
  EXPECT_EQ(panel->Pack().FindView(kStaDrawRegionId)->visibility, uiView::kCollapsed);
  EXPECT_TRUE(OP::GetRegionQuery().polygonMode);
  EXPECT_EQ(panel->Height(), 500);  // it fills the shelf

  // The switch shows the draw button; closing the panel leaves the mode off for the next panel.
  ClickAt(WindowRect(panel, static_cast<SwitchGroup*>(panel->Pack().FindView(kStaAreaSwitchId))->Switch));
  EXPECT_TRUE(CustomAreaMode());
  EXPECT_EQ(panel->Pack().FindView(kStaDrawRegionId)->visibility, uiView::kShown);
  Tick();
  Picture("region_statistics_idle");
  ClickAt(ViewRect(panel, kFormTitleCloseId));
  EXPECT_EQ(shelf->GetModel()->Count(), 0);
  EXPECT_FALSE(CustomAreaMode());
  EXPECT_FALSE(OP::GetRegionQuery().polygonMode);
}

TEST_F(RegionStatisticsTest, PagesToTheEndOfThePeriodAndGroupsTheShips) {
  // The first reply is held, so that the button can be seen at work.
  env.fixture.SetFault("/sstat", vt::ServiceFault::Stall);
  ClickView(panel, kStaQueryId);
  EXPECT_EQ(ButtonText(), kQueryingText);
  ASSERT_TRUE(PumpUntil([&] { return env.fixture.StalledCount("/sstat") == 1; }));
  env.fixture.ReleaseStalls();
  // The first page ends at 10:20 of 10:00-12:00: a sixth of the period; the next asks from 10:20:01.
  ASSERT_TRUE(PumpUntil([&] { return panel->Pages().size() == 1 && env.fixture.StalledCount("/sstat") == 1; }));
  EXPECT_EQ(panel->QueryButton()->percent, 16);
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[1].from, start + 1201);
  Tick();
  Picture("region_statistics_querying");

  env.fixture.SetFault("/sstat", vt::ServiceFault::None);
  env.fixture.ReleaseStalls();
  ASSERT_TRUE(QueryEnded());
  EXPECT_EQ(ButtonText(), kQueryText);
  EXPECT_EQ(panel->QueryButton()->percent, 0);

  // 10:00, 10:10, ... 12:00: 13 ships in 5 pages; the fifth page ends exactly at the end.
  const std::vector<Asked> asked = Requests();
  ASSERT_EQ(asked.size(), 5u);
  for (size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(asked[i].kind, OP::kStatEntered);
    EXPECT_EQ(asked[i].coordinates, 8u);  // the area's four corners
    EXPECT_EQ(asked[i].to, start + 7200);
    if (i > 0) {
      EXPECT_EQ(asked[i].from, start + 1800 * double(i) - 600 + 1);  // a page's last item + 1 s
    }
  }
  size_t items = 0;
  for (const SStatResult& p : panel->Pages()) items += p.items.size();
  EXPECT_EQ(items, 13u);
  const auto& rows = panel->ResultList()->Model().Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].IsHeader);
  EXPECT_EQ(rows[0].Text, "货船(2)");  // the first page: 10:00 and 10:20 are cargo ships, 10:10 a tug
  Tick();
  Picture("region_statistics_results");

  // A click on a ship focuses it; the next query clears the list's selection.
  ASSERT_FALSE(rows[1].IsHeader);
  const uint32_t mmsi = uint32_t(rows[1].Mmsi);
  const RectF list = ViewRect(panel, kStaResultListId);
  float w = list.Width(), header = 0, ship = 0;
  panel->ResultList()->Model().ItemSize(0, w, header);
  panel->ResultList()->Model().ItemSize(1, w, ship);
  ClickAt(RectF{list.left, list.top + header, list.right, list.top + header + ship});
  EXPECT_EQ(GetFocusedShip(), int32_t(mmsi));
  EXPECT_EQ(panel->ResultList()->Model().SelectedRows().size(), 1u);
  ClickView(panel, kStaQueryId);
  EXPECT_TRUE(panel->ResultList()->Model().SelectedRows().empty());
  ASSERT_TRUE(QueryEnded());
}

TEST_F(RegionStatisticsTest, EachTabSendsItsKind) {
  struct Case {
    int32_t tab;
    int32_t kind;
  };
  for (const Case& c : {Case{2, OP::kStatStayed}, Case{1, OP::kStatLeft}, Case{0, OP::kStatEntered}}) {
    SCOPED_TRACE(c.tab);
    const size_t before = Requests().size();
    ClickTab(c.tab);
    EXPECT_EQ(panel->KindTabs()->GetSelected(), c.tab);
    EXPECT_EQ(Requests().size(), before);  // a tab switch starts nothing
    ClickView(panel, kStaQueryId);
    ASSERT_TRUE(QueryEnded());
    ASSERT_GT(Requests().size(), before);
    EXPECT_EQ(Requests()[before].kind, c.kind);
  }
  EXPECT_EQ(StatKindOfTab(7).taskType, OP::kStatEnteredTask);
}

TEST_F(RegionStatisticsTest, RefusesAQueryWithoutAreaOrWithAnInvertedPeriod) {
  ExpectRefusals(panel, kStaStartTimeId, kStaEndTimeId, kStaQueryId,
                 [&] { return !panel->IsQuerying() && ButtonText() == kQueryText; });
  ASSERT_TRUE(PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_TRUE(Requests().empty());

  // A drawn polygon is what a custom-area query sends.
  CustomAreaMode() = true;
  OP::RegionQuery q = OP::GetRegionQuery();
  q.polygon = {PointD{121, 31}, PointD{121.5, 31}, PointD{121.5, 31.5}, PointD{121, 31.5}, PointD{121, 31.2}};
  OP::SetRegionQuery(q);
  ClickView(panel, kStaQueryId);
  ASSERT_TRUE(QueryEnded());
  ASSERT_FALSE(Requests().empty());
  EXPECT_EQ(Requests()[0].coordinates, 10u);
}

// The area row names the monitored area a query counts, follows the selection, and gives its place
// to "绘制区域" in custom-area mode and to an open time picker.
TEST_F(RegionStatisticsTest, NamesTheAreaItCounts) {
  auto nameView = [&] { return static_cast<TextView*>(panel->Pack().FindView(kStaAreaNameId)); };
  // Light text pixels inside the name's place, after a paint of the window.
  auto textPixels = [&] {
    UiTest::CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    const RectF r = ViewRect(panel, kStaAreaNameId);
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
      for (int x = int(r.left); x < int(r.right); ++x) {
        const Color c = img.At(x, y);
        n += c.r > 230 && c.g > 230 && c.b > 230;
      }
    return n;
  };
  ASSERT_NE(nameView(), nullptr);
  EXPECT_GT(textPixels(), 0);
  EXPECT_EQ(nameView()->Text, "一号锚地");
  EXPECT_EQ(nameView()->visibility, uiView::kShown);
  Picture("region_statistics_area_name");

  struct Case {
    const char* name;
    int32_t index;
    const char* shown;
  };
  for (const Case& c : {Case{"nothing selected", -1, kNoAreaSelectedText}, Case{"a stale index", 9, kNoAreaSelectedText},
                        Case{"selected again", 0, "一号锚地"}}) {
    SCOPED_TRACE(c.name);
    SelectedAreaIndex() = c.index;
    EXPECT_GT(textPixels(), 0);
    EXPECT_EQ(nameView()->Text, c.shown);
  }

  // Custom-area mode: the draw button takes the place; back in monitored-area mode the name returns.
  auto* areaSwitch = static_cast<SwitchGroup*>(panel->Pack().FindView(kStaAreaSwitchId));
  ClickAt(WindowRect(panel, areaSwitch->Switch));
  ASSERT_TRUE(CustomAreaMode());
  EXPECT_EQ(nameView()->visibility, uiView::kCollapsed);
  EXPECT_EQ(panel->Pack().FindView(kStaDrawRegionId)->visibility, uiView::kShown);
  ClickAt(WindowRect(panel, areaSwitch->Switch));
  ASSERT_FALSE(CustomAreaMode());
  EXPECT_EQ(nameView()->visibility, uiView::kShown);
  EXPECT_EQ(panel->Pack().FindView(kStaDrawRegionId)->visibility, uiView::kCollapsed);

  // Under an open picker the name is out of sight, and back after it.
  ClickView(panel, kStaStartTimeId);
  ASSERT_NE(panel->Pack().FindView(kStaTimePickerId), nullptr);
  EXPECT_NE(nameView()->visibility, uiView::kShown);
  ClickAt(WindowRect(panel, panel->Pack().FindView(uiTimePicker::kCancelId)));
  Tick();
  EXPECT_EQ(nameView()->visibility, uiView::kShown);
}

TEST_F(RegionStatisticsTest, TimeWheelsOpenAtTheShownTimes) {
  ExpectPickersOpenAtShownTimes(panel, kStaStartTimeId, kStaEndTimeId, kStaTimePickerId);
}

TEST_F(RegionStatisticsTest, PagesOfASupersededQueryAreDropped) {
  env.fixture.SetFault("/sstat", vt::ServiceFault::Stall);

  // A tab switch during a query: the list empties, the button is free again, the late page is lost.
  ClickView(panel, kStaQueryId);
  ASSERT_TRUE(PumpUntil([&] { return env.fixture.StalledCount("/sstat") == 1; }));
  ClickTab(1);
  EXPECT_FALSE(panel->IsQuerying());
  EXPECT_EQ(ButtonText(), kQueryText);
  env.fixture.ReleaseStalls();
  ASSERT_TRUE(PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_TRUE(panel->Pages().empty());
  EXPECT_EQ(panel->ResultList()->Model().Count(), 0);
  EXPECT_EQ(Requests().size(), 1u);

  // A new query while one waits: only the new query's pages are kept.
  ClickView(panel, kStaQueryId);  // 10:00-12:00
  ASSERT_TRUE(PumpUntil([&] { return env.fixture.StalledCount("/sstat") == 1; }));
  SetPeriod(panel, kStaStartTimeId, kStaEndTimeId, "2026-12-10 14:00", "2026-12-10 14:30");
  ClickView(panel, kStaQueryId);
  ASSERT_TRUE(PumpUntil([&] { return env.fixture.StalledCount("/sstat") == 2; }));
  env.fixture.SetFault("/sstat", vt::ServiceFault::None);
  env.fixture.ReleaseStalls();
  ASSERT_TRUE(QueryEnded());
  ASSERT_FALSE(panel->Pages().empty());
  for (const SStatResult& p : panel->Pages())
    for (const StatItem& item : p.items) EXPECT_GE(item.value1, start + 4 * 3600);
}

TEST_F(RegionStatisticsTest, APageArrivingAfterThePanelWentGoesNowhere) {
  env.fixture.SetFault("/sstat", vt::ServiceFault::Stall);
  ClickView(panel, kStaQueryId);
  ASSERT_TRUE(PumpUntil([&] { return env.fixture.StalledCount("/sstat") == 1; }));
  ClickAt(ViewRect(panel, kFormTitleCloseId));  // the shelf deletes the panel
  ASSERT_EQ(shelf->GetModel()->Count(), 0);
  env.fixture.ReleaseStalls();
  ASSERT_TRUE(PumpUntil([] { return TaskManager::Instance().IsIdle(); }));  // ASan reports any use of it
  EXPECT_EQ(env.fixture.Requests("/sstat").size(), 1u);
}

TEST_F(RegionStatisticsTest, QueriesEndEarlyOnBadPages) {
  struct Case {
    const char* name;
    std::function<vt::FixtureReply(const vt::FixtureRequest&)> reply;
    vt::ServiceFault fault;
    size_t requests;
    size_t pages;
    std::string toast;
  };
  auto pageAt = [](int32_t code, double last) {
    return [code, last](const vt::FixtureRequest& r) {
      const Asked a = Decode(r);
      vt::FixtureReply reply;
      reply.body = vt::PackStatReply(code, a.from, a.from + last, {StatItem{"100000001", a.from, 0}});
      return reply;
    };
  };
  const Case cases[] = {
      {"an empty first page", [](const vt::FixtureRequest&) { return vt::FixtureReply{}; }, vt::ServiceFault::None, 1, 0, ""},
      {"an error code", pageAt(3, 600), vt::ServiceFault::None, 1, 0, ""},
      {"a page that does not move on", pageAt(0, -1), vt::ServiceFault::None, 1, 0, ""},
      {"a page past the end", pageAt(0, 9000), vt::ServiceFault::None, 1, 0, ""},
      {"a damaged reply", EveryTenMinutes, vt::ServiceFault::DamagedBody, 1, 0, kStatReplyUnreadableText},
      {"a reply cut short", EveryTenMinutes, vt::ServiceFault::ShortBody, 1, 0, kStatReplyUnreadableText},
      {"a period of one instant", pageAt(0, 0), vt::ServiceFault::None, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.fixture.SetHandler("/sstat", c.reply);
    env.fixture.SetFault("/sstat", c.fault);
    const size_t before = Requests().size();
    if (std::string(c.name) == "a period of one instant") {
      SetPeriod(panel, kStaStartTimeId, kStaEndTimeId, "2026-12-10 10:00", "2026-12-10 10:00");
    }
    ClickView(panel, kStaQueryId);
    ASSERT_TRUE(QueryEnded());
    Tick();
    EXPECT_EQ(Requests().size() - before, c.requests);
    EXPECT_EQ(panel->Pages().size(), c.pages);
    EXPECT_EQ(ButtonText(), kQueryText);
    if (!c.toast.empty()) {
      EXPECT_EQ(ShownToast(), c.toast);
    }
  }
  EXPECT_EQ(panel->QueryButton()->percent, 0);
}

}  // namespace
}  // namespace Vantir::UI::RegionTest
