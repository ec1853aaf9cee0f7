// The style block of a cell: bounded reading of its style records. The presentation library
// turns the records into pooled StyleRecords and registers itself as the cell's style-table
// builder at start-up (chart data cannot include the presentation library).
#pragma once

#include <cstdint>
#include <vector>

namespace Vantir {

class VTCFile;

// One style record of the block; `instructions` points into the block buffer it was read from.
struct RawStyleRecord {
  uint8_t priority = 0;
  uint8_t radarFlag = 'O';
  uint8_t displayCategory = 0;
  int32_t viewingGroup = 0;
  const uint8_t* instructions = nullptr;
  uint32_t instructionBytes = 0;
};

constexpr int32_t kStyleRecordHeaderSize = 11;
constexpr uint32_t kAnchorageAreaCode = 4;  // ACHARE

// Reads the cell's style block into `block` and splits it into records. Every record is bounded
// by the block: a record that runs past its end fails the whole read. False also when the cell is
// not open, the block size is below 1 or the block is not inside the file.
bool ReadStyleBlock(VTCFile& cell, std::vector<uint8_t>* block, std::vector<RawStyleRecord>* records);

// The 1-based numbers of the style records used by anchorage areas (index records of ACHARE with
// primitive 1 or 3, both references when above 0).
std::vector<int32_t> AnchorageStyleNumbers(const VTCFile& cell);

// Builds a cell's style table; registered by the presentation library. Returns false when the
// table cannot be built (the cell is then left without one).
using CellStyleTableBuilder = bool (*)(VTCFile& cell);
void SetCellStyleTableBuilder(CellStyleTableBuilder builder);
// Runs the registered builder; false when none is registered.
bool RunCellStyleTableBuilder(VTCFile& cell);

}  // namespace Vantir
