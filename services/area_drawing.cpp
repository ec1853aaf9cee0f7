// New monitored areas drawn with the drawing assist and sent to the rule-engine service.
#include "services/area_drawing.h"

#include "app/engine_tick.h"
#include "app/root_handlers.h"
#include "chartdata/geojson.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "render/overlays/assist_data.h"
#include "render/frame/chart.h"
#include "services/monitored_area.h"
#include "services/server_poll.h"
#include "ui/widgets/standard_toast.h"

namespace Vantir {
namespace {

constexpr const char* kNewAreaName = "未命名";
constexpr const char* kAddFailed = "添加物标失败";
// The minimums are compared with the count of distinct points, so a spot clicked twice counts
// once: A, B, B is enough for a line but not for an area.
constexpr int32_t kMinAreaPoints = 3;
constexpr int32_t kMinLinePoints = 2;

PointD ToLonLat(const PointD& p, const Mercator& mercator) {
  PointD lonLat;
  mercator.Inverse(p.x, p.y, &lonLat.x, &lonLat.y);
  return lonLat;
}

GeoJson::Positions ToLonLat(const std::vector<PointD>& points, const Mercator& mercator) {
  GeoJson::Positions out;
  // The extra place leaves room for the vertex that closes a ring.
  out.reserve(points.size() + 1);
  for (const PointD& p : points) out.push_back(ToLonLat(p, mercator));
  return out;
}

// The caller has to rule out an empty list, since the point case takes front(). A null result
// means the tool draws no area.
std::shared_ptr<GeoJson::GE> DrawnGeometry(uint8_t tool, const std::vector<PointD>& points,
                                           const Mercator& mercator) {
  switch (tool) {
    case AssistData::kPoint: {
      auto point = std::make_shared<GeoJson::PT>();
      point->position = ToLonLat(points.front(), mercator);
      return point;
    }
    case AssistData::kLine: {
      auto line = std::make_shared<GeoJson::LS>();
      line->positions = ToLonLat(points, mercator);
      return line;
    }
    case AssistData::kArea: {
      GeoJson::Positions ring = ToLonLat(points, mercator);
      // GeoJSON wants a ring to end on its first position, so A, B, C becomes A, B, C, A, while a
      // ring that already ends on A is left alone.
      if (ring.size() > 1 && PointD::NotEquals(ring.back(), ring.front())) ring.push_back(ring.front());
      auto polygon = std::make_shared<GeoJson::PG>();
      polygon->lists.push_back(std::move(ring));
      return polygon;
    }
    default:
      return nullptr;
  }
}

// Drawn points are kept in map coordinates, so they stay in place when the view is moved or zoomed
// between clicks.
PointD ScreenToMap(const Viewport& viewport, float x, float y) {
  PointD p;
  viewport.ScreenToMap(x, y, &p.x, &p.y);
  return p;
}

// Sends the drawing as a new area; a sent drawing is finished without a word (the area shows up in
// the list when the server has it), a refused one is told and stays open.
void SendDrawnArea(AssistData& assist, const Mercator& mercator, const AreaDrawingToast& toast) {
  const std::shared_ptr<Feature> area = MakeDrawnArea(assist.tool, assist.points, mercator);
  // A drawing that gives no area is not sent and gets the same message as a refused request.
  // Finished is set only on success, so after a failure the points remain for another try.
  if (area && AddFeatureOnServer(area)) {
    assist.finished = true;
  } else if (toast) {
    toast(kAddFailed);
  }
}

}  // namespace

std::shared_ptr<Feature> MakeDrawnArea(uint8_t tool, const std::vector<PointD>& points, const Mercator& mercator) {
  if (points.empty()) return nullptr;
  std::shared_ptr<GeoJson::GE> geometry = DrawnGeometry(tool, points, mercator);
  if (!geometry) return nullptr;
  auto area = std::make_shared<Feature>();
  area->name = kNewAreaName;
  area->source = std::make_shared<GeoJson::FT>();
  area->source->geometry = std::move(geometry);
  return area;
}

bool AreaDrawingClick(const Viewport& viewport, const Mercator& mercator, float x, float y,
                      const AreaDrawingToast& toast) {
  AssistData& assist = GetAssistData();
  if (!assist.drawing || assist.finished) return false;
  // Only the point tool sends here, and only when the assist took the point. The click counts as
  // taken even if AddPoint declines it.
  if (assist.AddPoint(ScreenToMap(viewport, x, y), nullptr) && assist.tool == AssistData::kPoint) {
    SendDrawnArea(assist, mercator, toast);
  }
  return true;
}

bool AreaDrawingDoubleClick(const Viewport& viewport, const Mercator& mercator, float x, float y,
                            const AreaDrawingToast& toast) {
  AssistData& assist = GetAssistData();
  if (assist.tool != AssistData::kLine && assist.tool != AssistData::kArea) return false;
  if (!assist.AddPoint(ScreenToMap(viewport, x, y), nullptr)) return false;
  const int32_t needed = assist.tool == AssistData::kLine ? kMinLinePoints : kMinAreaPoints;
  // The point is added before counting, so the double click can supply the last vertex: two
  // earlier points of an area and a different third one make three.
  if (CountDistinctPoints(assist.points) < needed) {
    // Too few to bound anything: the drawing stays open for more points.
    if (toast) toast(assist.tool == AssistData::kLine ? kTooFewLinePointsText : kTooFewAreaPointsText);
    return true;
  }
  SendDrawnArea(assist, mercator, toast);
  return true;
}

void RegisterAreaDrawing() {
  RootHandlerHooks& hooks = GetRootHandlerHooks();
  // The toast captures root by reference, which holds because it is called before the click
  // handler returns.
  hooks.drawingClick = [](CCorvaneDlg&, uiWindow& root, float x, float y) {
    return AreaDrawingClick(MainChart().SyncViewport(), GetMercator(), x, y,
                            [&root](const std::string& text) { ShowStandardToast(&root, text); });
  };
  // Copied before the hook is replaced and captured by value, so the new handler can pass on what
  // it declines; reading the hook at call time would make it call itself. The copy may be empty,
  // hence the test before the call.
  auto earlier = hooks.drawingDoubleClick;
  hooks.drawingDoubleClick = [earlier](CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
    if (AreaDrawingDoubleClick(MainChart().SyncViewport(), GetMercator(), x, y,
                               [&root](const std::string& text) { ShowStandardToast(&root, text); })) {
      return true;
    }
    return earlier && earlier(dialog, root, x, y);
  };
}

}  // namespace Vantir
