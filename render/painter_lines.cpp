// Line drawing of the S-52 painter: clipped solid lines, dashes whose phase runs on across vertices
// and clipped stretches, complex line styles walked period by period, direction lines and light
// sectors.
#include <algorithm>
#include <cmath>

#include "foundation/planar_geometry.h"
#include "foundation/shape.h"
#include "presentation/instruction.h"
#include "presentation/prepared_line_style.h"
#include "presentation/presentation_library.h"
#include "render/canvas.h"
#include "render/polygon_clipper.h"
#include "render/symbol_renderer.h"

namespace Vantir {
namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t RoundHalfAway(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX));
}

double SegmentLength(PointI a, PointI b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

bool SamePoint(PointI a, PointI b) { return a.x == b.x && a.y == b.y; }

// One segment cut to the clip rectangle.
struct ClippedSegment {
  bool visible = false;
  PointI start, end;  // clipped ends
  bool startMoved = false, endMoved = false;
  double s0 = 0;  // distance from the segment's start to the clipped start
  double v = 0;   // clipped length
};

ClippedSegment ClipSegment(PointI a, PointI b, const RectI& clip, double length) {
  ClippedSegment c;
  int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (ClipSegmentToRange(x0, y0, x1, y1, clip.left, clip.right) == SegmentClip::kGone) return c;
  if (ClipSegmentToRange(y0, x0, y1, x1, clip.top, clip.bottom) == SegmentClip::kGone) return c;
  c.visible = true;
  c.start = PointI{x0, y0};
  c.end = PointI{x1, y1};
  c.startMoved = !SamePoint(c.start, a);
  c.endMoved = !SamePoint(c.end, b);
  // Distances measured along the segment's longer axis, as fractions of its full length.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const bool alongX = std::fabs(dx) >= std::fabs(dy);
  const double span = alongX ? dx : dy;
  if (span == 0) {
    c.s0 = 0;
    c.v = 0;
    return c;
  }
  const double f0 = ((alongX ? double(c.start.x) - a.x : double(c.start.y) - a.y)) / span;
  const double f1 = ((alongX ? double(c.end.x) - a.x : double(c.end.y) - a.y)) / span;
  c.s0 = std::fabs(f0) * length;
  c.v = std::fabs(f1 - f0) * length;
  return c;
}

// The point t along the segment from -> to of the given length. Dash ends and period boundaries
// are taken on the whole (unclipped) segment, so that clipping cannot move them.
PointI Along(PointI from, PointI to, double t, double length) {
  if (length <= 0) return from;
  return PointI{RoundHalfAway(from.x + (double(to.x) - from.x) * t / length),
                RoundHalfAway(from.y + (double(to.y) - from.y) * t / length)};
}

}  // namespace

// ---- simple lines ----

void SymbolRenderer::StrokePoints(const PointI* points, int32_t n, const PointI* first, const PointI* last) {
  if (!bound_ || points == nullptr || n < 2) return;
  const PointI p0 = first ? *first : points[0];
  const PointI pn = last ? *last : points[n - 1];
  if (n == 2) {
    canvas_->DrawLine(float(p0.x), float(p0.y), float(pn.x), float(pn.y));
    return;
  }
  canvas_->MoveTo(float(p0.x), float(p0.y));
  for (int32_t i = 1; i + 1 < n; ++i) canvas_->LineTo(float(points[i].x), float(points[i].y));
  canvas_->LineTo(float(pn.x), float(pn.y));
  if (SamePoint(p0, pn)) canvas_->ClosePath();
  canvas_->EndPath(Canvas::DrawMode::kStroke);
}

void SymbolRenderer::DrawClippedPolyline(const PointI* points, int32_t n) {
  if (!bound_ || points == nullptr || n < 2) return;
  int32_t runStart = -1;
  PointI runFirst{0, 0};
  for (int32_t i = 0; i + 1 < n; ++i) {
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clipRect_, 0);
    if (!c.visible) {
      runStart = -1;
      continue;
    }
    const bool lastSegment = i + 2 == n;
    if (runStart < 0) {
      runStart = i;
      runFirst = c.start;
    }
    if (c.endMoved) {
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, &c.end);
      runStart = -1;
    } else if (lastSegment) {
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, nullptr);
    }
  }
}

struct SymbolRenderer::DashState {
  bool open = false;
  int32_t startIndex = 0;  // vertex where the open dash began
  PointI start{0, 0};      // its exact start point
};

void SymbolRenderer::DashSegmentRun(DashState& st, const PointI* points, int32_t i, PointI end) {
  StrokePoints(points + st.startIndex, i + 2 - st.startIndex, &st.start, &end);
  st.open = false;
}

void SymbolRenderer::DrawDashedPolyline(const PointI* points, int32_t n, int32_t on, int32_t off) {
  if (!bound_ || points == nullptr || n < 2 || on <= 0) return;
  if (off <= 0) {
    DrawClippedPolyline(points, n);
    return;
  }
  const double period = double(on) + off;
  DashState st;
  double travelled = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const bool lastSegment = i + 2 == n;
    const double L = SegmentLength(points[i], points[i + 1]);
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clipRect_, L);
    if (!c.visible) {
      st.open = false;
      travelled += L;
      continue;
    }
    if (L == 0) {
      if (st.open && lastSegment && std::fmod(travelled, period) < on) DashSegmentRun(st, points, i, points[i + 1]);
      continue;
    }
    if (c.v <= 1e-6) {
      st.open = false;
      travelled += L;
      continue;
    }
    if (c.startMoved) st.open = false;
    const double phase = std::fmod(travelled + c.s0, period);
    bool inDash = phase < on;
    double remaining = inDash ? on - phase : period - phase;
    double left = c.v;
    for (;;) {
      if (inDash && !st.open) {
        st.open = true;
        st.startIndex = i;
        st.start = Along(points[i], points[i + 1], c.s0 + c.v - left, L);
      }
      if (std::fabs(left - remaining) <= 1e-6) {
        if (inDash) DashSegmentRun(st, points, i, c.end);
        st.open = false;
        break;
      }
      if (remaining > left) {
        if (inDash && (lastSegment || c.endMoved)) DashSegmentRun(st, points, i, c.end);
        break;
      }
      if (!inDash) {
        left -= remaining;
        remaining = on;
        inDash = true;
      } else {
        DashSegmentRun(st, points, i, Along(points[i], points[i + 1], c.s0 + c.v - left + remaining, L));
        left -= remaining;
        remaining = off;
        inDash = false;
      }
    }
    if (c.endMoved) st.open = false;
    travelled += L;
  }
}

void SymbolRenderer::DrawPolyline(const PointI* points, int32_t n, LinePattern pattern, float width, Color colour) {
  if (!bound_) return;
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  switch (pattern) {
    case LinePattern::kDashed:
      DrawDashedPolyline(points, n, dashLength_, dashGap_);
      break;
    case LinePattern::kDotted:
      DrawDashedPolyline(points, n, dotLength_, dotGap_);
      break;
    default:
      DrawClippedPolyline(points, n);
      break;
  }
}

void SymbolRenderer::DrawPolylineEx(const PointI* points, int32_t n, float width, Color colour, int32_t cap,
                                    int32_t join) {
  if (!bound_) return;
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  canvas_->SetLineCap(cap);
  canvas_->SetLineJoin(join);
  DrawClippedPolyline(points, n);
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
}

void SymbolRenderer::DrawMultiPolyline(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                       LinePattern pattern, float width, Color colour) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    if (partSizes[p] <= 0) continue;
    DrawPolyline(part, partSizes[p], pattern, width, colour);
    part += partSizes[p];
  }
}

void SymbolRenderer::DrawMultiPolylineEx(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                         float width, Color colour, int32_t cap, int32_t join) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    if (partSizes[p] <= 0) continue;
    DrawPolylineEx(part, partSizes[p], width, colour, cap, join);
    part += partSizes[p];
  }
}

// ---- complex lines ----

const PreparedLineStyle* SymbolRenderer::GetPreparedLineStyle(int32_t index) {
  auto it = preparedLineStyles_.find(index);
  if (it != preparedLineStyles_.end()) return it->second.get();
  if (library_ == nullptr) return nullptr;
  const Linestyle* style = static_cast<const Linestyle*>(library_->lineStyles.At(index));
  if (style == nullptr) return nullptr;
  LineStyleContext ctx;
  ctx.library = library_;
  ctx.palette = palette_;
  ctx.symbolScale = symbolScale_;
  ctx.pixelSizeMm = pixelSizeMm_;
  ctx.measure = [this](const Stroke& stroke, int16_t px, int16_t py) {
    return MakeSymbolSprite(StrokeRefs{&stroke}, px, py, 0.0f, 1.0f);
  };
  auto prepared = std::make_unique<PreparedLineStyle>();
  PrepareLineStyle(*prepared, ctx, *style);
  const PreparedLineStyle* result = prepared.get();
  preparedLineStyles_[index] = std::move(prepared);
  return result;
}

void SymbolRenderer::DrawComplexLine(const PointI* points, int32_t n, int32_t lineStyleIndex) {
  int32_t sizes[1] = {n};
  DrawComplexLineParts(points, sizes, 1, lineStyleIndex);
}

void SymbolRenderer::DrawComplexLineParts(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                          int32_t lineStyleIndex) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PreparedLineStyle* prepared = GetPreparedLineStyle(lineStyleIndex);
  if (prepared == nullptr || prepared->lineStyle == nullptr || prepared->period <= 0) return;
  if (!stroker_) stroker_ = std::make_unique<LineStyleStroker>();
  stroker_->lineStyleIndex = static_cast<int16_t>(lineStyleIndex);
  stroker_->prepared = prepared;
  strokerStyleIndex_ = lineStyleIndex;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    if (partSizes[p] <= 0) continue;
    WalkComplexLine(part, partSizes[p]);
    part += partSizes[p];
  }
}

void SymbolRenderer::WalkComplexLine(const PointI* points, int32_t n) {
  LineStyleStroker& sk = *stroker_;
  const double P = sk.prepared->period;
  sk.ResetPoints();
  double travelled = 0;
  auto drawAndReset = [&] {
    if (sk.PointCount() >= 2) DrawStrokerPiece();
    sk.ResetPoints();
  };
  for (int32_t i = 0; i + 1 < n; ++i) {
    const bool lastSegment = i + 2 == n;
    const double L = SegmentLength(points[i], points[i + 1]);
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clipRect_, L);
    if (!c.visible) {
      sk.ResetPoints();
      travelled += L;
      continue;
    }
    if (L == 0) {
      if (lastSegment) drawAndReset();
      continue;
    }
    if (c.v <= 1e-6) {
      drawAndReset();
      travelled += L;
      continue;
    }
    const double pos = travelled + c.s0;
    double rest;
    auto startPiece = [&](PointI at, double phase) {
      sk.ResetPoints();
      if (phase > P - 1e-6) phase = 0;
      sk.windowOffset = phase;
      sk.points.push_back(at);
      sk.firstSegmentStart = points[i];
      sk.firstSegmentLength = L;
    };
    if (sk.PointCount() > 0) {
      rest = P - std::fmod(pos, P);
    } else {
      startPiece(c.start, std::fmod(pos, P));
      rest = P - sk.windowOffset;
    }
    double remaining = c.v;
    for (;;) {
      if (std::fabs(remaining - rest) <= 1e-6) {
        sk.points.push_back(c.end);
        sk.lengths.push_back(rest);
        sk.lastSegmentEnd = points[i + 1];
        sk.lastSegmentLength = L;
        drawAndReset();
        break;
      }
      if (rest < remaining) {
        PointI boundary = Along(points[i], points[i + 1], c.s0 + c.v - remaining + rest, L);
        sk.points.push_back(boundary);
        sk.lengths.push_back(rest);
        sk.lastSegmentEnd = points[i + 1];
        sk.lastSegmentLength = L;
        drawAndReset();
        startPiece(boundary, 0);
        remaining -= rest;
        rest = P;
        continue;
      }
      sk.points.push_back(c.end);
      sk.lengths.push_back(remaining);
      sk.lastSegmentEnd = points[i + 1];
      sk.lastSegmentLength = L;
      if (lastSegment || c.endMoved) drawAndReset();
      break;
    }
    travelled += L;
  }
}

const SymbolSprite* SymbolRenderer::LineSymbolSprite(int32_t lineStyleIndex, int32_t pieceIndex, uint16_t angle) {
  if (!lineSymbolSprites_) lineSymbolSprites_ = std::make_unique<SpriteCache>(500, 1000);
  const uint64_t key = uint64_t(uint16_t(lineStyleIndex)) | (uint64_t(uint16_t(pieceIndex)) << 16) |
                       (uint64_t(angle) << 32);
  RectS remembered;
  if (const SymbolSprite* sprite = lineSymbolSprites_->Find(key, &remembered)) return sprite;
  const PreparedLineStyle* prepared = stroker_ ? stroker_->prepared : nullptr;
  if (prepared == nullptr || prepared->lineStyle == nullptr ||
      pieceIndex >= static_cast<int32_t>(prepared->symbolPieces.size())) {
    return nullptr;
  }
  const Linestyle& style = *prepared->lineStyle;
  float sn = 0.0f, cs = 1.0f;
  if (angle != 0) {
    float a = static_cast<float>(angle) * static_cast<float>(kPi) / 180.0f;
    sn = std::sin(a);
    cs = std::cos(a);
  }
  RectS box = remembered;
  std::shared_ptr<Image> bitmap;
  if (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0) {
    bitmap = MakeSprite(&box, style, prepared->symbolPieces[pieceIndex]->strokes, sn, cs);
  } else {
    bitmap = RenderSpriteInBox(style, box, sn, cs);
  }
  if (!bitmap) return nullptr;
  return lineSymbolSprites_->Insert(key, box, std::move(bitmap));
}

void SymbolRenderer::StrokeRunWidth(const PointI* points, int32_t n, const PointI* first, const PointI* last,
                                    float width, Color colour, int32_t cap, int32_t join, int32_t offset) {
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  canvas_->SetLineCap(cap);
  canvas_->SetLineJoin(join);
  if (offset == 0) {
    StrokePoints(points, n, first, last);
    return;
  }
  std::vector<PointI> run(points, points + n);
  if (first) run.front() = *first;
  if (last) run.back() = *last;
  std::vector<int32_t> out, parts;
  int32_t count = OffsetPolyline(run.data(), n, offset, out, parts);
  count = std::min<int32_t>(count, static_cast<int32_t>(out.size() / 2));
  std::vector<PointI> moved(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) moved[k] = PointI{out[2 * k], out[2 * k + 1]};
  const PointI* shifted = moved.data();
  const PointI* end = shifted + count;
  if (parts.empty()) {
    if (count > 1) StrokePoints(shifted, count, nullptr, nullptr);
    return;
  }
  for (int32_t size : parts) {
    if (size <= 0 || size > end - shifted) break;
    if (size > 1) StrokePoints(shifted, size, nullptr, nullptr);
    shifted += size;
  }
}

void SymbolRenderer::DrawStrokerPiece() {
  LineStyleStroker& sk = *stroker_;
  const PreparedLineStyle& prepared = *sk.prepared;
  const PointI* pts = sk.points.data();
  const int32_t n = sk.PointCount();
  for (size_t j = 0; j < prepared.symbolPieces.size(); ++j) {
    const LineSymbolPiece& piece = *prepared.symbolPieces[j];
    int32_t si, ei;
    bool sInterior, eInterior;
    PointI s, e;
    if (!sk.PointAt(piece.startX, &si, &sInterior, &s.x, &s.y)) continue;
    if (!sk.PointAt(piece.endX, &ei, &eInterior, &e.x, &e.y)) continue;
    if (eInterior) ++ei;
    if (si >= ei || ei >= n) continue;
    const double chord = std::hypot(double(e.x) - s.x, double(e.y) - s.y);
    if (chord <= 0) continue;
    const double length = double(piece.endX) - piece.startX;
    if (std::fabs(length - chord) < std::max(length / 5.0, 2.0)) {
      int32_t angle = RoundHalfAway(std::atan2(double(s.y) - e.y, double(e.x) - s.x) * 180.0 / kPi);
      if (angle < 0) angle += 360;
      if (angle >= 360) angle -= 360;
      const double ux = (double(e.x) - s.x) / chord, uy = (double(e.y) - s.y) / chord;
      const int32_t ax = RoundHalfAway(s.x - piece.startX * ux), ay = RoundHalfAway(s.y - piece.startX * uy);
      if (const SymbolSprite* sprite = LineSymbolSprite(strokerStyleIndex_, static_cast<int32_t>(j),
                                                        static_cast<uint16_t>(angle))) {
        DrawSprite(ax, ay, *sprite);
      }
    } else if (!piece.covered) {
      StrokeRunWidth(pts + si, ei - si + 1, &s, &e, std::max(0.5f, symbolScale_ * 0.25f / pixelSizeMm_),
                     piece.colour, Canvas::kCapFlat, Canvas::kJoinRound, 0);
    }
  }
  for (const auto& piecePtr : prepared.strokePieces) {
    const LineStrokePiece& piece = *piecePtr;
    int32_t si, ei;
    bool sInterior, eInterior;
    PointI s, e;
    bool sOn = sk.PointAt(piece.startX, &si, &sInterior, &s.x, &s.y);
    bool eOn = sk.PointAt(piece.endX, &ei, &eInterior, &e.x, &e.y);
    if (!sOn && !eOn) continue;
    if (eInterior) ++ei;
    if (si >= ei || ei >= n) continue;
    const int32_t cap = piece.cap == 1 ? Canvas::kCapFlat : piece.cap == 2 ? Canvas::kCapSquare : Canvas::kCapRound;
    const int32_t join =
        piece.join == 1 ? Canvas::kJoinMiter : piece.join == 2 ? Canvas::kJoinBevel : Canvas::kJoinRound;
    StrokeRunWidth(pts + si, ei - si + 1, &s, &e, piece.width, piece.colour, cap, join, piece.offset);
  }
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
}

// ---- the process-wide painter's line drawings ----

void DrawScratchGeometryLine(LinePattern pattern, float width, Color colour) {
  SymbolRenderer& r = GetSymbolRenderer();
  const GeometryI& g = ScratchGeometry();
  if (g.PartCount() < 2) {
    r.DrawPolyline(g.Points(), g.PointCount(), pattern, width, colour);
  } else {
    r.DrawMultiPolyline(g.Points(), g.PartSizes(), g.PartCount(), pattern, width, colour);
  }
}

namespace {

// The point `mm` millimetres from (x, y) in the direction of a bearing (degrees clockwise from
// north, from seaward) on a chart turned by `rotation` degrees.
PointI LegEnd(const SymbolRenderer& r, double rotation, int32_t x, int32_t y, double bearing, double mm) {
  const double phi = (bearing + 90.0 - rotation) * kPi / 180.0;
  const double len = mm * r.SymbolScale() / r.PixelSizeMm();
  return PointI{RoundHalfAway(x + std::round(len * std::cos(phi))), RoundHalfAway(y + std::round(len * std::sin(phi)))};
}

}  // namespace

void DrawDirectionLine(double rotation, int32_t x, int32_t y, const InstDIR& instruction) {
  SymbolRenderer& r = GetSymbolRenderer();
  Canvas* canvas = r.BoundCanvas();
  if (canvas == nullptr || r.CurrentPalette() == nullptr) return;
  PointI line[2] = {PointI{x, y}, LegEnd(r, rotation, x, y, instruction.orientation, 25.0)};
  canvas->SetStrokeWidth(std::max(0.5f, r.SymbolScale() * 0.25f / r.PixelSizeMm()));
  canvas->SetStrokeColor(r.CurrentPalette()->ColourByToken("CHBLK"));
  r.DrawDashedPolyline(line, 2, r.DashLength(), r.DashGap());
}

void DrawLightSector(double rotation, int32_t x, int32_t y, const InstSEC& instruction) {
  SymbolRenderer& r = GetSymbolRenderer();
  Canvas* canvas = r.BoundCanvas();
  const PresentationLibrary* library = r.Library();
  const Palette* palette = r.CurrentPalette();
  if (canvas == nullptr || library == nullptr || palette == nullptr) return;
  const int32_t black = library->colourTables.TokenIndex("CHBLK");
  if (black < 0) return;
  const Color chblk = palette->ColourAt(black);
  const float unit = r.SymbolScale() * 0.25f / r.PixelSizeMm();
  const float w1 = std::max(0.5f, unit), w2 = std::max(0.5f, 2 * unit), w4 = std::max(0.5f, 4 * unit);

  canvas->SetStrokeWidth(w1);
  canvas->SetStrokeColor(chblk);
  for (double bearing : {double(instruction.sectorStart), double(instruction.sectorEnd)}) {
    PointI leg[2] = {PointI{x, y}, LegEnd(r, rotation, x, y, bearing, 25.0)};
    r.DrawDashedPolyline(leg, 2, r.DashLength(), r.DashGap());
  }

  double sweep = std::fmod(double(instruction.sectorEnd) - instruction.sectorStart, 360.0);
  if (sweep < 0) sweep += 360.0;
  // Bearings a whole turn apart make an all-round sector, not an empty one.
  if (sweep == 0 && instruction.sectorEnd != instruction.sectorStart) sweep = 360.0;
  const double radius = double(instruction.arcRadius) * r.SymbolScale() / r.PixelSizeMm();
  const double a0 = double(instruction.sectorStart) + 90.0 - rotation;
  if (instruction.colour == black) {
    std::vector<int32_t> xy;
    ArcPoints(x, y, radius, a0, sweep, 30, xy);
    std::vector<PointI> arc(xy.size() / 2);
    for (size_t k = 0; k < arc.size(); ++k) arc[k] = PointI{xy[2 * k], xy[2 * k + 1]};
    canvas->SetStrokeWidth(w1);
    canvas->SetStrokeColor(chblk);
    r.DrawDashedPolyline(arc.data(), static_cast<int32_t>(arc.size()), r.DashLength(), r.DashGap());
    return;
  }
  const double s = a0 * kPi / 180.0, e = (a0 + sweep) * kPi / 180.0;
  const PointF from{float(x + radius * std::cos(s)), float(y + radius * std::sin(s))};
  const PointF to{float(x + radius * std::cos(e)), float(y + radius * std::sin(e))};
  const Color outline = palette->ColourByToken("OUTLW");
  const Color fill = palette->ColourAt(instruction.colour);
  for (int pass = 0; pass < 2; ++pass) {
    canvas->SetStrokeWidth(pass == 0 ? w4 : w2);
    canvas->SetStrokeColor(pass == 0 ? outline : fill);
    canvas->MoveTo(from.x, from.y);
    if (sweep >= 360.0) {
      const PointF half{float(2.0 * x - from.x), float(2.0 * y - from.y)};
      canvas->ArcTo(half, float(radius), float(radius), Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
      canvas->ArcTo(from, float(radius), float(radius), Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
    } else {
      canvas->ArcTo(to, float(radius), float(radius), sweep > 180.0 ? Canvas::ArcSize::kLarge : Canvas::ArcSize::kSmall,
                    Canvas::ArcSweep::kClockwise);
    }
    canvas->EndPath(Canvas::DrawMode::kStroke);
  }
}

}  // namespace Vantir
