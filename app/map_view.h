// The main chart view of the program: set up at the first paint of the root view (world extent,
// the layer stack, the configured centre and scale, activation and the render thread), painted at
// every repaint, its refresh interval matched to the scale, its visible area handed to the AIS
// server client, and following the own ship when asked. Also the engine-side appliers of the
// display settings that the configuration and the settings page use, and the navigation state
// that the root input handlers share with the paint (pan drag, own-ship lock and anchor).
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value_types.h"

namespace Vantir {

class Canvas;

// True until the first paint with a positive size has set the main view up.
bool IsMapViewNotCreated();
// Sets the main view up (see above).
void CreateMapView(int32_t width, int32_t height);
// The draw handler's work at every repaint; nothing on a null canvas or a size that is not positive.
void PaintMap(Canvas* canvas, int32_t width, int32_t height);
// The map point (metres) at the centre of the main view.
PointD MapViewCentre();
// The refresh interval of the main view at a nominal scale 1:N.
int32_t RefreshIntervalForScale(double nominalScale);
// Tears the view state down again (tests): the view inactive, its layers released, not created.
void ResetMapView();

// ---- navigation state shared with the root input handlers ----
struct MapNavigation {
  bool dragInProgress = false;  // a pan drag of the root view is in progress
  bool ownShipLock = false;     // the view keeps the own ship at ownShipAnchor
  PointD ownShipAnchor;         // screen pixels
  int64_t lastFollowTime = 0;   // Unix seconds of the last follow step
};
MapNavigation& GetMapNavigation();

// ---- display appliers ----
// Millimetres per pixel: before the view exists only the engine pixel size; afterwards the chart
// keeps its scale 1:N and its centre.
void ApplyUnitScale(float mmPerPixel);
// Values outside 0.1 .. 5 are ignored.
void SetSymbolScale(float scale);
void SetFontScale(float scale);
int32_t GetDisplayCategory();
void SetDisplayCategory(int32_t category);
void SetDepthSettings(bool twoShades, float safetyDepth, float shallowContour, float safetyContour, float deepContour);
void SetSymbolStyles(bool simplified, bool symbolized);
void SetTextGroups(bool importantText, bool otherText, bool lightDescriptions);
void SetCellOutlinesHidden(bool hide);
void ApplyDownMode(uint8_t mode);

// "major.minor.build.revision" of the program.
std::string GetAppVersion();
// Seconds since 1970 (-1 on failure), also stored through `out` when given.
int64_t GetUnixTime(int64_t* out = nullptr);

}  // namespace Vantir
