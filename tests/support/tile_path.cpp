// The path of a web tile request (see tile_path.h).
#include "tests/support/tile_path.h"

#include <vector>

namespace Vantir::Test {
namespace {

// Splits a target such as /sea/3/5/2.png into layer sea, z 3, x 5, y 2 and extension png, and
// writes the caller's result only when every number parses.
bool ParseNumber(const std::string& text, uint32_t* value) {
  // Nine digits reach at most 999999999, which fits 32 bits, so the sum cannot wrap.
  if (text.empty() || text.size() > 9) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

bool ParseTilePath(const std::string& target, TilePath* out) {
  const size_t dot = target.rfind('.');
  if (target.empty() || target[0] != '/' || dot == std::string::npos) return false;
  std::vector<std::string> parts;
  size_t start = 1;
  for (size_t slash; (slash = target.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(target.substr(start, slash - start));
  // After the loop start is at the last piece, and the last dot must not lie before it.
  if (parts.size() != 3 || dot < start) return false;
  TilePath path;
  if (!ParseNumber(parts[1], &path.z) || !ParseNumber(parts[2], &path.x) ||
      !ParseNumber(target.substr(start, dot - start), &path.y))
    return false;
  path.layer = parts[0];
  path.extension = target.substr(dot + 1);
  *out = std::move(path);
  return true;
}

}  // namespace Vantir::Test
