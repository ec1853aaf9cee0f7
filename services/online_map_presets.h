// The online base maps the operator chooses between: a road map, satellite imagery, or none. A
// preset registers its web tile source (beneath the chart), switches the web-map background of a
// chart view on or off, and hides the chart's land areas and "world" cell while tiles show.
//
// Where the tiles come from is configuration: each preset's host, scheme, port, subdomains and URL
// template are keys of the configuration store, with defaults on this machine. User-interface
// thread only.
#pragma once

#include <string>

#include "services/web_map_source.h"

namespace Vantir {

class Chart;

inline constexpr const char* kRoadMapName = "road";
inline constexpr const char* kSatelliteMapName = "satellite";

// Configuration keys of the two presets.
inline constexpr const char* kRoadMapHostKey = "RoadMapHost";                // default "127.0.0.1"
inline constexpr const char* kRoadMapSchemeKey = "RoadMapScheme";            // "http" (default) or "https"
inline constexpr const char* kRoadMapPortKey = "RoadMapPort";                // default: the scheme's port
inline constexpr const char* kRoadMapSubdomainsKey = "RoadMapSubdomains";    // comma-separated, default none
inline constexpr const char* kRoadMapTemplateKey = "RoadMapUrlTemplate";     // default "/road/%z/%x/%y.png"
inline constexpr const char* kSatelliteMapHostKey = "SatelliteMapHost";
inline constexpr const char* kSatelliteMapSchemeKey = "SatelliteMapScheme";
inline constexpr const char* kSatelliteMapPortKey = "SatelliteMapPort";
inline constexpr const char* kSatelliteMapSubdomainsKey = "SatelliteMapSubdomains";
inline constexpr const char* kSatelliteMapTemplateKey = "SatelliteMapUrlTemplate";  // default "/satellite/%z/%x/%y.jpg"

// The preset sources as the configuration store describes them now.
WebMapSource RoadMapSource();
WebMapSource SatelliteMapSource();

// On the main chart view.
void ShowRoadTiles();
void ShowSatelliteTiles();
void HideWebTiles();
// On another chart view; with `add` the preset's source is registered too.
void ShowRoadTilesOn(Chart& view, bool add);
void ShowSatelliteTilesOn(Chart& view, bool add);
void HideWebTilesOn(Chart& view);

// Land areas and the "world" cell off (while tiles show) or on.
void HideLandAndWorld();
void ShowLandAndWorld();
// Scale-minimum overrides of every land-area primitive: drawn at every scale, or never.
void SetLandAreasVisible(bool visible);
// Unregisters a source and keeps its disk cache.
bool RemoveWebMapSource(const std::string& name);

}  // namespace Vantir
