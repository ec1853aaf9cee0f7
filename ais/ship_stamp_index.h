// The index of the ship layer's fixed-size marks (discs, two-point lines, bodies of at most eight
// points): each mark's shape packed into four 64-bit words, and an open-addressing table from those
// keys to entry numbers, probed linearly. Finding a mark costs a hash of 32 bytes and a compare,
// where a key built as a string would cost an allocation-free but byte-by-byte build, hash and
// compare per mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantir {

// A mark's kind and look in the first word (kind, cap, join, flags, point count and the bits of a
// float width or radius), and up to sixteen coordinates relative to the anchor, 12 bits each, in
// the other three.
struct StampKey {
  static constexpr int32_t kMaxCoordinates = 16;
  static constexpr int32_t kMinCoordinate = -2048, kMaxCoordinate = 2047;

  StampKey() = default;
  StampKey(uint8_t kind, uint8_t cap, uint8_t join, uint8_t flags, uint8_t count, float size);
  // Appends one coordinate; false when it is out of range or the key is full.
  bool Add(int32_t coordinate);
  bool operator==(const StampKey&) const = default;

  uint64_t word[4] = {};
  int32_t coordinates = 0;
};

class StampIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The value kept under `key`, or kNone.
  uint32_t Find(const StampKey& key) const;
  // Keeps `value` (not kNone) under `key`, which must not be kept yet.
  void Insert(const StampKey& key, uint32_t value);
  // Forgets `key` if it is kept.
  void Erase(const StampKey& key);
  void Clear();
  size_t Size() const { return size_; }

 private:
  struct Slot {
    StampKey key;
    uint32_t value = kNone;
  };
  static uint64_t Hash(const StampKey& key);
  // The slot holding `key`, or the empty slot that ends its probe.
  size_t SlotOf(const StampKey& key) const;
  // Doubles the table (16 slots at first) and places every key again.
  void Grow();

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace Vantir
