// Draw items of the S-52 passes: what a pass collects for one cell before it sorts and draws it.
// A whole index record (one class in one style), one area or point whose instructions a
// conditional procedure made for it alone, and symbols already placed on the screen. The sorts
// that fix the S-52 drawing order are stable: equal items keep their collection order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "presentation/csp_drawer.h"
#include "presentation/instruction_list.h"

namespace Vantir {

struct IndexRecord;
struct StyleRecord;

enum DrawItemKind : uint8_t {
  kItemRecord = 0,      // DrawItemL
  kItemArea = 1,        // DrawItemA
  kItemPoint = 2,       // DrawItemP
  kItemSymbols = 3,     // DrawItemSYS
  kItemTurnedSymbols = 4,  // DrawItemSYSA
};

class DrawItem {
 public:
  virtual ~DrawItem() = default;
  virtual uint8_t Kind() const = 0;
  virtual uint8_t GeometryClass() const = 0;  // 1 point, 2 line, 3 area
  virtual uint8_t Priority() const = 0;
  virtual const InstructionList* Instructions() const = 0;
};

// All features of one index record in the style chosen for it (neither is owned).
class DrawItemL final : public DrawItem {
 public:
  DrawItemL(const IndexRecord* record, const StyleRecord* style) : record(record), style(style) {}
  uint8_t Kind() const override { return kItemRecord; }
  uint8_t GeometryClass() const override;
  uint8_t Priority() const override;
  const InstructionList* Instructions() const override;

  const IndexRecord* record;
  const StyleRecord* style;
};

// One area feature with the instructions a procedure made for it (owned).
class DrawItemA final : public DrawItem {
 public:
  DrawItemA(uint32_t geometryOffset, int32_t geometrySize, InstructionList list, uint8_t priority)
      : geometryOffset(geometryOffset), geometrySize(geometrySize), list(std::move(list)), priority(priority) {}
  uint8_t Kind() const override { return kItemArea; }
  uint8_t GeometryClass() const override { return 3; }
  uint8_t Priority() const override { return priority; }
  const InstructionList* Instructions() const override { return &list; }

  uint32_t geometryOffset;
  int32_t geometrySize;
  InstructionList list;
  uint8_t priority;
};

// One point feature at a screen position with the instructions a procedure made for it (owned).
class DrawItemP final : public DrawItem {
 public:
  DrawItemP(int32_t x, int32_t y, InstructionList list, uint8_t priority)
      : x(x), y(y), list(std::move(list)), priority(priority) {}
  uint8_t Kind() const override { return kItemPoint; }
  uint8_t GeometryClass() const override { return 1; }
  uint8_t Priority() const override { return priority; }
  const InstructionList* Instructions() const override { return &list; }

  int32_t x, y;
  InstructionList list;
  uint8_t priority;
};

// Upright symbols placed at one screen position.
class DrawItemSYS final : public DrawItem {
 public:
  static constexpr size_t kMaxSymbols = UINT16_MAX;  // the count is 16 bits wide
  DrawItemSYS(int32_t x, int32_t y, std::vector<int16_t> symbols, uint8_t priority)
      : x(x), y(y), symbols(std::move(symbols)), priority(priority) {}
  uint8_t Kind() const override { return kItemSymbols; }
  uint8_t GeometryClass() const override { return 1; }
  uint8_t Priority() const override { return priority; }
  const InstructionList* Instructions() const override { return nullptr; }
  uint16_t Count() const { return uint16_t(symbols.size()); }

  int32_t x, y;
  std::vector<int16_t> symbols;
  uint8_t priority;
};

// Symbols with their own screen angles at one position: symbol index in the high 16 bits of an
// element, counter-clockwise whole degrees in the low 16 bits.
class DrawItemSYSA final : public DrawItem {
 public:
  static constexpr size_t kMaxSymbols = UINT16_MAX;
  DrawItemSYSA(int32_t x, int32_t y, std::vector<uint32_t> elements, uint8_t priority)
      : x(x), y(y), elements(std::move(elements)), priority(priority) {}
  uint8_t Kind() const override { return kItemTurnedSymbols; }
  uint8_t GeometryClass() const override { return 1; }
  uint8_t Priority() const override { return priority; }
  const InstructionList* Instructions() const override { return nullptr; }
  uint16_t Count() const { return uint16_t(elements.size()); }
  static uint32_t Element(int16_t symbol, uint16_t angle) { return (uint32_t(uint16_t(symbol)) << 16) | angle; }
  static int16_t SymbolOf(uint32_t element) { return int16_t(uint16_t(element >> 16)); }
  static uint16_t AngleOf(uint32_t element) { return uint16_t(element & 0xFFFF); }

  int32_t x, y;
  std::vector<uint32_t> elements;
  uint8_t priority;
};

using DrawItemList = std::vector<std::unique_ptr<DrawItem>>;

// Appends placed-symbol items for the collected symbols; nothing for none. A collection beyond what
// one item's 16-bit count holds is split over several items at the same place.
void AppendSymbolItems(DrawItemList& list, int32_t x, int32_t y, std::vector<int16_t> symbols, uint8_t priority);
void AppendTurnedSymbolItems(DrawItemList& list, int32_t x, int32_t y, std::vector<uint32_t> elements,
                             uint8_t priority);

// Ascending priority, then kind; stable.
void SortDrawItems(DrawItemList& list);
// Ascending priority, then feature key; stable (callers pass them in ascending edge offset).
void SortEdgeEntries(std::vector<const EdgeEntry*>& entries);

}  // namespace Vantir
