// The area the region tools (region playback, region statistics) work on: the selected monitored
// area or a region the operator draws on the chart. Holds the custom-area switch both panels share,
// reads the selected area's bounds or vertices in degrees, starts a drawing ("绘制区域") in the
// mark-editing state, and finishes it on the chart's double click, storing the polygon and its
// bounds for the query-area layer and the panels.
//
// UI thread only (the query state itself is safe to read from any thread, see region_query_state.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir::UI {

// Messages of the area choice.
inline constexpr char kNoAreaChosenText[] = "请指定回放区域";
inline constexpr char kInvalidAreaText[] = "无效的监控范围";
inline constexpr char kInvertedPeriodText[] = "开始时间不能晚于结束时间";

// The "自定义区域" switch: the area is the drawn region rather than the selected monitored area.
bool& CustomAreaMode();
// A region is being drawn with "绘制区域" and waits for its finishing double click.
bool& RegionDrawing();

// The query rectangle (degrees: min longitude, min latitude, max longitude, max latitude; all 0
// unset) and polygon of the region tools, and the query-area layer's polygon mode.
RectD QueryRect();
void SetQueryRect(const RectD& rect);
std::vector<PointD> QueryPolygon();
void SetPolygonQueryMode(bool on);

enum class AreaChoice { kOk, kNoneSelected, kInvalid };
// The bounds in degrees of the selected monitored area. kNoneSelected without a selection;
// kInvalid when the index is outside the area list or the entry has no points (a group heading).
AreaChoice SelectedAreaBounds(RectD* degrees);
// The vertices of the selected monitored area as longitude, latitude pairs in degrees.
AreaChoice SelectedAreaVertices(std::vector<double>* lonLat);
// The operator's message for a choice that is not kOk; empty for kOk.
std::string AreaChoiceMessage(AreaChoice choice);
// The name of the selected monitored area; false without a usable selection.
bool SelectedAreaName(std::string* name);

// "绘制区域": clears the query rectangle and the selected area, and sets the mark-editing state to
// append the vertices of an area that belongs to no stored mark.
void StartRegionDrawing();
// The chart's double click at `mapPoint` (world metres) while a region is drawn: adds the point
// (a repeat of the last vertex is that vertex), then stores the polygon and its bounds when it has
// at least three different vertices, or drops it with "面不能少于3个节点" told through `toast`.
// Either way the drawing and the editing end. False (nothing done) when no region is being drawn.
bool FinishRegionDrawing(const PointD& mapPoint, const std::function<void(const std::string&)>& toast);

// Installs the finish as the chart's query-region double-click branch.
void RegisterRegionDrawing();

}  // namespace Vantir::UI
