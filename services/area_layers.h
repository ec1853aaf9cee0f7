// Two layers that outline an area of interest in the same grey: QueryAreaLayer (interactive), the
// polygon or rectangle the region tools work on, and SelFeatureLyr (frame layer), the monitored area
// selected in the monitored-area panels. The selected area is read through JsonFeatures, which hands
// out a shared reference, so a rebuild of the list on the user-interface thread never pulls the
// record from under the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/value_types.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

struct Feature;

// Index of the selected monitored area in the JsonFeatures list; -1 when none. Any thread.
std::atomic<int32_t>& SelectedAreaIndex();

inline constexpr Color kAreaOutline{90, 90, 89, 255};
inline constexpr Color kAreaFill{102, 102, 102, 80};

class SelFeatureLyr : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // Another area selected, or the selected one's record replaced, since the last frame.
  bool ChangedSinceLastFrame() override;
  // The drawing itself (the chart view is not needed).
  void DrawArea(Canvas& canvas, const Viewport& viewport);

 private:
  // The selected area and its record as the last frame drew them (render thread).
  bool drawn_ = false;
  int32_t drawnIndex_ = -1;
  std::shared_ptr<const Feature> drawnArea_;
};

namespace OP {

class QueryAreaLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  void DrawQuery(Canvas& canvas, const Viewport& viewport);
};

}  // namespace OP
}  // namespace Vantir
