// Complex lines of the S-52 painter: a line style of the library walked period by period along a
// polyline, its symbol pieces turned with the line and its stroke pieces following the bends.
#include <algorithm>
#include <cmath>

#include "foundation/planar_geometry.h"
#include "presentation/prepared_line_style.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/geometry/clipped_segment.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

// ---- complex lines ----

const PreparedLineStyle* SymbolRenderer::GetPreparedLineStyle(int32_t index) {
  // Looked up by style index alone, so an entry keeps the palette, scale and pixel size it was
  // prepared with. A missing library or style is not remembered and is looked for again on the
  // next call.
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
  // Taken before the move. The map owns the object on the heap, so the pointer stays good while
  // the entry exists, even as the map grows.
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
  // A period of zero or less would keep the period loop in CollectComplexSegment from ever
  // advancing.
  if (prepared == nullptr || prepared->lineStyle == nullptr || prepared->period <= 0) return;
  if (!stroker_) stroker_ = std::make_unique<LineStyleStroker>();
  stroker_->lineStyleIndex = static_cast<int16_t>(lineStyleIndex);
  // LineSymbolSprite reads the style from the stroker while its cache key uses the index, so both
  // must be set together before walking.
  stroker_->prepared = prepared;
  strokerStyleIndex_ = lineStyleIndex;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    if (partSizes[p] <= 0) continue;
    // Each part is walked on its own, so the pattern starts again at the beginning of every part.
    WalkComplexLine(part, partSizes[p]);
    part += partSizes[p];
  }
}

void SymbolRenderer::FlushStrokerPiece() {
  // One point makes no line. The points are dropped either way, so the next segment starts a new
  // piece.
  if (stroker_->PointCount() >= 2) DrawStrokerPiece();
  stroker_->ResetPoints();
}

void SymbolRenderer::WalkComplexLine(const PointI* points, int32_t n) {
  stroker_->ResetPoints();
  double travelled = 0;  // along the whole polyline, visible or not, so the periods stay in place
  for (int32_t i = 0; i + 1 < n; ++i) {
    const bool lastSegment = i + 2 == n;
    const double length = SegmentLength(points[i], points[i + 1]);
    const ClippedSegment c = ClipSegment(points[i], points[i + 1], clipRect_, length);
    if (!c.visible) {
      stroker_->ResetPoints();
    } else if (length == 0) {
      if (lastSegment) FlushStrokerPiece();
    } else if (c.v <= 1e-6) {
      FlushStrokerPiece();
    } else {
      CollectComplexSegment(points, i, lastSegment, travelled, c, length);
    }
    // Added for hidden segments too: with a period of 30, a line entering view after 100 hidden
    // pixels starts 10 into its period instead of at 0.
    travelled += length;
  }
}

void SymbolRenderer::CollectComplexSegment(const PointI* points, int32_t i, bool lastSegment, double travelled,
                                           const ClippedSegment& c, double length) {
  LineStyleStroker& sk = *stroker_;
  const double period = sk.prepared->period;
  // A piece starts at `at`, `phase` into its period, on this segment.
  auto startPiece = [&](PointI at, double phase) {
    sk.ResetPoints();
    // Rounding can leave the phase a hair below a full period. It then counts as 0, or the piece
    // would begin with a sliver of the previous period.
    sk.windowOffset = phase > period - 1e-6 ? 0 : phase;
    sk.points.push_back(at);
    sk.firstSegmentStart = points[i];
    sk.firstSegmentLength = length;
  };
  auto addPoint = [&](PointI p, double pieceLength) {
    sk.points.push_back(p);
    sk.lengths.push_back(pieceLength);
    sk.lastSegmentEnd = points[i + 1];
    sk.lastSegmentLength = length;
  };
  const double pos = travelled + c.s0;
  const bool fresh = sk.PointCount() == 0;
  if (fresh) startPiece(c.start, std::fmod(pos, period));
  // Distance to the end of the current period. With a period of 30, a fully visible segment of 100
  // starting 10 into it has 20 to go, so boundaries fall at 20, 50 and 80. The last 20 stay open,
  // and the next segment completes them after 10 more.
  double rest = fresh ? period - sk.windowOffset : period - std::fmod(pos, period);
  double remaining = c.v;
  // A period ending right at the segment's end is left to the test after the loop, which avoids
  // starting an empty piece there.
  while (rest < remaining && std::fabs(remaining - rest) > 1e-6) {
    // A period ends inside this segment: draw it and start the next at the boundary.
    const PointI boundary = Along(points[i], points[i + 1], c.s0 + c.v - remaining + rest, length);
    addPoint(boundary, rest);
    FlushStrokerPiece();
    startPiece(boundary, 0);
    remaining -= rest;
    rest = period;
  }
  if (std::fabs(remaining - rest) <= 1e-6) {
    addPoint(c.end, rest);
    FlushStrokerPiece();
    return;
  }
  addPoint(c.end, remaining);
  // The piece stays open across a bend so that symbols and strokes can follow it. It is closed at
  // the end of the line, or where clipping cut the segment, because joining on would bridge the
  // gap.
  if (lastSegment || c.endMoved) FlushStrokerPiece();
}

const SymbolSprite* SymbolRenderer::LineSymbolSprite(int32_t lineStyleIndex, int32_t pieceIndex, uint16_t angle) {
  if (!lineSymbolSprites_) lineSymbolSprites_ = std::make_unique<SpriteCache>(500, 1000);
  // Style, piece and angle take 16 bits each. Casting to 16 bits first keeps the sign of a
  // negative index from spreading into the other fields.
  const uint64_t key = uint64_t(uint16_t(lineStyleIndex)) | (uint64_t(uint16_t(pieceIndex)) << 16) |
                       (uint64_t(angle) << 32);
  RectS remembered;
  if (const SymbolSprite* sprite = lineSymbolSprites_->Find(key, &remembered)) return sprite;
  // The piece comes from the stroker's current style, so the caller must pass the index that
  // belongs to it. The piece index is checked against the upper bound only.
  const PreparedLineStyle* prepared = stroker_ ? stroker_->prepared : nullptr;
  if (prepared == nullptr || prepared->lineStyle == nullptr ||
      pieceIndex >= static_cast<int32_t>(prepared->symbolPieces.size())) {
    return nullptr;
  }
  const Linestyle& style = *prepared->lineStyle;
  float sn = 0.0f, cs = 1.0f;
  if (angle != 0) {
    float a = static_cast<float>(angle) * static_cast<float>(kPainterPi) / 180.0f;
    sn = std::sin(a);
    cs = std::cos(a);
  }
  RectS box = remembered;
  std::shared_ptr<Image> bitmap;
  // An all-zero box means no earlier extent is known, so MakeSprite gets the box by pointer.
  // Otherwise the sprite is rendered in the remembered box.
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
  // The exact cut positions replace the end vertices before offsetting, so that the shifted line
  // is computed from the real ends.
  if (first) run.front() = *first;
  if (last) run.back() = *last;
  std::vector<int32_t> out, parts;
  int32_t count = OffsetPolyline(run.data(), n, offset, out, parts);
  count = std::min<int32_t>(count, static_cast<int32_t>(out.size() / 2));
  std::vector<PointI> moved(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) moved[k] = PointI{out[2 * k], out[2 * k + 1]};
  const PointI* shifted = moved.data();
  const PointI* end = shifted + count;
  // Without part sizes the offset result is one run. Otherwise each part is stroked separately,
  // stopping at a size that does not fit the points left.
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
  // Symbols go down first and strokes over them. StrokeRunWidth leaves its cap and join on the
  // canvas, so both are reset afterwards.
  DrawSymbolPieces();
  DrawStrokePieces();
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
}

void SymbolRenderer::DrawSymbolPieces() {
  LineStyleStroker& sk = *stroker_;
  const PreparedLineStyle& prepared = *sk.prepared;
  const int32_t n = sk.PointCount();
  for (size_t j = 0; j < prepared.symbolPieces.size(); ++j) {
    const LineSymbolPiece& piece = *prepared.symbolPieces[j];
    int32_t si, ei;
    bool sInterior, eInterior;
    PointI s, e;
    // A symbol needs both of its ends on the piece, so one cut off by the line's end is left out.
    if (!sk.PointAt(piece.startX, &si, &sInterior, &s.x, &s.y)) continue;
    if (!sk.PointAt(piece.endX, &ei, &eInterior, &e.x, &e.y)) continue;
    // An end inside a segment needs that segment's far vertex in the run, where it is then
    // replaced by the exact end: between points 1 and 2 the index goes from 1 to 2.
    if (eInterior) ++ei;
    if (si >= ei || ei >= n) continue;
    const double chord = std::hypot(double(e.x) - s.x, double(e.y) - s.y);
    if (chord <= 0) continue;
    const double length = double(piece.endX) - piece.startX;
    // The chord may differ from the nominal length by less than a fifth, or by 2 pixels for short
    // symbols. At length 40 the limit is 8: a chord of 35 gets the sprite, one of 31 counts as
    // bent.
    if (std::fabs(length - chord) >= std::max(length / 5.0, 2.0)) {
      // The line bends under the symbol: a thin line in its colour, unless a stroke covers it.
      if (!piece.covered) {
        StrokeRunWidth(sk.points.data() + si, ei - si + 1, &s, &e,
                       std::max(0.5f, symbolScale_ * 0.25f / pixelSizeMm_), piece.colour, Canvas::kCapFlat,
                       Canvas::kJoinRound, 0);
      }
      continue;
    }
    // The y difference is reversed because screen y grows downwards, so angles run
    // counter-clockwise: a line rising to the right at equal steps gives 45, one going straight
    // down gives -90 and then 270. Whole degrees let sprites be shared through the cache.
    int32_t angle = RoundToPixel(std::atan2(double(s.y) - e.y, double(e.x) - s.x) * 180.0 / kPainterPi);
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    // Where the period's origin lies on the chord: the sprite's anchor.
    const double ux = (double(e.x) - s.x) / chord, uy = (double(e.y) - s.y) / chord;
    // Steps back from the symbol's start along the chord: with startX 10 and a start at x 50 on a
    // line running right, the anchor is at x 40.
    const int32_t ax = RoundToPixel(s.x - piece.startX * ux), ay = RoundToPixel(s.y - piece.startX * uy);
    const SymbolSprite* sprite =
        LineSymbolSprite(strokerStyleIndex_, static_cast<int32_t>(j), static_cast<uint16_t>(angle));
    if (sprite) DrawSprite(ax, ay, *sprite);
  }
}

void SymbolRenderer::DrawStrokePieces() {
  LineStyleStroker& sk = *stroker_;
  const int32_t n = sk.PointCount();
  for (const auto& piecePtr : sk.prepared->strokePieces) {
    const LineStrokePiece& piece = *piecePtr;
    int32_t si, ei;
    bool sInterior, eInterior;
    PointI s, e;
    bool sOn = sk.PointAt(piece.startX, &si, &sInterior, &s.x, &s.y);
    bool eOn = sk.PointAt(piece.endX, &ei, &eInterior, &e.x, &e.y);
    if (!sOn && !eOn) continue;  // a piece running past the end is drawn to the last point
    if (eInterior) ++ei;
    if (si >= ei || ei >= n) continue;
    const int32_t cap = piece.cap == 1 ? Canvas::kCapFlat : piece.cap == 2 ? Canvas::kCapSquare : Canvas::kCapRound;
    const int32_t join =
        piece.join == 1 ? Canvas::kJoinMiter : piece.join == 2 ? Canvas::kJoinBevel : Canvas::kJoinRound;
    // Vertices between the two ends are kept, so the stroke follows a bend, with its sideways
    // offset applied to the whole run.
    StrokeRunWidth(sk.points.data() + si, ei - si + 1, &s, &e, piece.width, piece.colour, cap, join, piece.offset);
  }
}

}  // namespace Vantir
