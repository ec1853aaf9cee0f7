// The S-52 painter: draws the primitives of the presentation library on a bound canvas in screen
// pixels. Point symbols become cached bitmap sprites at any rotation, areas are filled with a
// colour or tiled with a pattern bitmap, and lines are drawn solid, dashed, dotted or with the
// complex line styles of the library (painter_lines.cpp). Every S-52 size in millimetres or
// hundredths of a millimetre becomes pixels through the symbol scale and the pixel size.
//
// One process-wide painter (GetSymbolRenderer) serves the chart drawing passes on the render
// thread, and the free functions below work on it. A layer or widget that paints S-52 symbols
// builds its own for one draw call: construct, SyncSettings, BindCanvas, draw, UnbindCanvas.
// A painter belongs to one thread; the process-wide one is reconfigured only while the render
// thread is paused.
//
// Drawing needs a bound canvas; symbols, patterns and colours also need a library and a selected
// palette (SyncSettings returns whether there is one). Polylines are arrays of screen pixels that
// the painter only reads; every line is clipped against the clip rectangle before it is stroked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "render/painter/sprite_cache.h"

namespace Vantir {

class Canvas;
class GeometryI;
class Image;
class InstAC;
class InstDIR;
class InstSEC;
class Palette;
class PresentationLibrary;
class Stroke;
class Symbol;
struct PreparedLineStyle;
class LineStyleStroker;
struct ClippedSegment;

// A list of strokes the painter draws (not owned).
using StrokeRefs = std::vector<const Stroke*>;

// Simple line patterns of DrawPolyline.
enum class LinePattern : uint8_t { kSolid = 0, kDashed = 1, kDotted = 2 };

class SymbolRenderer {
 public:
  static constexpr uint8_t kNoPalette = 255;

  SymbolRenderer();
  ~SymbolRenderer();
  SymbolRenderer(const SymbolRenderer&) = delete;
  SymbolRenderer& operator=(const SymbolRenderer&) = delete;

  // ---- set-up ----
  // Takes over the process-wide presentation library, pixel size, symbol scale and palette id
  // (emptying the caches when any of them changed); true when a palette is selected afterwards.
  bool SyncSettings();
  // 255 selects no palette (nothing draws until another is selected); an unknown id selects
  // palette 0. The caches are emptied when the palette actually changes.
  void SelectPalette(uint8_t id);
  // Uses `library` (not owned) from now on, keeping the palette id; for painters that do not draw
  // with the process-wide library (tools, tests). nullptr lets go of it: the painter has no library
  // until the next SyncSettings takes the process-wide one again.
  void SetLibrary(const PresentationLibrary* library);
  // Ignored for 0 and for a value within 1e-6 of the current one; otherwise the dash lengths are
  // derived anew and the caches emptied.
  void SetPixelSizeMm(float mm);
  // The same for the symbol scale.
  void SetSymbolScale(float scale);
  void BindCanvas(Canvas* canvas);
  void UnbindCanvas();
  void SetClipRect(const RectI& rect) { clipRect_ = rect; }
  // The position of the canvas's top-left corner in the pixel grid to which patterns are anchored
  // (x rightward, y downward). The chart tile pass sets the tile's position in the level's pixel
  // grid, so that patterns run on across tile borders, and 0, 0 afterwards.
  void SetPatternOrigin(int64_t x, int64_t y) {
    patternOriginX_ = x;
    patternOriginY_ = y;
  }
  // Drops every sprite, prepared line style and the pattern fill.
  void ClearCaches();
  // Dash and dot lengths from the symbol scale and pixel size (3.6 / 1.8 / 0.6 / 1.2 mm, rounded
  // up); 6, 3, 1, 2 when the dot comes out empty.
  void UpdateDashLengths();
  // A line of `width` S-52 units in pixels: max(0.5, width x scale x 0.25 / pixel size).
  float LineWidthPx(uint8_t width) const;

  // ---- symbols ----
  // Draws the symbol so that its pivot lands on (x, y), turned `angle` whole degrees
  // counter-clockwise. The sprite drawn, or null (unknown symbol, nothing inked, no palette).
  const SymbolSprite* DrawSymbol(uint16_t index, int32_t x, int32_t y, uint16_t angle);
  // The same for a clockwise heading in degrees (any value; 90 draws angle 270).
  const SymbolSprite* DrawSymbolAtHeading(int32_t x, int32_t y, uint16_t index, double heading);
  // The sprite box a symbol has (or would have) at an angle; with `renderAndCache` the sprite is
  // made and kept. False for an unknown symbol or one that inks nothing.
  bool GetSymbolBox(uint16_t index, uint16_t angle, RectS* box, bool renderAndCache);
  // The pixel box (relative to where the pivot lands) of the pixels the strokes ink at the current
  // scale and the rotation; all zero when nothing is inked or nothing can be drawn.
  RectI MakeSymbolSprite(const StrokeRefs& strokes, int16_t pivotX, int16_t pivotY, float sin, float cos);
  // Measures `strokes` and renders all of `symbol`'s strokes into that box; null when nothing is
  // inked. `box` receives the measured box.
  std::shared_ptr<Image> MakeSprite(RectS* box, const Symbol& symbol, const StrokeRefs& strokes, float sin,
                                    float cos);
  // Renders all of `symbol`'s strokes into an image of exactly `box`, the pivot at (-left, -top).
  std::shared_ptr<Image> RenderSpriteInBox(const Symbol& symbol, const RectS& box, float sin, float cos);
  void DrawSprite(int32_t x, int32_t y, const SymbolSprite& sprite);

  // ---- areas ----
  // A closed ring filled and outlined (2 pixels) in one colour.
  void FillPolygon(const PointI* points, int32_t count, Color colour);
  // Several rings in one path; inner rings cut holes (even-odd).
  void FillPolygonRings(const PointI* points, const int32_t* ringSizes, int32_t ringCount, Color colour);
  // Tiles the area with a pattern of the library; an unknown pattern draws nothing.
  void FillAreaPattern(const PointI* points, int32_t count, int32_t patternIndex);
  void FillAreaPatternRings(const PointI* points, const int32_t* ringSizes, int32_t ringCount,
                            int32_t patternIndex);
  // Makes the pattern (spaced for an area of `bounds`) the canvas's fill, anchored to the pattern
  // origin; false, leaving the canvas's fill alone, when the pattern is unknown or inks nothing.
  bool SetPatternFill(int32_t patternIndex, const RectI& bounds);

  // ---- lines (painter_lines.cpp) ----
  // Strokes the points as one run with the canvas's stroke settings (a closed figure when the last
  // point equals the first). `first` and `last`, when given, replace the run's end points.
  void StrokePoints(const PointI* points, int32_t n, const PointI* first = nullptr, const PointI* last = nullptr);
  // Strokes the parts of the polyline inside the clip rectangle with the canvas's stroke settings.
  void DrawClippedPolyline(const PointI* points, int32_t n);
  // Strokes the polyline with an on/off pattern whose phase is measured from the first point along
  // the whole polyline, so that clipping and vertices do not move the dashes; all dashes as one
  // path, stroked once.
  void DrawDashedPolyline(const PointI* points, int32_t n, int32_t on, int32_t off);
  void DrawPolyline(const PointI* points, int32_t n, LinePattern pattern, float width, Color colour);
  // A solid line with cap (1 flat, 2 square, else round) and join (1 miter, 2 bevel, else round);
  // the canvas goes back to flat caps and round joins afterwards.
  void DrawPolylineEx(const PointI* points, int32_t n, float width, Color colour, int32_t cap, int32_t join);
  // Per part; the pattern starts afresh in every part.
  void DrawMultiPolyline(const PointI* points, const int32_t* partSizes, int32_t partCount, LinePattern pattern,
                         float width, Color colour);
  void DrawMultiPolylineEx(const PointI* points, const int32_t* partSizes, int32_t partCount, float width,
                           Color colour, int32_t cap, int32_t join);
  // A complex line style of the library, period by period from the first point, its symbols turned
  // along the line. Unknown styles draw nothing.
  void DrawComplexLine(const PointI* points, int32_t n, int32_t lineStyleIndex);
  void DrawComplexLineParts(const PointI* points, const int32_t* partSizes, int32_t partCount,
                            int32_t lineStyleIndex);
  // The line style prepared for the current scale (made on first use); null when unknown.
  const PreparedLineStyle* GetPreparedLineStyle(int32_t lineStyleIndex);

  // ---- state ----
  Canvas* BoundCanvas() const { return bound_ ? canvas_ : nullptr; }
  const PresentationLibrary* Library() const { return library_; }
  const Palette* CurrentPalette() const { return palette_; }
  float SymbolScale() const { return symbolScale_; }
  float PixelSizeMm() const { return pixelSizeMm_; }
  const RectI& ClipRect() const { return clipRect_; }
  int32_t DashLength() const { return dashLength_; }
  int32_t DashGap() const { return dashGap_; }
  int32_t DotLength() const { return dotLength_; }
  int32_t DotGap() const { return dotGap_; }
  // Pixels per symbol unit (hundredth of a millimetre).
  float UnitPixels() const;
  // Cached sprites (for tests and benchmarks); null before first use.
  const SpriteCache* SymbolSprites() const { return symbolSprites_.get(); }
  const SpriteCache* LineSymbolSprites() const { return lineSymbolSprites_.get(); }
  const SpriteCache* PatternSprites() const { return patternSprites_.get(); }
  // The size of the pattern tile the canvas fills with; false when there is none.
  bool PatternTileSize(int32_t* width, int32_t* height) const {
    if (!patternFillKey_ || patternFillKey_->index < 0) return false;
    *width = patternFillKey_->tileWidth;
    *height = patternFillKey_->tileHeight;
    return true;
  }
  // Sprite images rendered so far (measuring renders not counted).
  uint64_t SpriteRenders() const { return spriteRenders_; }

 private:
  struct PatternFillKey {
    int32_t index = -1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    float offsetX = 0;
    float offsetY = 0;
  };

  const SymbolSprite* LineSymbolSprite(int32_t lineStyleIndex, int32_t pieceIndex, uint16_t angle);
  void WalkComplexLine(const PointI* points, int32_t n);
  void DrawStrokerPiece();
  void DrawSymbolPieces();
  void DrawStrokePieces();
  // Adds one visible segment to the collected period piece, drawing every period it completes.
  void CollectComplexSegment(const PointI* points, int32_t i, bool lastSegment, double travelled,
                             const ClippedSegment& c, double length);
  // Draws the collected period piece (when it has two points) and empties it.
  void FlushStrokerPiece();
  void StrokeRunWidth(const PointI* points, int32_t n, const PointI* first, const PointI* last, float width,
                      Color colour, int32_t cap, int32_t join, int32_t offset);

  bool bound_ = false;
  Canvas* canvas_ = nullptr;
  const PresentationLibrary* library_ = nullptr;
  const Palette* palette_ = nullptr;
  bool ownLibrary_ = false;  // SetLibrary gave a library: SyncSettings keeps it
  float symbolScale_ = 1.0f;
  float pixelSizeMm_ = 0.2f;
  RectI clipRect_{-32768, -32768, 32767, 32767};
  int32_t dashLength_ = 0, dashGap_ = 0, dotLength_ = 0, dotGap_ = 0;
  std::map<int32_t, std::unique_ptr<PreparedLineStyle>> preparedLineStyles_;
  std::unique_ptr<LineStyleStroker> stroker_;
  int32_t strokerStyleIndex_ = -1;
  int64_t patternOriginX_ = 0, patternOriginY_ = 0;
  std::unique_ptr<PatternFillKey> patternFillKey_;
  std::unique_ptr<SpriteCache> symbolSprites_;
  std::unique_ptr<SpriteCache> lineSymbolSprites_;
  std::unique_ptr<SpriteCache> patternSprites_;
  uint64_t spriteRenders_ = 0;
};

// One dash of a dashed polyline: `count` points of the polyline from `points` on, the first of them
// replaced by `first` and the last by `last` (where the dash starts and ends).
using DashSink = std::function<void(const PointI* points, int32_t count, PointI first, PointI last)>;
// The dashes that SymbolRenderer::DrawDashedPolyline strokes for an on/off pattern and a clip
// rectangle, handed one by one to `dash` in order along the polyline. Nothing for fewer than 2
// points or a pattern without both a dash and a gap.
void ForEachDash(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, const DashSink& dash);

// The process-wide painter of the chart drawing passes (render thread), created on first use.
SymbolRenderer& GetSymbolRenderer();

// Fills the geometry on the process-wide painter in the palette colour of the instruction's colour
// index (black when outside the palette) with its transparency as alpha; rings cut holes.
void FillAreaColour(const GeometryI& geometry, const InstAC& instruction);
// Draws the process-wide scratch geometry as a simple line on the process-wide painter.
void DrawScratchGeometryLine(LinePattern pattern, float width, Color colour);
// A dashed black line 25 mm long from (x, y) in the instruction's direction; `rotation` is the
// chart rotation in degrees.
void DrawDirectionLine(double rotation, int32_t x, int32_t y, const InstDIR& instruction);
// A light sector at (x, y): two dashed legs and the arc in the sector's colour.
void DrawLightSector(double rotation, int32_t x, int32_t y, const InstSEC& instruction);

}  // namespace Vantir
