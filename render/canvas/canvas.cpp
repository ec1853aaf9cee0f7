// Canvas on Cairo: binding, state stack, transforms, clips, shapes, paths and images. The text
// operations are in canvas_text.cpp.
#include "render/canvas/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "render/canvas/image.h"

namespace Vantir {

namespace {

// Keeps a drawing state of its own and carries it to Cairo only when something is drawn. Setters
// change state_ and drop the cached brush that a change outdates; StrokeSource and FillSource make
// it again at the next draw. A shape first calls ApplyTransform, then builds its path in drawing
// coordinates and ends in Paint, which fills, strokes and discards it. Clips are the exception:
// they go to Cairo at once, each inside its own cairo_save, and clipDepth counts them so that
// Restore can undo them.
constexpr double kPi = 3.14159265358979323846;

// Cairo takes the matrix column by column, hence the order a, d, b, e, c, f: x' = a*x + b*y + c
// and y' = d*x + e*y + f.
cairo_matrix_t ToCairo(const Matrix2D& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.d, m.b, m.e, m.c, m.f);
  return cm;
}

// The caller owns the returned reference; the brush members keep it until their Drop method
// destroys it.
cairo_pattern_t* SolidPattern(Color c) {
  return cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

cairo_line_cap_t CairoCap(int32_t cap) {
  return cap == Canvas::kCapFlat ? CAIRO_LINE_CAP_BUTT : cap == Canvas::kCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t CairoJoin(int32_t join) {
  return join == Canvas::kJoinMiter ? CAIRO_LINE_JOIN_MITER : join == Canvas::kJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND;
}

// The state holds normalised values only, so 7 is stored as round and reads back as round from
// CurrentState.
int32_t NormalCap(int32_t cap) { return cap == Canvas::kCapFlat || cap == Canvas::kCapSquare ? cap : Canvas::kCapRound; }
int32_t NormalJoin(int32_t join) { return join == Canvas::kJoinMiter || join == Canvas::kJoinBevel ? join : Canvas::kJoinRound; }

// Whether a mode paints anything: kNone and values outside the enum do not.
bool Paints(Canvas::DrawMode mode) {
  return mode == Canvas::DrawMode::kFill || mode == Canvas::DrawMode::kStroke ||
         mode == Canvas::DrawMode::kFillAndStroke;
}

// Appends to a cairo path the quarter-or-less elliptical arc pieces from angle t0 sweeping dt,
// as cubic Bézier curves, ending exactly at (ex, ey).
template <typename Emit>
void ArcCurves(double cx, double cy, double rx, double ry, double t0, double dt, double ex, double ey, Emit emit) {
  // The small subtraction keeps rounding from adding a piece: a full turn divided by a quarter may
  // come out just above 4 and must still give 4 curves, not 5. A sweep of zero gives one piece.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (kPi / 2) - 1e-9)));
  const double step = dt / n;
  // Length of the control arms relative to the radius, which makes the cubic follow the arc; about
  // 0.5523 for a quarter turn. A negative sweep makes it negative, which turns the arms round, so
  // both directions share the formulas below.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t0;
  double x0 = cx + rx * std::cos(t), y0 = cy + ry * std::sin(t);
  for (int i = 0; i < n; ++i) {
    const double t1 = t + step;
    double x1 = cx + rx * std::cos(t1), y1 = cy + ry * std::sin(t1);
    // The last point is the caller's own, not the one from cos and sin, so that the next segment
    // or the closing line joins without a rounding gap.
    if (i == n - 1) {
      x1 = ex;
      y1 = ey;
    }
    const double c1x = x0 - k * rx * std::sin(t), c1y = y0 + k * ry * std::cos(t);
    const double c2x = x1 + k * rx * std::sin(t1), c2y = y1 - k * ry * std::cos(t1);
    emit(c1x, c1y, c2x, c2y, x1, y1);
    t = t1;
    x0 = x1;
    y0 = y1;
  }
}

}  // namespace

Canvas::Canvas() = default;

Canvas::~Canvas() { Reset(); }

// ---- binding ----

void Canvas::ReleaseCached() {
  DropStrokeBrush();
  DropFillBrush();
  DropPatternBrush();
  DropTextBrush();
  DropTextFormats();
  if (textContext_) g_object_unref(textContext_);
  textContext_ = nullptr;
}

// Every State with a pattern, saved or current, owns one counted reference, so each is released
// before its State is dropped or overwritten. The bind methods start here, so a failed bind leaves
// the canvas unbound rather than on its former target.
void Canvas::Reset() {
  ReleaseCached();
  for (State& s : stack_) ReleasePattern(s);
  stack_.clear();
  ReleasePattern(state_);
  state_ = State();
  path_.clear();
  pathActive_ = figureOpen_ = false;
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  if (targetSurface_) cairo_surface_destroy(targetSurface_);
  targetSurface_ = nullptr;
  targetKind_ = kTargetNone;
  targetImage_ = nullptr;
  window_ = nullptr;
}

bool Canvas::BindImage(Image* image) {
  Reset();
  if (!image || image->Kind() != Image::kBgraPremultiplied || !image->Pixels()) return false;
  cairo_t* cr = cairo_create(image->Pixels());
  // cairo_create reports failure through the status of the context it returns, not through null,
  // so even a failed context has to be destroyed.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  cr_ = cr;
  // The surface is kept alive by this reference, but the image is only pointed to: EndDraw calls
  // it, so it has to live as long as passes are drawn into it.
  targetSurface_ = cairo_surface_reference(image->Pixels());
  targetKind_ = kTargetImage;
  targetImage_ = image;
  return true;
}

bool Canvas::BindWindow(void* window, int32_t width, int32_t height) {
  Reset();
  if (width <= 0 || height <= 0) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  // One check covers both objects: a surface that could not be made puts the context created on it
  // into an error state too.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return false;
  }
  cr_ = cr;
  // The reference from the creation moves into the member, so no further one is taken; Reset or
  // ResizeWindow gives it back.
  targetSurface_ = s;
  targetKind_ = kTargetWindow;
  window_ = window;
  return true;
}

// The new surface and context are complete before the old ones are touched, so on failure the
// canvas goes on with its old picture. Saved states, brushes and a path being built survive the
// change.
bool Canvas::ResizeWindow(int32_t width, int32_t height) {
  if (targetKind_ != kTargetWindow || width <= 0 || height <= 0) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return false;
  }
  // Clips live in the old drawing context; the new one starts without them.
  for (State& st : stack_) st.clipDepth = 0;
  // Counts left standing would make Restore call cairo_restore on the new context without a
  // matching cairo_save, which is a Cairo error that lasts.
  state_.clipDepth = 0;
  cairo_destroy(cr_);
  cairo_surface_destroy(targetSurface_);
  cr_ = cr;
  targetSurface_ = s;
  // Brushes and layouts do not depend on the surface; device copies of images are per target.
  return true;
}

void Canvas::BeginDraw() {}

void Canvas::EndDraw() {
  if (!cr_) return;
  if (targetKind_ == kTargetImage && targetImage_) targetImage_->ReleaseDeviceBitmap();
  cairo_surface_flush(targetSurface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) Reset();  // a failed context never recovers
}

void Canvas::Clear(Color color) {
  if (!cr_) return;
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  // The source operator replaces the pixels, alpha included. With the usual blending, clearing to
  // a fully transparent colour would change nothing.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// ---- cached objects ----

void Canvas::DropStrokeBrush() {
  if (strokeBrush_) cairo_pattern_destroy(strokeBrush_);
  strokeBrush_ = nullptr;
}
void Canvas::DropFillBrush() {
  if (fillBrush_) cairo_pattern_destroy(fillBrush_);
  fillBrush_ = nullptr;
}
void Canvas::DropPatternBrush() {
  if (patternBrush_) cairo_pattern_destroy(patternBrush_);
  patternBrush_ = nullptr;
}
void Canvas::DropTextBrush() {
  if (textBrush_) cairo_pattern_destroy(textBrush_);
  textBrush_ = nullptr;
}
// Gives back the state's reference only. When state_ itself changes its pattern, patternBrush_ has
// to be dropped as well, since FillSource would go on returning it.
void Canvas::ReleasePattern(State& s) {
  if (s.fillPattern) cairo_surface_destroy(s.fillPattern);
  s.fillPattern = nullptr;
}

// ---- state ----

void Canvas::Save() {
  if (!cr_) return;
  stack_.push_back(state_);
  // The copy just pushed holds the same surface pointer, so the surface needs a second reference:
  // one for each State.
  if (state_.fillPattern) cairo_surface_reference(state_.fillPattern);
}

void Canvas::Restore() {
  if (!cr_ || stack_.empty()) return;
  // A reference into the stack, used down to the last setter, which is why the entry is popped
  // only at the end.
  State& saved = stack_.back();
  state_.strokeWidth = saved.strokeWidth;
  state_.lineCap = saved.lineCap;
  state_.lineJoin = saved.lineJoin;
  state_.miterLimit = saved.miterLimit;
  if (!(saved.strokeColor == state_.strokeColor)) {
    state_.strokeColor = saved.strokeColor;
    DropStrokeBrush();
  }
  // Brushes are dropped only where the value differs, so a Save and Restore pair around drawing in
  // the same colours keeps them.
  if (saved.fillPattern) {
    // FillSource looks at the solid brush first, so one left here would hide the restored pattern.
    DropFillBrush();
    if (saved.fillPattern != state_.fillPattern || !(saved.patternTransform == state_.patternTransform)) {
      DropPatternBrush();
      ReleasePattern(state_);
      state_.fillPattern = saved.fillPattern;  // the saved reference moves over
      state_.patternTransform = saved.patternTransform;
    } else {
      // Both states hold the same pattern: the current reference and its brush stay, and the saved
      // state's extra reference is given back.
      cairo_surface_destroy(saved.fillPattern);
    }
    saved.fillPattern = nullptr;
    state_.fillColor = saved.fillColor;
  } else {
    if (!(saved.fillColor == state_.fillColor)) {
      state_.fillColor = saved.fillColor;
      DropFillBrush();
    }
    DropPatternBrush();
    ReleasePattern(state_);
    state_.patternTransform = Matrix2D::Identity();
  }
  // Each clip pushed since the Save added one cairo_save. With 1 clip at the Save and 3 now, two
  // cairo_restore calls bring back the clip of that time.
  while (state_.clipDepth > saved.clipDepth) {
    cairo_restore(cr_);
    --state_.clipDepth;
  }
  state_.transform = saved.transform;
  // The text settings go through their setters instead of being assigned, so that the cached text
  // objects follow the change.
  SetFont(saved.fontFamily, saved.fontSize, FontStyle{.italic = saved.italic, .bold = saved.bold});
  SetTextColor(saved.textColor);
  // A state never given an alignment holds 3, which no enumerator names; the enum has a fixed
  // underlying type, so the value passes through the cast unchanged.
  SetTextAlign(static_cast<TextAlign>(saved.textAlign));
  SetTextVAlign(static_cast<TextVAlign>(saved.textVAlign));
  SetSingleLine(saved.singleLine);
  stack_.pop_back();
}

void Canvas::SetStrokeColor(Color color) {
  if (color == state_.strokeColor) return;
  state_.strokeColor = color;
  DropStrokeBrush();
}

void Canvas::SetLineCap(int32_t cap) { state_.lineCap = NormalCap(cap); }
void Canvas::SetLineJoin(int32_t join) { state_.lineJoin = NormalJoin(join); }
void Canvas::SetMiterLimit(float limit) { state_.miterLimit = limit; }

void Canvas::SetFillColor(Color color) {
  if (!(color == state_.fillColor)) {
    state_.fillColor = color;
    DropFillBrush();
  }
  // Done even when the colour is unchanged, because a pattern may be in force, and setting a
  // colour ends it.
  DropPatternBrush();
  ReleasePattern(state_);
  state_.patternTransform = Matrix2D::Identity();
}

void Canvas::SetFillPattern(const Image* image, const Matrix2D& transform) {
  if (!image || !image->Pixels()) return;
  DropFillBrush();
  // Patterns are compared by surface, not by Image, so setting the same pixels with the same
  // transform again keeps the brush.
  if (image->Pixels() == state_.fillPattern && transform == state_.patternTransform) return;
  DropPatternBrush();
  // Referenced before the old one is released: when only the transform differs both are the same
  // surface, and its count must not reach zero in between.
  cairo_surface_t* surface = cairo_surface_reference(image->Pixels());
  ReleasePattern(state_);
  state_.fillPattern = surface;
  state_.patternTransform = transform;
}

// Maps the corners with the current transform and clips to their bounding box in target pixels, so
// later transform changes do not move the clip. A 10 x 10 square turned by 45 degrees clips to a
// box about 14.14 wide and high. Swapped edges give the same box as ordered ones.
void Canvas::PushClipRect(const RectF& rect, ClipEdges edges) {
  if (!cr_) return;
  const Matrix2D& m = state_.transform;
  double x0 = m.MapX(rect.left, rect.top), y0 = m.MapY(rect.left, rect.top);
  double x1 = x0, y1 = y0;
  const float xs[3] = {rect.right, rect.left, rect.right};
  const float ys[3] = {rect.top, rect.bottom, rect.bottom};
  for (int i = 0; i < 3; ++i) {
    const double x = m.MapX(xs[i], ys[i]), y = m.MapY(xs[i], ys[i]);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  // Stays open when the method returns; the cairo_restore in Restore is its counterpart.
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  // Coordinates that overflowed become an empty rectangle, which clips everything away. The clip
  // is still pushed and counted, so the nesting stays even.
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) x0 = y0 = x1 = y1 = 0;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
  cairo_set_antialias(cr_, edges == ClipEdges::kAliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  cairo_clip(cr_);
  // The setting belongs to the context and would otherwise apply to shapes drawn while the clip is
  // in force.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  ++state_.clipDepth;
}

// ---- transforms ----

void Canvas::Scale(float sx, float sy) {
  if (cr_) state_.transform = state_.transform.Then(Matrix2D::Scaling(sx, sy));
}
void Canvas::Translate(float dx, float dy) {
  if (cr_) state_.transform = state_.transform.Then(Matrix2D::Translation(dx, dy));
}
void Canvas::Rotate(float degrees) {
  if (cr_) state_.transform = state_.transform.Then(Matrix2D::Rotation(degrees));
}
void Canvas::Transform(const Matrix2D& m) {
  if (cr_) state_.transform = state_.transform.Then(m);
}

bool Canvas::ApplyTransform() {
  // A singular transform would put the Cairo context into a permanent error state: such a draw
  // covers no area, so it is skipped.
  if (!cr_ || !state_.transform.IsInvertible()) return false;
  const cairo_matrix_t m = ToCairo(state_.transform);
  // Replaces the whole matrix, so what earlier calls left there does not matter, such as the
  // identity that PushClipRect leaves in force.
  cairo_set_matrix(cr_, &m);
  return true;
}

// ---- brushes ----

cairo_pattern_t* Canvas::StrokeSource() {
  if (!strokeBrush_ && cr_) strokeBrush_ = SolidPattern(state_.strokeColor);
  return strokeBrush_;
}

// Returns a pattern the canvas goes on owning, so callers must not destroy it. Null means there is
// nothing to fill with; Paint then skips the fill but still strokes.
cairo_pattern_t* Canvas::FillSource() {
  if (fillBrush_) return fillBrush_;
  if (patternBrush_) return patternBrush_;
  if (!cr_) return nullptr;
  if (state_.fillPattern) {
    if (!state_.patternTransform.IsInvertible()) return nullptr;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(state_.fillPattern);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    // With a pattern transform that scales by 2, pattern pixel 3 lies at drawing coordinate 6; the
    // inverse handed to Cairo takes 6 back to 3.
    cairo_matrix_t m = ToCairo(state_.patternTransform);
    cairo_matrix_invert(&m);  // Cairo maps drawing coordinates to pattern pixels
    cairo_pattern_set_matrix(p, &m);
    patternBrush_ = p;
    return p;
  }
  fillBrush_ = SolidPattern(state_.fillColor);
  return fillBrush_;
}

// Needs a successful ApplyTransform before it: the context is not checked here, and the source
// pattern and line width are both taken under the matrix in force. A width of 1.5 under a scale of
// 2 strokes 3 pixels.
void Canvas::Paint(DrawMode mode) {
  if (mode == DrawMode::kFill || mode == DrawMode::kFillAndStroke) {
    if (cairo_pattern_t* src = FillSource()) {
      cairo_set_source(cr_, src);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
      // Keeps the path for the stroke that may follow. The stroke comes second, so its inner half
      // covers the edge of the fill.
      cairo_fill_preserve(cr_);
    }
  }
  if (mode == DrawMode::kStroke || mode == DrawMode::kFillAndStroke) {
    if (cairo_pattern_t* src = StrokeSource()) {
      cairo_set_source(cr_, src);
      cairo_set_line_width(cr_, state_.strokeWidth);
      cairo_set_line_cap(cr_, CairoCap(state_.lineCap));
      cairo_set_line_join(cr_, CairoJoin(state_.lineJoin));
      cairo_set_miter_limit(cr_, state_.miterLimit);
      cairo_stroke_preserve(cr_);
    }
  }
  cairo_new_path(cr_);
}

// ---- shapes ----

void Canvas::DrawLine(float x1, float y1, float x2, float y2) {
  if (!ApplyTransform()) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  Paint(DrawMode::kStroke);
}

void Canvas::DrawRect(const RectF& r, DrawMode mode) {
  if (!Paints(mode) || !ApplyTransform()) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  Paint(mode);
}

// Four quarter curves starting at the rightmost point. The rectangle 0, 0, 20, 10 gives centre
// (10, 5), radii 10 and 5, and start (20, 5). Swapped edges are accepted, as the radii are taken
// as absolute values.
void Canvas::DrawEllipse(const RectF& r, DrawMode mode) {
  if (!Paints(mode) || !ApplyTransform()) return;
  const double cx = (r.left + r.right) * 0.5, cy = (r.top + r.bottom) * 0.5;
  const double rx = std::fabs(r.right - r.left) * 0.5, ry = std::fabs(r.bottom - r.top) * 0.5;
  cairo_new_path(cr_);
  cairo_move_to(cr_, cx + rx, cy);
  ArcCurves(cx, cy, rx, ry, 0, 2 * kPi, cx + rx, cy,
            [&](double a, double b, double c, double d, double e, double f) { cairo_curve_to(cr_, a, b, c, d, e, f); });
  cairo_close_path(cr_);
  Paint(mode);
}

void Canvas::DrawRoundRect(const RectF& r, float rxIn, float ryIn, DrawMode mode) {
  if (!Paints(mode) || !ApplyTransform()) return;
  // The edges are ordered first because the clamps below need an upper limit that is not negative.
  const double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
  const double rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
  // At most half the side: a radius of 15 on a width of 20 becomes 10, and the straight part of
  // the top edge shrinks to nothing.
  const double rx = std::clamp<double>(std::fabs(rxIn), 0.0, (rr - l) * 0.5);
  const double ry = std::clamp<double>(std::fabs(ryIn), 0.0, (b - t) * 0.5);
  cairo_new_path(cr_);
  auto curve = [&](double a, double bb, double c, double d, double e, double f) { cairo_curve_to(cr_, a, bb, c, d, e, f); };
  // Runs clockwise on the screen from the left end of the top edge. With y pointing down, angle
  // -90 degrees is the top of a corner's ellipse and 0 its right side, so the corners start at
  // -90, 0, 90 and 180 degrees.
  cairo_move_to(cr_, l + rx, t);
  cairo_line_to(cr_, rr - rx, t);
  if (rx > 0 && ry > 0) ArcCurves(rr - rx, t + ry, rx, ry, -kPi / 2, kPi / 2, rr, t + ry, curve);
  cairo_line_to(cr_, rr, b - ry);
  if (rx > 0 && ry > 0) ArcCurves(rr - rx, b - ry, rx, ry, 0, kPi / 2, rr - rx, b, curve);
  cairo_line_to(cr_, l + rx, b);
  if (rx > 0 && ry > 0) ArcCurves(l + rx, b - ry, rx, ry, kPi / 2, kPi / 2, l, b - ry, curve);
  cairo_line_to(cr_, l, t + ry);
  if (rx > 0 && ry > 0) ArcCurves(l + rx, t + ry, rx, ry, kPi, kPi / 2, l + rx, t, curve);
  cairo_close_path(cr_);
  Paint(mode);
}

// ---- paths ----
// The path is recorded in drawing coordinates and handed to Cairo at EndPath, under the
// transform current then (a transform changed while the path is built applies to all of it).

void Canvas::MoveTo(float x, float y) {
  if (!cr_) return;
  if (!pathActive_) {
    path_.clear();
    pathActive_ = true;
  }
  path_.push_back(PathOp{PathOp::kMove, {x}, {y}});
  figureOpen_ = true;
  figureStartX_ = lastX_ = x;
  figureStartY_ = lastY_ = y;
}

void Canvas::LineTo(float x, float y) {
  // Segments need an open figure: after ClosePath they are ignored until the next MoveTo.
  if (!pathActive_ || !figureOpen_) return;
  path_.push_back(PathOp{PathOp::kLine, {x}, {y}});
  lastX_ = x;
  lastY_ = y;
}

void Canvas::CubicTo(PointF c1, PointF c2, PointF end) {
  if (!pathActive_ || !figureOpen_) return;
  path_.push_back(PathOp{PathOp::kCurve, {c1.x, c2.x, end.x}, {c1.y, c2.y, end.y}});
  lastX_ = end.x;
  lastY_ = end.y;
}

void Canvas::QuadTo(PointF c, PointF end) {
  // The quadratic curve as the cubic with control points two thirds of the way to c.
  PointF c1{lastX_ + 2.0f / 3.0f * (c.x - lastX_), lastY_ + 2.0f / 3.0f * (c.y - lastY_)};
  // From (0, 0) over c = (3, 3) to (6, 0), the control points are (2, 2) and (4, 2).
  PointF c2{end.x + 2.0f / 3.0f * (c.x - end.x), end.y + 2.0f / 3.0f * (c.y - end.y)};
  CubicTo(c1, c2, end);
}

void Canvas::ArcTo(PointF end, float rxIn, float ryIn, ArcSize size, ArcSweep turn) {
  if (!pathActive_ || !figureOpen_) return;
  const double x1 = lastX_, y1 = lastY_, x2 = end.x, y2 = end.y;
  if (x1 == x2 && y1 == y2) return;  // no arc between a point and itself
  double rx = std::fabs(rxIn), ry = std::fabs(ryIn);
  // Radii that span no ellipse give a straight line, so the figure still reaches the end point.
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    LineTo(end.x, end.y);
    return;
  }
  // Endpoint to centre form (no axis rotation). Clockwise on a y-down screen is the direction
  // of growing angles.
  const bool sweep = turn == ArcSweep::kClockwise;
  const bool largeArc = size == ArcSize::kLarge;
  const double dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
  // Above 1 when the ellipse cannot reach both points. From (0, 0) to (20, 0) with radii 5 it is
  // 4, so the radii double to 10 and the centre falls halfway, at (10, 0).
  const double lambda = dx2 * dx2 / (rx * rx) + dy2 * dy2 / (ry * ry);
  if (lambda > 1) {  // radii too small to reach: scale them up just enough
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * dy2 * dy2 - ry * ry * dx2 * dx2;
  const double den = rx * rx * dy2 * dy2 + ry * ry * dx2 * dx2;
  // After the scaling above the numerator is zero apart from rounding, and may come out slightly
  // negative; the maximum keeps the root real. The denominator is not zero because equal points
  // have returned already.
  double coef = std::sqrt(std::max(0.0, num / den));
  // Two ellipses pass through both points, and the sign picks the centre. From (0, 0) to (10, 10)
  // with radii 10, clockwise, the small arc has its centre at (0, 10) and the large one at (10,
  // 0).
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * dy2 / ry, cyp = -coef * ry * dx2 / rx;
  const double cx = cxp + (x1 + x2) / 2, cy = cyp + (y1 + y2) / 2;
  const double ux = (dx2 - cxp) / rx, uy = (dy2 - cyp) / ry;
  const double vx = (-dx2 - cxp) / rx, vy = (-dy2 - cyp) / ry;
  const double t0 = std::atan2(uy, ux);
  // The signed angle between start and end as seen from the centre, within half a turn. The next
  // two lines move it by a full turn when its sign is against the asked direction: the large arc
  // of the example above gets -90 degrees here and becomes 270.
  double dt = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  if (!sweep && dt > 0) dt -= 2 * kPi;
  if (sweep && dt < 0) dt += 2 * kPi;
  ArcCurves(cx, cy, rx, ry, t0, dt, x2, y2, [&](double a, double b, double c, double d, double e, double f) {
    path_.push_back(PathOp{PathOp::kCurve,
                           {static_cast<float>(a), static_cast<float>(c), static_cast<float>(e)},
                           {static_cast<float>(b), static_cast<float>(d), static_cast<float>(f)}});
  });
  lastX_ = end.x;
  lastY_ = end.y;
}

void Canvas::ClosePath() {
  if (!pathActive_ || !figureOpen_) return;
  path_.push_back(PathOp{PathOp::kClose, {0}, {0}});
  // The path itself stays active, so MoveTo can add another figure. A figure left open is filled
  // as if closed, but its stroke has no closing line.
  figureOpen_ = false;
  lastX_ = figureStartX_;
  lastY_ = figureStartY_;
}

// Moves and lines use only the first coordinate pair of a record, curves use three, and a close
// uses none.
void Canvas::EmitPath(const std::vector<PathOp>& ops) {
  cairo_new_path(cr_);
  for (const PathOp& op : ops) {
    switch (op.kind) {
      case PathOp::kMove: cairo_move_to(cr_, op.x[0], op.y[0]); break;
      case PathOp::kLine: cairo_line_to(cr_, op.x[0], op.y[0]); break;
      case PathOp::kCurve: cairo_curve_to(cr_, op.x[0], op.y[0], op.x[1], op.y[1], op.x[2], op.y[2]); break;
      case PathOp::kClose: cairo_close_path(cr_); break;
    }
  }
}

void Canvas::EndPath(DrawMode mode) {
  // ApplyTransform comes last, so the context's matrix is set only when there is something to
  // paint.
  if (pathActive_ && Paints(mode) && ApplyTransform()) {
    EmitPath(path_);
    Paint(mode);
  }
  path_.clear();
  pathActive_ = figureOpen_ = false;
}

// ---- direct pixel writes ----

bool Canvas::BeginPixelWrites(PixelWrites* out) {
  if (!cr_ || !targetSurface_ || state_.clipDepth != 0 || !(state_.transform == Matrix2D::Identity())) return false;
  // BindImage takes the surface the image brings, so type and format are checked here before the
  // pixels are handed out as 32-bit rows.
  if (cairo_surface_get_type(targetSurface_) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(targetSurface_) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  cairo_surface_flush(targetSurface_);
  out->data = cairo_image_surface_get_data(targetSurface_);
  // Rows may be longer than width * 4 bytes, so a writer has to step from row to row by the
  // stride.
  out->stride = cairo_image_surface_get_stride(targetSurface_);
  out->width = cairo_image_surface_get_width(targetSurface_);
  out->height = cairo_image_surface_get_height(targetSurface_);
  return out->data != nullptr;
}

void Canvas::EndPixelWrites() {
  // Tells Cairo that the memory changed behind its back; without it, Cairo may go on using what it
  // remembered of the old pixels.
  if (targetSurface_) cairo_surface_mark_dirty(targetSurface_);
}

// ---- images ----

void Canvas::DrawImage(Image* image, const RectF& dest, const RectI& source, float opacity) {
  if (!image || !image->Pixels() || !cr_) return;
  const float w = static_cast<float>(image->Width()), h = static_cast<float>(image->Height());
  float sl = static_cast<float>(source.left), st = static_cast<float>(source.top);
  float sr = static_cast<float>(source.right), sb = static_cast<float>(source.bottom);
  if (sl < 0) sl = 0;
  // With the start inside the image, and the ends set below, the source has a width and height
  // above zero, which the scale divides by. An image without pixels in one direction returns here
  // too.
  if (sl >= w) return;
  if (st < 0) st = 0;
  if (st >= h) return;
  // An all-zero source rectangle therefore means the whole image.
  if (sr <= sl || sr > w) sr = w;
  if (sb <= st || sb > h) sb = h;
  RectF d = dest;
  if (d.left >= d.right) d.right = d.left + (sr - sl);
  if (d.top >= d.bottom) d.bottom = d.top + (sb - st);
  if (!ApplyTransform()) return;

  // The device copy of the image for this target: a pattern over its pixels, made once per
  // target (edges padded so that scaled pictures keep full-strength borders).
  if (!image->DeviceBitmap() || image->DeviceTarget() != targetSurface_) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image->Pixels());
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
      cairo_pattern_destroy(p);
      image->ReleaseDeviceBitmap();
      return;
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    // The image keeps the pattern from here on, so it is not destroyed in this method.
    image->SetDeviceBitmap(p, targetSurface_);
  }
  const bool whole = sl == 0 && st == 0 && sr == w && sb == h;
  cairo_pattern_t* src = image->DeviceBitmap();
  cairo_surface_t* sub = nullptr;
  if (!whole) {
    // A part of the image: sample only inside it, so that interpolation at its edges does not
    // pull in the neighbouring pixels.
    sub = cairo_surface_create_for_rectangle(image->Pixels(), sl, st, sr - sl, sb - st);
    src = cairo_pattern_create_for_surface(sub);
    cairo_pattern_set_extend(src, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(src, CAIRO_FILTER_BILINEAR);
  }
  cairo_save(cr_);
  cairo_translate(cr_, d.left, d.top);
  // One unit is now one source pixel: a 50 pixel wide source in a 100 pixel wide destination is
  // scaled by 2. Whole image and part both start at (0, 0), as a part has its own surface.
  cairo_scale(cr_, (d.right - d.left) / (sr - sl), (d.bottom - d.top) / (sb - st));
  cairo_set_source(cr_, src);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, 0, 0, sr - sl, sb - st);
  // The padded pattern covers the whole plane, so only this clip keeps the paint inside the
  // destination. It ends with the cairo_restore below and is not counted in clipDepth.
  cairo_clip(cr_);
  cairo_paint_with_alpha(cr_, std::clamp(opacity, 0.0f, 1.0f));
  cairo_restore(cr_);
  // Only the objects made for a part are released here; the whole image's pattern stays cached for
  // the next draw.
  if (!whole) {
    cairo_pattern_destroy(src);
    cairo_surface_destroy(sub);
  }
}

}  // namespace Vantir
