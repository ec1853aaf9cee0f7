// The region tools' area: custom-area switch, selected monitored area, drawing and its finish.
#include "dialogs/region_area.h"

#include <algorithm>
#include <cmath>

#include "app/engine_tick.h"
#include "app/root_handlers.h"
#include "chartdata/viewport.h"
#include "foundation/planar_geometry.h"
#include "marks/mark_edit_input.h"
#include "marks/mark_edit_state.h"
#include "render/overlays/assist_data.h"
#include "render/frame/chart.h"
#include "services/area_layers.h"
#include "services/json_features.h"
#include "services/region_query_state.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Maintains the area that the region tools query, taken from the selected monitored area or drawn
// on the chart. StartRegionDrawing prepares the shared mark-editing state, where the vertices
// gather; the double-click hook then calls FinishRegionDrawing, which stores or drops them and
// ends the drawing. The readers of the selected area go through SelectedArea, so they agree on
// which entry is usable. Coordinates are world metres while drawing, integer centimetres for
// bounds and stored features, and degrees in the query.
constexpr uint8_t kAreaKind = 3;
constexpr int32_t kMinRegionPoints = 3;

// The limits themselves count as inside. A NaN coordinate fails, since a comparison with NaN is
// false.
bool InWorld(const PointD& p) {
  return std::fabs(p.x) <= Viewport::kWorldHalf && std::fabs(p.y) <= Viewport::kWorldHalf;
}

PointD ToDegrees(double x, double y) {
  PointD d;
  GetMercator().Inverse(x, y, &d.x, &d.y);
  return d;
}

// The selected monitored area when it is usable.
AreaChoice SelectedArea(std::shared_ptr<Feature>* out) {
  // The index is read once, so the checks and the lookup below work on the same value even if the
  // selection changes meanwhile.
  const int32_t index = SelectedAreaIndex().load();
  if (index == -1) return AreaChoice::kNoneSelected;
  const OP::JsonFeatures& features = OP::JsonFeatures::Instance();
  if (index < 0 || index >= features.Count()) return AreaChoice::kInvalid;
  std::shared_ptr<Feature> area = features.At(index);
  // Past this check the callers can rely on a non-null feature with at least one point; `out` is
  // set only then, and its shared pointer keeps the feature alive while they read it.
  if (!area || area->isGroupHead || area->geometry.PointCount() <= 0) return AreaChoice::kInvalid;
  *out = std::move(area);
  return AreaChoice::kOk;
}

// The bounds in degrees of vertices in world metres: the corners (west, south) and (east, north).
RectD BoundsInDegrees(const std::vector<PointI>& centimetres) {
  const RectD metres = BoundingRect(centimetres).ToMetreRect();
  const PointD southWest = ToDegrees(metres.left, metres.top);
  const PointD northEast = ToDegrees(metres.right, metres.bottom);
  // Sorting each axis gives the promised order whichever corner holds the smaller value: (121, 31)
  // and (122, 30) become 121, 30, 122, 31.
  return RectD{std::min(southWest.x, northEast.x), std::min(southWest.y, northEast.y),
               std::max(southWest.x, northEast.x), std::max(southWest.y, northEast.y)};
}

void StoreRegion(const std::vector<PointD>& vertices) {
  // Starts from the current query so that the polygon mode is kept, and stores polygon and
  // rectangle together in one call.
  OP::RegionQuery query = OP::GetRegionQuery();
  query.polygon.clear();
  std::vector<PointI> centimetres;
  for (const PointD& v : vertices) {
    query.polygon.push_back(ToDegrees(v.x, v.y));
    centimetres.push_back(PointToCentimetres(v.x, v.y));
  }
  query.rect = BoundsInDegrees(centimetres);
  OP::SetRegionQuery(query);
}

// Leaves the gathered vertices in the editing state; only the modes and flags are put back.
void EndDrawing() {
  MarkEditState& state = MarkEditState::Instance();
  state.SetAddMode(MarkEditState::kAddNone);
  state.highlightedVertex = -1;
  state.editing = false;
  RegionDrawing() = false;
}

}  // namespace

bool& CustomAreaMode() {
  static bool on = false;
  return on;
}

bool& RegionDrawing() {
  static bool on = false;
  return on;
}

RectD QueryRect() { return OP::GetRegionQuery().rect; }

// Replaces the rectangle alone. A polygon stored earlier stays, so the two need not describe the
// same area afterwards.
void SetQueryRect(const RectD& rect) {
  OP::RegionQuery query = OP::GetRegionQuery();
  query.rect = rect;
  OP::SetRegionQuery(query);
}

std::vector<PointD> QueryPolygon() { return OP::GetRegionQuery().polygon; }

void SetPolygonQueryMode(bool on) {
  OP::RegionQuery query = OP::GetRegionQuery();
  query.polygonMode = on;
  OP::SetRegionQuery(query);
}

AreaChoice SelectedAreaBounds(RectD* degrees) {
  std::shared_ptr<Feature> area;
  const AreaChoice choice = SelectedArea(&area);
  if (choice != AreaChoice::kOk) return choice;
  const GeometryI& g = area->geometry;
  *degrees = BoundsInDegrees(std::vector<PointI>(g.Points(), g.Points() + g.PointCount()));
  return AreaChoice::kOk;
}

AreaChoice SelectedAreaVertices(std::vector<double>* lonLat) {
  std::shared_ptr<Feature> area;
  const AreaChoice choice = SelectedArea(&area);
  if (choice != AreaChoice::kOk) return choice;
  const GeometryI& g = area->geometry;
  // Cleared only once the area is known to be usable, so on failure the caller's list keeps its
  // contents. An area of 4 vertices gives 8 numbers.
  lonLat->clear();
  for (int32_t i = 0; i < g.PointCount(); ++i) {
    int32_t x = 0, y = 0;
    g.GetX(i, &x);
    g.GetY(i, &y);
    const PointD m = PointFromCentimetres(x, y);
    const PointD d = ToDegrees(m.x, m.y);
    lonLat->push_back(d.x);
    lonLat->push_back(d.y);
  }
  return AreaChoice::kOk;
}

std::string AreaChoiceMessage(AreaChoice choice) {
  switch (choice) {
    case AreaChoice::kNoneSelected: return kNoAreaChosenText;
    case AreaChoice::kInvalid: return kInvalidAreaText;
    case AreaChoice::kOk: break;
  }
  return std::string();
}

bool SelectedAreaName(std::string* name) {
  std::shared_ptr<Feature> area;
  if (SelectedArea(&area) != AreaChoice::kOk) return false;
  *name = area->name;
  return true;
}

void StartRegionDrawing() {
  // An unfinished drawing thus leaves an all-zero rectangle, which the playback panel refuses as
  // no area.
  SetQueryRect(RectD{});
  SelectedAreaIndex() = -1;
  MarkEditState& state = MarkEditState::Instance();
  // The reset comes before the fields set below, so that it cannot undo them.
  state.Reset();
  state.addMode = MarkEditState::kAddAppend;
  state.kind = kAreaKind;
  state.editing = true;
  RegionDrawing() = true;
}

bool FinishRegionDrawing(const PointD& mapPoint, const std::function<void(const std::string&)>& toast) {
  MarkEditState& state = MarkEditState::Instance();
  // All three conditions are needed: a double click during another kind of editing must not store
  // or end anything here.
  if (!RegionDrawing() || !state.editing || state.kind != kAreaKind) return false;
  int32_t index = -1;
  // A point outside the world is not added: the region ends with what it has, unstored. The double
  // click's own point usually repeats the last vertex (its clicks put it there): it is that vertex.
  const bool ends = InWorld(mapPoint) && (state.AddPoint(mapPoint, &index) || state.RepeatsNeighbour(mapPoint));
  // Clicks at A and B with the double click on B leave two different points, and the region is
  // dropped; A, B and C with the double click on C leave three, and it is stored.
  if (ends && CountDistinctPoints(state.vertices) < kMinRegionPoints) {
    state.vertices.clear();
    if (toast) toast(kTooFewAreaPointsText);
  } else if (ends) {
    StoreRegion(state.vertices);
  }
  EndDrawing();
  return true;
}

void RegisterRegionDrawing() {
  GetRootHandlerHooks().queryRegionDoubleClick = [](CCorvaneDlg&, uiWindow& root, float x, float y) {
    // The place its clicks put their vertex: where the press was.
    const PointD p = PressMapPoint(MainChart().SyncViewport(), root, x, y);
    // The toast callback borrows `root` by reference, which holds because it is called only during
    // this call.
    if (!FinishRegionDrawing(p, [&root](const std::string& text) { ShowStandardToast(&root, text); })) return false;
    MainChart().Invalidate(false);
    root.Invalidate();
    return true;
  };
}

}  // namespace Vantir::UI
