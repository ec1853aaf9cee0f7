// The query-area and selected-area layers.
#include "services/area_layers.h"

#include <algorithm>

#include "chartdata/viewport.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "services/engine_geodesy.h"
#include "services/json_features.h"
#include "services/region_query_state.h"

namespace Vantir {

namespace {

// The query's corners are longitude and latitude and need projecting first, unlike area vertices,
// which are already projected and go through CentimetresToScreen.
PointF LonLatToScreen(const Viewport& viewport, double lon, double lat) {
  double x = 0, y = 0;
  EngineMercator().Forward(lon, lat, &x, &y);
  int32_t sx = 0, sy = 0;
  viewport.MapToScreen(x, y, &sx, &sy);
  return PointF{float(sx), float(sy)};
}

PointF CentimetresToScreen(const Viewport& viewport, const PointI& p) {
  int32_t sx = 0, sy = 0;
  // Dividing by 100.0 keeps the fraction of a metre: 1250 gives 12.5, where integer division would
  // give 12.
  viewport.MapToScreen(p.x / 100.0, p.y / 100.0, &sx, &sy);
  return PointF{float(sx), float(sy)};
}

void UseAreaPen(Canvas& canvas, float widthMm) {
  canvas.SetStrokeColor(kAreaOutline);
  // A width in millimetres over the size of a pixel gives pixels: 0.5 mm on 0.25 mm pixels is 2.
  canvas.SetStrokeWidth(widthMm / GetPixelSizeMm());
  canvas.SetFillColor(kAreaFill);
}

}  // namespace

std::atomic<int32_t>& SelectedAreaIndex() {
  // The atomic covers the index alone, not its match with the list, so readers check it against
  // the list's count before using it.
  static std::atomic<int32_t> index{-1};
  return index;
}

namespace {

// The record of the selected area, or null when none is selected.
std::shared_ptr<const Feature> SelectedArea(int32_t index) {
  if (index < 0 || index >= OP::JsonFeatures::Instance().Count()) return nullptr;
  return OP::JsonFeatures::Instance().At(index);
}

}  // namespace

void SelFeatureLyr::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  drawn_ = true;
  // The selection is noted before drawing. If it moves in between, the next check sees a
  // difference and reports a change instead of missing it.
  drawnIndex_ = SelectedAreaIndex().load();
  drawnArea_ = SelectedArea(drawnIndex_);
  DrawArea(canvas, viewport);
}

bool SelFeatureLyr::ChangedSinceLastFrame() {
  const int32_t index = SelectedAreaIndex().load();
  // Records are compared by address, so a replacement is noticed but an edit in place is not.
  // Holding drawnArea_ keeps the old record alive, so a new one cannot reuse its address and look
  // unchanged.
  return !drawn_ || index != drawnIndex_ || SelectedArea(index) != drawnArea_;
}

void SelFeatureLyr::DrawArea(Canvas& canvas, const Viewport& viewport) {
  const int32_t index = SelectedAreaIndex().load();
  if (index < 0 || index >= OP::JsonFeatures::Instance().Count()) return;
  const std::shared_ptr<Feature> area = OP::JsonFeatures::Instance().At(index);
  const GeometryI& g = area->geometry;
  const int32_t n = g.PointCount();
  if (n == 0 || area->isGroupHead) return;
  const PointI* points = g.Points();
  switch (area->kind) {
    case kAreaPoint: {
      UseAreaPen(canvas, 0.6f);
      // Half of a 3 mm circle in pixels: 6 on 0.25 mm pixels.
      const float half = 1.5f / GetPixelSizeMm();
      for (int32_t i = 0; i < n; ++i) {
        const PointF p = CentimetresToScreen(viewport, points[i]);
        canvas.DrawEllipse(RectF{p.x - half, p.y - half, p.x + half, p.y + half}, Canvas::DrawMode::kFillAndStroke);
      }
      break;
    }
    case kAreaLine:
    case kAreaPolygon: {
      UseAreaPen(canvas, 0.5f);
      // Each part (line or ring) is its own figure of the path: rings of one area are not joined.
      const int32_t parts = g.PartCount() >= 2 ? g.PartCount() : 1;
      int32_t first = 0;
      for (int32_t part = 0; part < parts && first < n; ++part) {
        // A single part takes all n points without reading PartSizes. Otherwise the size is cut to
        // the points left: with 8 points and sizes 5 and 5, the second part gets 3.
        const int32_t size = parts == 1 ? n : std::min(g.PartSizes()[part], n - first);
        for (int32_t i = 0; i < size; ++i) {
          const PointF p = CentimetresToScreen(viewport, points[first + i]);
          if (i == 0) {
            canvas.MoveTo(p.x, p.y);
          } else {
            canvas.LineTo(p.x, p.y);
          }
        }
        // Each ring is closed before the next MoveTo; lines stay open. The one EndPath after the
        // loop then paints all parts together.
        if (area->kind == kAreaPolygon) canvas.ClosePath();
        first += size;
      }
      canvas.EndPath(area->kind == kAreaPolygon ? Canvas::DrawMode::kFillAndStroke : Canvas::DrawMode::kStroke);
      break;
    }
    default:
      break;
  }
}

namespace OP {

void QueryAreaLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) { DrawQuery(canvas, viewport); }

void QueryAreaLayer::DrawQuery(Canvas& canvas, const Viewport& viewport) {
  // A local copy, so the mode and the shape drawn come from one reading of the state.
  const RegionQuery query = GetRegionQuery();
  if (query.polygonMode) {
    if (query.polygon.empty()) return;
    UseAreaPen(canvas, 0.5f);
    for (size_t i = 0; i < query.polygon.size(); ++i) {
      const PointF p = LonLatToScreen(viewport, query.polygon[i].x, query.polygon[i].y);
      if (i == 0) {
        canvas.MoveTo(p.x, p.y);
      } else {
        canvas.LineTo(p.x, p.y);
      }
    }
    canvas.ClosePath();
    canvas.EndPath(Canvas::DrawMode::kFillAndStroke);
    return;
  }
  const RectD& r = query.rect;
  // Four zeros stand for no rectangle.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
  const PointF a = LonLatToScreen(viewport, r.left, r.top);
  const PointF b = LonLatToScreen(viewport, r.right, r.bottom);
  UseAreaPen(canvas, 0.5f);
  // The two corners may land in either order on the screen, so the sides are sorted: (300, 50) and
  // (100, 200) give left 100, top 50, right 300, bottom 200.
  canvas.DrawRect(RectF{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
                  Canvas::DrawMode::kFillAndStroke);
}

}  // namespace OP
}  // namespace Vantir
