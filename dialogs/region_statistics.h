// UI::BkRegionSta: the side panel "区域统计" (block type 26). The operator sets a period, chooses
// the area (the selected monitored area, or a polygon drawn on the chart with "自定义区域" and
// "绘制区域"), picks "驶入", "驶出" or "停留" and presses "查询". The panel asks the history service
// for the statistics one page at a time (OP::StatTask), shows the share of the period covered in
// the button, and hands all pages to its result list, which groups the ships by type; a click on
// a ship focuses it on the chart. In monitored-area mode the area row names the selected area,
// the one a query counts.
//
// Each query has its own number: a page of a query that a newer query, a tab switch or the
// panel's destruction has superseded is dropped when it arrives (the task cannot be stopped once
// it runs). A query ends at the end of the period, an empty page, a page with an error code, a
// page past the end, a page that does not move on, or a reply that cannot be read (which says so).
//
// UI thread only. The shelf owns the block; the block's pack owns the views. Pointers returned
// live as long as the block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/history_records.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {

class uiExTextView;
class uiTabHeader;

namespace UI {

class TimePanel;
class uiFocusList;

// View ids in the block's pack.
inline constexpr int32_t kStaStartTimeId = 210;
inline constexpr int32_t kStaEndTimeId = 211;
inline constexpr int32_t kStaAreaSwitchId = 216;
inline constexpr int32_t kStaDrawRegionId = 215;
inline constexpr int32_t kStaQueryId = 207;
inline constexpr int32_t kStaResultListId = 212;
inline constexpr int32_t kStaTimePickerId = 213;
inline constexpr int32_t kStaAreaNameId = 217;

inline constexpr char kRegionStatisticsTitle[] = "区域统计";
inline constexpr char kQueryText[] = "查询";
inline constexpr char kQueryingText[] = "查询中";
inline constexpr char kStatReplyUnreadableText[] = "统计数据读取失败";
// Shown in the area row, in monitored-area mode, while no usable monitored area is selected.
inline constexpr char kNoAreaSelectedText[] = "未选择区域";

// What the area row names in monitored-area mode: the selected monitored area, which "查询" counts.
std::string StatisticsAreaText();

class BkRegionSta : public uiBlock {
 public:
  BkRegionSta();
  // Ends the custom-area mode and the drawn polygon's display; a page still on its way is dropped.
  ~BkRegionSta() override;

  int32_t TypeId() const override { return 26; }
  // The height of the shelf's frame (the panel fills the shelf); 0 outside a shelf.
  float Height() const override;

  // Creates the views; once, right after construction.
  void Build();

  // State, for the shelf's owner and tests.
  double StartTime() const { return startTime_; }
  double EndTime() const { return endTime_; }
  bool IsQuerying() const { return querying_; }
  const std::vector<SStatResult>& Pages() const { return pages_; }
  uiTabHeader* KindTabs() const { return kindTabs_; }
  uiFocusList* ResultList() const { return resultList_; }
  uiExTextView* QueryButton() const { return queryButton_; }

 private:
  void BuildTimeRows();
  void BuildAreaRow();
  // The area's name beside the switch, shown in monitored-area mode (the draw button takes the
  // place in custom-area mode).
  void ShowAreaName(bool show);
  void BuildQueryRows();
  void DrawBackground(Canvas* canvas);

  void OpenTimePicker(TimePanel* panel, const std::string& label, int32_t kind);
  void CloseTimePicker();
  void ShowControls(int32_t kind, bool show);

  void OnKindChanged();
  void OnQuery(uiView* button);
  // The area's vertices as longitude, latitude pairs; false (with the toast) when there is none.
  bool QueryArea(uiView* button, std::vector<double>* lonLat);
  void RequestStatPage(double from, double to, const std::vector<double>& lonLat);
  void OnStatPage(uint64_t query, double from, const std::vector<double>& lonLat, SStatResult page, bool ok);
  void FinishQuery();
  // Drops the running query: its late pages go nowhere, the button reads "查询" again.
  void AbandonQuery();
  void ShowPages();
  void SetProgress(double lastTime);

  double startTime_ = -1;
  double endTime_ = -1;
  uiTabHeader* kindTabs_ = nullptr;
  uiFocusList* resultList_ = nullptr;
  uiExTextView* queryButton_ = nullptr;
  std::vector<SStatResult> pages_;
  bool querying_ = false;
  uint64_t query_ = 0;  // number of the running (or last) query
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The kind sent to the service and the task type for a tab index.
struct StatKind {
  int32_t kind;
  int32_t taskType;
};
StatKind StatKindOfTab(int32_t tab);

}  // namespace UI
}  // namespace Vantir
