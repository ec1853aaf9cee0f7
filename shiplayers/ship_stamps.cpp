// The ship layer's kept stamps: the frame count, the least-recently-used store within its byte
// budget and the frames that used each stamp, found by packed or byte keys. The stamps themselves
// are made in ship_stamp_marks.cpp.
#include "shiplayers/ship_stamps.h"

#include <algorithm>
#include <cstring>

namespace Vantir {

namespace {

// A 64-bit hash of a key, eight bytes at a time (keys are a few dozen bytes of coordinates).
size_t HashKey(std::string_view key) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t rest = 0;
  std::memcpy(&rest, key.data() + i, key.size() - i);
  h = (h ^ rest) * 0xC4CEB9FE1A85EC53ull;
  return size_t(h ^ (h >> 29));
}

}  // namespace

void ShipStamps::BeginFrame() {
  ++frame_;
  frameBytes_ = pinnedBytes_;
  if (frame_ % kUnusedFrames == 0) DropUnusedSince(frame_ - kUnusedFrames);
}

void ShipStamps::DropUnusedSince(uint64_t frame) {
  for (size_t i = 0; i < pool_.size(); ++i) {
    const Entry& entry = pool_[i];
    if (entry.live && !entry.pinned && entry.lastFrame < frame) Drop(uint32_t(i));
  }
}

ShipStamps::Entry* ShipStamps::Use(Entry& entry) {
  if (entry.lastFrame != frame_) {
    entry.lastFrame = frame_;
    if (!entry.pinned) frameBytes_ += entry.bytes;
  }
  return &entry;
}

void ShipStamps::Pin(Entry& entry) {
  if (entry.pinned) return;
  // The entry was used in this frame (it was just found or made), so it is counted in it already.
  entry.pinned = true;
  pinnedBytes_ += entry.bytes;
  pinned_.push_back(&entry);
}

void ShipStamps::Unpin() {
  for (Entry* entry : pinned_) {
    entry->pinned = false;
    // Counted in this frame as pinned; still counted when the frame used it.
    if (entry->lastFrame != frame_) frameBytes_ -= std::min(frameBytes_, entry->bytes);
  }
  pinned_.clear();
  pinnedBytes_ = 0;
}

ShipStamps::Entry* ShipStamps::Find() {
  keyHash_ = HashKey(key_);
  const auto found = byHash_.find(keyHash_);
  if (found == byHash_.end()) return nullptr;
  Entry& entry = pool_[found->second];
  return entry.key == key_ ? Use(entry) : nullptr;
}

ShipStamps::Entry* ShipStamps::Find(const StampKey& key) {
  const uint32_t index = fixed_.Find(key);
  return index == StampIndex::kNone ? nullptr : Use(pool_[index]);
}

void ShipStamps::Nearer(const StampKey& key) const {
  const uint32_t index = fixed_.Find(key);
  if (index == StampIndex::kNone) return;
  // The stamp's box (read when it is put) and what Use writes.
  const Entry& entry = pool_[index];
  __builtin_prefetch(&entry.stamp);
  __builtin_prefetch(&entry.pinned);
}

const PixelStamp* ShipStamps::Found(const StampKey& key) {
  Entry* found = Find(key);
  if (found == nullptr) return nullptr;
  // The stamp's own box and rows, read when it is put.
  __builtin_prefetch(&found->stamp);
  return &found->stamp;
}

uint32_t ShipStamps::NewEntry() {
  if (free_.empty()) {
    pool_.emplace_back();
    return uint32_t(pool_.size() - 1);
  }
  const uint32_t index = free_.back();
  free_.pop_back();
  return index;
}

ShipStamps::Entry* ShipStamps::Added(uint32_t index) {
  Entry& entry = pool_[index];
  entry.live = true;
  entry.lastFrame = frame_;
  ++count_;
  bytes_ += entry.bytes;
  frameBytes_ += entry.bytes;
  // The new entry belongs to this frame: eviction leaves it alone.
  if (bytes_ > budget_) Evict();
  return &entry;
}

size_t ShipStamps::KeyedBytes(size_t stampBytes) const { return stampBytes + key_.size() + sizeof(Entry) + 48; }

ShipStamps::Entry* ShipStamps::Keep(PixelStamp stamp, PointI size) {
  ++renders_;
  const size_t bytes = KeyedBytes(stamp.Bytes());
  return KeepByKey(std::move(stamp), size, bytes, false);
}

void ShipStamps::KeepMeasured(PointI size) { KeepByKey(PixelStamp(), size, KeyedBytes(0), true); }

ShipStamps::Entry* ShipStamps::KeepByKey(PixelStamp stamp, PointI size, size_t bytes, bool measured) {
  // Another key of the same hash keeps its place (its stamp may be waiting to be painted): this
  // mark is not kept.
  if (byHash_.count(keyHash_) != 0) return nullptr;
  const uint32_t index = NewEntry();
  Entry& entry = pool_[index];
  entry.bytes = bytes;
  entry.stamp = std::move(stamp);
  entry.size = size;
  entry.fixed = false;
  entry.measured = measured;
  entry.key = key_;
  entry.hash = keyHash_;
  byHash_.emplace(keyHash_, index);
  return Added(index);
}

ShipStamps::Entry* ShipStamps::Keep(const StampKey& key, PixelStamp stamp) {
  ++renders_;
  const uint32_t index = NewEntry();
  Entry& entry = pool_[index];
  entry.bytes = stamp.Bytes() + sizeof(Entry) + 2 * sizeof(StampKey);  // with the index's slots
  entry.stamp = std::move(stamp);
  entry.size = PointI{};
  entry.fixed = true;
  entry.fixedKey = key;
  entry.key.clear();
  fixed_.Insert(key, index);
  return Added(index);
}

void ShipStamps::Drop(uint32_t index) {
  Entry& entry = pool_[index];
  if (entry.fixed) {
    fixed_.Erase(entry.fixedKey);
  } else {
    byHash_.erase(entry.hash);
  }
  bytes_ -= std::min(bytes_, entry.bytes);
  --count_;
  entry = Entry{};
  free_.push_back(index);
}

const PixelStamp* ShipStamps::Kept(Entry* entry) { return entry ? &entry->stamp : nullptr; }

void ShipStamps::Evict() {
  std::vector<std::pair<uint64_t, uint32_t>> unused;
  for (size_t i = 0; i < pool_.size(); ++i) {
    if (pool_[i].live && !pool_[i].pinned && pool_[i].lastFrame != frame_) unused.push_back({pool_[i].lastFrame, uint32_t(i)});
  }
  std::sort(unused.begin(), unused.end());
  const size_t target = budget_ - budget_ / 4;
  for (const auto& [frame, index] : unused) {
    if (bytes_ <= target) break;
    Drop(index);
  }
}

void ShipStamps::Clear() {
  *near_ = NearSegments{};
  discFrame_ = 0;
  pinned_.clear();
  pinnedBytes_ = 0;
  pool_.clear();
  free_.clear();
  fixed_.Clear();
  byHash_.clear();
  count_ = 0;
  bytes_ = frameBytes_ = 0;
}

}  // namespace Vantir
