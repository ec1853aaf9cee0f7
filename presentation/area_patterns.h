// Area patterns: symbols repeated over the inside of an area, with their arrangement and spacing.
// The pattern record is the symbol record followed by the six pattern fields.
#pragma once

#include "presentation/symbols.h"

namespace Vantir {

class Pattern : public Symbol {
 public:
  void Clear() override;
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos) override;
  void WriteBinary(std::vector<uint8_t>& out) const override;
  bool FromJson(const nlohmann::json& j) override;
  void ToJson(nlohmann::json& j) const override;

  uint8_t fillType = 0;   // 0 staggered, 1 linear
  uint8_t spaceType = 0;  // 0 constant, other scale-dependent
  int16_t horzMin = 0, horzMax = 0, vertMin = 0, vertMax = 0;  // hundredths of a millimetre
};

class Patterns : public Symbols {
 public:
  std::unique_ptr<Symbol> NewElement() const override { return std::make_unique<Pattern>(); }
};

}  // namespace Vantir
