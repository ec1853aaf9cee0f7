// The ship layer's index of fixed-size marks: hashing, linear probing, deletion by shifting back.
#include "ais/ship_stamp_index.h"

#include <cstring>

namespace Vantir {

StampKey::StampKey(uint8_t kind, uint8_t cap, uint8_t join, uint8_t flags, uint8_t count, float size) {
  uint32_t bits;
  std::memcpy(&bits, &size, sizeof bits);
  word[0] = uint64_t(kind) | uint64_t(cap & 0xF) << 8 | uint64_t(join & 0xF) << 12 | uint64_t(flags) << 16 |
            uint64_t(count) << 24 | uint64_t(bits) << 32;
}

bool StampKey::Add(int32_t coordinate) {
  if (coordinate < kMinCoordinate || coordinate > kMaxCoordinate || coordinates == kMaxCoordinates) return false;
  const uint64_t v = uint64_t(uint32_t(coordinate) & 0xFFFu);
  const int32_t bit = 64 + coordinates * 12, w = bit / 64, at = bit % 64;
  word[w] |= v << at;
  if (at > 52) word[w + 1] |= v >> (64 - at);
  ++coordinates;
  return true;
}

uint64_t StampIndex::Hash(const StampKey& key) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t w : key.word) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

size_t StampIndex::SlotOf(const StampKey& key) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(Hash(key)) & mask;; i = (i + 1) & mask) {
    if (slots_[i].value == kNone || slots_[i].key == key) return i;
  }
}

uint32_t StampIndex::Find(const StampKey& key) const {
  if (size_ == 0) return kNone;
  return slots_[SlotOf(key)].value;
}

void StampIndex::Insert(const StampKey& key, uint32_t value) {
  // At most half full, so that probes stay short and always end at an empty slot.
  if (2 * (size_ + 1) > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(key)];
  if (slot.value == kNone) ++size_;
  slot.key = key;
  slot.value = value;
}

void StampIndex::Erase(const StampKey& key) {
  if (size_ == 0) return;
  const size_t mask = slots_.size() - 1;
  size_t hole = SlotOf(key);
  if (slots_[hole].value == kNone) return;
  --size_;
  // Keys placed after the hole in its probe run move back into it when their home slot does not lie
  // between the hole and them, so that every probe still meets its key before an empty slot.
  for (size_t i = (hole + 1) & mask; slots_[i].value != kNone; i = (i + 1) & mask) {
    const size_t home = size_t(Hash(slots_[i].key)) & mask;
    const bool homeAfterHole = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (homeAfterHole) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = Slot{};
}

void StampIndex::Clear() {
  slots_.clear();
  size_ = 0;
}

void StampIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  size_ = 0;
  for (const Slot& slot : old) {
    if (slot.value != kNone) Insert(slot.key, slot.value);
  }
}

}  // namespace Vantir
