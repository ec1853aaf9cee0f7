// The ship layer: the live targets of a target store drawn into every frame of a chart view. By the
// frame's scale: beyond 1:1,000,000 the compact positions as dots; to 1:50,000 every ship with a full
// record as a triangle; closer in, hulls (or triangles for ships short on the screen) with past
// tracks, heading lines, turn indicators, course vectors and labels. Ships are coloured by pilot
// plan, ship group, alert rule and ship type, their fill fading with the age of their last report;
// the focused target gets corner brackets. Aids to navigation are not drawn here. Each draw first
// brings the shoreline cache of the own ship's chart cell up to date.
//
// A frame layer: the chart view's render thread calls Draw, and the layer's own painter, clipper,
// text drawer and marks belong to that thread. The marks a frame repeats (bodies, lines, dashes,
// dots, labels) are kept as stamps from frame to frame, and may be painted by a few threads at once,
// each a band of the screen (ShipMarkPainter). The store's mutex is taken
// once for each run of ships, only while their values are copied, so the feeds wait at most for one
// run's copy, never for drawing. Long walks stop when the render thread is asked to pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ais/ship_label_places.h"
#include "ais/ship_layer_frame.h"
#include "ais/ship_mark_painter.h"
#include "foundation/value_types.h"
#include "render/polygon_clipper.h"
#include "render/symbol_renderer.h"
#include "render/tracking_layer.h"

namespace Vantir {

class ShipStore;

class ShipLayer : public TrackingLayer {
 public:
  // Ships copied under one hold of the store's mutex.
  static constexpr size_t kShipsPerHold = 256;

  // Draws the ships of `store`, which must outlive the layer. `interrupted` tells the walks to stop
  // early; it is the render thread's interrupt test unless a test passes its own.
  explicit ShipLayer(ShipStore& store, std::function<bool()> interrupted = {});
  ~ShipLayer() override;

  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;

  // The dots band alone (what Draw does beyond 1:1,000,000).
  void DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame);

  // The marks kept from frame to frame.
  ShipStamps& Stamps() { return marks_.Stamps(); }
  // How many threads paint the marks of a frame, each a horizontal band of the screen (two unless
  // set). 1 paints everything on the drawing thread.
  void SetPaintBands(int32_t bands) { marks_.SetBands(bands); }
  int32_t PaintBands() const { return marks_.Bands(); }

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
  // Where a walk over the store stands: the next index, or done.
  static constexpr size_t kWalkDone = SIZE_MAX;

  bool Interrupted() const;
  // Copies the ships from index `next` on (at most kShipsPerHold indices) that lie in `query` into
  // copies_, under the store's mutex, and colours them. Returns the index to go on from.
  size_t CopyShips(size_t next, const RectD& query, const HullFlags* hull, const Viewport& viewport,
                   const ShipLayerFrame& frame);
  // The same for compact positions inside the screen, into dots_ and dotColours_; the first
  // focused one is noted in `selected`.
  size_t CopyPositions(size_t next, const Viewport& viewport, const ShipLayerFrame& frame, bool* haveSelected,
                       PointI* selected);
  // The walks; each returns the box of the focused ship's body (all zero when it was not met).
  RectI DrawSymbols(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query);
  RectI DrawHulls(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query);
  void DrawHullShip(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                    const ShipCopy& ship, RectI* selectedBox);
  void DrawTrack(const ShipLayerFrame& frame, const HullFlags& flags, const ShipCopy& ship);
  void DrawMotionLines(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                       const ShipCopy& ship, PointD at, double u, double hullLengthPx);
  void DrawLabels(const ShipLayerFrame& frame);
  void DrawSelectionMark(const RectI& box, const ShipLayerFrame& frame);

  ShipStore& store_;
  std::function<bool()> interrupted_;
  SymbolRenderer painter_;
  PolygonClipper clipper_;
  ShipMarkPainter marks_{painter_, clipper_};
  std::vector<ShipCopy> copies_;            // one run of ships
  std::vector<ShipColourItem> colours_;     // their colours
  std::vector<PointI> trackPoints_;         // their tracks on the screen
  std::vector<PointI> trackDots_;           // one track's points inside the screen
  std::vector<Dot> dots_;                   // one run of compact positions in view
  std::vector<Label> labels_;               // one draw's labels
  PlacedLabels placed_;                     // one draw's placed label boxes
};

}  // namespace Vantir
