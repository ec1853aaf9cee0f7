// Draw items and the S-52 drawing order.
#include "render/s52/draw_items.h"

#include <algorithm>

#include "chartdata/cell_file.h"
#include "presentation/style_record.h"

namespace Vantir {

// Gives record items their sort keys and instructions from the index record and style they point
// to, packs placed symbols into items, and sorts items and edges into drawing order. The record
// and style must outlive the item, since they are read on each call. Sorting comes after
// collection, and its stability keeps split symbol items in sequence.
uint8_t DrawItemL::GeometryClass() const { return record->primitive; }
uint8_t DrawItemL::Priority() const { return style->displayPriority; }
const InstructionList* DrawItemL::Instructions() const { return &style->instructions; }

void AppendSymbolItems(DrawItemList& list, int32_t x, int32_t y, std::vector<int16_t> symbols, uint8_t priority) {
  if (symbols.size() <= DrawItemSYS::kMaxSymbols) {
    if (!symbols.empty()) list.push_back(std::make_unique<DrawItemSYS>(x, y, std::move(symbols), priority));
    return;
  }
  // 70000 symbols become one item of 65535 and one of 4465, so Count() never wraps its 16 bits.
  for (size_t at = 0; at < symbols.size(); at += DrawItemSYS::kMaxSymbols) {
    const size_t end = std::min(symbols.size(), at + DrawItemSYS::kMaxSymbols);
    list.push_back(std::make_unique<DrawItemSYS>(
        x, y, std::vector<int16_t>(symbols.begin() + long(at), symbols.begin() + long(end)), priority));
  }
}

void AppendTurnedSymbolItems(DrawItemList& list, int32_t x, int32_t y, std::vector<uint32_t> elements,
                             uint8_t priority) {
  if (elements.size() <= DrawItemSYSA::kMaxSymbols) {
    if (!elements.empty()) list.push_back(std::make_unique<DrawItemSYSA>(x, y, std::move(elements), priority));
    return;
  }
  for (size_t at = 0; at < elements.size(); at += DrawItemSYSA::kMaxSymbols) {
    const size_t end = std::min(elements.size(), at + DrawItemSYSA::kMaxSymbols);
    list.push_back(std::make_unique<DrawItemSYSA>(
        x, y, std::vector<uint32_t>(elements.begin() + long(at), elements.begin() + long(end)), priority));
  }
}

void SortDrawItems(DrawItemList& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a->Priority() != b->Priority()) return a->Priority() < b->Priority();
    // At equal priority the DrawItemKind values decide, so renumbering that enum changes what is
    // drawn on top.
    return a->Kind() < b->Kind();
  });
}

void SortEdgeEntries(std::vector<const EdgeEntry*>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const EdgeEntry* a, const EdgeEntry* b) {
    if (a->priority != b->priority) return a->priority < b->priority;
    // Edges of one feature stay together within a priority, in the order they were passed.
    return a->featureRef < b->featureRef;
  });
}

}  // namespace Vantir
