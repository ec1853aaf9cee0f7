// The packed keys of the ship layer's fixed-size marks and their hash.
#include "shiplayers/ship_stamp_index.h"

#include <cstring>

namespace Vantir {

StampKey::StampKey(uint8_t kind, uint8_t cap, uint8_t join, uint8_t flags, uint8_t count, float size) {
  uint32_t bits;
  std::memcpy(&bits, &size, sizeof bits);
  word[0] = uint64_t(kind) | uint64_t(cap & 0xF) << 8 | uint64_t(join & 0xF) << 12 | uint64_t(flags) << 16 |
            uint64_t(count) << 24 | uint64_t(bits) << 32;
}

uint64_t StampKeyHash::operator()(const StampKey& key) const {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t w : key.word) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

}  // namespace Vantir
