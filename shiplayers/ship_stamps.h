// The ship layer's stamps: the marks it draws over and over (dots, bodies of ships, heading lines,
// dashes, track lines, labels) rasterised once with the canvas exactly as the layer would draw them,
// kept within a byte budget (the least recently used go first) and while some frame of the last
// kUnusedFrames used them, and handed out to be composited at whole pixels (PixelStamp). Marks
// differ only by where they stand, so each is keyed by its shape relative to its anchor: a heading
// line by its end's offset, a body by its outline's offsets, a label by its text and look. The fixed-size marks (discs, two-point lines, bodies) are found by
// keys packed into integers (StampIndex), the others by keys built as bytes.
//
// Owned by one ship layer and used on its drawing thread only. A returned stamp stays valid until
// the next BeginFrame or Clear: the stamps a frame uses are never dropped within it. The table of
// segment stamps (SegmentTable) may be read by band threads as well: its slots only go from empty
// to a stamp (Segment fills one when it makes the stamp), so a slot found filled stays so and may be
// read while the drawing thread fills others. The table and its stamps are kept from frame to frame
// while frames ask for the same width and cap (its stamps are not dropped meanwhile); it is emptied
// only by Clear, or by the first request of a frame for another width or cap, which come while no
// band reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shiplayers/ship_stamp_index.h"
#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/stamps/band_painter.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/image.h"
#include "render/stamps/pixel_stamp.h"

namespace Vantir {

// How labels look: the text drawer's font and colours.
struct LabelLook {
  float points = 10;         // font size in points
  float pixelSizeMm = 0.2f;  // of the screen
  Color text, halo;
};

// The width and height of a label text's measured box, rounded as label placement rounds them.
PointI RoundedLabelSize(const RectF& measured);

// The planes of a label stamp, painted in this order.
enum LabelPlane : int32_t { kLabelHalo = 0, kLabelText = 1 };

class ShipStamps {
 public:
  // Marks reaching further than this from their anchor, or wider or taller than twice it, are not
  // kept: the caller draws them on the canvas.
  static constexpr int32_t kMaxReach = 320;
  static constexpr size_t kDefaultBudget = size_t(24) << 20;
  // Marks no frame of this many used are dropped: as ships turn and move on, the marks of what
  // they looked like before are of no more use.
  static constexpr uint64_t kUnusedFrames = 64;

  explicit ShipStamps(size_t budget = kDefaultBudget) : budget_(budget) {}
  ShipStamps(const ShipStamps&) = delete;
  ShipStamps& operator=(const ShipStamps&) = delete;

  // Starts a frame. Stamps not used in the current frame make room for new ones first; when the
  // stamps one frame uses fill the budget, the marks beyond it are not kept (null: the caller draws
  // them on the canvas) instead of pushing out what the same frame needs again.
  void BeginFrame();

  // Whether a mark round `points` (n of them) stays within kMaxReach of the first, as a kept mark
  // must.
  static bool WithinReach(const PointI* points, int32_t n);

  // A filled disc of `radius` pixels round the anchor.
  const PixelStamp* Disc(float radius);
  // Filled discs of `radius` round each of `centres`, drawn one after the other; anchored at the
  // first centre. Null when they reach too far.
  const PixelStamp* Discs(const PointI* centres, int32_t n, float radius);
  // The polyline stroked `width` wide with `cap` and `join` (Canvas constants) as the painter
  // strokes it: a closed figure when its last point equals its first. Anchored at points[0]. Null
  // for fewer than 2 points or a line too large to keep. Two points are a Segment.
  const PixelStamp* Polyline(const PointI* points, int32_t n, float width, int32_t cap, int32_t join);
  // The straight line from the anchor to `to` (relative to it) stroked `width` wide with `cap`, and
  // with `roundStart` a disc of half the width round the anchor as well: a stretch of a polyline
  // with round joins, after its first, carrying the join where it starts. Null when it reaches too
  // far.
  const PixelStamp* Segment(PointI to, float width, int32_t cap, bool roundStart);
  // This frame's table of the segments Segment makes for `width` and `cap` (Segment fills a slot
  // when it makes or finds a stamp of a short offset); an invalid table when this frame's table
  // serves another width or cap.
  SegmentStamps SegmentTable(float width, int32_t cap);
  // The reach within which every slot of that table holds a stamp that is not empty, both for a
  // line's first segment and for a joined one: the first call for a table makes the stamps it
  // lacks. `top` and `bottom` receive the least top and the greatest bottom of those stamps' boxes.
  // 0 when the table serves another width or cap, or this frame cannot keep every such stamp.
  int32_t FilledReach(float width, int32_t cap, int32_t* top, int32_t* bottom);
  static constexpr int32_t kFilledReach = 8;
  // Whether every slot of that table for a line's first segment within `reach` (at most the
  // table's) holds a stamp that is not empty, making those it lacks at the first call for a reach
  // in a table (a straight line's dashes go by such slots). False when the table serves another
  // width or cap, or this frame cannot keep every such stamp.
  bool FirstSlotsFilled(float width, int32_t cap, int32_t reach);
  // A ship body: the closed ring `outline` (its last point repeats its first; points relative to
  // the anchor) filled with a 2-pixel edge of the fill, then outlined `lineWidth` wide with round
  // caps and joins. Three planes: fill, fill edge, outline. Null when too large or under 3 points.
  const PixelStamp* Body(const PointI* outline, int32_t count, float lineWidth);
  // The key Body finds a body's mark by, built once by whoever places the body (any thread);
  // false when its outline goes by a key of bytes. Body with the key so built.
  static bool BodyKey(const PointI* outline, int32_t count, float lineWidth, StampKey* key);
  const PixelStamp* Body(const StampKey& key, const PointI* outline, int32_t count, float lineWidth);
  // The key Segment(to, width, cap, false) finds its mark by when the frame's table of near
  // segments does not hold it (any thread); false otherwise: a table's slot costs no search.
  static bool FarSegmentKey(PointI to, float width, int32_t cap, StampKey* key);
  // For marks asked for soon by their keys, so that finding them then does not wait for memory:
  // Ahead brings the slot of the index where the search begins toward the cache; Nearer, some
  // marks later, the kept mark's entry; Found, some marks later again, finds the kept mark, marks
  // it used in this frame (it stays until the next BeginFrame) and brings its stamp toward the
  // cache. Nearer is only a hint: it marks nothing. Found gives null for a mark not kept: the mark
  // is then asked for as usual, which makes it.
  void Ahead(const StampKey& key) const { fixed_.Prefetch(key); }
  void Nearer(const StampKey& key) const;
  const PixelStamp* Found(const StampKey& key);
  // `text` as a chart text drawer draws it with its halo, as two planes (LabelPlane: the four halo
  // copies, then the text) anchored at the point the drawer is given as the text's top-left corner;
  // the colours of `look` are the painter's to apply. `size` receives the width and height of the
  // text's measured box, rounded as label placement rounds them. Null for an empty text or one too
  // large to keep (`size` is then measured all the same when it can be).
  const PixelStamp* Label(std::string_view text, const LabelLook& look, PointI* size);
  // The width and height Label gives `size` for `text`, without rasterising a label not kept yet:
  // the size is kept, and the label rasterised when Label draws it (labels that find no place are
  // measured only).
  PointI LabelSize(std::string_view text, const LabelLook& look);

  // Forgets every stamp.
  void Clear();
  size_t Bytes() const { return bytes_; }
  size_t Count() const { return count_; }
  // Stamps rasterised so far (a measure of misses).
  uint64_t Renders() const { return renders_; }

 private:
  // Kept stamps, found by the index of fixed-size marks or by the hash of a key built as bytes.
  // Entries stay where they are until dropped, so that a stamp found in a frame stays valid in it.
  struct Entry {
    PixelStamp stamp;
    PointI size;             // labels: the measured box
    uint64_t lastFrame = 0;  // the frame that used it last
    size_t bytes = 0;
    bool live = false;
    bool fixed = false;     // found by fixedKey, else by key and hash
    bool pinned = false;    // in the table of segment stamps: not dropped, counted in every frame
    bool measured = false;  // a label measured and not rasterised yet: only `size` holds
    StampKey fixedKey;
    std::string key;
    size_t hash = 0;
  };

  // The entries, in chunks that never move (a stamp found in a frame stays where it is), each
  // reached from its number in one step: a deque's blocks of two entries would make its map of
  // blocks a second miss of the cache for every mark found.
  class EntryPool {
   public:
    Entry& operator[](size_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    const Entry& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    size_t size() const { return size_; }
    // One more entry, as Entry{} leaves it.
    void emplace_back() {
      if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Entry[]>(kChunk));
      ++size_;
    }
    void clear() {
      chunks_.clear();
      size_ = 0;
    }

   private:
    static constexpr size_t kChunkBits = 8, kChunk = size_t(1) << kChunkBits;
    std::vector<std::unique_ptr<Entry[]>> chunks_;
    size_t size_ = 0;
  };

  // The entry for key_, marked used in this frame; null when there is none.
  Entry* Find();
  // The entry of a fixed-size mark, marked used in this frame; null when there is none.
  Entry* Find(const StampKey& key);
  // Marks `entry` used in this frame.
  Entry* Use(Entry& entry);
  // Makes and keeps a body's mark not found, under `key` or, when null, under key_.
  const PixelStamp* MakeBody(const PointI* outline, int32_t count, float lineWidth, const StampKey* key);
  // The key of a segment (false when its offset does not fit a key).
  static bool SegmentKey(PointI to, float width, int32_t cap, bool roundStart, StampKey* key);
  // Whether a mark not kept yet may be made in this frame.
  bool MayKeep() const { return frameBytes_ < budget_; }
  // Keeps `stamp` under key_ and makes room within the budget; the entry, or null when another key
  // of the same hash holds the place.
  Entry* Keep(PixelStamp stamp, PointI size);
  // Keeps a label's measured size under key_, without a stamp.
  void KeepMeasured(PointI size);
  // Keep and KeepMeasured: an entry under key_ counted as `bytes`.
  Entry* KeepByKey(PixelStamp stamp, PointI size, size_t bytes, bool measured);
  // What an entry under key_ counts in the budget with a stamp of `stampBytes`.
  size_t KeyedBytes(size_t stampBytes) const;
  // key_ for a label.
  void LabelKey(std::string_view text, const LabelLook& look);
  // The label's size measured by the text drawer; false when there is no scratch to measure on.
  bool MeasureLabel(std::string_view text, const LabelLook& look, PointI* size);
  // Keeps `stamp` under a fixed-size mark's key.
  Entry* Keep(const StampKey& key, PixelStamp stamp);
  // A free entry of the pool, counted in the budget once filled.
  uint32_t NewEntry();
  Entry* Added(uint32_t index);
  void Drop(uint32_t index);
  static const PixelStamp* Kept(Entry* entry);
  // Drops the entries not used in this frame, the longest unused first, until the stamps take a
  // quarter less than the budget.
  void Evict();
  // Drops the entries no frame used since `frame` (but the table's).
  void DropUnusedSince(uint64_t frame);
  // A white transparent scratch picture of at least width x height with a canvas bound to it;
  // false when it cannot be made.
  bool Scratch(int32_t width, int32_t height);
  // The scratch's first width x height pixels cleared to transparent.
  void ClearScratch(int32_t width, int32_t height);
  // Copies the alpha of the scratch's first width x height pixels into channel `plane` of
  // planes_ (`channels` bytes per pixel).
  void TakeAlpha(int32_t width, int32_t height, int32_t plane, int32_t channels);
  // A one-plane stamp of `box` (relative to the anchor) from the alpha of the scratch's first
  // box-sized pixels.
  PixelStamp ScratchStamp(const RectI& box);
  void AppendKey(const void* bytes, size_t size) { key_.append(static_cast<const char*>(bytes), size); }

  // The segments of short offsets, looked up directly: a track's segments come by the thousand
  // with a few dozen shapes. For one width and one cap: the first a frame asks for, kept for the
  // frames after it while they ask for the same first; segments of others go by the index. The
  // entries of its stamps are pinned (never dropped while in the table).
  static constexpr int32_t kNearReach = 24, kNearSide = 2 * kNearReach + 1;
  // Whether the segment to `to` has a slot in the table of near segments.
  static bool WithinNearReach(PointI to) {
    return to.x >= -kNearReach && to.x <= kNearReach && to.y >= -kNearReach && to.y <= kNearReach;
  }
  struct NearSegments {
    uint64_t frame = 0;  // the last frame that asked for it
    float width = 0;
    int32_t cap = 0;
    // The reach FilledReach found filled: -1 until it is asked for (or, when it could not fill
    // them, until the next frame); 0 when it could not fill them in this frame.
    int32_t filledReach = -1;
    int32_t filledTop = 0, filledBottom = 0;
    // The same for the first segments' slots alone (FirstSlotsFilled).
    int32_t firstFilledReach = -1;
    const PixelStamp* stamps[2][kNearSide * kNearSide] = {};
  };
  // The table for this frame: the last frames' when it serves `width` and `cap` or this frame has
  // asked for another already, else a new one for them; null when it serves another width or cap.
  NearSegments* Near(float width, int32_t cap);
  // Makes the stamps of every slot within `reach` of this frame's table, of first segments or of
  // joined ones, that it lacks; false when one cannot be kept or is empty. `top` and `bottom` take
  // in the stamps' boxes.
  bool FillSlots(float width, int32_t cap, int32_t reach, bool joined, int32_t* top, int32_t* bottom);
  const PixelStamp** NearSegment(PointI to, float width, int32_t cap, bool roundStart);
  Entry* MakeSegment(PointI to, float width, int32_t cap, bool roundStart);
  // Keeps an entry of the table from being dropped; Unpin lets every one go again.
  void Pin(Entry& entry);
  void Unpin();
  const PixelStamp* MakeDisc(float radius);

  size_t budget_;
  size_t bytes_ = 0;
  std::unique_ptr<NearSegments> near_ = std::make_unique<NearSegments>();
  uint64_t discFrame_ = 0;
  float discRadius_ = 0;
  const PixelStamp* disc_ = nullptr;
  uint64_t renders_ = 0;
  uint64_t frame_ = 1;
  size_t frameBytes_ = 0;  // of the entries this frame used, and of the pinned ones
  size_t pinnedBytes_ = 0;
  std::vector<Entry*> pinned_;
  EntryPool pool_;
  std::vector<uint32_t> free_;  // entries of the pool not in use
  size_t count_ = 0;
  StampIndex fixed_;
  std::unordered_map<size_t, uint32_t> byHash_;
  std::string key_;              // the key being looked up
  size_t keyHash_ = 0;           // and its hash (set by Find)
  std::vector<uint8_t> planes_;  // a stamp's pixels while it is made
  Image scratch_;
  Canvas scratchCanvas_;
  ChartTextDrawer labelDrawer_;
};

}  // namespace Vantir
