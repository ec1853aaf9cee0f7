// Feeds the readers of display instructions with the program's presentation library loaded: the
// first byte picks the stored form of a style (ReadInstructionList, as cells and layer stores keep
// it), the own text form (ParseInstructionText, the mark style catalogues) or the S-52 text form
// (ParseS52InstructionText, SYMINS of chart data). What was read is written back, copied and hashed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>
#include "presentation/instruction_list.h"
#include "presentation/instruction_text.h"
#include "fuzz_library.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A one-byte record of a drawing-time kind (SYS, DIR, SEC) is read
// as an instruction of about 40 bytes with its list slot, and the harness copies the list: about 114 bytes
// per input byte at the most (measured 101). A text form's arguments of two bytes become 32-byte strings in
// a list that grows by doubling, the largest allocation at up to 32 per byte.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 120};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Vantir::PresentationLibrary* lib = FuzzLibrary::Get();
  const FuzzBound::Scope bound(size, kBound);
  const std::vector<uint8_t> body(data + 1, data + size);
  Vantir::InstructionList list;
  switch (data[0] % 3) {
    case 0:
      Vantir::ReadInstructionList(list, body.data(), body.size(), lib);
      break;
    case 1:
      Vantir::ParseInstructionText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), lib, list);
      break;
    default:
      Vantir::ParseS52InstructionText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), lib,
                                      list);
      break;
  }
  std::vector<uint8_t> written;
  Vantir::WriteInstructionList(list, written, lib);
  Vantir::InstructionList copy = Vantir::CopyInstructionList(list);
  if (!Vantir::InstructionListEquals(list, copy)) __builtin_trap();
  Vantir::InstructionListHash(copy);
  Vantir::DestroyInstructionList(copy);
  Vantir::DestroyInstructionList(list);
  return 0;
}
