// The index of the ship layer's fixed-size marks (discs, two-point lines, bodies of at most eight
// points): each mark's shape packed into four 64-bit words, and an open-addressing table from those
// keys to entry numbers (OpenTable). Finding a mark costs a hash of 32 bytes and a compare,
// where a key built as a string would cost an allocation-free but byte-by-byte build, hash and
// compare per mark.
#pragma once

#include <cstdint>

#include "foundation/open_table.h"

namespace Vantir {

// A mark's kind and look in the first word (kind, cap, join, flags, point count and the bits of a
// float width or radius), and up to sixteen coordinates relative to the anchor, 12 bits each, in
// the other three.
struct StampKey {
  static constexpr int32_t kMaxCoordinates = 16;
  static constexpr int32_t kMinCoordinate = -2048, kMaxCoordinate = 2047;

  StampKey() = default;
  StampKey(uint8_t kind, uint8_t cap, uint8_t join, uint8_t flags, uint8_t count, float size);
  // Appends one coordinate; false when it is out of range or the key is full. Inline: a body's key
  // takes one per outline coordinate, every draw.
  bool Add(int32_t coordinate) {
    if (coordinate < kMinCoordinate || coordinate > kMaxCoordinate || coordinates == kMaxCoordinates) return false;
    const uint64_t v = uint64_t(uint32_t(coordinate) & 0xFFFu);
    const int32_t bit = 64 + coordinates * 12, w = bit / 64, at = bit % 64;
    word[w] |= v << at;
    if (at > 52) word[w + 1] |= v >> (64 - at);
    ++coordinates;
    return true;
  }
  bool operator==(const StampKey&) const = default;

  uint64_t word[4] = {};
  int32_t coordinates = 0;
};

// A key's hash: its four words mixed.
struct StampKeyHash {
  uint64_t operator()(const StampKey& key) const;
};

// Fixed-size marks by their packed keys, at most half full so that probes stay short.
using StampIndex = OpenTable<StampKey, StampKeyHash, 50>;

}  // namespace Vantir
