// The instruction painters of user marks and chart corrections.
#include "render/painter/mark_instruction_painters.h"

#include "presentation/colour_tables.h"
#include "presentation/instruction.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// One line-kind instruction over the points; false when the instruction is not a line kind.
bool DrawLineInstruction(SymbolRenderer& painter, const PointI* points, int32_t count, const InstBS& inst) {
  // The type tag alone decides which derived type the reference is cast to, so each tag must match
  // its object's real type.
  switch (inst.type) {
    case kInstLS: {
      const auto& ls = static_cast<const InstLS&>(inst);
      // A pattern number above 2 falls back to pattern 0, so 5 is drawn like 0.
      painter.DrawPolyline(points, count, static_cast<LinePattern>(ls.pattern <= 2 ? ls.pattern : 0),
                           painter.LineWidthPx(ls.width), PainterColour(painter, ls.colour));
      return true;
    }
    case kInstLC:
      painter.DrawComplexLine(points, count, static_cast<const InstLC&>(inst).lineStyle);
      return true;
    case kInstSL: {
      const auto& sl = static_cast<const InstSL&>(inst);
      painter.DrawPolylineEx(points, count, painter.LineWidthPx(sl.width), PainterColour(painter, sl.colour), sl.cap,
                             sl.join);
      return true;
    }
    default: return false;
  }
}

}  // namespace

int32_t CloseProjectedRing(PointI* points, int32_t count) {
  // Writes one element past the current count, hence the spare room required. Points A, B, C
  // become A, B, C, A with a count of 4, while A, B, A stays at 3.
  if (count > 1 && !(points[count - 1] == points[0])) points[count++] = points[0];
  return count;
}

Color PainterColour(const SymbolRenderer& painter, int32_t index) {
  const Palette* palette = painter.CurrentPalette();
  return palette ? palette->ColourAt(index) : Color{};
}

void DrawLineInstructions(SymbolRenderer& painter, const PointI* points, int32_t count,
                          const InstructionList& instructions) {
  // A single point has no line to stroke, so short or null input is ignored.
  if (!points || count < 2) return;
  for (const auto& inst : instructions) {
    if (inst) DrawLineInstruction(painter, points, count, *inst);
  }
}

void DrawInstructionList(SymbolRenderer& painter, const PointI* points, int32_t count,
                         const InstructionList& instructions) {
  if (!points || count < 2) return;
  // List order is paint order: a fill placed after a line covers it. Empty entries are skipped.
  for (const auto& inst : instructions) {
    if (!inst) continue;
    if (inst->type == kInstAC) {
      const auto& ac = static_cast<const InstAC&>(*inst);
      // The instruction's alpha replaces the one from the palette colour.
      painter.FillPolygon(points, count, Color::WithAlpha(PainterColour(painter, ac.colour), ac.alpha));
    } else if (inst->type == kInstAP) {
      painter.FillAreaPattern(points, count, static_cast<const InstAP&>(*inst).areaPattern);
    } else {
      // Kinds that are not lines either come back false, and the result is dropped so that the
      // rest of the list is still drawn.
      DrawLineInstruction(painter, points, count, *inst);
    }
  }
}

void DrawSymbolInstructions(SymbolRenderer& painter, int32_t x, int32_t y, const InstructionList& instructions) {
  for (const auto& inst : instructions) {
    if (!inst) continue;
    if (inst->type == kInstSY) {
      const auto& sy = static_cast<const InstSY&>(*inst);
      // A negative index means there is no symbol to draw. Without the test the cast would turn -1
      // into 65535.
      if (sy.symbol >= 0) painter.DrawSymbol(static_cast<uint16_t>(sy.symbol), x, y, 0);
    } else if (inst->type == kInstSYD) {
      const auto& syd = static_cast<const InstSYD&>(*inst);
      if (syd.symbol >= 0) painter.DrawSymbol(static_cast<uint16_t>(syd.symbol), x, y, ReverseDegrees(syd.rotation));
    }
  }
}

}  // namespace Vantir
