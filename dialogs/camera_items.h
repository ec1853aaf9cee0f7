// Camera markers on the chart: CameraItem is one camera of a camera layer, CameraLayer the overlay
// layer kind that holds them (recognised in the main chart's interactive layer list by its layer
// id 2000), and HitTestCameraItems finds the marker under a click. No layer of the program holds
// cameras yet; a source of cameras adds a CameraLayer to the interactive list and fills it.
//
// UI thread only: the items are set and read where the layer is clicked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/frame/tracking_layer.h"

namespace Vantir {

struct Mercator;
struct Viewport;

inline constexpr int32_t kCameraLayerId = 2000;
// Markers cannot be clicked at smaller scales than 1:1,000,000.
inline constexpr double kCameraClickMaxScale = 1000000;
// Half the side of a marker's click box, in millimetres on the screen.
inline constexpr double kCameraHitHalfSizeMm = 10;

struct CameraItem {
  int32_t code = 0;
  std::string name;  // UTF-8; the dialog's title
  std::string site;  // three further texts the camera source keeps
  std::string device;
  std::string channel;
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  std::string description;  // handed to the video player as it stands
};

class CameraLayer : public TrackingLayer {
 public:
  int32_t LayerId() const override { return kCameraLayerId; }
  // The markers in display order.
  std::vector<CameraItem> items;
};

// The first item of the layer whose box of 2 x 10 mm around its screen position (edges included)
// holds the click (x, y in the viewport's screen pixels): `found` is emptied and gets a copy of it,
// and the result is true. False when none does, and false without touching `found` at scales
// smaller than 1:1,000,000.
bool HitTestCameraItems(const CameraLayer& layer, const Viewport& viewport, const Mercator& mercator,
                        float pixelSizeMm, float x, float y, std::vector<CameraItem>& found);

}  // namespace Vantir
