// The making of the ship layer's stamps: each mark (a disc, a run of discs, a segment and the table
// of segments of one width, a polyline, a body, a label) drawn once on the scratch canvas exactly as
// the layer would draw it, its coverage taken as a stamp and kept (ship_stamps.cpp), found again by
// a key of its shape relative to its anchor.
#include "shiplayers/ship_stamps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/geometry/clipped_segment.h"

namespace Vantir {

namespace {

// TakeAlpha reads back only the alpha byte of what is drawn, so with opaque ink that byte is the
// mark's coverage itself.
constexpr Color kInk{255, 255, 255, 255};

// The value opens each key, packed or built as bytes, so that marks of two kinds with otherwise
// equal numbers never share a stamp.
enum class Kind : char { kDisc = 'd', kDiscs = 'D', kSegment = 's', kPolyline = 'p', kBody = 'b', kLabel = 'l' };

// The box, relative to the anchor, that holds a mark drawn round `points` reaching `margin`
// pixels beyond them; false when it is larger than a stamp may be.
bool MarkBox(const PointI* points, int32_t n, int32_t margin, RectI* box) {
  // Starting from zero keeps the anchor inside the box even when the points all lie to one side of
  // it: (5,5) and (9,7) with a margin of 3 give left and top -3, right 13, bottom 11. Right and
  // bottom are exclusive, hence the extra 1.
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < n; ++i) {
    left = std::min<int64_t>(left, points[i].x);
    right = std::max<int64_t>(right, points[i].x);
    top = std::min<int64_t>(top, points[i].y);
    bottom = std::max<int64_t>(bottom, points[i].y);
  }
  // The limit holds for the points without their margin, so a box may extend past it by the
  // margin. Testing before the narrowing below also keeps those casts within int32_t.
  const int64_t reach = ShipStamps::kMaxReach;
  if (left < -reach || top < -reach || right > reach || bottom > reach) return false;
  *box = RectI{int32_t(left) - margin, int32_t(top) - margin, int32_t(right) + margin + 1, int32_t(bottom) + margin + 1};
  return true;
}

// Pixels a stroke of `width` may ink beyond its points: half the width and a pixel of smoothing.
int32_t StrokeMargin(float width) { return int32_t(std::ceil(std::max(width, 2.0f) / 2)) + 2; }

// Strokes points (relative to the anchor, moved by dx, dy) as the painter strokes a run.
void StrokeRun(Canvas& canvas, const PointI* points, int32_t n, float dx, float dy) {
  // A run of two points has no corner to join, so it goes as a plain line and the canvas's cap
  // shapes both ends.
  if (n == 2) {
    canvas.DrawLine(points[0].x + dx, points[0].y + dy, points[1].x + dx, points[1].y + dy);
    return;
  }
  canvas.MoveTo(points[0].x + dx, points[0].y + dy);
  for (int32_t i = 1; i < n; ++i) canvas.LineTo(points[i].x + dx, points[i].y + dy);
  // When the last point repeats the first, closing the path puts a join there where an open path
  // would leave two caps.
  if (SamePoint(points[0], points[n - 1])) canvas.ClosePath();
  canvas.EndPath(Canvas::DrawMode::kStroke);
}

// The closed outline as one path (the painter's body fill draws it so).
void OutlinePath(Canvas& canvas, const PointI* outline, int32_t count, float dx, float dy) {
  // The path is left pending: the caller's EndPath decides whether it is filled or stroked. It is
  // closed even when the last point does not repeat the first, unlike in StrokeRun.
  canvas.MoveTo(outline[0].x + dx, outline[0].y + dy);
  for (int32_t i = 1; i < count; ++i) canvas.LineTo(outline[i].x + dx, outline[i].y + dy);
  canvas.ClosePath();
}

}  // namespace

PointI RoundedLabelSize(const RectF& measured) {
  return PointI{RoundToInt32(measured.right) - RoundToInt32(measured.left),
                RoundToInt32(measured.bottom) - RoundToInt32(measured.top)};
}

// False leaves a key that is incomplete and must not be searched for; Body then builds one from
// the outline's bytes instead.
bool ShipStamps::BodyKey(const PointI* outline, int32_t count, float lineWidth, StampKey* key) {
  // Up to eight points go by a fixed key; larger outlines by a key of bytes.
  *key = StampKey(uint8_t(Kind::kBody), 0, 0, 0, uint8_t(std::min(count, 255)), lineWidth);
  // Eight points take all sixteen coordinates; nine would need eighteen, so the loop below does
  // not run for them.
  bool fixed = 2 * count <= StampKey::kMaxCoordinates;
  // Stops at the first coordinate the key refuses, so a small outline with a far point also goes
  // by bytes.
  for (int32_t i = 0; fixed && i < count; ++i) fixed = key->Add(outline[i].x) && key->Add(outline[i].y);
  return fixed;
}

// The flag keeps a segment with a round start apart from the plain one of the same offset. Offsets
// the key refuses lie far beyond kMaxReach, so no segment that could be kept is lost.
bool ShipStamps::SegmentKey(PointI to, float width, int32_t cap, bool roundStart, StampKey* key) {
  *key = StampKey(uint8_t(Kind::kSegment), uint8_t(cap), 0, roundStart ? 1 : 0, 2, width);
  return key->Add(to.x) && key->Add(to.y);
}

// With a near reach of 24, an offset of (24,-24) gives false and leaves the key untouched, while
// (25,0) gets a key.
bool ShipStamps::FarSegmentKey(PointI to, float width, int32_t cap, StampKey* key) {
  // A segment within the near reach is found in the frame's table (of the frame's line width),
  // its slot and stamp in the cache already when the frame's lines use it.
  return !WithinNearReach(to) && SegmentKey(to, width, cap, false, key);
}

// The picture only grows, each side by itself: after 100x20, a request for 20x100 makes it
// 100x100. Marks of changing sizes thus do not make a new picture each time.
bool ShipStamps::Scratch(int32_t width, int32_t height) {
  const int32_t w = std::max(width, scratch_.Width()), h = std::max(height, scratch_.Height());
  if (w != scratch_.Width() || h != scratch_.Height() || !scratchCanvas_.HasTarget()) {
    if (!scratch_.Create(w, h, ImageBase::kBgraPremultiplied) || !scratchCanvas_.BindImage(&scratch_)) return false;
  }
  // Only the requested corner is cleared. Pixels outside it may still hold an earlier mark's ink,
  // so readers must stay within the same width and height.
  ClearScratch(width, height);
  return true;
}

void ShipStamps::ClearScratch(int32_t width, int32_t height) {
  ImageLock lock;
  if (!lock.Lock(&scratch_)) return;
  // Goes row by row because the stride belongs to the whole picture, which may be wider than the
  // part being cleared.
  for (int32_t y = 0; y < height; ++y) std::memset(lock.data + int64_t(y) * lock.stride, 0, size_t(width) * 4);
}

// The planes are interleaved, and planes_ must already hold width x height x channels bytes. With
// width 10 and 3 channels, plane 1 of the pixel at x 2, y 1 lands at 10 * 3 + 1 + 2 * 3 = 37.
void ShipStamps::TakeAlpha(int32_t width, int32_t height, int32_t plane, int32_t channels) {
  ImageLock lock;
  if (!lock.Lock(&scratch_)) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = lock.data + int64_t(y) * lock.stride;
    uint8_t* out = planes_.data() + (size_t(y) * size_t(width)) * size_t(channels) + size_t(plane);
    // Alpha is the fourth byte of a BGRA pixel.
    for (int32_t x = 0; x < width; ++x) out[size_t(x) * size_t(channels)] = row[x * 4 + 3];
  }
}

// The scratch's top-left pixel becomes the box's top-left, so the mark must have been drawn moved
// by minus the box's left and top.
PixelStamp ShipStamps::ScratchStamp(const RectI& box) {
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  planes_.assign(size_t(w) * size_t(h), 0);
  TakeAlpha(w, h, 0, 1);
  return PixelStamp::FromPlanes(box, 1, planes_.data(), size_t(w));
}

const PixelStamp* ShipStamps::Disc(float radius) {
  // Remembers the last disc, so that a run of dots of one radius skips the search. The frame is
  // compared too: a disc of an earlier frame may have been dropped, and Find must count it as used
  // in this one. Clear sets discFrame_ to 0, which no frame has, as frames count from 1.
  if (discFrame_ == frame_ && discRadius_ == radius) return disc_;
  const PixelStamp* disc = MakeDisc(radius);
  if (disc != nullptr) {
    discFrame_ = frame_;
    discRadius_ = radius;
    disc_ = disc;
  }
  return disc;
}

const PixelStamp* ShipStamps::MakeDisc(float radius) {
  const StampKey key(uint8_t(Kind::kDisc), 0, 0, 0, 0, radius);
  if (Entry* hit = Find(key)) return &hit->stamp;
  // Comes after the search, so a disc already kept is still served when the frame's budget is
  // full. The negated comparison also turns away a radius that is not a number.
  if (!(radius > 0) || radius > kMaxReach || !MayKeep()) return nullptr;
  // A radius of 3.5 gives m = 4 + 2 = 6, a box of 13x13 pixels and an ellipse from 2.5 to 9.5 on
  // the scratch.
  const int32_t m = int32_t(std::ceil(radius)) + 2;
  const RectI box{-m, -m, m + 1, m + 1};
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  if (!Scratch(w, h)) return nullptr;
  scratchCanvas_.SetFillColor(kInk);
  const float c = float(m);
  scratchCanvas_.DrawEllipse(RectF{c - radius, c - radius, c + radius, c + radius}, Canvas::DrawMode::kFill);
  return Kept(Keep(key, ScratchStamp(box)));
}

// The differences are taken in 64 bits, so points at opposite ends of the int32_t range do not
// overflow. Each axis is tested by itself, and fewer than two points always pass.
bool ShipStamps::WithinReach(const PointI* points, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    if (std::abs(int64_t{points[i].x} - points[0].x) > kMaxReach || std::abs(int64_t{points[i].y} - points[0].y) > kMaxReach) {
      return false;
    }
  }
  return true;
}

const PixelStamp* ShipStamps::Discs(const PointI* centres, int32_t n, float radius) {
  if (centres == nullptr || n < 1) return nullptr;
  if (n == 1) return Disc(radius);
  // Before the key: offsets of centres further apart do not fit in an int32_t.
  if (!WithinReach(centres, n)) return nullptr;
  // The number of centres needs no place in the key, since its length tells it: three centres make
  // 1 + 4 + 2 * 8 = 21 bytes. The same centres in another order make another key.
  key_.assign(1, char(Kind::kDiscs));
  AppendKey(&radius, sizeof radius);
  for (int32_t i = 1; i < n; ++i) {
    const int32_t d[2] = {centres[i].x - centres[0].x, centres[i].y - centres[0].y};
    AppendKey(d, sizeof d);
  }
  // Find also stores the key's hash, which Keep uses at the end; key_ must not change between the
  // two.
  if (Entry* hit = Find()) return &hit->stamp;
  if (!MayKeep() || !(radius > 0) || radius > kMaxReach) return nullptr;
  std::vector<PointI> relative(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) relative[size_t(i)] = PointI{centres[i].x - centres[0].x, centres[i].y - centres[0].y};
  RectI box;
  // The result needs no test: WithinReach has already held these same offsets to the same limit.
  MarkBox(relative.data(), n, int32_t(std::ceil(radius)) + 2, &box);
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  if (!Scratch(w, h)) return nullptr;
  scratchCanvas_.SetFillColor(kInk);
  for (const PointI& c : relative) {
    const float x = float(c.x - box.left), y = float(c.y - box.top);
    scratchCanvas_.DrawEllipse(RectF{x - radius, y - radius, x + radius, y + radius}, Canvas::DrawMode::kFill);
  }
  return Kept(Keep(ScratchStamp(box), PointI{}));
}

// The first request of a frame settles the width and cap the table serves until the next frame;
// requests for others get null and their segments go by the index.
ShipStamps::NearSegments* ShipStamps::Near(float width, int32_t cap) {
  NearSegments& near = *near_;
  if (near.frame != frame_) {
    // No band reads the table between frames: a table for another width or cap starts afresh.
    if (near.frame == 0 || near.width != width || near.cap != cap) {
      // The old entries may be dropped once unpinned, so the slots pointing to them are emptied in
      // the same step.
      Unpin();
      near = NearSegments{};
      near.width = width;
      near.cap = cap;
    } else {
      // A fill that failed in an earlier frame may succeed now that the frame's budget starts
      // anew, so it counts as untried again.
      if (near.filledReach == 0) near.filledReach = -1;
      if (near.firstFilledReach == 0) near.firstFilledReach = -1;
    }
    near.frame = frame_;
  }
  // Emptying the table within a frame could pull a stamp from under a band painting it.
  return near.width == width && near.cap == cap ? &near : nullptr;
}

// Gives the slot's address, so that Segment can fill it: null means no slot, while a slot holding
// null means no stamp yet. Rows run by y: (3,-2) is at 22 * 49 + 27 = 1105.
const PixelStamp** ShipStamps::NearSegment(PointI to, float width, int32_t cap, bool roundStart) {
  if (!WithinNearReach(to)) return nullptr;
  NearSegments* near = Near(width, cap);
  if (near == nullptr) return nullptr;
  return &near->stamps[roundStart ? 1 : 0][(to.y + kNearReach) * kNearSide + to.x + kNearReach];
}

// The table points into the live slots, so stamps made later in the frame show up in a table
// already handed out.
SegmentStamps ShipStamps::SegmentTable(float width, int32_t cap) {
  SegmentStamps table;
  if (NearSegments* near = Near(width, cap)) {
    table.first = near->stamps[0];
    table.joined = near->stamps[1];
    table.reach = kNearReach;
  }
  return table;
}

int32_t ShipStamps::FilledReach(float width, int32_t cap, int32_t* top, int32_t* bottom) {
  NearSegments* near = Near(width, cap);
  if (near == nullptr) return 0;
  if (near->filledReach < 0) {
    // Set before the attempt, so that a failure stays recorded and later calls in this frame do
    // not repeat the work. The top and bottom mean something only when the returned reach is not
    // 0.
    near->filledReach = 0;
    int32_t least = INT32_MAX, greatest = INT32_MIN;
    // Both halves are needed: a reach of 8 covers 17 * 17 - 1 = 288 offsets, each as a first and
    // as a joined segment, 576 stamps in all.
    if (!FillSlots(width, cap, kFilledReach, false, &least, &greatest) ||
        !FillSlots(width, cap, kFilledReach, true, &least, &greatest)) {
      return 0;
    }
    near->filledReach = kFilledReach;
    near->filledTop = least;
    near->filledBottom = greatest;
  }
  *top = near->filledTop;
  *bottom = near->filledBottom;
  return near->filledReach;
}

bool ShipStamps::FirstSlotsFilled(float width, int32_t cap, int32_t reach) {
  if (reach < 0 || reach > kNearReach) return false;
  NearSegments* near = Near(width, cap);
  if (near == nullptr) return false;
  // A greater reach covers a smaller one: slots filled to 10 answer for 6. A request for 14 goes
  // through FillSlots again, which finds the inner slots filled.
  if (near->firstFilledReach >= reach) return true;
  // Tried and failed in this frame: not again until the next.
  if (near->firstFilledReach == 0) return false;
  near->firstFilledReach = 0;
  int32_t least = INT32_MAX, greatest = INT32_MIN;
  if (!FillSlots(width, cap, reach, false, &least, &greatest)) return false;
  near->firstFilledReach = reach;
  return true;
}

// The caller must have got this width and cap from Near first, or the stamps would be made without
// entering the table. Stamps made before a failure stay in their slots.
bool ShipStamps::FillSlots(float width, int32_t cap, int32_t reach, bool joined, int32_t* top, int32_t* bottom) {
  for (int32_t dy = -reach; dy <= reach; ++dy) {
    for (int32_t dx = -reach; dx <= reach; ++dx) {
      if (dx == 0 && dy == 0) continue;  // no segment: a repeated point
      const PixelStamp* stamp = Segment(PointI{dx, dy}, width, cap, joined);
      if (stamp == nullptr || stamp->Empty()) return false;
      *top = std::min(*top, stamp->Box().top);
      *bottom = std::max(*bottom, stamp->Box().bottom);
    }
  }
  return true;
}

const PixelStamp* ShipStamps::Segment(PointI to, float width, int32_t cap, bool roundStart) {
  const PixelStamp** near = NearSegment(to, width, cap, roundStart);
  // No use is recorded here, and none is needed: pinned entries are not dropped, and BeginFrame
  // counts their bytes in every frame.
  if (near != nullptr && *near != nullptr) return *near;
  Entry* entry = MakeSegment(to, width, cap, roundStart);
  if (near != nullptr && entry != nullptr) {
    *near = &entry->stamp;
    // Without the pin, a later frame's eviction could drop the entry while the slot still points
    // to its stamp.
    Pin(*entry);
  }
  return Kept(entry);
}

ShipStamps::Entry* ShipStamps::MakeSegment(PointI to, float width, int32_t cap, bool roundStart) {
  StampKey key;
  if (!SegmentKey(to, width, cap, roundStart, &key)) return nullptr;
  if (Entry* hit = Find(key)) return hit;
  const PointI line[2] = {PointI{0, 0}, to};
  RectI box;
  // An offset of (10,0) with width 3 has a margin of 4, so its box runs from (-4,-4) to (15,5),
  // 19x9 pixels, with the anchor at (4,4) on the scratch.
  if (!MayKeep() || !(width > 0) || width > kMaxReach || !MarkBox(line, 2, StrokeMargin(width), &box)) return nullptr;
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  if (!Scratch(w, h)) return nullptr;
  const float dx = float(-box.left), dy = float(-box.top);
  scratchCanvas_.SetStrokeWidth(width);
  scratchCanvas_.SetStrokeColor(kInk);
  scratchCanvas_.SetLineCap(cap);
  scratchCanvas_.SetLineJoin(Canvas::kJoinRound);
  StrokeRun(scratchCanvas_, line, 2, dx, dy);
  if (roundStart) {
    // Half the line's width, so the disc rounds off the start whatever the cap.
    const float r = width / 2;
    scratchCanvas_.SetFillColor(kInk);
    scratchCanvas_.DrawEllipse(RectF{dx - r, dy - r, dx + r, dy + r}, Canvas::DrawMode::kFill);
  }
  return Keep(key, ScratchStamp(box));
}

const PixelStamp* ShipStamps::Polyline(const PointI* points, int32_t n, float width, int32_t cap, int32_t join) {
  // Before the key: offsets of points further apart do not fit in an int32_t.
  if (points == nullptr || n < 2 || !WithinReach(points, n)) return nullptr;
  if (n == 2) {
    // Two points have no corner, so the join is left out and the line shares the stamps of
    // Segment.
    return Segment(PointI{points[1].x - points[0].x, points[1].y - points[0].y}, width, cap, false);
  }
  key_.assign(1, char(Kind::kPolyline));
  AppendKey(&width, sizeof width);
  // Cap and join both shape the ink, so lines differing only in one of them need separate stamps.
  const int8_t style[2] = {int8_t(cap), int8_t(join)};
  AppendKey(style, sizeof style);
  for (int32_t i = 1; i < n; ++i) {
    const int32_t d[2] = {points[i].x - points[0].x, points[i].y - points[0].y};
    AppendKey(d, sizeof d);
  }
  if (Entry* hit = Find()) return &hit->stamp;
  if (!MayKeep()) return nullptr;
  std::vector<PointI> relative(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) relative[size_t(i)] = PointI{points[i].x - points[0].x, points[i].y - points[0].y};
  RectI box;
  if (!(width > 0) || width > kMaxReach || !MarkBox(relative.data(), n, StrokeMargin(width), &box)) return nullptr;
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  if (!Scratch(w, h)) return nullptr;
  scratchCanvas_.SetStrokeWidth(width);
  scratchCanvas_.SetStrokeColor(kInk);
  scratchCanvas_.SetLineCap(cap);
  scratchCanvas_.SetLineJoin(join);
  StrokeRun(scratchCanvas_, relative.data(), n, float(-box.left), float(-box.top));
  return Kept(Keep(ScratchStamp(box), PointI{}));
}

const PixelStamp* ShipStamps::Body(const PointI* outline, int32_t count, float lineWidth) {
  if (outline == nullptr || count < 3) return nullptr;
  StampKey key;
  const bool fixed = BodyKey(outline, count, lineWidth, &key);
  // The packed key spares the byte key; otherwise MakeBody gets a null key and keeps the stamp
  // under key_, as the search just before left it.
  if (fixed) return Body(key, outline, count, lineWidth);
  key_.assign(1, char(Kind::kBody));
  AppendKey(&lineWidth, sizeof lineWidth);
  AppendKey(outline, sizeof(PointI) * size_t(count));
  if (Entry* hit = Find()) return &hit->stamp;
  return MakeBody(outline, count, lineWidth, nullptr);
}

// The key must come from BodyKey with this same outline and width. Nothing compares them, and a
// wrong key would find or keep another shape's stamp.
const PixelStamp* ShipStamps::Body(const StampKey& key, const PointI* outline, int32_t count, float lineWidth) {
  if (outline == nullptr || count < 3) return nullptr;
  if (Entry* hit = Find(key)) return &hit->stamp;
  return MakeBody(outline, count, lineWidth, &key);
}

const PixelStamp* ShipStamps::MakeBody(const PointI* outline, int32_t count, float lineWidth, const StampKey* key) {
  RectI box;
  // The margin serves the 2-pixel edge as well as the outline: StrokeMargin takes at least 2 as
  // the width, so a thin line does not cut the edge off.
  if (!MayKeep() || !(lineWidth > 0) || lineWidth > kMaxReach || !MarkBox(outline, count, StrokeMargin(lineWidth), &box)) {
    return nullptr;
  }
  const int32_t w = int32_t(box.Width()), h = int32_t(box.Height());
  const float dx = float(-box.left), dy = float(-box.top);
  planes_.assign(size_t(w) * size_t(h) * 3, 0);
  // The fill, its 2-pixel edge and the outline, each alone in the colour's full strength.
  if (!Scratch(w, h)) return nullptr;
  scratchCanvas_.SetFillColor(kInk);
  OutlinePath(scratchCanvas_, outline, count, dx, dy);
  scratchCanvas_.EndPath(Canvas::DrawMode::kFill);
  TakeAlpha(w, h, 0, 3);
  // Each plane must hold its own coverage alone, so the fill's ink goes before the edge is drawn,
  // and the edge's before the outline.
  ClearScratch(w, h);
  scratchCanvas_.SetStrokeWidth(2.0f);
  scratchCanvas_.SetStrokeColor(kInk);
  scratchCanvas_.SetLineCap(Canvas::kCapFlat);
  scratchCanvas_.SetLineJoin(Canvas::kJoinRound);
  OutlinePath(scratchCanvas_, outline, count, dx, dy);
  scratchCanvas_.EndPath(Canvas::DrawMode::kStroke);
  TakeAlpha(w, h, 1, 3);
  ClearScratch(w, h);
  // The stroke colour set for the edge still holds.
  scratchCanvas_.SetStrokeWidth(lineWidth);
  scratchCanvas_.SetLineCap(Canvas::kCapRound);
  scratchCanvas_.SetLineJoin(Canvas::kJoinRound);
  StrokeRun(scratchCanvas_, outline, count, dx, dy);
  TakeAlpha(w, h, 2, 3);
  PixelStamp stamp = PixelStamp::FromPlanes(box, 3, planes_.data(), size_t(w) * 3);
  return Kept(key != nullptr ? Keep(*key, std::move(stamp)) : Keep(std::move(stamp), PointI{}));
}

// The look's colours stay out of the key, so labels differing only in colour share a stamp. The
// two floats have a fixed size, so the text starts at byte 9 and needs no separator.
void ShipStamps::LabelKey(std::string_view text, const LabelLook& look) {
  key_.assign(1, char(Kind::kLabel));
  AppendKey(&look.points, sizeof look.points);
  AppendKey(&look.pixelSizeMm, sizeof look.pixelSizeMm);
  key_.append(text);
}

bool ShipStamps::MeasureLabel(std::string_view text, const LabelLook& look, PointI* size) {
  // Measuring needs only a bound canvas, not room for the text, so the smallest request will do; a
  // larger scratch is kept as it is.
  if (!Scratch(1, 1)) return false;
  labelDrawer_.BindCanvas(&scratchCanvas_);
  labelDrawer_.SetPixelSizeMm(look.pixelSizeMm);
  labelDrawer_.SetFont("", look.points, false, false);
  const RectF measured = labelDrawer_.MeasureText(0, 0, text, kJustifyStart, kJustifyStart, 0, 0);
  labelDrawer_.UnbindCanvas();
  *size = RoundedLabelSize(measured);
  return true;
}

PointI ShipStamps::LabelSize(std::string_view text, const LabelLook& look) {
  PointI size;
  if (text.empty()) return size;
  LabelKey(text, look);
  // Holds for drawn and merely measured labels alike, as both keep the size.
  if (Entry* hit = Find()) return hit->size;
  if (!MeasureLabel(text, look, &size)) return size;
  // With the frame's budget full the size is still returned, and measured again at the next
  // request.
  if (MayKeep()) KeepMeasured(size);
  return size;
}

const PixelStamp* ShipStamps::Label(std::string_view text, const LabelLook& look, PointI* size) {
  *size = PointI{};
  if (text.empty()) return nullptr;
  LabelKey(text, look);
  // Three cases follow: a drawn label is returned at once, a measured one lends its size and later
  // takes the stamp, and an unknown one is measured here.
  Entry* measuredOnly = Find();
  if (measuredOnly != nullptr && !measuredOnly->measured) {
    *size = measuredOnly->size;
    return &measuredOnly->stamp;
  }
  if (measuredOnly != nullptr) {
    *size = measuredOnly->size;
  } else if (!MeasureLabel(text, look, size)) {
    return nullptr;
  }
  // Room round the measured box for the halo and for ink beyond the box (accents, descenders).
  const int32_t pad = std::max(size->y, 4) + int32_t(std::ceil(0.2 / look.pixelSizeMm));
  // A 40x12 label at 0.25 mm per pixel gets a pad of 12 + 1 = 13, hence 66x38 pixels.
  const int32_t w = size->x + 2 * pad, h = size->y + 2 * pad;
  // The size has been handed out by now, so a caller given null can still place the text and draw
  // it on the canvas.
  if (size->x < 0 || size->y < 0 || w > 2 * kMaxReach || h > 2 * kMaxReach || !MayKeep() || !Scratch(w, h)) {
    return nullptr;
  }
  planes_.assign(size_t(w) * size_t(h) * 2, 0);
  // The halo copies alone (the text invisible), then the text alone; a grown scratch is a new
  // picture, so the drawer binds again for the font.
  labelDrawer_.BindCanvas(&scratchCanvas_);
  labelDrawer_.SetPixelSizeMm(look.pixelSizeMm);
  labelDrawer_.SetFont("", look.points, false, false);
  labelDrawer_.halo = true;
  labelDrawer_.haloColor = kInk;
  labelDrawer_.SetColor(Color{0, 0, 0, 0});
  // Drawn at (pad, pad), the text's top-left corner falls on the stamp's anchor, as the box below
  // starts at -pad.
  labelDrawer_.DrawText(float(pad), float(pad), text, kJustifyStart, kJustifyStart, 0, 0);
  TakeAlpha(w, h, kLabelHalo, 2);
  ClearScratch(w, h);
  labelDrawer_.halo = false;
  labelDrawer_.SetColor(kInk);
  labelDrawer_.DrawText(float(pad), float(pad), text, kJustifyStart, kJustifyStart, 0, 0);
  TakeAlpha(w, h, kLabelText, 2);
  labelDrawer_.UnbindCanvas();
  PixelStamp stamp = PixelStamp::FromPlanes(RectI{-pad, -pad, w - pad, h - pad}, 2, planes_.data(), size_t(w) * 2);
  if (measuredOnly == nullptr) return Kept(Keep(std::move(stamp), *size));
  // The measured entry takes its stamp (it is in this frame's use already).
  ++renders_;
  // The key is the one the entry was measured under, so the difference is just the stamp's own
  // bytes. The frame's sum takes it too, since Find has already counted the entry's earlier bytes
  // there.
  const size_t bytes = KeyedBytes(stamp.Bytes());
  bytes_ += bytes - measuredOnly->bytes;
  frameBytes_ += bytes - measuredOnly->bytes;
  measuredOnly->bytes = bytes;
  measuredOnly->stamp = std::move(stamp);
  measuredOnly->measured = false;
  // Eviction passes over this entry, because Find marked it as used in this frame.
  if (bytes_ > budget_) Evict();
  return &measuredOnly->stamp;
}

}  // namespace Vantir
