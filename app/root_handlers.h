// The input handlers of the root view (the chart area behind every panel): panning, zooming and
// turning the main chart, the distance ruler, picking ships and monitored areas, the dispatch of
// clicks and double clicks, the own-ship lock, and the 10 ms tick that drives the server poll, the
// engine, the reload of an emptied correction list and the repaint. The drawing and mark-editing
// branches and the panels the handlers open belong to later subsystems, which register them here.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/value_types.h"
#include "ui/core/ui_point.h"

namespace Vantir {

class Canvas;
class CCorvaneDlg;
class uiView;
class uiWindow;

// Installs the twelve handlers on the root view of `root` (draw, wheel, drag, right down, move,
// pinch, up, down, click, double click, two-finger tap, tick). The tick also keeps the window's
// watch of the AIS server feed (FeedWatch), which toasts its loss and its return.
void InstallRootHandlers(CCorvaneDlg& dialog, uiWindow& root);

// The handlers themselves (x, y in root-window pixels).
void OnRootDraw(CCorvaneDlg& dialog, uiWindow& root, uiView* view, Canvas* canvas);
void OnRootWheel(CCorvaneDlg& dialog, float x, float y, int16_t delta);
void OnRootDrag(CCorvaneDlg& dialog, uint32_t phase, const uiDragData& data);
void OnRootRightDown(CCorvaneDlg& dialog, float x, float y);
void OnRootMove(CCorvaneDlg& dialog, uiWindow& root, float x, float y);
void OnRootPinch(CCorvaneDlg& dialog, uint32_t phase, const uiPinchData& data);
void OnRootClick(CCorvaneDlg& dialog, uiWindow& root, float x, float y);
void OnRootDoubleClick(CCorvaneDlg& dialog, uiWindow& root, float x, float y);
void OnRootTwoFingerTap(CCorvaneDlg& dialog);
void OnRootTick(CCorvaneDlg& dialog, uiWindow& root);

// While the own-ship lock is on, the own ship's screen point becomes the lock anchor.
void UpdateFollowAnchor(CCorvaneDlg& dialog);

// ---- what later subsystems plug in ----
struct RootHandlerHooks {
  // The server data poll, first step of every tick.
  std::function<void()> pollServerData;
  // Pointer down and up over the chart (mark vertex drags).
  std::function<void(CCorvaneDlg&, float x, float y)> onDown;
  std::function<void(CCorvaneDlg&, uiWindow&, float x, float y)> onUp;
  // A drag that began on an edited mark's vertex (draggedVertex set) moved: the vertex follows.
  std::function<void(CCorvaneDlg&)> vertexDragged;
  // The click branches of drawing and mark editing; each returns true when it took the click.
  std::function<bool(CCorvaneDlg&, uiWindow&, float x, float y)> drawingClick;
  std::function<bool(CCorvaneDlg&, uiWindow&, float x, float y)> editingClick;
  // A click on a camera marker opens that camera; true when the click hit one.
  std::function<bool(CCorvaneDlg&, uiWindow&, float x, float y)> cameraClick;
  // The double-click branches that finish a drawing; true ends the handler.
  std::function<bool(CCorvaneDlg&, uiWindow&, float x, float y)> drawingDoubleClick;
  // The double click that finishes a query region drawn for the region tools; true ends the handler.
  std::function<bool(CCorvaneDlg&, uiWindow&, float x, float y)> queryRegionDoubleClick;
  // A click that hit no ship: picks the monitored area and the mark under the point.
  std::function<void(CCorvaneDlg&, uiWindow&, float x, float y)> pickArea;
  // After the area pick: picks the user mark under the point for the mark panels.
  std::function<void(CCorvaneDlg&, uiWindow&, float x, float y)> pickMark;
  // A double click while not editing marks: opens the rule form of the area under the point.
  std::function<void(CCorvaneDlg&, uiWindow&, float x, float y)> openAreaRules;
  // Ends mark editing (a double click while editing); true when editing was on.
  std::function<bool(CCorvaneDlg&)> endMarkEditing;
  // Opens the ship information form near the ship at `point` drawn in the box `ship` (root-window
  // pixels), clear of that box.
  std::function<void(CCorvaneDlg&, uiWindow&, PointD point, const RectD& ship)> openShipInfo;
  // Called with the MMSI of a clicked ship (set by the playback panels while they exist).
  std::function<void(int32_t mmsi)> shipPicked;
  // Called when the tick switches the own-ship lock off.
  std::function<void()> ownShipLockReleased;
  // Asks for a ship's static data when its name is not known.
  std::function<void(int32_t mmsi)> lookupShipStatic;
};
RootHandlerHooks& GetRootHandlerHooks();

// Opens (or moves) the ship information form beside the focused ship; nothing without one.
void OpenShipInfo(CCorvaneDlg& dialog);

}  // namespace Vantir
