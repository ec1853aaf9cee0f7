// The root view's handlers: chart navigation, ruler, picking, the tick.
#include "app/root_handlers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "app/feed_watch.h"
#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/root_parts.h"
#include "chartdata/correction_list.h"
#include "render/frame/chart.h"
#include "render/overlays/cursor_layer.h"
#include "render/canvas/display_units.h"
#include "render/overlays/ruler.h"
#include "ui/core/ui_view.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

constexpr float kWheelIn = 1.2f;
constexpr float kWheelOut = 0.9f;
constexpr double kWheelNotch = 120.0;
constexpr double kDoubleClickZoom = 1.1;
constexpr double kTwoFingerTapZoom = 0.9;
// Half the extent taken for a ship whose outline is not known (a replayed own ship): about its
// symbol's size.
constexpr double kShipMarkMm = 5;

// The own ship's projected position (1.7e308 when it has none).
PointD OwnShipMapPoint() {
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  return PointD{own.record.x, own.record.y};
}

// The own-ship lock is released when a drag has carried the own ship out of the visible chart
// (the area below the main toolbar).
void CheckOwnShipLock(uiWindow& root) {
  MapNavigation& nav = GetMapNavigation();
  const PointD own = OwnShipMapPoint();
  const Viewport viewport = MainChart().SyncViewport();
  double sx, sy;
  viewport.MapToScreenD(own.x, own.y, &sx, &sy);
  RectI visible = viewport.GetScreenRect();
  if (const uiView* toolbar = root.FindView(kMainToolbarId)) {
    visible.top += int32_t(toolbar->GetFrameRect().bottom - toolbar->GetFrameRect().top);
  }
  const bool inside = sx >= visible.left && sx <= visible.right && sy >= visible.top && sy <= visible.bottom;
  if (inside || !nav.dragInProgress) return;
  nav.ownShipLock = false;
  if (GetRootHandlerHooks().ownShipLockReleased) GetRootHandlerHooks().ownShipLockReleased();
}

}  // namespace

RootHandlerHooks& GetRootHandlerHooks() {
  static RootHandlerHooks hooks;
  return hooks;
}

void UpdateFollowAnchor(CCorvaneDlg&) {
  MapNavigation& nav = GetMapNavigation();
  if (!nav.ownShipLock) return;
  const PointD own = OwnShipMapPoint();
  double sx, sy;
  MainChart().SyncViewport().MapToScreenD(own.x, own.y, &sx, &sy);
  nav.ownShipAnchor = PointD{sx, sy};
}

void OnRootDraw(CCorvaneDlg&, uiWindow& root, uiView* view, Canvas* canvas) {
  const RectF frame = view->GetFrameRect();
  // The toolbar and the status bar lie over the chart's top and bottom edges.
  const uiView* toolbar = root.FindView(kMainToolbarId);
  const uiView* status = root.FindView(kStatusBarId);
  const float top = toolbar && toolbar->visibility == uiView::kShown ? toolbar->GetFrameRect().bottom - frame.top : 0;
  const float bottom = status && status->visibility == uiView::kShown ? frame.bottom - status->GetFrameRect().top : 0;
  MainChart().SetCoveredEdges(top, bottom);
  PaintMap(canvas, int32_t(frame.right - frame.left), int32_t(frame.bottom - frame.top));
}

void OnRootWheel(CCorvaneDlg& dialog, float x, float y, int16_t delta) {
  if (delta == 0) return;
  // Every notch (120) counts, however many one message carries, and a fine wheel's part of a notch
  // counts in part. The zoom keeps the exact pointer position in place, not its whole pixel: at a
  // small scale a pixel's fraction is kilometres, and the zoom multiplies the error.
  const double notches = std::abs(int32_t(delta)) / kWheelNotch;
  const double factor = std::pow(double(delta > 0 ? kWheelIn : kWheelOut), notches);
  MainChart().ZoomAt(factor, double(x), double(y), true);
  UpdateFollowAnchor(dialog);
}

void OnRootDrag(CCorvaneDlg& dialog, uint32_t phase, const uiDragData& data) {
  if (dialog.draggedVertex != -1) {
    if (GetRootHandlerHooks().vertexDragged) GetRootHandlerHooks().vertexDragged(dialog);
    return;
  }
  const double dx = std::trunc(data.current.x - data.previous.x);
  const double dy = std::trunc(data.current.y - data.previous.y);
  // A step that moved by less than a pixel, as the release where the last move ended, leaves the
  // view as it is: a pan by nothing would still wake the render thread, cut short the frame it is
  // drawing and ask for another of the same view.
  if (dx != 0 || dy != 0) MainChart().PanBy(dx, dy);
  MapNavigation& nav = GetMapNavigation();
  if (phase == 0) {
    nav.dragInProgress = true;
  } else if (phase == 1) {
    UpdateFollowAnchor(dialog);
  } else if (phase == 2) {
    UpdateFollowAnchor(dialog);
    nav.dragInProgress = false;
  }
}

void OnRootRightDown(CCorvaneDlg&, float, float) {
  if (IsRulerMode()) RemoveLastRulerPoint();
}

void OnRootMove(CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
  if (GetAppConfig().mouseTracking) CursorFlag().store(true);
  (void)dialog;
  if (IsRulerMode()) {
    RemoveLastRulerPoint();
    AddRulerPoint(int32_t(x), int32_t(y));
  }
  root.Invalidate();
}

void OnRootPinch(CCorvaneDlg& dialog, uint32_t phase, const uiPinchData& data) {
  const GestureTrack& before = phase == 0 ? data.start : data.previous;
  double factor = 1.0;
  if (data.scaling) {
    const float previous = before.Length();
    const float current = data.current.Length();
    if (previous != 0 && current != 0) factor = double(current) / double(previous);
  }
  int32_t delta = 0;
  if (data.rotating) delta = before.AngleCentiDegrees() - data.current.AngleCentiDegrees();
  if (factor != 1.0 || delta != 0) {
    const double mx = (data.current.first.x + data.current.second.x) / 2.0;
    const double my = (data.current.first.y + data.current.second.y) / 2.0;
    MainChart().ZoomRotateAt(factor, delta, mx, my, true);
  }
  UpdateFollowAnchor(dialog);
}

void OnRootClick(CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
  RootHandlerHooks& hooks = GetRootHandlerHooks();
  if (IsRulerMode()) {
    AddRulerPoint(int32_t(x), int32_t(y));
    return;
  }
  if (hooks.drawingClick && hooks.drawingClick(dialog, root, x, y)) return;
  if (hooks.editingClick && hooks.editingClick(dialog, root, x, y)) return;
  if (hooks.cameraClick && hooks.cameraClick(dialog, root, x, y)) return;
  const int32_t mmsi = PickShipAt(x, y);
  if (mmsi != int32_t(0x7FFFFFFF)) {
    if (ShipNameById(mmsi).empty() && hooks.lookupShipStatic) hooks.lookupShipStatic(mmsi);
    OpenShipInfo(dialog);
    if (hooks.shipPicked) hooks.shipPicked(mmsi);
    return;
  }
  if (hooks.pickArea) hooks.pickArea(dialog, root, x, y);
  if (hooks.pickMark) hooks.pickMark(dialog, root, x, y);
}

void OnRootDoubleClick(CCorvaneDlg& dialog, uiWindow& root, float x, float y) {
  RootHandlerHooks& hooks = GetRootHandlerHooks();
  if (IsRulerMode()) {
    SetRulerMode(false);
    ClearRulerPoints();
    return;
  }
  if (hooks.drawingDoubleClick && hooks.drawingDoubleClick(dialog, root, x, y)) return;
  if (hooks.queryRegionDoubleClick && hooks.queryRegionDoubleClick(dialog, root, x, y)) return;
  if (hooks.endMarkEditing && hooks.endMarkEditing(dialog)) {
    MainChart().Invalidate(false);
    return;
  }
  if (hooks.openAreaRules) hooks.openAreaRules(dialog, root, x, y);
  MainChart().ZoomBy(kDoubleClickZoom);
}

void OnRootTwoFingerTap(CCorvaneDlg& dialog) {
  MainChart().ZoomBy(kTwoFingerTapZoom);
  UpdateFollowAnchor(dialog);
}

void OnRootTick(CCorvaneDlg& dialog, uiWindow& root) {
  if (GetRootHandlerHooks().pollServerData) GetRootHandlerHooks().pollServerData();
  EngineTick();
  bool repaint = root.TakeDirtyFlag();
  // The chart's frames come only when something on them changes: a new report of the own ship,
  // drawn at every paint, asks for a paint of its own.
  static uint64_t ownReports = 0;
  if (const uint64_t reports = OwnShip::Instance().reports.load(); reports != ownReports) {
    ownReports = reports;
    repaint = true;
  }
  // A correction list emptied by a change of "correct.lst" is read again here.
  if (CorrectionList::Instance().Reload()) repaint = true;
  if (MainChart().TakeFrameReady()) repaint = true;
  if (repaint) dialog.HostWindow().Invalidate();
  CheckOwnShipLock(root);
}

void OpenShipInfo(CCorvaneDlg& dialog) {
  std::vector<int32_t> vector;
  if (!OwnShipVector(&vector) || vector.size() < 3) return;
  double x, y;
  GetMercator().Forward(vector[1] / 1e6, vector[2] / 1e6, &x, &y);
  const Viewport& view = MainChart().SyncViewport();
  double sx, sy;
  view.MapToScreenD(x, y, &sx, &sy);
  const double mark = kShipMarkMm / GetPixelSizeMm();
  RectD ship{sx - mark, sy - mark, sx + mark, sy + mark};
  // A long hull at a large scale reaches well beyond its reported point: the form keeps clear of
  // all of it.
  RectI hull;
  if (ShipStore::Instance().FocusedScreenBox(view, GetPixelSizeMm(), GetMercator(), &hull)) {
    ship = RectD{std::min(ship.left, double(hull.left)), std::min(ship.top, double(hull.top)),
                 std::max(ship.right, double(hull.right)), std::max(ship.bottom, double(hull.bottom))};
  }
  if (GetRootHandlerHooks().openShipInfo) {
    GetRootHandlerHooks().openShipInfo(dialog, dialog.Root(), PointD{sx, sy}, ship);
  }
}

void InstallRootHandlers(CCorvaneDlg& dialog, uiWindow& root) {
  uiGroup* view = root.Root();
  CCorvaneDlg* d = &dialog;
  uiWindow* r = &root;
  view->onDraw = [d, r](uiView* v, Canvas* canvas) { OnRootDraw(*d, *r, v, canvas); };
  view->onWheel = [d](uiView*, float x, float y, int16_t delta) { OnRootWheel(*d, x, y, delta); };
  view->onDrag = [d](uiView*, uint32_t phase, const uiDragData& data) { OnRootDrag(*d, phase, data); };
  view->onRightDown = [d](uiView*, float x, float y) { OnRootRightDown(*d, x, y); };
  view->onMove = [d, r](uiView*, float x, float y) { OnRootMove(*d, *r, x, y); };
  view->onPinch = [d](uiView*, uint32_t phase, const uiPinchData& data) { OnRootPinch(*d, phase, data); };
  view->onUp = [d, r](uiView*, float x, float y) {
    if (GetRootHandlerHooks().onUp) GetRootHandlerHooks().onUp(*d, *r, x, y);
  };
  view->onDown = [d](uiView*, float x, float y) {
    if (GetRootHandlerHooks().onDown) GetRootHandlerHooks().onDown(*d, x, y);
  };
  view->onClick = [d, r](uiView*, float x, float y) { OnRootClick(*d, *r, x, y); };
  view->onDoubleClick = [d, r](uiView*, float x, float y) { OnRootDoubleClick(*d, *r, x, y); };
  view->onTwoFingerTap = [d](uiView*, const uiPoint*) { OnRootTwoFingerTap(*d); };
  // The window's own watch of the AIS feed, told on its tick.
  view->onTick = [d, r, feed = std::make_shared<FeedWatch>()](uiView*) {
    OnRootTick(*d, *r);
    feed->Tick(*r);
  };
}

}  // namespace Vantir
