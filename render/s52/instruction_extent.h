// Pixel boxes, relative to a feature's anchor, that bound what a display instruction or a
// conditional procedure can paint at the current symbol scale and pixel size. The passes widen
// the rectangle they query by them, so that a symbol or a thick line reaching into a tile from a
// feature outside it is still drawn. Every operation unions into the caller's box (start from
// (0, 0, 0, 0)); without the drawing state's extent painter nothing is added.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class InstBS;

// geometryClass: 1 point, 2 line, 3 area.
void InstructionExtent(const InstBS& instruction, uint8_t geometryClass, RectI& box);
void ProcedureExtent(uint8_t geometryClass, uint8_t procedure, RectI& box);
// A library symbol by name at angle 0 (names not in the library add nothing).
void SymbolExtent(std::string_view name, RectI& box);
void SymbolListExtent(const std::vector<int16_t>& symbols, RectI& box);
// The symbol's boxes at 0, 90, 180 and 270 degrees.
void RotatedSymbolExtent(int16_t symbol, RectI& box);
// The sounding digit symbols "SOUNDG30" and "SOUNDGC2".
void SoundingDigitExtent(RectI& box);

// The pixel rectangle `target` widened so that features whose painting (box around the anchor)
// reaches into it are found.
RectI WidenByExtent(const RectI& target, const RectI& box);

}  // namespace Vantir
