// Entry point of the program `corvane`, and the composition root: the one place that links every
// subsystem and hands the later subsystems' layers, widgets and hooks to the application shell
// before it starts.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ais/own_ship_layer.h"
#include "ais/pre_ship_layer.h"
#include "ais/ruler_layer.h"
#include "app/corvane_app.h"
#include "app/engine_lifecycle.h"
#include "app/engine_tick.h"
#include "app/main_ui.h"
#include "app/map_layers.h"
#include "app/quit_request.h"
#include "app/screenshot.h"
#include "app/status_captions.h"
#include "dialogs/chrome_registration.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/monitoring_forms.h"
#include "dialogs/region_tools.h"
#include "dialogs/monitoring_registration.h"
#include "dialogs/settings_registration.h"
#include "dialogs/ship_panels_registration.h"
#include "dialogs/ship_playback_entry.h"
#include "dialogs/ship_search_registration.h"
#include "foundation/render_handoff.h"
#include "dialogs/toolbar_services.h"
#include "marks/mark_picking.h"
#include "marks/marks_startup.h"
#include "services/area_drawing.h"
#include "services/area_layers.h"
#include "services/online_map_presets.h"
#include "services/tide_layer.h"
#include "services/track_layers.h"
#include "services/web_map_manager.h"

namespace {

using Vantir::MapLayerSlot;
using Vantir::RegisterMapLayer;

// The layers of the server data services in their places of the chart's layer stack.
void RegisterServiceLayers() {
  RegisterMapLayer(MapLayerSlot::kSelectedFeature, [] { return std::make_shared<Vantir::SelFeatureLyr>(); });
  RegisterMapLayer(MapLayerSlot::kQueryArea, [] { return std::make_shared<Vantir::OP::QueryAreaLayer>(); });
  RegisterMapLayer(MapLayerSlot::kTrack, [] { return std::make_shared<Vantir::OP::TrackLayer>(); });
  RegisterMapLayer(MapLayerSlot::kTide, [] { return std::make_shared<Vantir::OP::TideLayer>(); });
  RegisterMapLayer(MapLayerSlot::kPlayback, [] { return std::make_shared<Vantir::OP::PlaybackLayer>(); });
}

// The own-ship overlays of the AIS targets in their places.
void RegisterOwnShipLayers() {
  RegisterMapLayer(MapLayerSlot::kRuler, [] { return std::make_shared<Vantir::RulerLayer>(); });
  RegisterMapLayer(MapLayerSlot::kPredictedShip, [] { return std::make_shared<Vantir::PreShipLayer>(); });
  RegisterMapLayer(MapLayerSlot::kOwnShip, [] { return std::make_shared<Vantir::OwnShipLayer>(); });
}

// The online base maps: their drawing in the chart views, the retry of failed tile downloads on the
// engine tick, and the presets the stored choice applies. Their sources go (tiles written back)
// before the engine stops.
void RegisterWebMaps() {
  Vantir::GetOnlineMapChoice() = {Vantir::ShowSatelliteTiles, Vantir::ShowRoadTiles, Vantir::HideWebTiles};
  Vantir::RegisterEngineExtension(
      [] {
        Vantir::InstallWebMapDrawing();
        Vantir::SetWebMapNewTilesCheck([] { return Vantir::WebMapManager::Instance().RedrawAfterFailures(); });
      },
      [] {
        Vantir::SetWebMapNewTilesCheck(nullptr);
        Vantir::RemoveWebMapSource(Vantir::kRoadMapName);
        Vantir::RemoveWebMapSource(Vantir::kSatelliteMapName);
        Vantir::UninstallWebMapDrawing();
      });
}

// The main toolbar's "标绘" opens the plot list of the user marks.
void RegisterPlotListPanel() {
  Vantir::UI::ToolbarServices services = Vantir::UI::GetToolbarServices();
  services.plotList = Vantir::MakePlotListPanel;
  Vantir::UI::SetToolbarServices(std::move(services));
}

// The longest wait of the screenshot mode for the chart and the ships.
constexpr int64_t kScreenshotDeadlineMs = 60000;

}  // namespace

int main() {
  const int64_t startNs = Vantir::SteadyClockNs();
  Vantir::InstallQuitSignals();
  RegisterOwnShipLayers();
  RegisterServiceLayers();
  Vantir::UI::RegisterWindowChrome([](int32_t item, Vantir::uiWindow& root, std::string* caption) {
    return Vantir::StatusCaption(Vantir::StatusItem(item), root, caption);
  });
  Vantir::RegisterUserMarks();
  RegisterPlotListPanel();
  Vantir::RegisterCommonDialogs();
  Vantir::UI::RegisterMonitoringPanels();
  Vantir::UI::RegisterShipPanels();
  Vantir::UI::RegisterShipPlayback();
  Vantir::UI::RegisterSettings();
  Vantir::UI::RegisterMonitoringForms();
  Vantir::RegisterAreaDrawing();
  Vantir::UI::RegisterRegionTools();
  Vantir::UI::RegisterShipSearchPanels();
  RegisterWebMaps();

  Vantir::CCorvaneApp app;
  Vantir::UI::RegisterScreenSizeQuestion(app);
  if (const char* path = std::getenv("CORVANE_SCREENSHOT"); path && *path) {
    app.afterPump = Vantir::ScreenshotWhenShown(path, true, kScreenshotDeadlineMs, startNs);
  }
  return app.Run();
}
