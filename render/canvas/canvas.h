// The one drawing context of the program: chart tiles and frames on the render thread, overlay
// layers, and the whole user interface. Draws with Cairo into an Image or into the picture of a
// window (an image surface the host window presents), keeping its own drawing state (stroke,
// fill, transform, clips, font and text settings) with a stack of saved states. The objects it
// draws with (brushes, text layouts) are made when first needed and kept until a parameter they
// were made from changes.
//
// All coordinates are pixels (96 dots per inch). Texts are UTF-8.
//
// A call site reads without this header open: every choice is passed by name, never as a bare
// number or a run of bools.
//   canvas.DrawRect(r, Canvas::DrawMode::kFillAndStroke);
//   canvas.SetFont("Consolas", 14, {.bold = true});
//   canvas.DrawAlignedText(title, r, {.align = Canvas::TextAlign::kCentre,
//                                     .vAlign = Canvas::TextVAlign::kCentre});
// A label's options (LabelStyle) start from a plain one-line label at the top left; name only
// the fields that differ. The enums keep the values the drawing state stores, so a value read
// from a file or a widget's field can be cast to them; a value outside an enum draws as its
// comment says (a drawing mode outside it draws nothing, an alignment outside it is leading/top).
//
// A canvas is created, bound, used and reset on one thread; it has no lock. Failures are silent:
// a call whose drawing objects cannot be made draws nothing and the next call tries again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value_types.h"
#include "render/canvas/matrix2d.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace Vantir {

class Image;

class Canvas {
 public:
  enum TargetKind : int32_t { kTargetNone = 0, kTargetImage = 1, kTargetWindow = 3 };

  // Line caps and joins as callers give them: caps 1 flat, 2 square, anything else round; joins
  // 1 miter, 2 bevel, anything else round.
  static constexpr int32_t kCapFlat = 1, kCapSquare = 2, kCapRound = 0;
  static constexpr int32_t kJoinMiter = 1, kJoinBevel = 2, kJoinRound = 0;

  // How a shape or path is painted. kNone draws nothing (EndPath then only discards the path).
  enum class DrawMode : int32_t { kFill = 0, kStroke = 1, kFillAndStroke = 2, kNone = 3 };
  // Horizontal alignment of text in its box.
  enum class TextAlign : int32_t { kLeading = 0, kCentre = 1, kTrailing = 2 };
  // Vertical alignment of text in its box.
  enum class TextVAlign : int32_t { kTop = 0, kBottom = 1, kCentre = 2 };
  // Edges of a clip rectangle: antialiased, or snapped to whole pixels.
  enum class ClipEdges { kAntialiased, kAliased };
  // Which of the two elliptical arcs between two points, and which way it turns on the screen.
  enum class ArcSize { kSmall, kLarge };
  enum class ArcSweep { kClockwise, kCounterClockwise };
  // The width a boxed text measures: the text's own, or the box's.
  enum class MeasureWidth { kBox, kTight };
  // Whether a shortened label ends with "…".
  enum class Ellipsis { kNone, kAppend };

  // The face options of SetFont.
  struct FontStyle {
    bool italic = false;
    bool bold = false;
  };

  // How DrawAlignedText places a label in its rectangle.
  struct LabelStyle {
    TextAlign align = TextAlign::kLeading;
    TextVAlign vAlign = TextVAlign::kTop;
    // False: measured and drawn once on one line at the aligned place, neither wrapped, clipped
    // nor shortened (singleLine and ellipsis do not matter). True: laid out in the rectangle.
    bool boxed = false;
    // Boxed only: one line trimmed by the layout with its own "…", else wrapped.
    bool singleLine = false;
    // Boxed, wrapped text only: a label shortened to fit ends with "…".
    bool ellipsis = false;
  };

  // The drawing state that Save copies and Restore brings back.
  struct State {
    float strokeWidth = 1.0f;
    int32_t lineCap = kCapRound;
    int32_t lineJoin = kJoinRound;
    float miterLimit = 10.0f;
    Color strokeColor{0, 0, 0, 255};
    Color fillColor{128, 128, 128, 255};
    cairo_surface_t* fillPattern = nullptr;  // a counted reference to an image's pixels
    Matrix2D patternTransform;               // pattern pixels to drawing coordinates
    int32_t clipDepth = 0;
    Matrix2D transform;
    std::string fontFamily;  // empty means "Consolas"
    float fontSize = 12.0f;
    bool italic = false;
    bool bold = false;
    Color textColor{0, 0, 0, 255};
    int32_t textAlign = 3;   // a TextAlign; the start value 3 (none of them) draws as leading
    int32_t textVAlign = 3;  // a TextVAlign; the start value 3 (none of them) draws as top
    bool singleLine = false;
  };

  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // ---- binding and passes ----
  // Draws into the image's pixels. Reset first; false when the image has no pixels.
  bool BindImage(Image* image);
  // Draws into a picture of width x height pixels that the host window presents (WindowSurface).
  // `window` identifies the window and is only remembered. Reset first.
  bool BindWindow(void* window, int32_t width, int32_t height);
  // Only for a window target: a new picture of the new size (contents cleared).
  bool ResizeWindow(int32_t width, int32_t height);
  // The picture of a window target (premultiplied BGRA), null otherwise.
  cairo_surface_t* WindowSurface() const { return targetKind_ == kTargetWindow ? targetSurface_ : nullptr; }
  void* Window() const { return window_; }
  bool HasTarget() const { return cr_ != nullptr; }
  TargetKind GetTargetKind() const { return targetKind_; }
  void BeginDraw();
  // Ends the pass: an image target's cached device copy is dropped (its pixels just changed);
  // a drawing context that has failed (out of memory, lost surface) resets the canvas, leaving
  // it unbound for its owner to bind again.
  void EndDraw();
  // Fills the whole target (within the clips) with the colour.
  void Clear(Color color);
  // Back to the constructed state: saved states, cached objects, path and target released.
  void Reset();

  // ---- state ----
  void Save();
  void Restore();
  void SetStrokeWidth(float width) { state_.strokeWidth = width; }
  void SetStrokeColor(Color color);
  void SetLineCap(int32_t cap);
  void SetLineJoin(int32_t join);
  void SetMiterLimit(float limit);
  void SetFillColor(Color color);
  // Fills with the image's pixels repeated in both directions under `transform` (pattern pixels
  // to drawing coordinates). Nothing when the image has no pixels.
  void SetFillPattern(const Image* image, const Matrix2D& transform);
  // Intersects the clip with the rectangle (in current coordinates; under a rotation its bounding
  // box on the target). Popped by the Restore of the enclosing Save.
  void PushClipRect(const RectF& rect, ClipEdges edges = ClipEdges::kAntialiased);

  // ---- transforms: transform = transform x op; nothing on an unbound canvas ----
  void Scale(float sx, float sy);
  void Translate(float dx, float dy);
  void Rotate(float degrees);
  void Transform(const Matrix2D& m);

  // ---- shapes ----
  void DrawLine(float x1, float y1, float x2, float y2);
  void DrawRect(const RectF& rect, DrawMode mode);
  void DrawEllipse(const RectF& rect, DrawMode mode);
  void DrawRoundRect(const RectF& rect, float rx, float ry, DrawMode mode);

  // ---- paths (one at a time, even-odd fill) ----
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  // Bezier segments from the current point: cubic with two control points, quadratic with one.
  void CubicTo(PointF c1, PointF c2, PointF end);
  void QuadTo(PointF c, PointF end);
  // Elliptical arc to `end` with radii rx, ry and no axis rotation, as SVG's arc.
  void ArcTo(PointF end, float rx, float ry, ArcSize size, ArcSweep sweep);
  void ArcToCircle(PointF end, float r, ArcSize size, ArcSweep sweep) { ArcTo(end, r, r, size, sweep); }
  void ClosePath();
  // Paints the path as the mode says, then discards it in every case.
  void EndPath(DrawMode mode);

  // ---- images ----
  // Draws the source rectangle of the image into the destination with the opacity and linear
  // interpolation. A negative source left/top becomes 0; a source right/bottom not beyond
  // left/top or beyond the image becomes the image's edge; nothing when the source starts
  // outside the image. An empty destination takes the source's size.
  void DrawImage(Image* image, const RectF& dest, const RectI& source, float opacity);

  // ---- direct pixel writes ----
  // The target's pixels (premultiplied BGRA rows of `stride` bytes) for drawing that composites
  // many small pre-drawn marks itself, as the ship layer does. Only while drawing coordinates are
  // the target's pixels: false on an unbound canvas and while a transform other than the identity
  // or a clip is in force. Drawing already done through the canvas is finished first; drawing
  // through the canvas again waits for EndPixelWrites, which tells Cairo the pixels changed.
  struct PixelWrites {
    uint8_t* data = nullptr;
    int32_t stride = 0, width = 0, height = 0;
  };
  bool BeginPixelWrites(PixelWrites* out);
  void EndPixelWrites();

  // ---- text ----
  // Two families are the same font when equal, or when one is empty and the other "Consolas".
  void SetFont(const std::string& family, float size, FontStyle style);
  void SetFont(const std::string& family, float size) { SetFont(family, size, FontStyle{}); }
  void SetTextColor(Color color);
  // Alignments and the single-line setting of boxed text.
  void SetTextAlign(TextAlign align);
  void SetTextVAlign(TextVAlign align);
  void SetSingleLine(bool singleLine);
  // One line per paragraph, the first line starting at x with its top at y.
  void DrawText(float x, float y, std::string_view text);
  // Boxed text: wrapped at words (and between Chinese characters) to the width, or on one line
  // trimmed with an ellipsis in single-line mode; aligned by the alignment settings.
  void DrawTextInBox(float x, float y, float w, float h, std::string_view text);
  void DrawTextInRect(const RectF& rect, std::string_view text) {
    DrawTextInBox(rect.left, rect.top, rect.Width(), rect.Height(), text);
  }
  // The laid-out box of a point text; all zero when it cannot be measured (no target).
  RectF MeasureText(float x, float y, std::string_view text);
  // The laid-out box of boxed text, as wide as the text itself (kTight) or as the box.
  RectF MeasureTextInBox(float x, float y, float w, float h, std::string_view text, MeasureWidth width);
  RectF MeasureTextInRect(const RectF& rect, std::string_view text, MeasureWidth width) {
    return MeasureTextInBox(rect.left, rect.top, rect.Width(), rect.Height(), text, width);
  }
  // A label placed in the rectangle as the style says. The measured (not boxed) form leaves the
  // canvas's alignment settings alone; the boxed form sets them and, for wrapped text that does
  // not fit, draws the longest prefix that fits (FitTextToBox).
  void DrawAlignedText(std::string_view text, const RectF& rect, const LabelStyle& style);
  void DrawAlignedText(std::string_view text, const RectF& rect) { DrawAlignedText(text, rect, LabelStyle{}); }

  // The label that boxed, wrapped DrawAlignedText draws in a box of w x h with the current
  // settings: the whole text when it fits, else the longest prefix that fits the height, with
  // "…" appended when asked. False when nothing fits (or the text cannot be laid out).
  // Bytes that are not UTF-8 become U+FFFD first, so the label is always valid UTF-8.
  bool FitTextToBox(std::string_view text, float w, float h, Ellipsis ellipsis, std::string* label);

  // ---- state readers ----
  const State& CurrentState() const { return state_; }
  const Matrix2D& GetTransform() const { return state_.transform; }
  int32_t ClipDepth() const { return state_.clipDepth; }
  size_t SavedStates() const { return stack_.size(); }
  // Which cached drawing objects exist (they are made on demand and dropped by the changes that
  // invalidate them).
  bool HasStrokeBrush() const { return strokeBrush_ != nullptr; }
  bool HasFillBrush() const { return fillBrush_ != nullptr; }
  bool HasPatternBrush() const { return patternBrush_ != nullptr; }
  bool HasTextBrush() const { return textBrush_ != nullptr; }
  bool HasTextFormat() const { return pointLayout_ != nullptr; }
  bool HasBoxTextFormat() const { return boxLayout_ != nullptr; }

 private:
  struct PathOp {
    enum Kind : uint8_t { kMove, kLine, kCurve, kClose } kind;
    float x[3], y[3];
  };

  void ReleaseCached();
  void DropStrokeBrush();
  void DropFillBrush();
  void DropPatternBrush();
  void DropTextFormats();
  void DropTextBrush();
  void ReleasePattern(State& s);
  // Sets the current transform on the drawing context; false when it cannot be drawn with.
  bool ApplyTransform();
  cairo_pattern_t* StrokeSource();
  cairo_pattern_t* FillSource();
  // Fills and/or strokes the path just built on the drawing context.
  void Paint(DrawMode mode);
  void PathTo(std::vector<PathOp>& ops, float x, float y);
  void EmitPath(const std::vector<PathOp>& ops);

  // Text internals (canvas_text.cpp).
  PangoContext* TextContext();
  PangoFontDescription* FontDescription();
  PangoLayout* PointLayout();
  PangoLayout* BoxLayout();
  void ApplyBoxSettings(PangoLayout* layout);
  // Layout box of a boxed text: x offset and width from the layout, y offset from the vertical
  // alignment. False when the layout cannot be made.
  bool LayoutBoxText(float w, float h, std::string_view text, PangoLayout** layout, float* dx, float* dy,
                     float* lw, float* lh);
  void ShowLayout(PangoLayout* layout, float x, float y);

  State state_;
  std::vector<State> stack_;
  TargetKind targetKind_ = kTargetNone;
  Image* targetImage_ = nullptr;
  void* window_ = nullptr;
  cairo_surface_t* targetSurface_ = nullptr;  // referenced while bound
  cairo_t* cr_ = nullptr;

  cairo_pattern_t* strokeBrush_ = nullptr;
  cairo_pattern_t* fillBrush_ = nullptr;
  cairo_pattern_t* patternBrush_ = nullptr;
  cairo_pattern_t* textBrush_ = nullptr;

  std::vector<PathOp> path_;
  bool pathActive_ = false;
  bool figureOpen_ = false;
  float figureStartX_ = 0, figureStartY_ = 0;
  float lastX_ = 0, lastY_ = 0;

  PangoContext* textContext_ = nullptr;      // from the thread's font map
  PangoFontDescription* fontDesc_ = nullptr;  // font of both layouts
  PangoLayout* pointLayout_ = nullptr;        // point text: no wrapping, leading, top
  PangoLayout* boxLayout_ = nullptr;          // boxed text with the alignment and single-line settings
};

// Ends a drawing pass when its scope ends: Canvas::EndDraw on its canvas.
class EndDrawGuard {
 public:
  explicit EndDrawGuard(Canvas& canvas) : canvas_(canvas) {}
  ~EndDrawGuard() { canvas_.EndDraw(); }
  EndDrawGuard(const EndDrawGuard&) = delete;
  EndDrawGuard& operator=(const EndDrawGuard&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace Vantir
