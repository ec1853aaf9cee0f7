// Draws chart texts in S-52 terms on a bound canvas: sizes in points (0.351 mm) turned into pixels
// with the pixel size, justification around an anchor point by the S-52 codes, offsets counted in
// character sizes, and an optional halo (four copies 0.2 mm away along the axes, under the text).
// The S-52 text instructions use the process-wide drawer (GetChartTextDrawer); layers keep their own.
// Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/value_types.h"

namespace Vantir {

class Canvas;

// S-52 justification codes. Horizontal: 1 centre, 2 right, else left. Vertical: 1 bottom,
// 2 centre, else top.
enum TextJustify : int32_t { kJustifyCentre = 1, kJustifyEnd = 2, kJustifyStart = 3 };

// The box of a text of w x h whose anchor is (left, top), justified by the codes and moved by the
// offsets: the x offset counts half text heights (one character width), the y offset whole heights.
RectF ComputeTextBox(float left, float top, float w, float h, int32_t hJustify, int32_t vJustify, int8_t xOffset,
                     int8_t yOffset);

class ChartTextDrawer {
 public:
  static constexpr float kPointMm = 0.351f;

  // Takes the canvas (a null one is ignored) and sets its font.
  void BindCanvas(Canvas* canvas);
  void UnbindCanvas() { canvas_ = nullptr; }
  // Ignored within 1e-6 of the current value or of 0; otherwise the font is set again.
  void SetPixelSizeMm(float mm);
  // SetPixelSizeMm with the display's pixel size.
  void ApplyUnitScale();
  // Does nothing when all four equal the current ones.
  void SetFont(const std::string& name, float points, bool italic, bool bold);
  void SetColor(Color colour) { textColor = colour; }

  // The box a one-line text would take; all zero without a canvas or for an empty text.
  RectF MeasureText(float x, float y, std::string_view text, int32_t hJustify, int32_t vJustify, int8_t xOffset,
                    int8_t yOffset);
  void DrawText(float x, float y, std::string_view text, int32_t hJustify, int32_t vJustify, int8_t xOffset,
                int8_t yOffset);
  // The same for text wrapped to `width`.
  RectF MeasureTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify, int32_t vJustify,
                         int8_t xOffset, int8_t yOffset);
  void DrawTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify, int32_t vJustify,
                     int8_t xOffset, int8_t yOffset);

  // The font size in pixels: points x 0.351 / pixel size.
  float FontPixels() const { return pointSize_ * kPointMm / pixelSizeMm_; }
  Canvas* BoundCanvas() const { return canvas_; }
  float PixelSizeMm() const { return pixelSizeMm_; }
  float PointSize() const { return pointSize_; }

  // Set directly by the S-52 text drawing before it draws.
  Color textColor{0, 0, 0, 255};
  bool halo = false;
  Color haloColor{0, 0, 0, 0};

 private:
  void ApplyFont();
  void SetCanvasTextColour(Color colour);

  Canvas* canvas_ = nullptr;
  std::string fontName_;  // empty: the canvas's default family
  float pointSize_ = 12.0f;
  bool italic_ = false;
  bool bold_ = false;
  float pixelSizeMm_ = 0.2f;
};

// The process-wide drawer of the S-52 passes (render thread), created on first use.
ChartTextDrawer& GetChartTextDrawer();

// DrawTextInBox on the process-wide drawer.
void DrawChartTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify, int32_t vJustify,
                        int8_t xOffset, int8_t yOffset);

}  // namespace Vantir
