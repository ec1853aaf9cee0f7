// The drawing assist layer.
#include "render/overlays/assist_layer.h"

#include <cstdio>

#include "chartdata/viewport.h"
#include "foundation/distance_text.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/overlays/assist_data.h"
#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "render/overlays/main_window_pointer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// Each Draw copies the collected points plus the pointer, in map metres, into a scratch list,
// measures the last leg from it and projects it to pixels for painting. The point tool ends early
// with a single disc; line and area share the dashed outline, and the area puts a translucent fill
// beneath it. Nothing appears without an active drawing, a palette and a pointer position. Sizes
// are in millimetres and are divided by the pixel size where they are used.
constexpr float kPointPenMm = 0.6f;
constexpr float kPointRadiusMm = 1.5f;
constexpr float kLineWidthMm = 1.0f;
constexpr float kLabelFontMm = 3.0f;
constexpr float kLabelGapMm = 2.0f;
constexpr uint8_t kLineAlpha = 128;
constexpr uint8_t kAreaAlpha = 96;

// Null while there is no presentation library; Draw then shows nothing. The palette is looked up
// at every call, so a changed palette id takes effect at the next draw.
const Palette* DisplayPalette() {
  const PresentationLibrary* library = ProcessPresentationLibrary();
  return library ? library->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId()) : nullptr;
}

PointI ToScreen(const Viewport& viewport, const PointD& p) {
  PointI s;
  viewport.MapToScreen(p.x, p.y, &s.x, &s.y);
  return s;
}

// Bearing and length of the rhumb line between two map points; false when they cannot be measured.
bool MeasureLeg(const PointD& from, const PointD& to, double* bearing, double* metres) {
  // The points go back to longitude and latitude because the Mercator plane stretches lengths away
  // from the equator. Mind the argument order: Inverse yields longitude first, RhumbLineInverse
  // takes latitude first.
  const Mercator& mercator = ChartProjection();
  double lon1, lat1, lon2, lat2;
  mercator.Inverse(from.x, from.y, &lon1, &lat1);
  mercator.Inverse(to.x, to.y, &lon2, &lat2);
  return ChartEllipsoid().RhumbLineInverse(lat1, lon1, lat2, lon2, bearing, metres);
}

void DrawPointTool(Canvas& canvas, const Viewport& viewport, const PointD& point, const Palette& palette) {
  const float px = GetPixelSizeMm();
  const PointI s = ToScreen(viewport, point);
  const Color red = palette.ColourByToken("CHRED");
  const float r = kPointRadiusMm / px;
  canvas.SetStrokeWidth(kPointPenMm / px);
  canvas.SetStrokeColor(red);
  canvas.SetFillColor(Color::WithAlpha(red, kLineAlpha));
  canvas.DrawEllipse(RectF{s.x - r, s.y - r, s.x + r, s.y + r}, Canvas::DrawMode::kFillAndStroke);
}

}  // namespace

std::string AssistLyr::LegLabel(double bearing, double metres) {
  char text[128];
  // The unit is chosen before rounding: 999.96 m prints as 1000.0 in metres, while 1000 m prints
  // as 0.5 nautical miles.
  if (metres >= 1000.0) {
    std::snprintf(text, sizeof text, "%.1f度,%.1f海里", bearing, metres / kMetresPerNauticalMile);
  } else {
    std::snprintf(text, sizeof text, "%.1f度,%.1f米", bearing, metres);
  }
  return text;
}

void AssistLyr::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  const AssistData& data = GetAssistData();
  if (!data.drawing) return;
  const Palette* palette = DisplayPalette();
  if (!palette) return;
  PointF pointer;
  if (!MainWindowPointer(&pointer)) return;
  PointD pointerMap;
  viewport.ScreenToMap(pointer.x, pointer.y, &pointerMap.x, &pointerMap.y);
  const int32_t last = data.PreviewPoints(pointerMap, &previewPoints_);
  if (previewPoints_.empty()) return;

  // The front point is the first one collected, or the pointer itself as long as none has been.
  if (data.tool == AssistData::kPoint) {
    DrawPointTool(canvas, viewport, previewPoints_.front(), *palette);
    return;
  }

  std::string label;
  PointI labelAt;
  const size_t n = previewPoints_.size();
  // `last` is -1 once the drawing is finished, so the label goes while the shape stays. Otherwise
  // entry n - 1 is the pointer and n - 2 the last collected point, which together make the leg
  // being drawn.
  if ((data.tool == AssistData::kLine || data.tool == AssistData::kArea) && last >= 0 && n >= 2) {
    double bearing, metres;
    if (MeasureLeg(previewPoints_[n - 2], previewPoints_[n - 1], &bearing, &metres)) {
      label = LegLabel(bearing, metres);
      labelAt = ToScreen(viewport, previewPoints_[n - 1]);
    }
  }

  screenPoints_.clear();
  for (const PointD& p : previewPoints_) screenPoints_.push_back(ToScreen(viewport, p));

  const float px = GetPixelSizeMm();
  const Color lineColour = Color::WithAlpha(palette->ColourByToken("CHRED"), kLineAlpha);
  SymbolRenderer painter;
  painter.SyncSettings();
  painter.BindCanvas(&canvas);
  if (data.tool == AssistData::kArea && screenPoints_.size() > 1) {
    // Closes the ring, comparing rounded pixels. Two points A and B become A, B, A; two points on
    // the same pixel stay at two entries and get no fill.
    if (!(screenPoints_.front() == screenPoints_.back())) screenPoints_.push_back(screenPoints_.front());
    if (screenPoints_.size() > 2) {
      painter.FillPolygon(screenPoints_.data(), static_cast<int32_t>(screenPoints_.size()),
                          Color::WithAlpha(palette->ColourByToken("CHBLK"), kAreaAlpha));
    }
  }
  if ((data.tool == AssistData::kLine || data.tool == AssistData::kArea) && screenPoints_.size() > 1) {
    painter.DrawPolyline(screenPoints_.data(), static_cast<int32_t>(screenPoints_.size()), LinePattern::kDashed,
                         kLineWidthMm / px, lineColour);
  }
  painter.UnbindCanvas();
  // `labelAt` is set only together with a label, so this test covers both.
  if (!label.empty()) {
    canvas.SetFont("Consolas", kLabelFontMm / px);
    canvas.SetTextColor(palette->ColourByToken("CHBLK"));
    canvas.DrawText(labelAt.x + kLabelGapMm / px, static_cast<float>(labelAt.y), label);
  }
}

}  // namespace Vantir
