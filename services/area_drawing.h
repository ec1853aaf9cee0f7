// Drawing a new monitored area on the chart with the drawing assist (render/overlays/assist_data.h): while
// the assist is drawing, each click adds the clicked map point; a point is sent to the rule-engine
// service by its click, a line or an area by the double click that ends it. The new area is named
// "未命名" and carries the current local time as its last change. When its request cannot be
// prepared the operator sees "添加物标失败" and the drawing stays open, so further clicks go on
// adding points; once the request is on its way the drawing is finished, with nothing said, and
// clicks pick as usual.
//
// The functions take the main chart's viewport and projection so that the shell's handlers
// (RegisterAreaDrawing) and tests drive them alike. User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

struct Feature;
struct Mercator;
struct Viewport;

using AreaDrawingToast = std::function<void(const std::string&)>;

// The new monitored area drawn with `tool` (1 point, 2 line, 3 area) through `points` (map
// metres): a GeoJSON point at the first point, a line string of all points, or a polygon of one
// ring of all points, closed by repeating the first point when the ring has more than one point
// and does not end where it starts. Null for another tool or without points.
std::shared_ptr<Feature> MakeDrawnArea(uint8_t tool, const std::vector<PointD>& points, const Mercator& mercator);

// A click at screen (x, y). False, changing nothing, unless the assist is drawing and not
// finished; otherwise the click is taken: the point is added and, for the point tool, the area is
// sent.
bool AreaDrawingClick(const Viewport& viewport, const Mercator& mercator, float x, float y,
                      const AreaDrawingToast& toast);
// A double click at screen (x, y) while a line or an area is being drawn: adds the point (a repeat
// of the last point is that point) and sends the area; true when the double click was taken. A line
// of fewer than two different points or an area of fewer than three is not sent: the operator is
// told and the drawing stays open. False for the point tool, a finished drawing, or no drawing (the
// shell then handles the double click as usual).
bool AreaDrawingDoubleClick(const Viewport& viewport, const Mercator& mercator, float x, float y,
                            const AreaDrawingToast& toast);

// Installs the click and double-click branches on the main window's root view; a double-click
// branch registered before stays and is tried when this one does not take the double click.
void RegisterAreaDrawing();

}  // namespace Vantir
