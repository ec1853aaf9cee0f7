// Ship bodies, course-vector chevrons and selection brackets.
#include "shiplayers/ship_drawing.h"

#include <cmath>

#include "chartdata/viewport.h"
#include "render/canvas/canvas.h"
#include "render/geometry/polygon_clipper.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

// The fill of a body whose box lies inside the screen, straight on the canvas.
void FillOnCanvas(Canvas& canvas, const PointI* outline, int32_t count, Color fill) {
  canvas.SetStrokeWidth(2.0f);
  canvas.SetStrokeColor(fill);
  canvas.SetFillColor(fill);
  canvas.MoveTo(float(outline[0].x), float(outline[0].y));
  for (int32_t i = 1; i < count; ++i) canvas.LineTo(float(outline[i].x), float(outline[i].y));
  canvas.ClosePath();
  canvas.EndPath(Canvas::DrawMode::kFillAndStroke);
}

// The fill of a body that crosses the screen's edge: what the clipper leaves of it.
void FillClipped(SymbolRenderer& painter, PolygonClipper& clipper, const PointI* outline, int32_t count, Color fill) {
  clipper.Clip(outline, count - 1);  // the closing edge is implied
  const GeometryI& left = clipper.output;
  if (left.PointCount() == 0) return;
  if (left.PartCount() < 2) {
    painter.FillPolygon(left.Points(), left.PointCount(), fill);
  } else {
    painter.FillPolygonRings(left.Points(), left.PartSizes(), left.PartCount(), fill);
  }
}

// One chevron with its tip at (x, y), barbs `barb` pixels long at 144 degrees either side of the
// direction v.
void DrawChevron(SymbolRenderer& painter, double x, double y, double v, double barb, float width, Color colour) {
  const double a = v + 0.8 * M_PI, b = v - 0.8 * M_PI;
  const PointI points[3] = {
      {RoundToInt32(x + std::cos(a) * barb), RoundToInt32(y - std::sin(a) * barb)},
      {RoundToInt32(x), RoundToInt32(y)},
      {RoundToInt32(x + std::cos(b) * barb), RoundToInt32(y - std::sin(b) * barb)},
  };
  painter.DrawPolylineEx(points, 3, width, colour, Canvas::kCapFlat, Canvas::kJoinRound);
}

}  // namespace

void DrawShipBody(SymbolRenderer& painter, const PointI* outline, int32_t count, const RectI& box,
                  const ShipBodyPaint& paint, const RectI& screen, PolygonClipper& clipper) {
  Canvas* canvas = painter.BoundCanvas();
  if (canvas == nullptr || count < 3) return;
  const Color fill = Color::WithAlpha(paint.colour, paint.fillAlpha);
  if (box.Inside(screen)) {
    FillOnCanvas(*canvas, outline, count, fill);
  } else {
    FillClipped(painter, clipper, outline, count, fill);
  }
  painter.DrawPolylineEx(outline, count, paint.lineWidth, paint.colour, Canvas::kCapRound, Canvas::kJoinRound);
}

void DrawCourseArrow(SymbolRenderer& painter, const Viewport& viewport, double ex, double ey, double bearing,
                     float width, Color colour) {
  if (painter.BoundCanvas() == nullptr) return;
  const double p = painter.PixelSizeMm();
  const double v = (90.0 - (bearing - viewport.rotation / 100.0)) * M_PI / 180.0;
  DrawChevron(painter, ex, ey, v, 3.2 / p, 2 * width, colour);
  // The second chevron 1.5 mm back along the vector, with shorter barbs.
  const double back = 1.5 / p;
  const double tx = ex + std::cos(v + M_PI) * back, ty = ey - std::sin(v + M_PI) * back;
  DrawChevron(painter, tx, ty, v, 2.0f / float(p), 2 * width, colour);
}

void DrawCornerBrackets(SymbolRenderer& painter, const RectI& square, int32_t arm, Color colour, float width) {
  const int32_t xa = square.left, ya = square.top, xb = square.right, yb = square.bottom;
  const PointI corners[4][3] = {
      {{xa, ya + arm}, {xa, ya}, {xa + arm, ya}},
      {{xb, ya + arm}, {xb, ya}, {xb - arm, ya}},
      {{xb, yb - arm}, {xb, yb}, {xb - arm, yb}},
      {{xa, yb - arm}, {xa, yb}, {xa + arm, yb}},
  };
  for (const auto& corner : corners) {
    painter.DrawPolylineEx(corner, 3, width, colour, Canvas::kCapFlat, Canvas::kJoinRound);
  }
}

}  // namespace Vantir
