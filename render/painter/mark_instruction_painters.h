// Drawing a projected user-mark or correction geometry with the instruction list of its style:
// a polyline with the line kinds (simple, complex and styled lines) and a closed ring with the
// line kinds plus the colour and pattern fills, in the order of the style.
//
// Points are screen pixels. The painter must be bound to a canvas and have a palette; colour
// indexes resolve through its current palette (an index outside it gives transparent black, or
// black with the fill's own alpha for a colour fill). Whoever owns the painter calls these, on
// its thread.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "presentation/instruction_list.h"

namespace Vantir {

class SymbolRenderer;

// The colour of a palette index on the painter; transparent black without a palette or outside it.
Color PainterColour(const SymbolRenderer& painter, int32_t index);

// Closes projected ring points: a copy of the first is appended when more than one point was
// projected and the last differs from the first. `points` must have room for one more. Returns
// the new count.
int32_t CloseProjectedRing(PointI* points, int32_t count);

// Strokes the polyline with every InstLS, InstLC and InstSL of the list; other kinds are ignored.
void DrawLineInstructions(SymbolRenderer& painter, const PointI* points, int32_t count,
                          const InstructionList& instructions);

// Draws the ring (closed by the caller) with InstAC fills, InstAP patterns and the line kinds
// over the whole ring, in list order; other kinds are ignored.
void DrawInstructionList(SymbolRenderer& painter, const PointI* points, int32_t count,
                         const InstructionList& instructions);

// Draws the point symbols of a list at (x, y): InstSY upright, InstSYD turned clockwise by its
// rotation; other kinds are ignored.
void DrawSymbolInstructions(SymbolRenderer& painter, int32_t x, int32_t y, const InstructionList& instructions);

}  // namespace Vantir
