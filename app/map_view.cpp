// Set-up, painting and display appliers of the main chart view.
#include "app/map_view.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/engine_tick.h"
#include "app/map_layers.h"
#include "net/ais_client.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/thread/render_thread.h"

#ifndef CORVANE_VERSION
// Used only when the build defines no version of its own.
#define CORVANE_VERSION "1.0.0.0"
#endif

namespace Vantir {
namespace {

constexpr int32_t kRenderTileSize = 1024;
constexpr double kFollowToleranceMm = 5.0;

// True until the first paint. PaintMap clears it when it creates the view, and ResetMapView sets
// it again so that the next paint starts afresh.
bool& ViewNotCreated() {
  static bool notCreated = true;
  return notCreated;
}

// The nominal scale: the view's scale denominator at the equator.
double NominalScale(const Viewport& viewport) {
  return viewport.ScaleDenominatorAt(0, 0, GetMercator(), GetPixelSizeMm());
}

// Called after each paint, so the client is told the map area and scale just shown, together with
// the ship selected at that moment.
void HandViewToAisClient(const Viewport& viewport, double nominalScale) {
  const RectI screen = viewport.GetScreenRect();
  const RectD area = viewport.ScreenRectToMap(RectD{double(screen.left), double(screen.top), double(screen.right),
                                                    double(screen.bottom)},
                                              false);
  AISClient& client = AISClient::Instance();
  client.SetView(nominalScale, area);
  client.SetSelectedShip(ShipStore::Instance().SelectedShipId());
}

// Keeps a locked own ship at its anchor and turns the chart back to north up. It works with the
// viewport of the paint just finished, so its corrections show at a later paint.
void FollowOwnShip(const Viewport& viewport) {
  MapNavigation& nav = GetMapNavigation();
  const int64_t now = GetUnixTime();
  // Time is in whole seconds, so a completed follow step is not repeated within the same second,
  // however often the chart is painted.
  if (now <= nav.lastFollowTime) return;
  int32_t lat, lon;
  double x, y;
  {
    OwnShip& own = OwnShip::Instance();
    // The four fields are copied under one lock so that they belong to the same report. The lock
    // is released before the chart is touched.
    std::lock_guard<std::mutex> lock(own.mutex);
    lat = own.record.lat;
    lon = own.record.lon;
    x = own.record.x;
    y = own.record.y;
  }
  Chart& chart = MainChart();
  // Without a valid position there is nothing to pan to. The chart is only turned to north up, and
  // its centre stays.
  if (!IsValidPositionE6(lon, lat)) {
    if (viewport.GetRotation() != 0) {
      chart.SetRotation(0);
      nav.lastFollowTime = now;
    }
    return;
  }
  const RectI screen = viewport.GetScreenRect();
  // A drag suspends the lock, so the chart is not pulled back under the operator's pointer.
  const bool locked = nav.ownShipLock && !nav.dragInProgress;
  const PointD target = locked ? nav.ownShipAnchor
                               : PointD{(screen.left + screen.right) / 2.0, (screen.top + screen.bottom) / 2.0};
  // The tolerance is fixed in millimetres on the screen: at 0.25 mm per pixel, 5 mm are 20 pixels.
  // Each axis is tested alone, and smaller drifts cause no pan.
  const double tolerance = kFollowToleranceMm / GetPixelSizeMm();
  double sx, sy;
  viewport.MapToScreenD(x, y, &sx, &sy);
  const bool outside = std::fabs(sx - target.x) > tolerance || std::fabs(sy - target.y) > tolerance;
  if (outside && locked) {
    // With the anchor at x 500 and the ship at 530, the pan is -30. The ship's screen position is
    // then set to the anchor, because the rotation below must pivot on where the ship is now.
    chart.PanBy(target.x - sx, target.y - sy);
    sx = target.x;
    sy = target.y;
  }
  if (viewport.GetRotation() != 0) chart.SetRotationAt(0, sx, sy, true);
  nav.lastFollowTime = now;
}

}  // namespace

bool IsMapViewNotCreated() { return ViewNotCreated(); }

MapNavigation& GetMapNavigation() {
  static MapNavigation navigation;
  return navigation;
}

// The chart stays inactive while its layers, centre and scale are set, as BuildMapLayerStack
// requires. The render thread is started last, when the view is complete.
void CreateMapView(int32_t width, int32_t height) {
  Chart& chart = MainChart();
  chart.SetActive(false);
  chart.SetSize(width, height);
  const double h = Chart::kWorldHalf;
  chart.SetWorldExtent(RectD{-h, -h, h, h});
  BuildMapLayerStack(chart, nullptr);
  const AppConfig& config = GetAppConfig();
  double x, y;
  // The stored centre is geographic and must be projected before the chart can be centred on it.
  GetMercator().Forward(config.chartCenterX, config.chartCenterY, &x, &y);
  chart.CenterOn(x, y, false);
  chart.SetScaleDenominator(config.chartScale);
  chart.SetCellOutlineFlags(false, false);
  chart.SetActive(true);
  RenderThread::Start();
}

// The first call creates the view at the given size; later calls only adapt it when the size has
// changed. After painting, the refresh interval, the AIS client and the own-ship following are all
// updated from the view just drawn.
void PaintMap(Canvas* canvas, int32_t width, int32_t height) {
  if (!canvas || width <= 0 || height <= 0) return;
  Chart& chart = MainChart();
  if (ViewNotCreated()) {
    ViewNotCreated() = false;
    CreateMapView(width, height);
    SetRenderTileSize(kRenderTileSize);
  } else {
    const Viewport& current = chart.SyncViewport();
    if (current.screenWidth != width || current.screenHeight != height) {
      // The centre is read before the resize and set again after it, so the same map point stays
      // in the middle of the window.
      const PointD centre = MapViewCentre();
      chart.SetSize(width, height);
      chart.CenterOn(centre.x, centre.y, false);
      SetRenderTileSize(kRenderTileSize);
    }
  }
  chart.Paint(canvas, false);
  // This is a copy, so its numbers hold still while FollowOwnShip pans and turns the chart.
  const Viewport viewport = chart.SyncViewport();
  const double nominal = NominalScale(viewport);
  chart.SetRefreshInterval(RefreshIntervalForScale(nominal));
  HandViewToAisClient(viewport, nominal);
  if (OwnShip::Instance().follow_mode.load() == 1) FollowOwnShip(viewport);
}

PointD MapViewCentre() { return MainChart().SyncViewport().GetCenter(false); }

// Larger denominators mean a smaller-scale view, which is refreshed less often. A limit belongs to
// the slower step: 100000 gives 2000 ms, 99999 gives 1000 ms.
int32_t RefreshIntervalForScale(double nominalScale) {
  if (nominalScale >= 500000) return 5000;
  if (nominalScale >= 100000) return 2000;
  return 1000;
}

void ResetMapView() {
  Chart& chart = MainChart();
  // The chart is made inactive before its lists are emptied. They must be empty because the next
  // PaintMap builds the whole layer stack again.
  chart.SetActive(false);
  chart.LayerList().Clear();
  chart.InteractiveLayerList().Clear();
  ViewNotCreated() = true;
  GetMapNavigation() = MapNavigation{};
}

// Changes the pixel size while keeping the chart's scale and centre. Before the first paint there
// is no view to preserve, so only the size is set.
void ApplyUnitScale(float mmPerPixel) {
  if (ViewNotCreated()) {
    SetEnginePixelSize(mmPerPixel);
    return;
  }
  const PointD centre = MapViewCentre();
  const float old = GetPixelSizeMm();
  SetEnginePixelSize(mmPerPixel);
  // The size is read back because the setter may leave it unchanged, and then no zoom may follow.
  // Going from 0.25 to 0.125 mm zooms by 2, so a map distance keeps its length in millimetres.
  const float now = GetPixelSizeMm();
  if (now > 0 && std::fabs(old - now) > 1e-9f) MainChart().ZoomBy(double(old) / now);
  MainChart().CenterOn(centre.x, centre.y, false);
}

void SetSymbolScale(float scale) {
  // Values outside 0.1 to 5.0 are ignored, not clamped, so the previous scale stays; both limits
  // are accepted.
  if (scale < 0.1f || scale > 5.0f) return;
  DisplaySettings::Instance().SetSymbolScale(scale);
}

void SetFontScale(float scale) {
  if (scale < 0.1f || scale > 5.0f) return;
  DisplaySettings::Instance().SetFontScale(scale);
}

int32_t GetDisplayCategory() { return DisplaySettings::Instance().GetCategoryMode(); }
// Only the low eight bits are passed on, so the category must lie within 0 to 255.
void SetDisplayCategory(int32_t category) { DisplaySettings::Instance().SetCategoryMode(uint8_t(category)); }

void SetDepthSettings(bool twoShades, float safetyDepth, float shallowContour, float safetyContour, float deepContour) {
  DisplaySettings& s = DisplaySettings::Instance();
  s.SetTwoShades(twoShades);
  s.SetSafetyDepth(safetyDepth);
  s.SetShallowContour(shallowContour);
  s.SetSafetyContour(safetyContour);
  s.SetDeepContour(deepContour);
}

void SetSymbolStyles(bool simplified, bool symbolized) {
  DisplaySettings& s = DisplaySettings::Instance();
  s.SetPointSymbolStyle(simplified);
  s.SetBoundaryStyle(symbolized);
}

void SetTextGroups(bool importantText, bool otherText, bool lightDescriptions) {
  DisplaySettings& s = DisplaySettings::Instance();
  s.SetShowImportantText(importantText);
  s.SetShowOtherText(otherText);
  s.SetShowLightDescriptions(lightDescriptions);
}

void SetCellOutlinesHidden(bool hide) {
  Chart& chart = MainChart();
  // The flags are changed while the chart is inactive. The earlier state is remembered so that a
  // chart that was already inactive is not switched on here.
  const bool active = chart.IsActive();
  if (active) chart.SetActive(false);
  chart.SetCellOutlineFlags(!hide, false);
  if (active) chart.SetActive(true);
}

void ApplyDownMode(uint8_t mode) { SetDownMode(mode); }

std::string GetAppVersion() { return CORVANE_VERSION; }

int64_t GetUnixTime(int64_t* out) {
  const std::time_t now = std::time(nullptr);
  // A failed clock read gives -1, both in the result and in the optional output.
  const int64_t seconds = now == std::time_t(-1) ? -1 : int64_t(now);
  if (out) *out = seconds;
  return seconds;
}

}  // namespace Vantir
