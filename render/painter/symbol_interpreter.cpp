// Symbol command interpreter: path programs and symbol calls of the presentation library drawn on
// a canvas.
#include "render/painter/symbol_interpreter.h"

#include <algorithm>

#include "presentation/presentation_library.h"
#include "presentation/symbol_transform.h"
#include "render/canvas/canvas.h"

namespace Vantir {
namespace {

// State of one interpreter run. Draw walks a stroke list, hands paths to DrawPath and calls itself
// for symbol calls, each time with a placement of its own.
struct Interpreter {
  const PresentationLibrary* library;
  Canvas* canvas;
  const Palette* palette;
  std::vector<float> work;  // mapped coordinates of the current command

  Color TokenColour(const std::string& token, uint8_t alpha) const {
    Color c = palette->ColourByToken(token);
    return Color{c.r, c.g, c.b, alpha};
  }

  // Maps symbol units to pixels. The result lies in the shared buffer `work` and holds only until
  // the next call, so each command uses its points before mapping others.
  const float* Map(const SymbolPlacement& at, const int16_t* coords, size_t points) {
    work.resize(points * 2);
    TransformSymbolPoints(at.pivotX, at.pivotY, coords, points, work.data(), at.originX, at.originY, at.scale,
                          at.pixelSizeMm, at.sin, at.cos);
    return work.data();
  }

  void DrawPath(const SkPath& path, const SymbolPlacement& at) {
    if (path.opcodes.empty() || (!path.pen && !path.brush)) return;
    // Pixels per symbol unit, for lengths such as radii, which need neither pivot nor rotation.
    const float k = SymbolUnitPixels(at.scale, at.pixelSizeMm);
    PathWalker walker(path);
    PathCommand cmd;
    // The commands only build up the path; nothing is painted before EndPath at the bottom, which
    // is why pen and brush can be set after the loop.
    while (walker.Next(cmd)) {
      switch (cmd.op) {
        case kOpMove: {
          const float* p = Map(at, cmd.coords, 1);
          canvas->MoveTo(p[0], p[1]);
          break;
        }
        case kOpLine: {
          // `count` is the number of coordinates, two to a point: 6 coordinates are 3 connected
          // line ends.
          size_t n = static_cast<size_t>(cmd.count / 2);
          const float* p = Map(at, cmd.coords, n);
          for (size_t i = 0; i < n; ++i) canvas->LineTo(p[2 * i], p[2 * i + 1]);
          break;
        }
        case kOpCubic: {
          const float* p = Map(at, cmd.coords, 3);
          canvas->CubicTo(PointF{p[0], p[1]}, PointF{p[2], p[3]}, PointF{p[4], p[5]});
          break;
        }
        case kOpQuad: {
          const float* p = Map(at, cmd.coords, 2);
          canvas->QuadTo(PointF{p[0], p[1]}, PointF{p[2], p[3]});
          break;
        }
        case kOpArc: {
          const float* p = Map(at, cmd.coords, 1);
          // Turning the symbol leaves a circle's radius as it is, so only the scale applies. The
          // floor of half a pixel keeps tiny arcs from vanishing.
          float r = std::max(0.5f, static_cast<float>(cmd.coords[2]) * k);
          canvas->ArcTo(PointF{p[0], p[1]}, r, r, cmd.large != 0 ? Canvas::ArcSize::kLarge : Canvas::ArcSize::kSmall,
                        cmd.ccw != 0 ? Canvas::ArcSweep::kCounterClockwise : Canvas::ArcSweep::kClockwise);
          break;
        }
        case kOpEllipse: {
          const int16_t* c = cmd.coords;
          // The centre is the midpoint of the box, mapped like a point; the axes stay on the screen's.
          float mx = (float(c[0]) + float(c[2])) / 2.0f, my = (float(c[1]) + float(c[3])) / 2.0f;
          // Written out instead of using Map, because the midpoint may be half a unit, as with 1
          // and 4 giving 2.5, and Map takes whole units. With sin 1 and cos 0 an offset of (10, 0)
          // becomes (0, -10), a quarter turn counter-clockwise on a screen whose y runs down.
          float dx = (mx - at.pivotX) * k, dy = (my - at.pivotY) * k;
          float cx = at.originX + dx * at.cos + dy * at.sin, cy = at.originY + dy * at.cos - dx * at.sin;
          float rx = std::max(0.5f, (float(c[2]) - float(c[0])) / 2.0f * k);
          float ry = std::max(0.5f, (float(c[3]) - float(c[1])) / 2.0f * k);
          // Two half arcs, from the left end to the right and back, because one arc ending where
          // it starts would not define a full turn.
          canvas->MoveTo(cx - rx, cy);
          canvas->ArcTo(PointF{cx + rx, cy}, rx, ry, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
          canvas->ArcTo(PointF{cx - rx, cy}, rx, ry, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
          canvas->ClosePath();
          break;
        }
        case kOpClose:
          canvas->ClosePath();
          break;
        default:
          break;
      }
    }
    if (path.pen) {
      const SkPen& pen = *path.pen;
      // The width follows the symbol scale but never falls below half a pixel. Pen width 3 at
      // scale 1 and 0.2 mm pixels gives 3 pixels.
      canvas->SetStrokeWidth(std::max(0.5f, pen.width * 0.2f * at.scale / at.pixelSizeMm));
      canvas->SetLineCap(pen.cap == 1 ? Canvas::kCapFlat : pen.cap == 2 ? Canvas::kCapSquare : Canvas::kCapRound);
      if (pen.join == 1) {
        canvas->SetLineJoin(Canvas::kJoinMiter);
        canvas->SetMiterLimit(10.0f);
      } else {
        canvas->SetLineJoin(pen.join == 2 ? Canvas::kJoinBevel : Canvas::kJoinRound);
      }
      canvas->SetStrokeColor(TokenColour(pen.colour, pen.alpha));
    }
    if (path.brush) canvas->SetFillColor(TokenColour(path.brush->colour, path.brush->alpha));
    // The check at the top guarantees a pen or a brush, so the last case is a brush alone.
    canvas->EndPath(path.pen && path.brush ? Canvas::DrawMode::kFillAndStroke
                    : path.pen              ? Canvas::DrawMode::kStroke
                                            : Canvas::DrawMode::kFill);
  }

  void Draw(const Stroke* const* strokes, size_t count, const SymbolPlacement& at, int depth) {
    for (size_t i = 0; i < count; ++i) {
      const Stroke* stroke = strokes[i];
      if (stroke == nullptr) continue;
      // Kind 1 is a path and any other kind is taken for a symbol call, so a new kind of stroke
      // needs its own test ahead of the cast below.
      if (stroke->kind == 1) {
        DrawPath(static_cast<const SkPath&>(*stroke), at);
        continue;
      }
      const SkSC& call = static_cast<const SkSC&>(*stroke);
      // Calls are followed a bounded number of levels: a symbol that calls itself, directly or
      // through others, stops there.
      if (library == nullptr || depth >= kMaxSymbolCallDepth) continue;
      const Symbol* called = library->symbols.At(library->symbols.IndexOf(call.symbolName));
      // A name that leads to no symbol skips this call only; the strokes after it are still drawn.
      if (called == nullptr) continue;
      int16_t xy[2] = {call.atX, call.atY};
      float p[2];
      // The call point is in the calling symbol's units, so it is mapped with the caller's
      // placement before the inner one is set up.
      TransformSymbolPoints(at.pivotX, at.pivotY, xy, 1, p, at.originX, at.originY, at.scale, at.pixelSizeMm, at.sin,
                            at.cos);
      // The called symbol inherits scale, pixel size and angle, and its own pivot lands on the
      // mapped point. Nested symbols therefore turn together with the outermost one.
      SymbolPlacement inner = at;
      inner.pivotX = called->pivotX;
      inner.pivotY = called->pivotY;
      inner.originX = p[0];
      inner.originY = p[1];
      std::vector<const Stroke*> refs;
      refs.reserve(called->strokes.size());
      for (const auto& s : called->strokes) refs.push_back(s.get());
      Draw(refs.data(), refs.size(), inner, depth + 1);
    }
  }
};

}  // namespace

void SymbolCommandInterpreter(const PresentationLibrary* library, Canvas* canvas, const Palette* palette,
                              const Stroke* const* strokes, size_t count, const SymbolPlacement& placement) {
  // The library may be null: paths are then drawn as usual and symbol calls are passed over.
  if (canvas == nullptr || palette == nullptr || strokes == nullptr) return;
  Interpreter interpreter{library, canvas, palette, {}};
  interpreter.Draw(strokes, count, placement, 0);
}

}  // namespace Vantir
