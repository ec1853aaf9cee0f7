// Feeds the object catalogue reader (S57Catalogue::Load) a DIC stream: header, object classes and
// attributes with their translations.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "chartdata/s57_catalogue.h"
#include "foundation/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  const std::vector<uint8_t> copy(data, data + size);
  Vantir::MemReader reader(copy.data(), int32_t(copy.size()));
  Vantir::S57Catalogue catalogue;
  if (catalogue.Load(&reader)) {
    catalogue.FindObjectClass("DEPARE");
    catalogue.FindAttributeByCode(116);
  }
  return 0;
}
