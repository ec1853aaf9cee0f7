// Instruction and procedure extents of the chart passes.
#include "render/s52/instruction_extent.h"

#include <algorithm>
#include <cmath>

#include "presentation/csp_dispatch.h"
#include "presentation/instruction.h"
#include "presentation/prepared_line_style.h"
#include "presentation/presentation_library.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

// Grows box to cover r and never shrinks it. Starting from (0, 0, 0, 0), the anchor stays inside:
// uniting with {3, -2, 9, 4} gives {0, -2, 9, 4}.
void Union(RectI& box, const RectI& r) {
  box.left = std::min(box.left, r.left);
  box.top = std::min(box.top, r.top);
  box.right = std::max(box.right, r.right);
  box.bottom = std::max(box.bottom, r.bottom);
}

void UnionRadius(RectI& box, int32_t r) { Union(box, RectI{-r, -r, r, r}); }

SymbolRenderer* Painter() { return DrawingState().extentPainter; }

// Half the pen's pixel width plus half a pixel, so that the radius covers the line on both sides:
// a 3 px pen gives (3 + 1) * 0.5 = 2.
int32_t LineRadius(SymbolRenderer& painter, uint8_t width) {
  return RoundToInt32((painter.LineWidthPx(width) + 1.0) * 0.5);
}

void SymbolBox(SymbolRenderer& painter, int16_t symbol, uint16_t angle, bool rendered, RectI& box) {
  // A negative index stands for no symbol and has to stop here, since the cast below would turn -1
  // into 65535.
  if (symbol < 0) return;
  RectS s;
  if (painter.GetSymbolBox(uint16_t(symbol), angle, &s, rendered)) Union(box, RectI{s.left, s.top, s.right, s.bottom});
}

// The painter's own library wins over the process-wide one; the result can still be null, so
// callers test it.
const PresentationLibrary* Library(SymbolRenderer& painter) {
  return painter.Library() ? painter.Library() : ProcessPresentationLibrary();
}

// Pixels that a complex line style reaches away from its line; 0 when it cannot be prepared.
int32_t LineStyleReach(SymbolRenderer& painter, int32_t lineStyle) {
  if (lineStyle < 0) return 0;
  const PreparedLineStyle* prepared = painter.GetPreparedLineStyle(lineStyle);
  return prepared ? prepared->margin : 0;
}

int32_t NamedLineStyleReach(SymbolRenderer& painter, const char* name) {
  const PresentationLibrary* lib = Library(painter);
  return lib ? LineStyleReach(painter, lib->LinestyleIndex(name)) : 0;
}

// Takes whichever reaches further, so the plain pen still counts when the style cannot be prepared
// and its reach is 0.
void LargerOfStyleAndWidth(SymbolRenderer& painter, const char* style, uint8_t width, RectI& box) {
  UnionRadius(box, std::max(NamedLineStyleReach(painter, style), LineRadius(painter, width)));
}

}  // namespace

// Each side of the box moves the opposite side of the target: a symbol reaching 10 px right of its
// anchor can enter from an anchor 10 px left of the target. With target {0, 0, 256, 256} and box
// {-4, -6, 10, 2} the result is {-10, -2, 260, 262}.
RectI WidenByExtent(const RectI& target, const RectI& box) {
  RectI r = target;
  if (box.left < 0) r.right -= box.left;
  if (box.right > 0) r.left -= box.right;
  if (box.top < 0) r.bottom -= box.top;
  if (box.bottom > 0) r.top -= box.bottom;
  return r;
}

void SymbolExtent(std::string_view name, RectI& box) {
  SymbolRenderer* painter = Painter();
  const PresentationLibrary* lib = painter ? Library(*painter) : nullptr;
  if (!lib) return;
  SymbolBox(*painter, lib->SymbolIndex(name), 0, true, box);
}

void SymbolListExtent(const std::vector<int16_t>& symbols, RectI& box) {
  SymbolRenderer* painter = Painter();
  if (!painter) return;
  for (int16_t s : symbols) SymbolBox(*painter, s, 0, false, box);
}

// No feature angle is known here, so the boxes of the four quarter turns are united in its place.
void RotatedSymbolExtent(int16_t symbol, RectI& box) {
  SymbolRenderer* painter = Painter();
  if (!painter) return;
  for (uint16_t angle : {0, 90, 180, 270}) SymbolBox(*painter, symbol, angle, true, box);
}

void SoundingDigitExtent(RectI& box) {
  SymbolExtent("SOUNDG30", box);
  SymbolExtent("SOUNDGC2", box);
}

void ProcedureExtent(uint8_t geometryClass, uint8_t procedure, RectI& box) {
  SymbolRenderer* painter = Painter();
  if (!painter) return;
  // kCspSymins is let in for lines and areas too, where it reserves the same radius as on a point;
  // the class branches below never see it.
  if (geometryClass == 1 || procedure == kCspSymins) {
    switch (procedure) {
      case kCspLights:
      case kCspSymins: {
        // The radius in pixels is 25 times the symbol scale divided by the millimetres per pixel,
        // plus half a pen of at least 4 px. With scale 1, 0.25 mm pixels and a 5 px pen: 100 + 3 =
        // 103.
        const int32_t r = RoundToInt32(25.0 * painter->SymbolScale() / painter->PixelSizeMm()) +
                          RoundToInt32((std::max(4.0f, painter->LineWidthPx(4)) + 1.0) * 0.5);
        UnionRadius(box, r);
        break;
      }
      case kCspObstrn:
      case kCspWrecks:
        SymbolExtent("LOWACC01", box);
        SymbolExtent("SOUNDGC2", box);
        break;
      case kCspQuapos:
      case kCspSlcons:
        SymbolExtent("LOWACC01", box);
        break;
      case 21:  // SNDFRM
      case 22:  // SOUNDG
        SoundingDigitExtent(box);
        break;
      case kCspTopmar:
        for (const char* name : {"TOPMAR18", "TOPMAR32", "TOPMAR86", "QUESMRK1"}) SymbolExtent(name, box);
        break;
      default:
        break;
    }
    return;
  }
  if (geometryClass == 2) {
    switch (procedure) {
      case kCspDepcnt:
        UnionRadius(box, LineRadius(*painter, 1));
        break;
      case kCspObstrn:
        LargerOfStyleAndWidth(*painter, "LOWACC41", 2, box);
        break;
      case kCspQuapos:
        LargerOfStyleAndWidth(*painter, "LOWACC21", 3, box);
        break;
      case kCspSlcons:
        LargerOfStyleAndWidth(*painter, "LOWACC21", 4, box);
        break;
      default:
        break;
    }
    return;
  }
  if (geometryClass == 3) {
    switch (procedure) {
      case kCspDepare:
      case kCspObstrn:
        UnionRadius(box, LineRadius(*painter, 2));
        break;
      case kCspResare:
        LargerOfStyleAndWidth(*painter, "FSHRES51", 2, box);
        break;
      case kCspSlcons:
        LargerOfStyleAndWidth(*painter, "LOWACC21", 4, box);
        break;
      case kCspWrecks:
        LargerOfStyleAndWidth(*painter, "LOWACC41", 2, box);
        break;
      default:
        break;
    }
  }
}

// Counts only what the geometry class lets an instruction add: symbols and soundings for points,
// line styles and widths for lines and areas. Procedures are passed on with their class, which
// ProcedureExtent sorts out; types outside the switch, texts among them, add nothing.
void InstructionExtent(const InstBS& inst, uint8_t geometryClass, RectI& box) {
  SymbolRenderer* painter = Painter();
  if (!painter) return;
  const bool point = geometryClass == 1;
  const bool lineOrArea = geometryClass == 2 || geometryClass == 3;
  switch (inst.type) {
    case kInstSY:
      if (point) SymbolBox(*painter, static_cast<const InstSY&>(inst).symbol, 0, false, box);
      break;
    case kInstSYA:
    case kInstSYD:
      if (point) RotatedSymbolExtent(static_cast<const InstSY&>(inst).symbol, box);
      break;
    case kInstSYS:
      if (point) SymbolListExtent(static_cast<const InstSYS&>(inst).symbols, box);
      break;
    case kInstLS:
      if (lineOrArea) UnionRadius(box, LineRadius(*painter, static_cast<const InstLS&>(inst).width));
      break;
    case kInstLC:
      if (lineOrArea) {
        const int32_t e = LineStyleReach(*painter, static_cast<const InstLC&>(inst).lineStyle);
        if (e > 0) UnionRadius(box, e);
      }
      break;
    case kInstCS:
      ProcedureExtent(geometryClass, static_cast<const InstCS&>(inst).procedure, box);
      break;
    case kInstDP:
      if (point) SoundingDigitExtent(box);
      break;
    case kInstSL:
      if (lineOrArea) {
        const auto& sl = static_cast<const InstSL&>(inst);
        const double w = painter->LineWidthPx(sl.width);
        // With join 1 ten pen widths are reserved instead of about half of one: a 3 px pen gives
        // 30 px, and 2 px otherwise.
        UnionRadius(box, sl.join == 1 ? RoundToInt32(w * 10.0) : RoundToInt32((w + 1.0) * 0.5));
      }
      break;
    default:
      break;
  }
}

}  // namespace Vantir
