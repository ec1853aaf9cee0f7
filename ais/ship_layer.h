// The ship layer: the live targets of a target store drawn into every frame of a chart view. By the
// frame's scale: beyond 1:1,000,000 the compact positions as dots; to 1:50,000 every ship with a full
// record as a triangle; closer in, hulls (or triangles for ships short on the screen) with past
// tracks, heading lines, turn indicators, course vectors and labels. Ships are coloured by pilot
// plan, ship group, alert rule and ship type, their fill fading with the age of their last report;
// the focused target gets corner brackets. Aids to navigation are not drawn here. Each draw first
// brings the shoreline cache of the own ship's chart cell up to date.
//
// A frame layer: the chart view's render thread calls Draw, and the layer's own painter, clipper
// and text drawer belong to that thread. The store's mutex is taken once per ship, only while the
// ship's values are copied, so the feeds are never held up for a frame (the dots band holds it for
// its walk over the positions, but not while it draws them). Long walks stop when the render thread is asked to pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ais/ship_label_places.h"
#include "foundation/value_types.h"
#include "render/chart_text_drawer.h"
#include "render/polygon_clipper.h"
#include "render/symbol_renderer.h"
#include "render/tracking_layer.h"

namespace Vantir {

class ShipStore;
struct ShipLayerFrame;

class ShipLayer : public TrackingLayer {
 public:
  // Draws the ships of `store`, which must outlive the layer. `interrupted` tells the walks to stop
  // early; it is the render thread's interrupt test unless a test passes its own.
  explicit ShipLayer(ShipStore& store, std::function<bool()> interrupted = {});
  ~ShipLayer() override;

  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;

  // The dots band alone (what Draw does beyond 1:1,000,000).
  void DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame);

 private:
  struct ShipCopy;
  struct HullFlags;
  struct Label {
    PointI at;
    std::string text;
  };
  struct Dot {
    PointI at;
    int32_t mmsi;
  };

  bool Interrupted() const;
  // Copies the values of ships[index] under the store's mutex. kEnd past the end of the list,
  // kOutside when the ship lies outside `query`.
  enum class CopyResult { kCopied, kOutside, kEnd };
  CopyResult CopyShip(size_t index, const RectD& query, const HullFlags* hull, const Viewport& viewport,
                      ShipCopy* out);
  // The walks; each returns the box of the focused ship's body (all zero when it was not met).
  RectI DrawSymbols(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query);
  RectI DrawHulls(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query);
  void DrawHullShip(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                    const ShipCopy& ship, RectI* selectedBox);
  void DrawMotionLines(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                       const ShipCopy& ship, PointD at, double u, double hullLengthPx, Color colour);
  void DrawLabels(Canvas& canvas, const ShipLayerFrame& frame);
  void DrawSelectionMark(const RectI& box, const ShipLayerFrame& frame);

  ShipStore& store_;
  std::function<bool()> interrupted_;
  SymbolRenderer painter_;
  PolygonClipper clipper_;
  ChartTextDrawer textDrawer_;
  std::vector<Label> labels_;  // one draw's labels
  PlacedLabels placed_;        // one draw's placed label boxes
  std::vector<Dot> dots_;      // one draw's compact positions in view
};

}  // namespace Vantir
