// The rows both region panels share: the period (two time panels under the title bar, with the
// default period) and the area row (the "自定义区域" switch, which sets the shared custom-area mode,
// and, while it is on, the "绘制区域" button that starts a drawing), and the anchor shorthands their
// layouts are written in (lengths in millimetres). UI thread only; the views belong to the panel's
// pack.
#pragma once

#include <cstdint>

#include "ui/core/layout_anchor.h"

namespace Vantir {

class uiPack;
class uiView;

namespace UI {

class TimePanel;

// The point at `fraction` of view `id` (0: the root) plus `offsetMm`, taken by the view's own point
// at `self`.
PointAnchor AnchorAt(int32_t id, float fraction, float offsetMm = 0, float self = 0);
PointAnchor AnchorAt(uiView* view, float fraction, float offsetMm = 0, float self = 0);
SizeAnchor SizeMm(float mm);
// Left and right edges on the root's.
void SpanRoot(uiView* view);

// The start panel `startId` right under the title bar and the end panel `endId` 1 mm below it, both
// 12 mm high across the root, holding the default period.
void AddPeriodRows(uiPack& pack, int32_t startId, int32_t endId, TimePanel** start, TimePanel** end);

inline constexpr char kCustomAreaText[] = "自定义区域";
inline constexpr char kDrawRegionText[] = "绘制区域";

// Adds the switch `switchId` 2 mm below the view `aboveId` (from 2 mm inside its left edge to 0.6
// of its width, 6 mm high) and the draw button `drawId` beside it up to 2 mm inside the root's
// right edge; the switch starts off and the button hidden and collapsed.
void AddAreaRow(uiPack& pack, int32_t aboveId, int32_t switchId, int32_t drawId);
// The button shown (not brought to the front) while the custom-area mode is on, else hidden and
// collapsed; the pack is laid out again.
void ShowDrawButtonForMode(uiPack& pack, int32_t drawId);
// Hides the button without collapsing, or shows it again (brought to the front) only while the
// custom-area mode is on: for the rows a picker covers.
void ShowDrawButtonUnderPicker(uiPack& pack, int32_t drawId, bool show);
// The same for a view of the area row that belongs to one mode: `customMode` true for a view shown
// in custom-area mode (the draw button), false for one shown in monitored-area mode. Out of its
// mode the view is hidden and collapsed.
void ShowModeViewUnderPicker(uiPack& pack, int32_t id, bool show, bool customMode);
// Enables or disables both controls.
void SetAreaRowEnabled(uiPack& pack, int32_t switchId, int32_t drawId, bool enabled);

}  // namespace UI
}  // namespace Vantir
