// Complex line styles prepared for the painter: one period of a line style turned into pieces in
// screen pixels at the current symbol scale, pixel size and palette. Straight pen strokes at one
// height become stroke pieces (drawn along the polyline through its bends, offset sideways when
// needed); everything else is grouped into symbol pieces, each drawn as one small bitmap turned to
// the polyline's direction. Also the per-polyline state the painter fills period by period
// (LineStyleStroker) and its PointAt lookup.
//
// Coordinates are pixels relative to the line style's pivot, x along the line, y downward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "presentation/line_styles.h"

namespace Vantir {

class Palette;
class PresentationLibrary;
struct SkPen;

// What preparation needs of the painter: its library, palette, scale and pixel size, and its
// measure of the pixel box that a list of strokes inks (pivot at the origin, no rotation; all zero
// when nothing is inked).
struct LineStyleContext {
  const PresentationLibrary* library = nullptr;
  const Palette* palette = nullptr;
  float symbolScale = 1.0f;
  float pixelSizeMm = 0.2f;
  std::function<RectI(const Stroke& stroke, int16_t pivotX, int16_t pivotY)> measure;
};

struct LinePiece {
  enum Kind : int32_t { kStroke = 1, kSymbol = 2 };
  explicit LinePiece(Kind k) : kind(k) {}
  virtual ~LinePiece() = default;

  Kind kind;
  int32_t startX = 0;
  int32_t endX = 0;
};

struct LineStrokePiece : LinePiece {
  LineStrokePiece() : LinePiece(kStroke) {}
  Color colour{0, 0, 0, 0};
  float width = 1.0f;
  uint8_t cap = 1;
  uint8_t join = 0;
  int32_t offset = 0;  // distance from the line, positive above it
};

struct LineSymbolPiece : LinePiece {
  LineSymbolPiece() : LinePiece(kSymbol) {}
  std::vector<const Stroke*> strokes;  // of the line style
  Color colour{0, 0, 0, 0};            // for the plain line drawn where the polyline bends
  bool covered = false;                // a stroke piece spans the whole piece
};

struct PreparedLineStyle {
  int32_t margin = 0;  // how far the style inks away from the line, in pixels
  int32_t start = 0;
  int32_t period = 0;
  const Linestyle* lineStyle = nullptr;
  std::vector<std::unique_ptr<LineStrokePiece>> strokePieces;
  std::vector<std::unique_ptr<LineSymbolPiece>> symbolPieces;

  void Clear();
};

// Rebuilds `prepared` from `style` for the context.
void PrepareLineStyle(PreparedLineStyle& prepared, const LineStyleContext& context, const Linestyle& style);

// True, with the pen and the offset (negated height, rounded), when the stroke is a pen-only path of
// one M followed by L segments that all stay at the M point's height.
bool IsStraightStroke(const LineStyleContext& context, const Linestyle& style, const Stroke& stroke,
                      const SkPen** pen, int32_t* offset);

// Gives the piece the palette colour of the last pen or brush of `symbol` (following symbol calls).
void ResolvePieceColour(LineSymbolPiece& piece, const LineStyleContext& context, const Symbol& symbol);

// The part of a polyline collected for one period, and where a position within the period lies on it.
class LineStyleStroker {
 public:
  LineStyleStroker();

  // Empties the collected points (capacity kept).
  void ResetPoints() {
    points.clear();
    lengths.clear();
  }
  int32_t PointCount() const { return static_cast<int32_t>(points.size()); }

  // Where position d (pixels from the start of the period) lies: true when on the collected piece
  // (positions before the first point are extended along the first segment), with the segment or
  // vertex index, whether the point lies inside a segment, and the point (rounded half away from
  // zero). Beyond the last point: false with the last point.
  bool PointAt(double d, int32_t* segment, bool* interior, int32_t* x, int32_t* y) const;

  int16_t lineStyleIndex = 0;
  const PreparedLineStyle* prepared = nullptr;
  double windowOffset = 0;          // start phase: position of the first point within the period
  std::vector<PointI> points;       // collected points
  std::vector<double> lengths;      // lengths[i]: from points[i] to points[i + 1]
  PointI firstSegmentStart{0, 0};   // unclipped segment holding the first point
  double firstSegmentLength = 0;
  PointI lastSegmentEnd{0, 0};      // unclipped segment holding the last point
  double lastSegmentLength = 0;
};

}  // namespace Vantir
