// The interactive layer that shows the geometry being drawn or edited (MarkEditState) over the
// chart: vertex handles, the line or ring with a rubber band to the pointer, a crosshair while
// appending, the bearing and length of the leg being drawn (and a line's total length), and for a
// circle its centre, the circle and the radius being pulled.
//
// Drawn on the user-interface thread at every paint of the main window; each draw also records
// the pointer's world position in MarkEditState::cursorMap for its preview. A click or release
// puts its vertex where the pointer was then, not where the last paint saw it.
#pragma once

#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {
class Palette;
}

namespace OP {

using Vantir::Canvas;
using Vantir::Chart;
using Vantir::PointD;
using Vantir::PointF;
using Vantir::PointI;
using Vantir::Viewport;

class CObjLyr : public Vantir::TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // The drawing itself with the pointer at `pointer` (screen pixels) and `draggedVertex` the vertex
  // the pointer drags (-1 none), for the main window's paint or a test.
  void DrawEdit(Canvas& canvas, const Viewport& viewport, const PointF& pointer, int32_t draggedVertex);
  // The circle: centre dot, the circle of the stored radius, or while none is stored the radius
  // pulled to the pointer with its label.
  void DrawCircleEdit(Canvas& canvas, const Viewport& viewport, const PointF& pointer);
  // "距离" distance, line break, "方位角" bearing, on orange, beside the pointer.
  void DrawRadiusLabel(Canvas& canvas, const Viewport& viewport, const PointF& pointer, const PointI& centre);

  // The label of a leg from `from` to `to` (world metres): bearing with one decimal and "°", a
  // space and the distance; for a line, a second line "总长: " and `total`.
  static std::string LegLabel(const PointD& from, const PointD& to, bool withTotal, double total);

 private:
  // The leg label and its anchor for the preview (false when there is no leg).
  bool LegOfPreview(int32_t position, const Viewport& viewport, std::string* label, PointI* anchor) const;
  void DrawOutline(Canvas& canvas, const Vantir::Palette& palette);
  void DrawHandles(Canvas& canvas, const Viewport& viewport, const Vantir::Palette& palette, int32_t position,
                   int32_t draggedVertex);

  std::vector<PointD> preview_;
  std::vector<PointI> screenPoints_;
};

}  // namespace OP
