// The composition root of the program: the one place that links every subsystem and hands the later
// subsystems' layers, widgets and hooks to the application shell before it starts.
//
// A new subsystem's registration goes into RegisterProgramParts() below, not into main.cpp: main.cpp
// keeps only the entry point (signals, the application, the screen-size question, the screenshot
// mode), so that the tests can build the very main window the program shows.
#include "dialogs/program_parts.h"

#include <memory>
#include <string>
#include <utility>

#include "shiplayers/own_ship_layer.h"
#include "shiplayers/pre_ship_layer.h"
#include "shiplayers/ruler_layer.h"
#include "ais/ship_static_lookup.h"
#include "app/engine_lifecycle.h"
#include "app/engine_tick.h"
#include "app/main_ui.h"
#include "app/map_layers.h"
#include "app/root_handlers.h"
#include "app/status_captions.h"
#include "dialogs/chrome_registration.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/monitoring_forms.h"
#include "dialogs/monitoring_registration.h"
#include "dialogs/region_tools.h"
#include "dialogs/settings_registration.h"
#include "dialogs/ship_panels_registration.h"
#include "dialogs/ship_playback_entry.h"
#include "dialogs/ship_search_registration.h"
#include "dialogs/toolbar_services.h"
#include "marks/mark_picking.h"
#include "marks/marks_startup.h"
#include "services/area_drawing.h"
#include "services/area_layers.h"
#include "services/online_map_presets.h"
#include "services/tide_layer.h"
#include "services/track_layers.h"
#include "services/web_map_manager.h"

namespace Vantir {

namespace {

// The layers of the server data services in their places of the chart's layer stack.
void RegisterServiceLayers() {
  RegisterMapLayer(MapLayerSlot::kSelectedFeature, [] { return std::make_shared<SelFeatureLyr>(); });
  RegisterMapLayer(MapLayerSlot::kQueryArea, [] { return std::make_shared<OP::QueryAreaLayer>(); });
  RegisterMapLayer(MapLayerSlot::kTrack, [] { return std::make_shared<OP::TrackLayer>(); });
  RegisterMapLayer(MapLayerSlot::kTide, [] { return std::make_shared<OP::TideLayer>(); });
  RegisterMapLayer(MapLayerSlot::kPlayback, [] { return std::make_shared<OP::PlaybackLayer>(); });
}

// The own-ship overlays of the AIS targets in their places.
void RegisterOwnShipLayers() {
  RegisterMapLayer(MapLayerSlot::kRuler, [] { return std::make_shared<RulerLayer>(); });
  RegisterMapLayer(MapLayerSlot::kPredictedShip, [] { return std::make_shared<PreShipLayer>(); });
  RegisterMapLayer(MapLayerSlot::kOwnShip, [] { return std::make_shared<OwnShipLayer>(); });
}

// The online base maps: their drawing in the chart views, the retry of failed tile downloads on the
// engine tick, and the presets the stored choice applies. Their sources go (tiles written back)
// before the engine stops.
void RegisterWebMaps() {
  GetOnlineMapChoice() = {ShowSatelliteTiles, ShowRoadTiles, HideWebTiles};
  RegisterEngineExtension(
      [] {
        InstallWebMapDrawing();
        SetWebMapNewTilesCheck([] { return WebMapManager::Instance().RedrawAfterFailures(); });
      },
      [] {
        SetWebMapNewTilesCheck(nullptr);
        RemoveWebMapSource(kRoadMapName);
        RemoveWebMapSource(kSatelliteMapName);
        UninstallWebMapDrawing();
      });
}

// A ship clicked on the chart whose name is not known yet is looked up in the ship static data.
void RegisterShipLookup() { GetRootHandlerHooks().lookupShipStatic = [](int32_t mmsi) { LookupShipStatic(mmsi); }; }

// The main toolbar's "标绘" opens the plot list of the user marks.
void RegisterPlotListPanel() {
  UI::ToolbarServices services = UI::GetToolbarServices();
  services.plotList = MakePlotListPanel;
  UI::SetToolbarServices(std::move(services));
}

}  // namespace

void RegisterProgramParts() {
  RegisterOwnShipLayers();
  RegisterShipLookup();
  RegisterServiceLayers();
  UI::RegisterWindowChrome([](int32_t item, uiWindow& root, std::string* caption, bool* alert) {
    return StatusCaption(StatusItem(item), root, caption, alert);
  });
  RegisterUserMarks();
  RegisterPlotListPanel();
  RegisterCommonDialogs();
  UI::RegisterMonitoringPanels();
  UI::RegisterShipPanels();
  UI::RegisterShipPlayback();
  UI::RegisterSettings();
  UI::RegisterMonitoringForms();
  RegisterAreaDrawing();
  UI::RegisterRegionTools();
  UI::RegisterShipSearchPanels();
  RegisterWebMaps();
}

}  // namespace Vantir
