// Instruction lists: stored form, equality, hash, copy and drawing order.
#include "presentation/instruction_list.h"

#include <algorithm>

namespace Vantir {

// Turns stored bytes into owned instructions and back, and compares, hashes, copies and ranks such
// lists. A stored record is one type byte, from which the factory makes the object, then a body
// whose length only that object knows, so one cursor runs through the whole read and an unknown
// type ends it. Null entries are tolerated: writing and hashing skip them, copying keeps their
// place, and sorting ranks them 0, ahead of fills.
bool ReadInstructionList(InstructionList& list, const uint8_t* data, size_t size, const PresentationLibrary* lib) {
  ClearInstructionList(list);
  // Null data with a non-zero size is a failure, and the list has been emptied by then.
  if (!data) return size == 0;
  size_t pos = 0;
  while (pos < size) {
    std::unique_ptr<InstBS> inst = InstructionFactory::Create(data[pos]);
    if (!inst) return false;
    ++pos;
    if (!inst->ReadBinary(data, size, pos, lib)) return false;
    list.push_back(std::move(inst));
  }
  return true;
}

void WriteInstructionList(const InstructionList& list, std::vector<uint8_t>& out, const PresentationLibrary* lib) {
  for (const auto& inst : list) {
    if (!inst) continue;
    out.push_back(inst->type);
    inst->WriteBinary(out, lib);
  }
}

void ClearInstructionList(InstructionList& list) { list.clear(); }

void DestroyInstructionList(InstructionList& list) {
  list.clear();
  list.shrink_to_fit();
}

bool InstructionListEquals(const InstructionList& a, const InstructionList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Two nulls match; testing here also keeps Equals from being called through a null a[i].
    if (!a[i] || !b[i]) {
      if (a[i] || b[i]) return false;
      continue;
    }
    if (!a[i]->Equals(b[i].get())) return false;
  }
  return true;
}

uint64_t InstructionListHash(const InstructionList& list) {
  uint64_t seed = 0;
  // Skipped nulls make {null, X} and {X} hash alike though they compare unequal, so a matching
  // hash still needs InstructionListEquals.
  for (const auto& inst : list)
    if (inst) inst->HashCombine(seed);
  return seed;
}

InstructionList CopyInstructionList(const InstructionList& list) {
  InstructionList copy;
  copy.reserve(list.size());
  for (const auto& inst : list) copy.push_back(inst ? inst->Clone() : nullptr);
  return copy;
}

int DrawingOrderRank(uint8_t type) {
  switch (type) {
    case kInstAC:
    case kInstAP: return 1;
    case kInstLS:
    case kInstLC:
    case kInstSL: return 2;
    case kInstSY:
    case kInstSYA:
    case kInstSYD:
    case kInstSYS:
    case kInstDIR:
    case kInstSEC:
    case kInstDP: return 3;
    case kInstTX:
    case kInstTE: return 4;
    case kInstCS: return 5;
    default: return 0;
  }
}

int DrawingOrderRank(const InstBS* inst) { return inst ? DrawingOrderRank(inst->type) : 0; }

void SortByDrawingOrder(InstructionList& list) {
  // TX, AC, SY, LS have ranks 4, 1, 3, 2 and come out as AC, LS, SY, TX.
  std::stable_sort(list.begin(), list.end(), [](const std::unique_ptr<InstBS>& a, const std::unique_ptr<InstBS>& b) {
    return DrawingOrderRank(a.get()) < DrawingOrderRank(b.get());
  });
}

}  // namespace Vantir
