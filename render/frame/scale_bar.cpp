// The scale bar: a vertical bar of alternating segments of a fixed length in nautical miles at the
// bottom-left corner of the view, drawn at every paint.
#include <cmath>

#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// The bar for a scale: segment length in metres, the two colour tokens from the bottom up, and
// the number of segments.
struct ScaleBarStyle {
  double unitMetres;
  const char* firstToken;
  const char* secondToken;
  int segments;
};

constexpr double kLargeScaleLimit = 80000;
constexpr ScaleBarStyle kLargeScaleBar{185.2, "SCLBR", "CHGRD", 10};  // 0.1 nautical mile
constexpr ScaleBarStyle kSmallScaleBar{3704.0, "SNDG2", "SNDG1", 5};  // 2 nautical miles
constexpr uint8_t kBarLineWidth = 4;                                  // S-52 line width units

}  // namespace

void Chart::DrawScaleBar(const Viewport& viewport, SymbolRenderer& painter, Canvas& canvas) {
  if (!showScaleBar_ || !painter.CurrentPalette()) return;
  const Palette& palette = *painter.CurrentPalette();
  painter.SetClipRect(RectI{viewport.screenX, viewport.screenY, viewport.screenX + viewport.screenWidth,
                            viewport.screenY + viewport.screenHeight});
  painter.BindCanvas(&canvas);

  const Mercator& mercator = ChartProjection();
  const float pixelSize = GetPixelSizeMm();
  const double n = viewport.CurrentScaleDenominator(mercator, pixelSize);
  const int32_t x = RoundToInt32(scaleBarLeft_ / pixelSize);
  const int32_t bottom = RoundToInt32(viewport.screenHeight - coveredBottom_ - scaleBarBottom_ / pixelSize);
  const PointD centre = viewport.GetCenter(false);
  double lon, lat;
  mercator.Inverse(centre.x, centre.y, &lon, &lat);

  const ScaleBarStyle& style = n < kLargeScaleLimit ? kLargeScaleBar : kSmallScaleBar;
  const int32_t length =
      RoundToInt32(style.unitMetres * mercator.semiMajorAxis / mercator.ParallelRadius(lat) * viewport.scale);
  if (length > 0) {
    const float symbolScale = DisplaySettings::Instance().symbolScale;
    canvas.SetStrokeWidth(std::max(0.5f, symbolScale * kBarLineWidth * 0.25f / pixelSize));
    canvas.SetLineCap(Canvas::kCapFlat);
    canvas.SetLineJoin(Canvas::kJoinRound);
    const Color colours[2] = {palette.ColourByToken(style.firstToken), palette.ColourByToken(style.secondToken)};
    int32_t y = bottom;
    for (int i = 0; i < style.segments; ++i) {
      if (i > 0 && y < 0) break;
      const PointI segment[2] = {{x, y}, {x, y - length}};
      canvas.SetStrokeColor(colours[i % 2]);
      painter.DrawClippedPolyline(segment, 2);
      y -= length;
    }
  }
  painter.UnbindCanvas();
}

}  // namespace Vantir
