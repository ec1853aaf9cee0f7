// Style block reading and the registered style-table builder.
#include "chartdata/cell_styles.h"

#include <algorithm>
#include <atomic>

#include "chartdata/cell_file.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {
// The slot is built on first use, so a builder can be registered during static initialisation of
// another source file.
std::atomic<CellStyleTableBuilder>& BuilderSlot() {
  static std::atomic<CellStyleTableBuilder> slot{nullptr};
  return slot;
}
}  // namespace

// The records point into the block, so the caller must keep it alive and unresized while using
// them. Damage clears the records but leaves the block's bytes in place.
bool ReadStyleBlock(VTCFile& cell, std::vector<uint8_t>* block, std::vector<RawStyleRecord>* records) {
  records->clear();
  block->clear();
  if (!cell.IsOpen() || cell.StyleBlockSize() < 1) return false;
  uint64_t size = uint64_t(cell.StyleBlockSize());
  if (!cell.File().Holds(cell.StyleBlockOffset(), size)) return false;
  block->resize(size_t(size));
  if (!cell.File().ReadAt(cell.StyleBlockOffset(), block->data(), block->size())) {
    block->clear();
    return false;
  }
  ByteCursor in(*block);
  while (!in.AtEnd()) {
    // A header takes 1 + 1 + 1 + 4 + 4 = 11 bytes, so a record with 20 instruction bytes moves the
    // cursor on by 31.
    RawStyleRecord r;
    // A header cut off by the block's end, or instructions running past it, is damage.
    if (!(in.U8(r.priority) && in.U8(r.radarFlag) && in.U8(r.displayCategory) && in.I32(r.viewingGroup) &&
          in.U32(r.instructionBytes) && in.Bytes(r.instructionBytes, &r.instructions))) {
      records->clear();
      return false;
    }
    records->push_back(r);
  }
  return true;
}

std::vector<int32_t> AnchorageStyleNumbers(const VTCFile& cell) {
  std::vector<int32_t> numbers;
  for (const IndexRecord& r : cell.IndexRecords()) {
    if (r.objectCode != kAnchorageAreaCode || (r.primitive != 1 && r.primitive != 3)) continue;
    if (r.style1 > 0) numbers.push_back(r.style1);
    if (r.style2 > 0) numbers.push_back(r.style2);
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first: 7, 3, 7 becomes
  // 3, 7.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void SetCellStyleTableBuilder(CellStyleTableBuilder builder) { BuilderSlot().store(builder); }

bool RunCellStyleTableBuilder(VTCFile& cell) {
  // Loaded once, so the null test and the call see the same pointer even if another thread
  // registers meanwhile.
  CellStyleTableBuilder builder = BuilderSlot().load();
  return builder != nullptr && builder(cell);
}

}  // namespace Vantir
