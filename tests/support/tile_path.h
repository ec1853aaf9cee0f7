// The path of a web tile request, "/<layer>/z/x/y.<extension>", as the loopback tile services (the
// tests' tile fixture and the demo world's tile service) read it.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir::Test {

struct TilePath {
  std::string layer;
  uint32_t z = 0, x = 0, y = 0;
  std::string extension;
};

// False for any other shape, and for a number that is not one to nine decimal digits.
bool ParseTilePath(const std::string& target, TilePath* out);

}  // namespace Vantir::Test
