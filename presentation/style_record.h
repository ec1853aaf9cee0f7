// Compiled S-52 styles of the cells and the process-wide pool that keeps one copy of equal styles
// across cells; the builder of a cell's style table from its style block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "presentation/instruction_list.h"

namespace Vantir {

class VTCFile;

// A style record: display priority, radar flag ('O' over radar, 'S' suppressed), display
// category, viewing group and the instruction list it owns.
struct StyleRecord {
  uint8_t displayPriority = 0;
  uint8_t radarFlag = 'O';
  uint8_t displayCategory = 0;
  int32_t viewingGroup = 0;
  InstructionList instructions;

  static uint64_t Hash(const StyleRecord& record);
  static bool Equals(const StyleRecord& a, const StyleRecord& b);
};

// The process-wide pool. Used only on the thread that draws cells; cleared at engine stop after
// the render thread has stopped. Pooled records are never removed while the engine runs.
class StyleRecordPool {
 public:
  static StyleRecordPool& Instance();

  // The pooled record equal to `record` (which is then destroyed), or `record` itself, pooled.
  const StyleRecord* Intern(std::unique_ptr<StyleRecord> record);
  void Clear();
  size_t Size() const { return records_.size(); }

 private:
  struct HashPtr {
    size_t operator()(const StyleRecord* r) const { return size_t(StyleRecord::Hash(*r)); }
  };
  struct EqualPtr {
    bool operator()(const StyleRecord* a, const StyleRecord* b) const { return StyleRecord::Equals(*a, *b); }
  };
  std::unordered_set<StyleRecord*, HashPtr, EqualPtr> records_;

 public:
  ~StyleRecordPool() { Clear(); }
};

// Builds a cell's style table from its style block with the process-wide presentation library:
// each record interned in the pool; anchorage-area styles without a text get the OBJNAM label.
bool BuildCellStyleTable(VTCFile& cell);
// Registers BuildCellStyleTable as the chart data's style-table builder (engine start-up).
void InstallCellStyleTableBuilder();

}  // namespace Vantir
