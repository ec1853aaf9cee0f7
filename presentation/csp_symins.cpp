// SYMINS: display instructions that the chart itself carries in the SYMINS attribute.
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"

namespace Vantir {

void CspDrawer::ApplySymins(InstructionList& out) {
  std::string text;
  if (!CspAttributeText("SYMINS", &text) || text.empty()) return;
  InstructionList parsed;
  ParseS52InstructionText(text, ProcessPresentationLibrary(), parsed);
  for (auto& inst : parsed) {
    // A procedure call inside SYMINS would recurse into the portrayal; it is dropped.
    if (inst && inst->type != kInstCS) out.push_back(std::move(inst));
  }
  SortByDrawingOrder(out);
}

}  // namespace Vantir
