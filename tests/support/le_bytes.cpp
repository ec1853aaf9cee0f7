// File output for the fixture writers.
#include "tests/support/le_bytes.h"

#include <cstdio>

namespace Vantir::TestSupport {

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace Vantir::TestSupport
