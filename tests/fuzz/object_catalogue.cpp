// Feeds the object catalogue reader (S57Catalogue::Load) a DIC stream: header, object classes and
// attributes with their translations.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "chartdata/s57_catalogue.h"
#include "foundation/reader.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A translation of two short names (6 bytes with a two-byte
// locale) becomes a map node with two strings, 96 bytes. Measured 18 per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 2, .held = 24};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const std::vector<uint8_t> copy(data, data + size);
  Vantir::MemReader reader(copy.data(), int32_t(copy.size()));
  Vantir::S57Catalogue catalogue;
  if (catalogue.Load(&reader)) {
    catalogue.FindObjectClass("DEPARE");
    catalogue.FindAttributeByCode(116);
  }
  return 0;
}
