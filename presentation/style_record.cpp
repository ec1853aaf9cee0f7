// Style records, their pool and the cell style-table builder.
#include "presentation/style_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/cell_styles.h"
#include "presentation/presentation_library.h"

namespace Vantir {

namespace {

// Interns compiled styles and turns a cell's raw style block into a table of pooled records.
// BuildCellStyleTable decodes each raw record, adds the anchorage label where it is due, and only
// then hands the record to the pool, which finds duplicates through StyleRecord::Hash and Equals.
// The table holds plain pointers that the pool owns, so it is usable only until the pool is
// cleared.
uint64_t Fnv1a(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

void Mix(uint64_t& v, uint64_t h) { v ^= h + 0x9e3779b9ull + (v << 6) + (v >> 2); }

// Anchorage areas are labelled with their name when their style carries no text of its own.
void AddAnchorageLabel(StyleRecord* record, const PresentationLibrary* lib) {
  // A null entry is skipped; a single text instruction of either type is enough to leave the
  // record unchanged.
  for (const auto& inst : record->instructions) {
    if (inst && (inst->type == kInstTX || inst->type == kInstTE)) return;
  }
  auto text = std::make_unique<InstTX>();
  text->text = "OBJNAM";
  text->pointSize = 10;
  text->hJust = 1;
  text->vJust = 2;
  text->yOffset = -2;
  text->colour = lib ? lib->ColourIndex("CHBLK") : int16_t(-1);
  text->textGroup = 21;
  record->instructions.push_back(std::move(text));
}

}  // namespace

uint64_t StyleRecord::Hash(const StyleRecord& r) {
  uint64_t v = 0;
  Mix(v, Fnv1a(&r.displayPriority, 1));
  Mix(v, Fnv1a(&r.radarFlag, 1));
  Mix(v, Fnv1a(&r.displayCategory, 1));
  uint8_t group[4];
  // The group is split into bytes, lowest first, so the hash does not depend on the machine's byte
  // order: 26020 (0x65A4) gives A4 65 00 00.
  for (int i = 0; i < 4; ++i) group[i] = uint8_t(uint32_t(r.viewingGroup) >> (8 * i));
  Mix(v, Fnv1a(group, 4));
  for (const auto& inst : r.instructions) {
    if (inst) inst->HashCombine(v);
  }
  return v;
}

bool StyleRecord::Equals(const StyleRecord& a, const StyleRecord& b) {
  // Records that compare equal here must also hash equal, so a new field has to be added to both
  // functions or to Equals alone, never to Hash alone.
  return a.displayPriority == b.displayPriority && a.radarFlag == b.radarFlag &&
         a.displayCategory == b.displayCategory && a.viewingGroup == b.viewingGroup &&
         InstructionListEquals(a.instructions, b.instructions);
}

StyleRecordPool& StyleRecordPool::Instance() {
  static StyleRecordPool pool;
  return pool;
}

const StyleRecord* StyleRecordPool::Intern(std::unique_ptr<StyleRecord> record) {
  auto found = records_.find(record.get());
  // Returning here lets `record` go out of scope, which frees the duplicate.
  if (found != records_.end()) return *found;
  StyleRecord* raw = record.release();
  records_.insert(raw);
  return raw;
}

void StyleRecordPool::Clear() {
  // The pointers are copied out and the set emptied first, because its hash and comparison read
  // through them and must not meet a deleted record.
  std::vector<StyleRecord*> all(records_.begin(), records_.end());
  records_.clear();
  for (StyleRecord* r : all) delete r;
}

bool BuildCellStyleTable(VTCFile& cell) {
  if (cell.HasStyleTable()) return true;
  std::vector<uint8_t> block;
  std::vector<RawStyleRecord> raw;
  if (!ReadStyleBlock(cell, &block, &raw)) return false;
  std::vector<int32_t> anchorage = AnchorageStyleNumbers(cell);
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  StyleRecordPool& pool = StyleRecordPool::Instance();
  std::vector<const StyleRecord*> table;
  table.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    auto record = std::make_unique<StyleRecord>();
    record->displayPriority = raw[i].priority;
    record->radarFlag = raw[i].radarFlag;
    record->displayCategory = raw[i].displayCategory;
    record->viewingGroup = raw[i].viewingGroup;
    ReadInstructionList(record->instructions, raw[i].instructions, raw[i].instructionBytes, lib);
    // Style numbers count from 1, so raw[0] is style 1. The binary search needs the numbers in
    // ascending order. The label goes in before Intern because a pooled record may be shared with
    // styles that must not show it.
    if (std::binary_search(anchorage.begin(), anchorage.end(), int32_t(i + 1))) AddAnchorageLabel(record.get(), lib);
    table.push_back(pool.Intern(std::move(record)));
  }
  cell.SetStyleTable(std::move(table));
  return true;
}

void InstallCellStyleTableBuilder() { SetCellStyleTableBuilder(&Vantir::BuildCellStyleTable); }

}  // namespace Vantir
