// Instruction makers of the conditional procedures. Every maker resolves its names in the
// process-wide presentation library when it is called and makes nothing (null) when a name is
// missing, so that a procedure step whose instruction cannot be made adds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/instruction_list.h"

namespace Vantir {

// Line patterns of LS.
constexpr uint8_t kLineSolid = 0;
constexpr uint8_t kLineDashed = 1;
constexpr uint8_t kLineDotted = 2;

std::unique_ptr<InstSY> MakeSY(std::string_view symbol);
std::unique_ptr<InstSYD> MakeSYD(std::string_view symbol, float rotation);
std::unique_ptr<InstSYA> MakeSYA(std::string_view symbol, std::string_view attribute);
// Null for an empty digit list.
std::unique_ptr<InstSYS> MakeSYS(const std::vector<int16_t>& symbols);
std::unique_ptr<InstLS> MakeLS(uint8_t pattern, uint8_t width, std::string_view colour);
std::unique_ptr<InstLC> MakeLC(std::string_view lineStyle);
std::unique_ptr<InstAC> MakeAC(std::string_view colour);
std::unique_ptr<InstAP> MakeAP(std::string_view pattern);

// Texts of the light procedure: body size 10, left-justified, text group 23. The halo is on only
// when the halo colour name is not empty and resolves.
std::unique_ptr<InstTX> MakeLightTX(std::string_view text, uint8_t vJust, int8_t xOffset, int8_t yOffset,
                                    std::string_view haloColour, std::string_view colour);
std::unique_ptr<InstTE> MakeLightTE(std::string_view format, const std::vector<std::string>& attributes,
                                    std::string_view haloColour, std::string_view colour);

// Appends `inst` when it was made.
template <typename T>
void AppendIfMade(InstructionList& list, std::unique_ptr<T> inst) {
  if (inst) list.push_back(std::move(inst));
}

}  // namespace Vantir
