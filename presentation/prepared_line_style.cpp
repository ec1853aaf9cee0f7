// Preparation of complex line styles for the painter, and the stroker's position lookup.
#include "presentation/prepared_line_style.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presentation/presentation_library.h"
#include "presentation/symbol_transform.h"

namespace Vantir {
namespace {

// Turns one period of a complex line style into pixel pieces and finds where a position within the
// period falls on a polyline. PrepareLineStyle measures the strokes, makes stroke pieces at once
// of those that IsStraightStroke accepts, and holds the others as Pending until they are grouped
// by range into symbol pieces. It then sorts the pieces, marks the covered ones and shifts
// negative positions up to zero. The result keeps bare pointers to the style and its strokes, so
// the style must outlive it. PointAt only reads what the painter has collected in the stroker.
struct Pending {
  const Stroke* stroke;
  int32_t left;
  int32_t right;
};

Color PaletteColour(const Palette* palette, const std::string& token, uint8_t alpha) {
  if (palette == nullptr) return Color{0, 0, 0, 0};
  Color c = palette->ColourByToken(token);
  return Color{c.r, c.g, c.b, alpha};
}

// Until the final shift, period holds the right edge and not a length. The flag keeps the zeros
// left by Clear out of the minimum: a first piece at 5..12 gives start 5, not 0.
void ExtendExtent(PreparedLineStyle& p, bool& first, int32_t left, int32_t right) {
  if (first) {
    p.start = left;
    p.period = right;
    first = false;
  } else {
    p.start = std::min(p.start, left);
    p.period = std::max(p.period, right);
  }
}

bool ByStartThenEnd(const LinePiece& a, const LinePiece& b) {
  return a.startX != b.startX ? a.startX < b.startX : a.endX < b.endX;
}

// Visits strokes in order and overwrites the colour each time, so the last pen or brush wins; in a
// path with both, the pen does. The depth limit ends symbols that call each other in a circle. The
// library must not be null here, which ResolvePieceColour checks.
void WalkColours(LineSymbolPiece& piece, const LineStyleContext& ctx, const Symbol& symbol, int depth) {
  for (const auto& s : symbol.strokes) {
    if (!s) continue;
    if (s->kind == 1) {
      const SkPath& path = static_cast<const SkPath&>(*s);
      if (path.pen) {
        piece.colour = PaletteColour(ctx.palette, path.pen->colour, path.pen->alpha);
      } else if (path.brush) {
        piece.colour = PaletteColour(ctx.palette, path.brush->colour, path.brush->alpha);
      }
    } else if (depth < kMaxSymbolCallDepth) {
      const SkSC& call = static_cast<const SkSC&>(*s);
      const Symbol* called = ctx.library->symbols.At(ctx.library->symbols.IndexOf(call.symbolName));
      if (called) WalkColours(piece, ctx, *called, depth + 1);
    }
  }
}

}  // namespace

void PreparedLineStyle::Clear() {
  margin = start = period = 0;
  lineStyle = nullptr;
  strokePieces.clear();
  symbolPieces.clear();
}

// Gives up at the first command that breaks the pattern: a second move, a line before the move, a
// point off the first height, or another opcode. Pen and offset are reset first, so a false result
// leaves null and 0. As y runs downward, a mapped height of -3.6 becomes offset 4.
bool IsStraightStroke(const LineStyleContext& ctx, const Linestyle& style, const Stroke& stroke, const SkPen** pen,
                      int32_t* offset) {
  *pen = nullptr;
  *offset = 0;
  if (ctx.library == nullptr || stroke.kind != 1) return false;
  const SkPath& path = static_cast<const SkPath&>(stroke);
  if (!path.pen || path.brush || path.opcodes.empty()) return false;
  PathWalker walker(path);
  PathCommand cmd;
  bool first = true;
  float h = 0;
  std::vector<float> mapped;
  while (walker.Next(cmd)) {
    size_t n = static_cast<size_t>(cmd.count / 2);
    // Room for at least one pair keeps mapped[1] readable even when a move carries no coordinates.
    mapped.resize(std::max<size_t>(n, 1) * 2);
    if (n > 0) {
      TransformSymbolPoints(style.pivotX, style.pivotY, cmd.coords, n, mapped.data(), 0, 0, ctx.symbolScale,
                            ctx.pixelSizeMm, 0.0f, 1.0f);
    }
    if (cmd.op == kOpMove) {
      if (!first) return false;
      h = mapped[1];
    } else if (cmd.op == kOpLine) {
      if (first) return false;
      for (size_t i = 0; i < n; ++i) {
        if (mapped[2 * i + 1] != h) return false;
      }
    } else {
      return false;
    }
    first = false;
  }
  if (first) return false;  // the program held no whole command
  *pen = path.pen.get();
  *offset = static_cast<int32_t>(std::lround(-h));
  return true;
}

void ResolvePieceColour(LineSymbolPiece& piece, const LineStyleContext& ctx, const Symbol& symbol) {
  if (ctx.palette == nullptr || ctx.library == nullptr) return;
  WalkColours(piece, ctx, symbol, 0);
}

void PrepareLineStyle(PreparedLineStyle& p, const LineStyleContext& ctx, const Linestyle& style) {
  p.Clear();
  p.lineStyle = &style;
  std::vector<Pending> pending;
  bool firstExtent = true;
  auto measure = [&](const Stroke& s) {
    return ctx.measure ? ctx.measure(s, style.pivotX, style.pivotY) : RectI{0, 0, 0, 0};
  };

  for (const auto& s : style.strokes) {
    if (!s) continue;
    RectI box = measure(*s);
    int32_t ext = std::max(std::abs(box.top), std::abs(box.bottom));
    if (s->kind == 1) {
      const SkPen* pen = nullptr;
      int32_t offset = 0;
      bool straight = IsStraightStroke(ctx, style, *s, &pen, &offset);
      // A symbol piece is turned with the polyline, so its width can point away from the line. A
      // box 30 wide that reaches 4 to either side needs a margin of 30 here, but only 4 as a
      // straight stroke.
      if (!straight) ext = std::max(ext, box.right - box.left);
      p.margin = std::max(p.margin, ext);
      if (!straight) {
        pending.push_back(Pending{s.get(), box.left, box.right});
        continue;
      }
      auto piece = std::make_unique<LineStrokePiece>();
      piece->startX = box.left;
      piece->endX = box.right;
      piece->colour = PaletteColour(ctx.palette, pen->colour, pen->alpha);
      // With scale 1 and pixel size 0.2, a pen width of 1 gives 1 pixel; at pixel size 0.5 it
      // gives 0.4, which is raised to 0.5.
      piece->width = std::max(0.5f, pen->width * 0.2f * ctx.symbolScale / ctx.pixelSizeMm);
      piece->cap = pen->cap;
      piece->join = pen->join;
      piece->offset = offset;
      ExtendExtent(p, firstExtent, box.left, box.right);
      p.strokePieces.push_back(std::move(piece));
    } else {
      ext = std::max(ext, box.right - box.left);
      p.margin = std::max(p.margin, ext);
      pending.push_back(Pending{s.get(), box.left, box.right});
    }
  }

  // Group the other strokes into symbol pieces by overlapping ranges, in one pass per group.
  while (!pending.empty()) {
    // Ranges that merely touch are joined too. The range grows during the pass, but strokes
    // already skipped are not tried again: after 0..10, the list 20..30, 8..22 yields the groups
    // 0..22 and 20..30, so stroke order matters.
    Pending head = pending.front();
    pending.erase(pending.begin());
    auto piece = std::make_unique<LineSymbolPiece>();
    int32_t left = head.left, right = head.right;
    piece->strokes.push_back(head.stroke);
    for (auto it = pending.begin(); it != pending.end();) {
      if (right < it->left || it->right < left) {
        ++it;
        continue;
      }
      left = std::min(left, it->left);
      right = std::max(right, it->right);
      piece->strokes.push_back(it->stroke);
      it = pending.erase(it);
    }
    piece->startX = left;
    piece->endX = right;
    ResolvePieceColour(*piece, ctx, style);
    ExtendExtent(p, firstExtent, left, right);
    p.symbolPieces.push_back(std::move(piece));
  }

  std::stable_sort(p.strokePieces.begin(), p.strokePieces.end(),
                   [](const auto& a, const auto& b) { return ByStartThenEnd(*a, *b); });
  std::stable_sort(p.symbolPieces.begin(), p.symbolPieces.end(),
                   [](const auto& a, const auto& b) { return ByStartThenEnd(*a, *b); });
  // One stroke piece alone must span the symbol: 0..40 covers 10..20, while 0..15 and 15..40
  // together do not.
  for (auto& sym : p.symbolPieces) {
    for (const auto& st : p.strokePieces) {
      if (st->startX <= sym->startX && st->endX >= sym->endX) {
        sym->covered = true;
        break;
      }
    }
  }
  // Pieces spanning -5..20 move right by 5 and the period becomes 25. A style wholly left of the
  // pivot keeps the gap up to it: -10..-4 becomes 0..6 with period 10. A positive start is not
  // shifted, so its leading gap stays part of the period.
  if (p.start < 0) {
    if (p.period < 0) p.period = 0;
    for (auto& st : p.strokePieces) {
      st->startX -= p.start;
      st->endX -= p.start;
    }
    for (auto& sym : p.symbolPieces) {
      sym->startX -= p.start;
      sym->endX -= p.start;
    }
    p.period -= p.start;
  }
  p.start = 0;
}

LineStyleStroker::LineStyleStroker() {
  points.reserve(10);
  lengths.reserve(9);
}

bool LineStyleStroker::PointAt(double d, int32_t* segment, bool* interior, int32_t* x, int32_t* y) const {
  const int32_t n = PointCount();
  const double base = windowOffset;
  *interior = false;
  if (n == 0) {
    *segment = 0;
    *x = *y = 0;
    return false;
  }
  // The direction comes from the whole segment a to b, since collected points are whole pixels and
  // a short clipped piece would skew it. A negative t steps backwards from the given point.
  auto along = [](PointI from, PointI a, PointI b, double length, double t, int32_t* ox, int32_t* oy) {
    if (length <= 0) {
      *ox = from.x;
      *oy = from.y;
      return;
    }
    *ox = static_cast<int32_t>(std::lround(from.x + (double(b.x) - a.x) / length * t));
    *oy = static_cast<int32_t>(std::lround(from.y + (double(b.y) - a.y) / length * t));
  };
  if (d < base) {
    *segment = 0;
    *interior = true;
    // Two points make a single segment, so its unclipped ends are split between the first and last
    // fields.
    if (n == 2) {
      along(points[0], firstSegmentStart, lastSegmentEnd, lastSegmentLength, d - base, x, y);
    } else {
      along(points[0], firstSegmentStart, points[1], firstSegmentLength, d - base, x, y);
    }
    return true;
  }
  double acc = base;
  int32_t i = 0;
  for (; i + 1 < n; ++i) {
    acc += lengths[i];
    // The tolerance absorbs rounding in the summed lengths, so a position on a bend is reported as
    // the vertex. With offset 4 and lengths 6 and 10, d = 10 gives vertex 1, and d = 13 lies 3
    // pixels into segment 1.
    if (std::fabs(acc - d) <= 1e-6) {
      *segment = i + 1;
      *x = points[i + 1].x;
      *y = points[i + 1].y;
      return true;
    }
    if (acc > d) break;
  }
  if (i + 1 >= n) {
    *segment = n < 2 ? 0 : n - 1;
    *x = points[*segment].x;
    *y = points[*segment].y;
    return false;
  }
  *segment = i;
  *interior = true;
  PointI start = i == 0 ? firstSegmentStart : points[i];
  double length = i == 0 ? firstSegmentLength : lengths[i];
  PointI end = points[i + 1];
  // The last segment may be clipped at its end, so direction and length come from the unclipped
  // one, while the distance walked still uses the collected lengths.
  if (i == n - 2) {
    end = lastSegmentEnd;
    length = lastSegmentLength;
  }
  along(points[i], start, end, length, d - (acc - lengths[i]), x, y);
  return true;
}

}  // namespace Vantir
