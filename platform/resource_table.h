// The table of resources compiled into the program (generated at build time from
// resources/resources.list). Stands in for the executable's resource section.
#pragma once

#include <cstddef>

namespace Vantir::Platform {

struct EmbeddedResource {
  const char* type = nullptr;   // e.g. "VANTIR_RES", "PNG"
  const char* name = nullptr;   // e.g. "IDR_VANTIR_PSLB"; empty for resources known by id
  int id = 0;                   // numeric id, 0 for named resources
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// Number of rows in the table.
int EmbeddedResourceCount();
// Copies row `index` into *out; false when the index is out of range.
bool EmbeddedResourceAt(int index, EmbeddedResource* out);

}  // namespace Vantir::Platform
