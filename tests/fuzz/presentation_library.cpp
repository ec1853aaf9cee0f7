// Feeds the presentation library reader (PresentationLibrary::Load) a whole PSL file: colour tables,
// symbols, line styles and patterns with their drawing programs.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "foundation/reader.h"
#include "presentation/presentation_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  const std::vector<uint8_t> copy(data, data + size);
  Vantir::MemReader reader(copy.data(), int32_t(copy.size()));
  Vantir::PresentationLibrary library;
  if (library.Load(&reader)) {
    std::vector<uint8_t> written;
    library.WriteBinary(written);
  }
  return 0;
}
