// SYA symbols turned by a feature attribute against the view rotation.
#include <string>

#include "presentation/csp_feature.h"
#include "presentation/instruction.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/s57_draw.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

// Turns a symbol by the number read from a feature attribute less the view rotation, either
// handing the angle to the caller or drawing with it at once. Without attribute text neither gives
// a turn.
bool SymbolAngleFromAttribute(double rotation, const InstSYA& instruction, uint16_t* angle) {
  *angle = 0;
  std::string text;
  if (!CspAttributeText(instruction.rotationAttribute, &text) || text.empty()) return false;
  *angle = ReverseDegrees(LeadingNumber(text) - rotation);
  return true;
}

void DrawOrientedSymbol(double rotation, int32_t x, int32_t y, const InstSYA& instruction) {
  std::string text;
  // A negative symbol stops here, before the uint16_t cast would make -1 into 65535.
  if (instruction.symbol < 0 || !CspAttributeText(instruction.rotationAttribute, &text) || text.empty()) return;
  SymbolRenderer* painter = DrawingState().painter;
  if (painter) painter->DrawSymbolAtHeading(x, y, uint16_t(instruction.symbol), LeadingNumber(text) - rotation);
}

}  // namespace Vantir
