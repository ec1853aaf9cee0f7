// Past tracks: the coded points with room for a few more, refresh of an unmoved last point,
// trimming by age, reading by index through a cursor kept per thread, and the slabs the track
// objects come from.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ais/ship_record.h"
#include "ais/track_coding.h"
#include "foundation/cache_fetch.h"

namespace Vantir {

namespace {

// Every change of any track takes a new stamp; stamps are never reused, so a cursor can never
// take a changed track, or a new one at the same address, for the one it read.
std::atomic<uint64_t> lastStamp{0};
// Changes of any track but cuts of its oldest points.
std::atomic<uint64_t> changesBesideCuts{0};

// Room guessed for each point before a track holds any: the first point is coded whole.
constexpr size_t kFirstPointBytes = 16;
// Points' worth of room a track takes beyond its points when it must grow.
constexpr size_t kRoomPoints = 4;
// Bytes a trimmed track may hold beyond that room before it moves to a smaller buffer.
constexpr size_t kSpareBytes = 64;

// A point's age lies within 0..keep seconds (computed without overflow for any two times).
bool WithinAge(int64_t time, int64_t now, int32_t keep) {
  return time <= now && uint64_t(now) - uint64_t(time) <= uint64_t(keep);
}

// The heap hands out blocks in steps of 16 bytes and keeps 8 of each for itself: a buffer of
// 16k + 8 bytes fills its block, and the bytes up to there cost nothing more.
size_t BlockFit(size_t bytes) { return bytes <= 24 ? 24 : ((bytes + 8 + 15) & ~size_t(15)) - 8; }

// The average coded size of a point of `bytes` over `points` (a guess before the first).
size_t BytesPerPoint(size_t bytes, size_t points) { return points ? (bytes + points - 1) / points : kFirstPointBytes; }

// The track objects of all ships, in slabs of their own. A track object is made together with its
// track's first coded bytes, which the track soon outgrows; taken from the heap, each object would
// stand between two such outgrown buffers of neighbouring ships and keep them from joining, and
// every ship would leave a hole the size of its first buffer in the heap for good. A slab is kept
// once made; an object given back is taken again by the next track made. Objects given back are
// marked unusable for the address sanitizer, as the heap's own freed blocks are.
class TrackObjectSlabs {
 public:
  static TrackObjectSlabs& Instance() {
    static TrackObjectSlabs* slabs = new TrackObjectSlabs();  // lives until process exit, as tracks may
    return *slabs;
  }

  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_) AddSlab();
    Slot* slot = free_;
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
    free_ = slot->next;
    return slot;
  }

  void Give(void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = static_cast<Slot*>(object);
    slot->next = free_;
    free_ = slot;
    ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
  }

 private:
  union Slot {
    Slot* next;  // while free
    alignas(TrackPoints) unsigned char object[sizeof(TrackPoints)];
  };
  // About 56 KiB a slab: well under the size the heap maps apart.
  static constexpr size_t kSlotsPerSlab = 1024;

  void AddSlab() {
    slabs_.push_back(std::make_unique<Slot[]>(kSlotsPerSlab));
    Slot* slab = slabs_.back().get();
    for (size_t i = kSlotsPerSlab; i-- > 0;) {
      slab[i].next = free_;
      free_ = &slab[i];
      ASAN_POISON_MEMORY_REGION(&slab[i], sizeof(Slot));
    }
  }

  std::mutex mutex_;
  Slot* free_ = nullptr;
  std::vector<std::unique_ptr<Slot[]>> slabs_;
};

}  // namespace

// The object is what every ship with a track holds besides its coded bytes.
static_assert(sizeof(TrackPoints) <= 88);

void* TrackPoints::operator new(size_t) { return TrackObjectSlabs::Instance().Take(); }

void TrackPoints::operator delete(void* object, size_t) {
  if (object) TrackObjectSlabs::Instance().Give(object);
}

constinit thread_local TrackPoints::ReadView TrackPoints::readView_;

TrackPoints::TrackPoints(const TrackPoints& other) { *this = other; }

TrackPoints& TrackPoints::operator=(const TrackPoints& other) {
  if (this == &other) return *this;
  bytes_.reset(other.byteCapacity_ ? new uint8_t[other.byteCapacity_] : nullptr);
  if (other.size_) std::memcpy(bytes_.get(), other.Coded(), other.size_);
  head_ = 0;
  size_ = other.size_;
  byteCapacity_ = other.byteCapacity_;
  count_ = other.count_;
  lastX_ = other.lastX_;
  lastY_ = other.lastY_;
  firstTime_ = other.firstTime_;
  tailTime_ = other.tailTime_;
  tailMsOffset_ = other.tailMsOffset_;
  tailDx_ = other.tailDx_;
  tailDy_ = other.tailDy_;
  tailHdg_ = other.tailHdg_;
  tailSog_ = other.tailSog_;
  tailCog_ = other.tailCog_;
  tailFlags_ = other.tailFlags_;
  TouchBesideCut();
  return *this;
}

void TrackPoints::Touch() { stamp_ = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

void TrackPoints::TouchBesideCut() {
  Touch();
  version_ = uint32_t(changesBesideCuts.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint64_t TrackPoints::ChangesSoFar() { return lastStamp.load(std::memory_order_relaxed); }

uint64_t TrackPoints::ChangesBesideCutsSoFar() { return changesBesideCuts.load(std::memory_order_relaxed); }

void TrackPoints::Append(int64_t time, double x, double y) { Add(TrackPoint{time, x, y, 0, 0, 0, 0}, false); }

void TrackPoints::AppendFull(int64_t time, double x, double y, uint16_t hdg, uint16_t sog, uint16_t cog, int64_t ms) {
  Add(TrackPoint{time, x, y, hdg, sog, cog, ms}, true);
}

TrackPoints::Tail TrackPoints::ReadTail() const {
  Tail tail;
  TrackPoint point;
  uint32_t offset = 0;
  const uint8_t* bytes = Coded();
  for (uint32_t i = 0; i + 1 < count_; ++i)
    offset += uint32_t(TrackCoding::Decode(bytes + offset, &tail.beforeLast, &point));
  tail.lastOffset = offset;
  tail.last = tail.beforeLast;
  if (count_ > 0) TrackCoding::Decode(bytes + offset, &tail.last, &point);
  return tail;
}

void TrackPoints::KeepTail(const TrackCoding::State& last) {
  tailFlags_ = 0;
  // Differences modulo 2^64, as the coding takes them: any two times and milliseconds whose
  // difference fits come back exactly.
  const int64_t msOffset = int64_t(uint64_t(last.ms) - uint64_t(last.time) * 1000u);
  const auto fits = [](int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  };
  if (!fits(msOffset) || !fits(last.dx) || !fits(last.dy)) return;
  // An anchored position is the last one appended, as coded.
  if (last.anchored && (last.x != std::llround(lastX_ * 100.0) || last.y != std::llround(lastY_ * 100.0))) return;
  tailTime_ = last.time;
  tailMsOffset_ = int32_t(msOffset);
  tailDx_ = int32_t(last.dx);
  tailDy_ = int32_t(last.dy);
  tailHdg_ = last.hdg;
  tailSog_ = last.sog;
  tailCog_ = last.cog;
  tailFlags_ = uint8_t(kTailKept | (last.anchored ? kTailAnchored : 0));
}

TrackCoding::State TrackPoints::LastState() const {
  if (!(tailFlags_ & kTailKept)) return ReadTail().last;
  TrackCoding::State last;
  last.time = tailTime_;
  last.ms = int64_t(uint64_t(tailTime_) * 1000u + uint64_t(int64_t(tailMsOffset_)));
  last.hdg = tailHdg_;
  last.sog = tailSog_;
  last.cog = tailCog_;
  last.anchored = (tailFlags_ & kTailAnchored) != 0;
  if (last.anchored) {  // else a fresh start or a raw position: no position state
    last.x = std::llround(lastX_ * 100.0);
    last.y = std::llround(lastY_ * 100.0);
    last.dx = tailDx_;
    last.dy = tailDy_;
  }
  return last;
}

void TrackPoints::Add(const TrackPoint& point, bool refreshMs) {
  if (count_ == 0 || std::fabs(lastX_ - point.x) > 1e-6 || std::fabs(lastY_ - point.y) > 1e-6) {
    Write(point, count_, size_, count_ == 0 ? TrackCoding::State() : LastState());
    return;
  }
  const Tail tail = ReadTail();
  // The last point was met again where it was: it takes the new time (and milliseconds), coded
  // again from the position as it was appended, which codes as before.
  TrackPoint last = TrackCoding::PointOf(tail.last);
  last.time = point.time;
  if (refreshMs) last.ms = point.ms;
  last.x = lastX_;
  last.y = lastY_;
  Write(last, count_ - 1, tail.lastOffset, tail.beforeLast);
}

void TrackPoints::Write(const TrackPoint& point, uint32_t count, uint32_t offset, const TrackCoding::State& state) {
  uint8_t coded[TrackCoding::kMaxPointBytes];
  TrackCoding::State next;
  const size_t n = TrackCoding::Encode(state, point, coded, &next);
  EnsureBytes(offset + n);
  std::memcpy(Coded() + offset, coded, n);
  if (count == 0) firstTime_ = point.time;
  size_ = offset + uint32_t(n);
  count_ = count + 1;
  lastX_ = point.x;
  lastY_ = point.y;
  KeepTail(next);
  TouchBesideCut();
}

void TrackPoints::EnsureBytes(size_t bytes) {
  if (head_ + bytes <= byteCapacity_) return;
  if (bytes <= byteCapacity_) {
    // The room the trims left in front is enough: the points move there, once for many trims.
    std::memmove(bytes_.get(), Coded(), size_);
    head_ = 0;
    return;
  }
  const size_t held = BlockFit(bytes + kRoomPoints * std::max(BytesPerPoint(size_, count_), bytes - size_));
  std::unique_ptr<uint8_t[]> grown(new uint8_t[held]);
  if (size_) std::memcpy(grown.get(), Coded(), size_);
  bytes_ = std::move(grown);
  byteCapacity_ = uint32_t(held);
  head_ = 0;
}

void TrackPoints::Release() {
  bytes_.reset();
  size_ = byteCapacity_ = count_ = head_ = 0;
  tailFlags_ = 0;
  TouchBesideCut();
}

void TrackPoints::TrimByAge(int64_t now, int32_t keep) {
  if (count_ == 0) return;
  if (keep <= 0) {
    Release();
    return;
  }
  if (WithinAge(firstTime_, now, keep)) return;
  // The first point young enough to stay; the points before it go.
  TrackCoding::State state;
  uint32_t offset = 0;
  TrackPoint point;
  uint32_t first = 0;
  for (; first < count_; ++first) {
    TrackCoding::State after = state;
    const uint32_t pointBytes = uint32_t(TrackCoding::Decode(Coded() + offset, &after, &point));
    if (WithinAge(point.time, now, keep)) break;
    offset += pointBytes;
    state = after;
  }
  if (first == 0) return;
  if (first == count_) {
    Release();
    return;
  }
  // The points that stay now start afresh. Only the first two of them code differently from a
  // fresh start (the second is predicted from the first); from the third on the state each point
  // is coded against is the same as before, so their bytes move as they are.
  uint8_t head[2 * TrackCoding::kMaxPointBytes];
  size_t headBytes = 0;
  TrackCoding::State written;
  const uint32_t kept = count_ - first;
  for (uint32_t i = 0; i < 2 && i < kept; ++i) {
    offset += uint32_t(TrackCoding::Decode(Coded() + offset, &state, &point));
    if (i == 0) firstTime_ = point.time;
    headBytes += TrackCoding::Encode(written, point, head + headBytes, &written);
  }
  const size_t restBytes = size_ - offset;
  const size_t newSize = headBytes + restBytes;
  count_ = kept;
  // The bytes go to a buffer of their own only when they do not fit, or when the one they are in
  // holds more than kSpareBytes beyond the room of a few more points. A ship under way loses a
  // point at its head about as often as it gains one at its tail: giving back a few bytes each
  // time would take a new buffer on the upkeep's thread and free it again on the feed's, again
  // and again, and the heaps of the two threads would fill with holes.
  const size_t held = BlockFit(newSize + kRoomPoints * BytesPerPoint(newSize, count_));
  if (newSize > byteCapacity_ || byteCapacity_ > held + kSpareBytes) {
    std::unique_ptr<uint8_t[]> moved(new uint8_t[held]);
    std::memcpy(moved.get() + headBytes, Coded() + offset, restBytes);
    bytes_ = std::move(moved);
    byteCapacity_ = uint32_t(held);
    head_ = 0;
  } else if (headBytes <= head_ + offset) {
    // The bytes that stay are left where they are (moving them, a few hundred bytes for every
    // point cut, was most of a trim's time); the new first points go just in front of them.
    head_ = head_ + offset - uint32_t(headBytes);
  } else {
    std::memmove(bytes_.get() + headBytes, Coded() + offset, restBytes);
    head_ = 0;
  }
  std::memcpy(Coded(), head, headBytes);
  // With two points or one left, the last is among those coded afresh.
  if (kept <= 2) KeepTail(written);
  size_ = uint32_t(newSize);
  Touch();
}

void TrackPoints::FetchForTrim(int64_t now, int32_t keep) const {
  if (count_ != 0 && keep > 0 && !WithinAge(firstTime_, now, keep)) FetchLine(Coded());
}

TrackPoint TrackPoints::ReadAfterDecoding(size_t i) const {
  thread_local std::vector<TrackPoint> decoded;  // the points readView_ shows
  decoded.resize(count_);
  TrackCoding::State state;
  const uint8_t* bytes = Coded();
  for (TrackPoint& p : decoded) bytes += TrackCoding::Decode(bytes, &state, &p);
  readView_ = ReadView{this, stamp_, decoded.data()};
  return decoded[i];
}

TrackPoint TrackPoints::Back() const {
  const TrackCoding::State tail = LastState();
  TrackPoint last = TrackCoding::PointOf(tail);
  if (!tail.anchored) {  // the last position was kept raw
    last.x = lastX_;
    last.y = lastY_;
  }
  return last;
}

}  // namespace Vantir
