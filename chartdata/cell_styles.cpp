// Style block reading and the registered style-table builder.
#include "chartdata/cell_styles.h"

#include <algorithm>
#include <atomic>

#include "chartdata/cell_file.h"

namespace Vantir {

namespace {
std::atomic<CellStyleTableBuilder>& BuilderSlot() {
  static std::atomic<CellStyleTableBuilder> slot{nullptr};
  return slot;
}
}  // namespace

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
  const uint8_t* b = block->data();
  size_t pos = 0;
  while (pos < block->size()) {
    if (block->size() - pos < size_t(kStyleRecordHeaderSize)) {
      records->clear();
      return false;
    }
    RawStyleRecord r;
    r.priority = b[pos];
    r.radarFlag = b[pos + 1];
    r.displayCategory = b[pos + 2];
    r.viewingGroup = static_cast<int32_t>(uint32_t(b[pos + 3]) | uint32_t(b[pos + 4]) << 8 |
                                          uint32_t(b[pos + 5]) << 16 | uint32_t(b[pos + 6]) << 24);
    r.instructionBytes = uint32_t(b[pos + 7]) | uint32_t(b[pos + 8]) << 8 | uint32_t(b[pos + 9]) << 16 |
                         uint32_t(b[pos + 10]) << 24;
    pos += kStyleRecordHeaderSize;
    if (r.instructionBytes > block->size() - pos) {
      records->clear();
      return false;
    }
    r.instructions = b + pos;
    pos += r.instructionBytes;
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
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void SetCellStyleTableBuilder(CellStyleTableBuilder builder) { BuilderSlot().store(builder); }

bool RunCellStyleTableBuilder(VTCFile& cell) {
  CellStyleTableBuilder builder = BuilderSlot().load();
  return builder != nullptr && builder(cell);
}

}  // namespace Vantir
