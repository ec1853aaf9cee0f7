// Band painter: recording, splitting the target into bands and the band threads.
#include "render/stamps/band_painter.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <type_traits>

#include "foundation/cache_fetch.h"
#include "foundation/render_handoff.h"
#include "platform/heap_pages.h"
#include "platform/processors.h"
#include "render/geometry/dash_walk.h"
#include "render/stamps/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vantir {

BandPainter::BandPainter(int32_t bands, int32_t threads, int64_t sparesKeptNs)
    : bands_(std::clamp(bands, 1, kMaxBands)), sparesKeptNs_(std::max<int64_t>(0, sparesKeptNs)) {
  threads_ = std::clamp(threads > 0 ? threads : bands_, 1, bands_);
  if (threads_ == 1) bands_ = 1;
  if (bands_ == 1) return;
  for (int32_t thread = 0; thread < threads_; ++thread) {
    workers_.emplace_back([this] {
      // The threads wake one another and the drawing thread many times a frame: each keeps to a
      // processor of its own, lest the scheduler stack them where their wakers run.
      const Platform::OwnProcessor own;
      Work();
    });
  }
}

BandPainter::~BandPainter() {
  Finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

namespace {

// How far ahead of the record it paints a band asks for the expansions and the points it will
// read, and for at most how many of a line's points.
constexpr size_t kExpansionsAhead = 8, kPointsAhead = 4;
constexpr int32_t kPrefetchedPoints = 256;

int32_t ClampedRow(int64_t row) { return int32_t(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX)); }

// The least work the bands must have painted, summed over them, before their costs move the
// boundaries: a frame of a few ships says little of where the next one's stamps will crowd.
constexpr double kBalancedCost = 20'000;

// The rows of [top, bottom) within the clip's.
int64_t RowsWithin(int64_t top, int64_t bottom, const RectI& clip) {
  return std::max<int64_t>(0, std::min<int64_t>(bottom, clip.bottom) - std::max<int64_t>(top, clip.top));
}

// The work a band counts for a stamp `width` pixels wide of which it painted `rows` rows in
// `planes` planes, in short rows of one plane: the stamp's own (finding it, clipping it, reaching
// its pixels), then each row of each plane, one more for every eight pixels of its width. A
// track's stamps are a few short rows, a hull's tens of wide rows in three planes.
constexpr int64_t kStampCost = 4;
int64_t StampWork(int64_t rows, int64_t width, int64_t planes) {
  return kStampCost + rows * planes * (1 + width / 8);
}
int64_t StampWork(const PixelStamp& stamp, int64_t rows) {
  return StampWork(rows, stamp.Box().Width(), stamp.Planes());
}

#if defined(__SSE2__)
// Copies an edge of a streamed copy, fewer than 16 bytes that are not a whole aligned block: past
// the cache too where `words` (both ends of the copy are whole 8-byte steps, as points are), so
// that no line is both written through the cache and streamed; else through the cache.
void CopyEdge(uint8_t* d, const uint8_t* s, size_t bytes, [[maybe_unused]] bool words) {
#if defined(__x86_64__)
  if (words) {
    for (; bytes != 0; d += 8, s += 8, bytes -= 8) {
      int64_t word;
      std::memcpy(&word, s, 8);
      _mm_stream_si64(reinterpret_cast<long long*>(d), word);
    }
    return;
  }
#endif
  std::memcpy(d, s, bytes);
}
#endif

// Copies `bytes` to `to` past the cache: whole aligned 16-byte blocks, and the edges as CopyEdge
// takes them.
void StreamCopy(void* to, const void* from, size_t bytes) {
  uint8_t* d = static_cast<uint8_t*>(to);
  const uint8_t* s = static_cast<const uint8_t*>(from);
#if defined(__SSE2__)
  // Streamed: the line goes to memory without being fetched from the band threads' caches first.
  const bool words = ((reinterpret_cast<uintptr_t>(d) | bytes) & 7) == 0;
  const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
  CopyEdge(d, s, head, words);
  d += head;
  s += head;
  bytes -= head;
  for (; bytes >= 16; d += 16, s += 16, bytes -= 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  }
  CopyEdge(d, s, bytes, words);
#else
  std::memcpy(d, s, bytes);
#endif
}

}  // namespace

template <class T>
T* BandPainter::Streamed<T>::Grow(size_t n) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  if (size + n > capacity) {
    const size_t grown = std::max({size_t(Platform::kOwnMappingBytes) / sizeof(T), capacity * 2, size + n});
    std::unique_ptr<T[], Release> moved(
        static_cast<T*>(::operator new[](grown * sizeof(T), std::align_val_t(alignof(T)))));
    if (size != 0) std::memcpy(static_cast<void*>(moved.get()), items.get(), size * sizeof(T));
    items = std::move(moved);
    capacity = grown;
    // The new room's pages: those the copy wrote (NoteRun counts the rest).
    written = size;
  }
  T* at = items.get() + size;
  size += n;
  return at;
}

template <class T>
void BandPainter::Streamed<T>::Trim() {
  if ((written - std::min(written, recent)) * sizeof(T) >= kTrimmedBytes) {
    Platform::ReleasePagesPast(items.get(), recent * sizeof(T), capacity * sizeof(T));
    written = recent;
  }
  recent = 0;
}

void BandPainter::Record(const Command& command) {
  Command* at = Recording().commands.Grow(1);
#if defined(__SSE2__)
  // A record is 32 bytes on a 32-byte boundary (the array is of aligned Commands): two streamed
  // stores, without StreamCopy's edges.
  const __m128i* from = reinterpret_cast<const __m128i*>(&command);
  _mm_stream_si128(reinterpret_cast<__m128i*>(at), _mm_loadu_si128(from));
  _mm_stream_si128(reinterpret_cast<__m128i*>(at) + 1, _mm_loadu_si128(from + 1));
#else
  *at = command;
#endif
}

void BandPainter::AddPlanes(const PixelStamp* stamp, int32_t x, int32_t y, Color colour, const uint8_t* alphas) {
  const RectI& box = stamp->Box();
  Command c{stamp, x, y, ClampedRow(int64_t{y} + box.top), ClampedRow(int64_t{y} + box.bottom),
            colour, {}, Kind::kPlanes};
  for (int32_t k = 0; k < stamp->Planes(); ++k) c.alphas[k] = alphas[k];
  Record(c);
  ++Recording().load;
}

void BandPainter::AddLayers(const PixelStamp* stamp, int32_t x, int32_t y, const Color* colours) {
  const RectI& box = stamp->Box();
  Command c{stamp, x, y, ClampedRow(int64_t{y} + box.top), ClampedRow(int64_t{y} + box.bottom), {}, {}, Kind::kLayers};
  std::vector<Color>& layerColours = Recording().layerColours;
  const uint32_t first = uint32_t(layerColours.size());
  c.colour = Color{uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16), uint8_t(first >> 24)};
  layerColours.insert(layerColours.end(), colours, colours + stamp->Planes());
  Record(c);
  ++Recording().load;
}

void BandPainter::KeepPoints(const PointI* points, int32_t n, Expansion* expansion) {
  Buffer& buffer = Recording();
  expansion->first = uint32_t(buffer.points.size);
  expansion->count = n;
  StreamCopy(buffer.points.Grow(size_t(n)), points, sizeof(PointI) * size_t(n));
  buffer.load += size_t(n);
}

int32_t BandPainter::AddExpansion(const Expansion& expansion) {
  Buffer& buffer = Recording();
  StreamCopy(buffer.expansions.Grow(1), &expansion, sizeof expansion);
  buffer.last = expansion;
  buffer.lastExpansion = int32_t(buffer.expansions.size - 1);
  return buffer.lastExpansion;
}

int32_t BandPainter::AddSegments(const PointI* points, int32_t n, const SegmentStamps& table, int32_t margin,
                                 const RectI& area, Color colour, int64_t top, int64_t bottom) {
  if (points == nullptr || n < 2 || !table.Valid() || top >= bottom) return -1;
  Expansion expansion;
  KeepPoints(points, n, &expansion);
  expansion.table = table;
  expansion.margin = margin;
  expansion.area = area;
  const int32_t index = AddExpansion(expansion);
  Record(Command{nullptr, index, 0, ClampedRow(top), ClampedRow(bottom), colour, {}, Kind::kSegments});
  return index;
}

void BandPainter::AddDiscs(const PixelStamp* stamp, const PointI* centres, int32_t n, Color colour) {
  if (stamp == nullptr || stamp->Empty() || centres == nullptr || n < 1) return;
  int32_t top = centres[0].y, bottom = centres[0].y;
  for (int32_t i = 1; i < n; ++i) {
    top = std::min(top, centres[i].y);
    bottom = std::max(bottom, centres[i].y);
  }
  const RectI& box = stamp->Box();
  Expansion expansion;
  KeepPoints(centres, n, &expansion);
  const int32_t index = AddExpansion(expansion);
  Record(Command{stamp, index, 0, ClampedRow(int64_t{top} + box.top), ClampedRow(int64_t{bottom} + box.bottom), colour,
                 {}, Kind::kDiscs});
}

void BandPainter::AddDiscsAt(const PixelStamp* stamp, int32_t kept, int32_t top, int32_t bottom, Color colour) {
  Buffer& buffer = Recording();
  if (stamp == nullptr || stamp->Empty() || kept < 0 || size_t(kept) >= buffer.expansions.size) return;
  // Another expansion over the same copied points: the discs' record reads only where they are.
  const Expansion& points = kept == buffer.lastExpansion ? buffer.last : buffer.expansions.items[size_t(kept)];
  Expansion expansion;
  expansion.first = points.first;
  expansion.count = points.count;
  buffer.load += size_t(expansion.count);
  const int32_t index = AddExpansion(expansion);
  const RectI& box = stamp->Box();
  Record(Command{stamp, index, 0, ClampedRow(int64_t{top} + box.top), ClampedRow(int64_t{bottom} + box.bottom), colour,
                 {}, Kind::kDiscs});
}

void BandPainter::AddDashes(PointI from, PointI to, int32_t on, int32_t off, const RectI& area,
                            const SegmentStamps& table, int32_t margin, Color colour, int64_t top, int64_t bottom,
                            int32_t dashes) {
  if (!table.Valid() || on <= 0 || off <= 0 || top >= bottom) return;
  const PointI line[2] = {from, to};
  Expansion expansion;
  KeepPoints(line, 2, &expansion);
  expansion.table = table;
  expansion.margin = margin;
  expansion.area = area;
  expansion.on = on;
  expansion.off = off;
  const int32_t index = AddExpansion(expansion);
  Buffer& buffer = Recording();
  buffer.load -= 2;  // KeepPoints counted the two ends
  buffer.load += size_t(std::max(dashes, 1));
  Record(Command{nullptr, index, 0, ClampedRow(top), ClampedRow(bottom), colour, {}, Kind::kDashes});
}

void BandPainter::AddPictureOp(const PictureOp& op, Kind kind) {
  if (!op.area.HasArea()) return;
  Buffer& buffer = Recording();
  const int32_t index = int32_t(buffer.pictureOps.size());
  buffer.pictureOps.push_back(op);
  ++buffer.load;
  Record(Command{nullptr, index, 0, op.area.top, op.area.bottom, {}, {}, kind});
}

void BandPainter::AddClear(const RectI& area) { AddPictureOp(PictureOp{area, nullptr, 0}, Kind::kClear); }

void BandPainter::AddComposite(uint8_t* onto, int32_t ontoStride, const RectI& area) {
  if (onto != nullptr) AddPictureOp(PictureOp{area, onto, ontoStride}, Kind::kComposite);
}

// A band paints what the stamps recorded one by one would paint in it, in the same order: the
// walk is the recorder's, so every slot it reads is one the recorder filled.
int64_t BandPainter::PaintSegments(const Buffer& buffer, const StampTarget& target, const Command& c) {
  const Expansion& e = buffer.expansions.items[size_t(c.x)];
  const PointI* points = buffer.points.items.get() + e.first;
  // Copies the batch's stores cannot reach, so that they stay in registers along the walk: the
  // rows, and the table's slot of offset (0, 0) for either kind of start (a slot is found as
  // SegmentStamps::Slot finds it, from there by the offset).
  const int64_t top = target.clip.top, bottom = target.clip.bottom;
  const int64_t reach = e.table.reach, side = 2 * reach + 1;
  if (reach < 0) return 0;  // no offset is within reach
  int64_t work = 0;
  PlacedStamps batch(target, c.colour);
  const PixelStamp* const* const centres[2] = {e.table.first + reach * side + reach,
                                                e.table.joined + reach * side + reach};
  // A segment whose box, the margin round it, misses the band's rows has no ink in them: the walk
  // passes it without looking up its stamp (a track across a boundary is walked by both bands).
  RectI area = e.area;
  area.top = std::max(area.top, target.clip.top);
  area.bottom = std::min(area.bottom, target.clip.bottom);
  ForEachJoinedSegment(points, e.count, e.margin, area, [&](PointI from, PointI to, bool joinedStart) {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    // |dx| and |dy| within reach, each in one comparison.
    if (uint64_t(dx + reach) > uint64_t(2 * reach) || uint64_t(dy + reach) > uint64_t(2 * reach)) return true;
    const PixelStamp* stamp = centres[joinedStart][dy * side + dx];
    if (stamp == nullptr) return true;
    const RectI& box = stamp->Box();
    const int64_t rows = std::min(int64_t{from.y} + box.bottom, bottom) - std::max(int64_t{from.y} + box.top, top);
    if (rows > 0) {
      batch.Add(stamp, from);
      work += StampWork(rows, box.Width(), 1);
    }
    return true;
  });
  return work;
}

int64_t BandPainter::PaintDiscs(const Buffer& buffer, const StampTarget& target, const Command& c) {
  const Expansion& e = buffer.expansions.items[size_t(c.x)];
  c.stamp->PaintAt(target, buffer.points.items.get() + e.first, size_t(e.count), c.colour);
  // Without a second pass over the points: the discs taken as spread evenly over the record's
  // rows, the band's share of them by the rows it holds.
  const int64_t rows = int64_t{c.bottom} - c.top;
  if (rows <= 0) return 0;
  const RectI& box = c.stamp->Box();
  return e.count * StampWork(box.Height(), box.Width(), 1) * RowsWithin(c.top, c.bottom, target.clip) / rows;
}

int64_t BandPainter::PaintDashes(const Buffer& buffer, const StampTarget& target, const Command& c) {
  const Expansion& e = buffer.expansions.items[size_t(c.x)];
  const PointI* line = buffer.points.items.get() + e.first;
  const RectI& clip = target.clip;
  const int32_t margin = e.margin;
  int64_t work = 0;
  PlacedStamps batch(target, c.colour);
  // The stretch of the line whose dashes may reach the band's rows: a dash's ends lie within half
  // a pixel of the line, so one whose box meets the rows covers some of the line within the margin
  // and a pixel of them. A line that crosses several bands is walked by each, but only the dashes
  // of its stretch have their ends worked out and their stamps looked up.
  const double length = SegmentLength(line[0], line[1]);
  double from = 0, to = length;
  const double rise = double(line[1].y) - line[0].y;
  const double low = double(clip.top) - margin - 2 - line[0].y, high = double(clip.bottom) + margin + 2 - line[0].y;
  if (rise != 0 && length > 0) {
    const double a = low * length / rise, b = high * length / rise;
    from = std::min(a, b) - 2;
    to = std::max(a, b) + 2;
  } else if (low > 0 || high < 0) {
    return 0;  // a level line outside the rows
  }
  WalkLineDashes(line, e.on, e.off, e.area, from, to, [&](const PointI*, int32_t, PointI first, PointI last) {
    // A dash whose box, the margin round it, misses the band has no ink in it: its slot is not
    // looked at (the recorder fills only the slots of dashes that may reach the screen).
    const int64_t left = int64_t{std::min(first.x, last.x)} - margin, right = int64_t{std::max(first.x, last.x)} + margin + 1;
    const int64_t top = int64_t{std::min(first.y, last.y)} - margin, bottom = int64_t{std::max(first.y, last.y)} + margin + 1;
    if (left >= clip.right || right <= clip.left || top >= clip.bottom || bottom <= clip.top) return;
    const PixelStamp* const* slot = e.table.Slot(first, last, false);
    if (slot == nullptr || *slot == nullptr) return;
    const PixelStamp* stamp = *slot;
    const RectI& box = stamp->Box();
    const int64_t rows = RowsWithin(int64_t{first.y} + box.top, int64_t{first.y} + box.bottom, clip);
    if (rows == 0) return;
    batch.Add(stamp, first);
    work += StampWork(rows, box.Width(), 1);
  });
  return work;
}

void BandPainter::PaintPictureOp(const Buffer& buffer, const StampTarget& target, const Command& c) {
  const PictureOp& op = buffer.pictureOps[size_t(c.x)];
  const int32_t left = std::max(op.area.left, target.clip.left), right = std::min(op.area.right, target.clip.right);
  const int32_t top = std::max(op.area.top, target.clip.top), bottom = std::min(op.area.bottom, target.clip.bottom);
  if (left >= right) return;
  const size_t bytes = size_t(right - left) * 4;
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = target.data + size_t(y) * size_t(target.stride) + size_t(left) * 4;
    if (c.kind == Kind::kClear) {
      std::memset(row, 0, bytes);
    } else {
      CompositeRow(row, op.onto + size_t(y) * size_t(op.ontoStride) + size_t(left) * 4, right - left);
    }
  }
}

int64_t BandPainter::PaintBand(const Buffer& buffer, int32_t band) {
  StampTarget target = buffer.target;
  target.clip = buffer.bandClips[band];
  if (target.clip.top >= target.clip.bottom) return 0;
  const Command* commands = buffer.commands.items.get();
  const Color* layerColours = buffer.layerColours.data();
  const size_t size = buffer.commands.size;
  int64_t work = 0;
  const auto inBand = [&](const Command& c) { return c.bottom > target.clip.top && c.top < target.clip.bottom; };
  for (size_t i = 0; i < size; ++i) {
    // The drawing thread wrote the lines' and discs' expansions and points past the cache: each
    // would be a wait for memory when the band reaches it. They are asked for a few records
    // ahead, the expansion first and its points once it is there.
    if (i + kExpansionsAhead < size) {
      const Command& next = commands[i + kExpansionsAhead];
      if ((next.kind == Kind::kSegments || next.kind == Kind::kDiscs || next.kind == Kind::kDashes) && inBand(next))
        FetchLine(&buffer.expansions.items[size_t(next.x)]);
    }
    if (i + kPointsAhead < size) {
      const Command& next = commands[i + kPointsAhead];
      if ((next.kind == Kind::kSegments || next.kind == Kind::kDashes) && inBand(next)) {
        const Expansion& e = buffer.expansions.items[size_t(next.x)];
        FetchBytes(buffer.points.items.get() + e.first, sizeof(PointI) * size_t(std::clamp(e.count, 0, kPrefetchedPoints)));
      }
    }
    const Command& c = commands[i];
    if (!inBand(c)) continue;
    switch (c.kind) {
      case Kind::kPlanes:
        c.stamp->PaintPlanes(target, c.x, c.y, c.colour, c.alphas);
        work += StampWork(*c.stamp, RowsWithin(c.top, c.bottom, target.clip));
        break;
      case Kind::kLayers: {
        const uint32_t first = uint32_t(c.colour.r) | uint32_t(c.colour.g) << 8 | uint32_t(c.colour.b) << 16 |
                               uint32_t(c.colour.a) << 24;
        c.stamp->PaintLayers(target, c.x, c.y, layerColours + first);
        work += StampWork(*c.stamp, RowsWithin(c.top, c.bottom, target.clip));
        break;
      }
      case Kind::kSegments: work += PaintSegments(buffer, target, c); break;
      case Kind::kDiscs: work += PaintDiscs(buffer, target, c); break;
      case Kind::kDashes: work += PaintDashes(buffer, target, c); break;
      case Kind::kClear:
      case Kind::kComposite: PaintPictureOp(buffer, target, c); break;
    }
  }
  return work;
}

void BandPainter::Clear(Buffer& buffer) {
  buffer.commands.size = 0;
  buffer.load = 0;
  buffer.layerColours.clear();
  buffer.expansions.size = 0;
  buffer.lastExpansion = -1;
  buffer.points.size = 0;
  buffer.pictureOps.clear();
}

void BandPainter::Submit(const StampTarget& target) {
  Buffer& buffer = Recording();
  if (buffer.commands.size == 0) return;
#if defined(__SSE2__)
  _mm_sfence();  // the streamed records and points reach memory before the band threads are told to read them
#endif
  buffer.target = target;
  buffer.commands.NoteRun();
  buffer.expansions.NoteRun();
  buffer.points.NoteRun();
  if (rows_[0] != target.clip.top || rows_[bands_] != target.clip.bottom) {
    // Another clip. The runs in flight were split over the old one, so they are finished first
    // (two bands must never paint the same rows at once), and what they cost tells nothing of the
    // new bands.
    if (bands_ > 1) {
      WaitForBands(submitted_);
      std::lock_guard<std::mutex> lock(mutex_);
      std::fill(costs_, costs_ + bands_, 0.0);
    }
    SplitClip(target.clip);
  }
  for (int32_t band = 0; band < bands_; ++band) {
    RectI& clip = buffer.bandClips[band];
    clip = target.clip;
    clip.top = rows_[band];
    clip.bottom = rows_[band + 1];
  }
  if (bands_ == 1) {
    PaintBand(buffer, 0);
    Clear(buffer);
    return;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++submitted_;
    wake = submitted_ >= kWakeRuns && SleeperBefore(submitted_ - kWakeRuns + 1);
  }
  if (wake) start_.notify_all();
  // The next run is recorded into the buffer of the run kRuns - 1 before this one.
  if (submitted_ >= uint64_t(kRuns)) WaitForBands(submitted_ - kRuns + 1);
  Clear(Recording());
}

void BandPainter::SplitClip(const RectI& clip) {
  const size_t bands = size_t(bands_);
  const auto keptFor = [&](int32_t top, int32_t bottom) -> KeptSplit* {
    for (KeptSplit& split : kept_) {
      if (split.used != 0 && split.rows[0] == top && split.rows[bands] == bottom) return &split;
    }
    return nullptr;
  };
  // What was found for the clip left behind is kept, in the slot of its own or the one used longest ago.
  if (rows_[0] < rows_[bands]) {
    KeptSplit* slot = keptFor(rows_[0], rows_[bands]);
    if (slot == nullptr) {
      slot = std::min_element(std::begin(kept_), std::end(kept_),
                              [](const KeptSplit& a, const KeptSplit& b) { return a.used < b.used; });
    }
    std::copy(rows_, rows_ + bands + 1, slot->rows);
    std::copy(std::begin(steps_), std::end(steps_), slot->steps);
    slot->used = ++clipChanges_;
  }
  if (const KeptSplit* split = keptFor(clip.top, clip.bottom)) {
    std::copy(split->rows, split->rows + bands + 1, rows_);
    std::copy(std::begin(split->steps), std::end(split->steps), steps_);
    return;
  }
  SplitRowsEvenly(clip.top, clip.bottom, {rows_, bands + 1});
  std::fill(std::begin(steps_), std::end(steps_), BoundaryStep{});
}

int32_t BandPainter::NextBand(int32_t last) const {
  int32_t next = -1;
  for (int32_t band = 0; band < bands_; ++band) {
    if (taken_[band] || painted_[band] >= submitted_) continue;
    if (next < 0 || painted_[band] < painted_[next] || (painted_[band] == painted_[next] && band == last)) next = band;
  }
  return next;
}

int32_t BandPainter::FreeBandsWaiting() const {
  int32_t free = 0;
  for (int32_t band = 0; band < bands_; ++band) free += !taken_[band] && painted_[band] < submitted_;
  return free;
}

bool BandPainter::SleeperBefore(uint64_t runs) const {
  if (asleep_ == 0) return false;
  for (int32_t band = 0; band < bands_; ++band) {
    if (!taken_[band] && painted_[band] < runs) return true;
  }
  return false;
}

void BandPainter::WaitForBands(uint64_t runs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (LeastPainted() >= runs) return;
  if (SleeperBefore(runs)) start_.notify_all();
  awaited_ = runs;
  // The drawing thread paints while it waits, whenever a band is free: there are more bands than
  // threads, and with the bands behind, its processor would otherwise idle while they catch up.
  // Not only the bands it waits for: the band it waits for is mostly one a thread is painting,
  // while the others have runs waiting that it would otherwise leave to the threads after it
  // goes on recording. It looks again after each run it paints (a run of a band is a small part
  // of a frame), so it goes on as soon as what it waits for is done.
  while (LeastPainted() < runs) {
    if (!PaintFreeRun(lock)) done_.wait(lock, [&] { return LeastPainted() >= runs || NextBand(-1) >= 0; });
  }
  awaited_ = 0;
}

bool BandPainter::PaintWaiting() {
  if (bands_ == 1) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  return PaintFreeRun(lock);
}

bool BandPainter::PaintFreeRun(std::unique_lock<std::mutex>& lock) {
  const int32_t band = NextBand(-1);
  if (band < 0) return false;
  PaintOneRun(band, lock);
  ++recorderRuns_;
  return true;
}

void BandPainter::PaintOneRun(int32_t band, std::unique_lock<std::mutex>& lock) {
  taken_[band] = true;
  const uint64_t run = painted_[band];
  const Buffer& buffer = buffers_[(run - ringStart_) % kRuns];
  lock.unlock();
  const int64_t work = PaintBand(buffer, band);
  lock.lock();
  painted_[band] = run + 1;
  costs_[band] += double(work);
  taken_[band] = false;
}

void BandPainter::Finish() {
  if (bands_ == 1) return;
  WaitForBands(submitted_);
  Balance();
  if (Recording().commands.size == 0) {
    uint64_t runs = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      runs = submitted_ - ringStart_;
      ringStart_ = submitted_;
    }
    Clear(Recording());
    const int64_t now = SteadyClockNs();
    if (runs > uint64_t(kKeptRuns)) sparesNeededNs_ = now;
    // Spares that hold no room are left as they are.
    if (now - sparesNeededNs_ >= sparesKeptNs_) {
      for (int32_t k = kKeptRuns; k < kRuns; ++k) {
        Buffer& buffer = buffers_[k];
        buffer.commands.Empty();
        buffer.expansions.Empty();
        buffer.points.Empty();
      }
    }
    if (now - trimmedNs_ >= sparesKeptNs_) {
      trimmedNs_ = now;
      for (Buffer& buffer : buffers_) {
        buffer.commands.Trim();
        buffer.expansions.Trim();
        buffer.points.Trim();
      }
    }
  }
}

namespace {

// The bytes of the items count(stream) gives for each stream of each buffer.
template <class Buffers, class Count>
size_t StreamedBytes(const Buffers& buffers, Count count) {
  size_t bytes = 0;
  const auto of = [&](const auto& stream) { return count(stream) * sizeof(stream.items[0]); };
  for (const auto& buffer : buffers) bytes += of(buffer.commands) + of(buffer.expansions) + of(buffer.points);
  return bytes;
}

}  // namespace

size_t BandPainter::BufferBytes() const {
  return StreamedBytes(buffers_, [](const auto& stream) { return stream.capacity; });
}

size_t BandPainter::WrittenBytes() const {
  return StreamedBytes(buffers_, [](const auto& stream) { return stream.written; });
}

void BandPainter::Balance() {
  double costs[kMaxBands];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    double total = 0;
    for (int32_t band = 0; band < bands_; ++band) total += costs_[band];
    if (total < kBalancedCost) return;
    std::copy(costs_, costs_ + bands_, costs);
    std::fill(costs_, costs_ + bands_, 0.0);
  }
  BalanceRows({costs, size_t(bands_)}, {rows_, size_t(bands_) + 1}, {steps_, size_t(bands_) - 1});
}

// A painting thread's loop: the band furthest behind that no other thread paints, one run of it at
// a time. A band's runs are painted in order, by one thread at a time, so its rows see the stamps
// in the order they were recorded; the bands of a run are painted by whichever threads come to
// them, so that the threads share the work wherever in the picture the stamps of the runs in
// flight crowd.
void BandPainter::Work() {
  int32_t band = -1;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const int32_t next = NextBand(band);
    if (next < 0) {
      if (stopping_) return;  // every run painted
      ++asleep_;
      start_.wait(lock, [&] { return stopping_ || NextBand(band) >= 0; });
      --asleep_;
      continue;
    }
    band = next;
    PaintOneRun(band, lock);
    // The drawing thread waits: for every band to have painted what it waits for, or for a band
    // with a run waiting to be free for it to paint (this one, when another band is further behind).
    if (awaited_ != 0 && (LeastPainted() >= awaited_ || FreeBandsWaiting() >= 2)) done_.notify_one();
  }
}

}  // namespace Vantir
