// The region statistics panel: layout, time picking, area choice, paging of the query, results.
#include "dialogs/region_statistics.h"

#include <cmath>
#include <utility>

#include "app/app_facade.h"
#include "dialogs/region_area.h"
#include "dialogs/region_panel_rows.h"
#include "dialogs/stat_result_list.h"
#include "foundation/clock.h"
#include "foundation/finish_or_undo.h"
#include "foundation/task_manager.h"
#include "panels/time_panel.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "services/stat_task.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/progress_text_view.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/tab_header.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Runs a statistics query page by page and draws the panel around it. A press of the query button
// checks area and period, drops the previous query, then requests the first page; each accepted
// page is stored and asks for the next, until the period is covered or a page ends the chain. The
// query number ties a reply to its query, and startTime_ and endTime_ hold the period for all its
// pages. The result list is filled when the chain ends; until then only the button shows progress.
constexpr float kTabsMm = 8;
constexpr float kQueryButtonMm = 8;
constexpr float kNoDataFontMm = 4;
constexpr const char* kNoDataText = "没有数据";
constexpr const char* kTabTitles[] = {"驶入", "驶出", "停留"};

// Picker kinds of ShowControls.
constexpr int32_t kStatisticsStartPicker = 1;
constexpr int32_t kStatisticsEndPicker = 2;



constexpr float kAreaNameMm = 6;

// Draws only while the list has no model or an empty one, so the text never overlays results. The
// font size is millimetres divided by the size of a pixel: 4 mm at 0.25 mm per pixel gives 16.
void DrawNoData(uiList* list, Canvas* canvas) {
  const RectF r = list->Frame();
  if (r.Width() <= 0 || r.Height() <= 0 || (list->GetModel() && list->GetModel()->Count() > 0)) return;
  canvas->SetTextColor(UiPalette::lightGray);
  canvas->SetFont("Consolas", kNoDataFontMm / GetPixelSizeMm(), {.italic = false, .bold = false});
  canvas->DrawAlignedText(kNoDataText, r, {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

}  // namespace

std::string StatisticsAreaText() {
  std::string name;
  if (!SelectedAreaName(&name)) return kNoAreaSelectedText;
  return name;
}

// Tab 0 takes the default branch, and so does an index outside the tabs, so a valid kind always
// comes back.
StatKind StatKindOfTab(int32_t tab) {
  switch (tab) {
    case 1: return StatKind{OP::kStatLeft, OP::kStatLeftTask};
    case 2: return StatKind{OP::kStatStayed, OP::kStatStayedTask};
    default: return StatKind{OP::kStatEntered, OP::kStatEnteredTask};
  }
}

BkRegionSta::BkRegionSta() {
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawBackground(canvas); };
}

BkRegionSta::~BkRegionSta() {
  CustomAreaMode() = false;
  SetQueryRect(RectD{});
  SetPolygonQueryMode(false);
  // Pages still on their way hold a weak reference to alive_, which goes with the panel.
}

float BkRegionSta::Height() const { return ShelfFrameHeight(this); }

void BkRegionSta::DrawBackground(Canvas* canvas) { DrawSidePanelBackground(this, canvas); }

// The rows are built from top to bottom because the later ones refer to the earlier: the area row
// hangs on the end time row, and the tabs and result list on the area switch.
void BkRegionSta::Build() {
  SetPolygonQueryMode(true);
  SetQueryRect(RectD{});
  AddClosableTitle(Pack(), kRegionStatisticsTitle, [this] {
    ReshowInfoBlockLater(this, alive_);
  });
  BuildTimeRows();
  BuildAreaRow();
  BuildQueryRows();
}

void BkRegionSta::BuildTimeRows() {
  TimePanel* start = nullptr;
  TimePanel* end = nullptr;
  AddPeriodRows(Pack(), kStaStartTimeId, kStaEndTimeId, &start, &end);
  start->onClick = [this, start](uiView*, float, float) {
    OpenTimePicker(start, kStartTimeLabel, kStatisticsStartPicker);
  };
  end->onClick = [this, end](uiView*, float, float) { OpenTimePicker(end, kEndTimeLabel, kStatisticsEndPicker); };
}

void BkRegionSta::BuildAreaRow() {
  AddAreaRow(Pack(), kStaEndTimeId, kStaAreaSwitchId, kStaDrawRegionId);
  auto* name = new TextView(kStaAreaNameId);
  name->TextScale = 0.5f;
  name->TextColor = UiPalette::white;
  name->HAlign = 0;
  name->SetXAnchor1(AnchorAt(kStaAreaSwitchId, 1, 2, 0));
  name->SetXAnchor2(AnchorAt(0, 1, -2, 1));
  name->SetYAnchor1(AnchorAt(kStaAreaSwitchId, 0.5f, 0, 0.5f));
  name->SetYSize(SizeMm(kAreaNameMm));
  // Read at every drawing: the selection changes on the chart and in the area list.
  name->onDraw = [](uiView* v, Canvas* canvas) {
    auto* label = static_cast<TextView*>(v);
    label->Text = StatisticsAreaText();
    label->DrawLabel(canvas);
  };
  Pack().AddView(name);
  auto* area = static_cast<SwitchGroup*>(Pack().FindView(kStaAreaSwitchId));
  // The switch already has a handler from AddAreaRow. It is kept in the capture and called first,
  // then the name is updated for the mode just chosen; replacing it outright would lose its work.
  area->OnToggled = [this, toggled = area->OnToggled](bool on) {
    toggled(on);
    ShowAreaName(true);
  };
}

void BkRegionSta::ShowAreaName(bool show) {
  ShowModeViewUnderPicker(Pack(), kStaAreaNameId, show, false);
  Pack().Layout();
}

void BkRegionSta::BuildQueryRows() {
  kindTabs_ = new uiTabHeader();
  for (const char* t : kTabTitles) kindTabs_->AddTab(t);
  Pack().AddView(kindTabs_);
  SpanRoot(kindTabs_);
  kindTabs_->SetYAnchor1(AnchorAt(kStaAreaSwitchId, 1, 1));
  kindTabs_->SetYSize(SizeMm(kTabsMm));
  kindTabs_->Build();
  kindTabs_->tabChanged = [this](int32_t) { OnKindChanged(); };

  queryButton_ = new uiExTextView(kStaQueryId);
  queryButton_->Text = kQueryText;
  queryButton_->TextColor = Color{255, 255, 255, 232};
  queryButton_->HoverColor = Color{0, 162, 232, 200};
  SpanRoot(queryButton_);
  queryButton_->SetYAnchor1(AnchorAt(0, 1, 0, 1));
  queryButton_->SetYSize(SizeMm(kQueryButtonMm));
  Pack().AddView(queryButton_);
  queryButton_->onClick = [this](uiView* v, float, float) { OnQuery(v); };

  resultList_ = new uiFocusList(kStaResultListId);
  SpanRoot(resultList_);
  resultList_->SetYAnchor1(AnchorAt(kindTabs_, 1));
  // The list fills the space between the tabs and the query button, which is fixed to the bottom
  // edge, so it takes up any change in the panel's height.
  resultList_->SetYAnchor2(AnchorAt(kStaQueryId, 0, 0, 1));
  Pack().AddView(resultList_);
  resultList_->onDrawBelow = DrawNoData;
  resultList_->OnShipClicked = [](int32_t, uint32_t mmsi) { FocusShip(int32_t(mmsi)); };
}

// ---- time picking ----

void BkRegionSta::OpenTimePicker(TimePanel* panel, const std::string& label, int32_t kind) {
  TimePickerHost host;
  host.pack = &Pack();
  host.pickerId = kStaTimePickerId;
  host.alive = alive_;
  // Restoring always uses the start kind, whichever picker was open: that kind covers every
  // control, including the end time row.
  host.showRows = [this](TimePanel*) { ShowControls(kStatisticsStartPicker, true); };
  // The wheels start at the time the panel shows, so that 确定 without a turn keeps it.
  UI::OpenTimePicker(host, panel, label, panel->GetTime());
  ShowControls(kind, false);
}

// Does nothing when no picker is open, so OnQuery can call it on every press.
void BkRegionSta::CloseTimePicker() {
  if (!Pack().FindView(kStaTimePickerId)) return;
  Pack().RemoveView(kStaTimePickerId, true);
  ShowControls(kStatisticsStartPicker, true);
}

// Hides or shows the controls that make room for a time picker. The end time row goes only with
// the start kind, since a picker for the end time leaves that row in view. The draw button and
// area name go through helpers that also take the area mode into account.
void BkRegionSta::ShowControls(int32_t kind, bool show) {
  auto apply = [show](uiView* v) {
    if (!v) return;
    if (show) {
      v->Show(true);
    } else {
      v->Hide(false);
    }
  };
  if (kind == kStatisticsStartPicker) apply(Pack().FindView(kStaEndTimeId));
  apply(Pack().FindView(kStaAreaSwitchId));
  apply(kindTabs_);
  apply(resultList_);
  ShowDrawButtonUnderPicker(Pack(), kStaDrawRegionId, show);
  ShowAreaName(show);
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

// ---- area and kind ----

void BkRegionSta::OnKindChanged() {
  for (int32_t type : {OP::kStatStayedTask, OP::kStatLeftTask, OP::kStatEnteredTask})
    TaskManager::Instance().CancelByType(type, false, 0);
  AbandonQuery();
  pages_.clear();
  resultList_->Model().ClearSelection();
  ShowPages();
}

// ---- the query ----

bool BkRegionSta::QueryArea(uiView* button, std::vector<double>* lonLat) {
  if (CustomAreaMode()) {
    for (const PointD& p : QueryPolygon()) {
      lonLat->push_back(p.x);
      lonLat->push_back(p.y);
    }
    if (lonLat->empty()) ShowStandardToast(button, kNoAreaChosenText);
    return !lonLat->empty();
  }
  SetQueryRect(RectD{});
  const AreaChoice choice = SelectedAreaVertices(lonLat);
  if (choice == AreaChoice::kOk) return true;
  ShowStandardToast(button, AreaChoiceMessage(choice));
  return false;
}

// Area and period are checked before anything is dropped, so a rejected press leaves the running
// query and the results shown as they were. Equal start and end times are accepted.
void BkRegionSta::OnQuery(uiView* button) {
  if (!button->GetWindow()) return;
  CloseTimePicker();
  std::vector<double> lonLat;
  if (!QueryArea(button, &lonLat)) return;
  const auto* start = static_cast<TimePanel*>(Pack().FindView(kStaStartTimeId));
  const auto* end = static_cast<TimePanel*>(Pack().FindView(kStaEndTimeId));
  if (start->GetTime() > end->GetTime()) {
    ShowStandardToast(button, kInvertedPeriodText);
    return;
  }
  AbandonQuery();
  pages_.clear();
  resultList_->Model().ClearSelection();
  ShowPages();
  // The period is copied from the rows here, and later pages use the copy, so changing a row while
  // the query runs does not move its end.
  startTime_ = double(start->GetTime().seconds);
  endTime_ = double(end->GetTime().seconds);
  ++query_;
  querying_ = true;
  queryButton_->Text = kQueryingText;
  RequestStatPage(startTime_, endTime_, lonLat);
}

void BkRegionSta::RequestStatPage(double from, double to, const std::vector<double>& lonLat) {
  // The kind is read again for each page. Pages of one query still agree, because a tab change
  // abandons the query.
  const StatKind kind = StatKindOfTab(kindTabs_->GetSelected());
  if (!GetShelf() || !GetShelf()->GetWindow()) return;
  auto* task = new OP::StatTask(kind.kind, lonLat, from, to, kind.taskType);
  std::weak_ptr<int> alive = alive_;
  const uint64_t query = query_;
  // The area is captured by value, so every page counts the same vertices even if the chart's
  // polygon changes meanwhile. The alive check must come first: after it fails, no member may be
  // touched.
  task->callback = [this, alive, query, from, lonLat](SStatResult page, bool ok) {
    if (alive.expired()) return;
    // A page that cannot be taken ends the query: the button would otherwise say "querying" for ever.
    FinishOrUndo([&] { OnStatPage(query, from, lonLat, std::move(page), ok); },
                 [&] {
                   // Only the query that failed is abandoned; a newer one started in the meantime
                   // keeps running.
                   if (query == query_) AbandonQuery();
                 });
  };
  TaskManager::Instance().Post(task);
}

void BkRegionSta::OnStatPage(uint64_t query, double from, const std::vector<double>& lonLat, SStatResult page, bool ok) {
  if (query != query_ || !querying_) return;  // a superseded query's page
  if (!ok) {
    FinishQuery();
    ShowStandardToast(queryButton_, kStatReplyUnreadableText);
    return;
  }
  // Pages taken earlier are kept, and FinishQuery shows them.
  if (page.code != 0 || page.items.empty()) {
    FinishQuery();
    return;
  }
  // Read before the page is moved into pages_ below.
  const double last = page.time2;
  SetProgress(last);
  // A page must end inside the period and no earlier than where it was asked from, or the next
  // request would ask for the same page again.
  if (!(last >= from) || !(last <= endTime_)) {
    // The conditions are written as negations so that a time that is not a number also ends the
    // query.
    FinishQuery();
    return;
  }
  pages_.push_back(std::move(page));
  // Pages are asked for in whole seconds without overlap. For a period of 1000 to 2000, a page
  // ending at 1499 leads to a request from 1500; one ending at 2000 gives 2001 and finishes.
  const double next = last + 1;
  if (next <= endTime_) {
    RequestStatPage(next, endTime_, lonLat);
  } else {
    FinishQuery();
  }
}

// For a period of 1000 to 2000, a page ending at 1250 gives 25 percent. A period of zero length
// counts as complete instead of dividing by zero.
void BkRegionSta::SetProgress(double lastTime) {
  const double span = endTime_ - startTime_;
  double percent = span > 0 ? (lastTime - startTime_) * 100.0 / span : 100.0;
  if (!std::isfinite(percent)) percent = 0;
  // The clamp keeps the value within the range of int32_t, as converting a larger double is
  // undefined.
  queryButton_->percent = int32_t(std::clamp(percent, -1e9, 1e9));
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

// Ends a query normally: unlike AbandonQuery it keeps the query number and shows the pages
// gathered.
void BkRegionSta::FinishQuery() {
  querying_ = false;
  ShowPages();
  queryButton_->Text = kQueryText;
  queryButton_->percent = 0;
}

void BkRegionSta::AbandonQuery() {
  // Raising the number makes replies already on their way fail the comparison in OnStatPage.
  ++query_;
  querying_ = false;
  queryButton_->Text = kQueryText;
  queryButton_->percent = 0;
}

void BkRegionSta::ShowPages() {
  SetStatPages(resultList_, pages_);
  resultList_->Reload();
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

}  // namespace Vantir::UI
