// Complex line styles: symbols whose drawing is one period of a line (the pivot lies on the line,
// x runs along it). Same record and JSON form as a symbol; a collection of their own.
#pragma once

#include "presentation/symbols.h"

namespace Vantir {

class Linestyle : public Symbol {};

class Linestyles : public Symbols {
 public:
  std::unique_ptr<Symbol> NewElement() const override { return std::make_unique<Linestyle>(); }
};

}  // namespace Vantir
