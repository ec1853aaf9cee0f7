// The road-map and satellite presets, their configuration, and the chart changes that let the
// tiles show through.
#include "services/online_map_presets.h"

#include <set>

#include "chartdata/s57_catalogue.h"
#include "foundation/text_convert.h"
#include "net/remote_settings.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "services/web_map_manager.h"

namespace Vantir {
namespace {

// Turns the road and satellite presets into web tile sources and switches chart views between
// them. PresetSource reads a source through the configuration keys in a PresetKeys row;
// ShowPresetOn hides land, drops the other preset, turns on the view's web map and registers the
// source. Sources and display settings are reached through process-wide instances, while the
// web-map flags are set per view.
constexpr const char* kWorldCell = "world";

struct PresetKeys {
  const char* name;
  const char* host;
  const char* scheme;
  const char* port;
  const char* subdomains;
  const char* urlTemplate;
  const char* defaultTemplate;
};

constexpr PresetKeys kRoadKeys{kRoadMapName,          kRoadMapHostKey,     kRoadMapSchemeKey, kRoadMapPortKey,
                               kRoadMapSubdomainsKey, kRoadMapTemplateKey, "/road/%z/%x/%y.png"};
constexpr PresetKeys kSatelliteKeys{kSatelliteMapName,          kSatelliteMapHostKey,     kSatelliteMapSchemeKey,
                                    kSatelliteMapPortKey,       kSatelliteMapSubdomainsKey, kSatelliteMapTemplateKey,
                                    "/satellite/%z/%x/%y.jpg"};

WebMapSource PresetSource(const PresetKeys& keys) {
  WebMapSource source;
  source.name = keys.name;
  source.host = ReadSettingText(keys.host, "127.0.0.1");
  std::string scheme = ReadSettingText(keys.scheme, "http");
  // Lower-cases ASCII letters so that "HTTPS" also matches; a scheme other than https is treated
  // as plain http.
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  source.secure = scheme == "https";
  // The scheme must be settled first, because it picks the fallback port: 443 for https, otherwise
  // 80.
  source.port = ReadSettingPort(keys.port, source.secure ? 443 : 80);
  SplitString(ReadSettingText(keys.subdomains, ""), ",", true, source.subdomains);
  source.urlTemplate = ReadSettingText(keys.urlTemplate, keys.defaultTemplate);
  source.gcjOffset = true;
  source.minZoom = 1;
  source.maxZoom = 20;
  return source;
}

// Shows `preset` on the view in place of the other preset.
void ShowPresetOn(Chart& view, const PresetKeys& preset, const PresetKeys& other, bool add) {
  HideLandAndWorld();
  RemoveWebMapSource(other.name);
  // A view already showing a web map keeps its flags, so changing from road to satellite just
  // exchanges the sources.
  if (!view.IsWebMapShown()) {
    view.SetWebMapFlags(true, true);
    view.SetActive(true);
  }
  if (add) {
    WebMapSource source = PresetSource(preset);
    // The source is built from the configuration on each call, so changed settings take effect the
    // next time the preset is shown.
    WebMapManager::Instance().Add(source, true);
  }
  view.Invalidate(true);
}

void RemovePresets() {
  RemoveWebMapSource(kRoadMapName);
  RemoveWebMapSource(kSatelliteMapName);
}

}  // namespace

WebMapSource RoadMapSource() { return PresetSource(kRoadKeys); }
WebMapSource SatelliteMapSource() { return PresetSource(kSatelliteKeys); }

void ShowRoadTiles() { ShowPresetOn(MainChart(), kRoadKeys, kSatelliteKeys, true); }
void ShowSatelliteTiles() { ShowPresetOn(MainChart(), kSatelliteKeys, kRoadKeys, true); }

void HideWebTiles() {
  Chart& view = MainChart();
  if (!view.IsWebMapShown()) return;
  RemovePresets();
  ShowLandAndWorld();
  view.SetWebMapFlags(false, true);
  view.Invalidate(true);
}

void ShowRoadTilesOn(Chart& view, bool add) { ShowPresetOn(view, kRoadKeys, kSatelliteKeys, add); }
void ShowSatelliteTilesOn(Chart& view, bool add) { ShowPresetOn(view, kSatelliteKeys, kRoadKeys, add); }

// Leaves DisplaySettings alone, unlike HideWebTiles: land areas and the world cell stay as they
// are until ShowLandAndWorld is called.
void HideWebTilesOn(Chart& view) {
  if (!view.IsWebMapShown()) return;
  RemovePresets();
  view.SetWebMapFlags(false, true);
  view.Invalidate(true);
}

void HideLandAndWorld() {
  SetLandAreasVisible(false);
  DisplaySettings::Instance().SetHiddenCells({kWorldCell});
}

void ShowLandAndWorld() {
  SetLandAreasVisible(true);
  DisplaySettings::Instance().SetHiddenCells({});
}

void SetLandAreasVisible(bool visible) {
  DisplaySettings::ScaleOverrides overrides;
  const int32_t land = ObjectCodeForAcronym("LNDARE");
  // Code 0 counts as an unknown acronym and leaves the overrides empty. Otherwise primitives 1, 2
  // and 3 each get an entry, 0 to show or -1 to hide.
  if (land != 0)
    for (int32_t primitive = 1; primitive <= 3; ++primitive) overrides[{land, primitive}] = visible ? 0 : -1;
  DisplaySettings::Instance().SetScaleOverrides(overrides);
}

bool RemoveWebMapSource(const std::string& name) { return WebMapManager::Instance().Remove(name, false); }

}  // namespace Vantir
