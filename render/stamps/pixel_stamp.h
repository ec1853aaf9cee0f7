// Pixel stamps: a small mark rasterised once as coverage planes and then composited into
// premultiplied BGRA pixels at whole-pixel positions as often as it recurs, without going through
// Cairo each time. A stamp holds one to three planes (one coverage byte per pixel each) over a box
// relative to its anchor, kept row by row between the first and last pixel that any plane covers.
// Two ways to paint one:
//   - in one colour, each plane with its own alpha, one over the other (a line or a disc has one
//     plane; a ship body its fill, the fill's edge and its outline);
//   - each plane in a colour of its own, one over the other (a label's halo and its text, a track's
//     line and its dots).
// Compositing at whole pixels gives what drawing the planes there would have given, within the
// rounding of one 8-bit composite per plane. Plain data: any thread may use its own stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/value_types.h"
#include "render/stamps/pixel_paths.h"

namespace Vantir {

// Where stamps go: the pixels of a picture and the rectangle (right and bottom exclusive, within
// the picture) that they may change.
struct StampTarget {
  uint8_t* data = nullptr;
  int32_t stride = 0;
  RectI clip;
};

class PixelStamp {
 public:
  static constexpr int32_t kMaxPlanes = 3;

  PixelStamp() = default;

  // A stamp of `planes` coverage planes (1..3) over `box` (relative to the anchor, right and bottom
  // exclusive) from a buffer of box width x box height pixels holding one byte per plane each, rows
  // of `stride` bytes. A pixel whose bytes are all 0 counts as not covered. An empty box, a box
  // larger than 32767 on a side or a plane count outside 1..3 gives an empty stamp.
  static PixelStamp FromPlanes(const RectI& box, int32_t planes, const uint8_t* pixels, size_t stride);

  bool Empty() const { return rows_.empty(); }
  int32_t Planes() const { return planes_; }
  const RectI& Box() const { return box_; }
  // The memory the stamp holds.
  size_t Bytes() const { return sizeof(*this) + rows_.capacity() * sizeof(Row) + data_.capacity(); }
  // The coverage bytes of pixel (x, y) relative to the anchor, one per plane; false, with zeros,
  // where nothing is covered.
  bool CoverageAt(int32_t x, int32_t y, uint8_t out[kMaxPlanes]) const;

  // Paints the stamp with its anchor at (x, y) in colour's red, green and blue, plane k at alpha
  // alphas[k] (one alpha per plane), each plane laid over what the earlier ones left.
  void PaintPlanes(const StampTarget& target, int32_t x, int32_t y, Color colour, const uint8_t* alphas) const;
  // A one-plane stamp in `colour` with its own alpha.
  void Paint(const StampTarget& target, int32_t x, int32_t y, Color colour) const {
    PaintPlanes(target, x, y, colour, &colour.a);
  }
  // Plane k in colours[k] (its own alpha), each laid over what the earlier ones left.
  void PaintLayers(const StampTarget& target, int32_t x, int32_t y, const Color* colours) const;

  // A one-plane stamp with its anchor at a point.
  struct Placed {
    const PixelStamp* stamp;
    int32_t x, y;
  };
  // Paints n one-plane stamps one after the other, each at its point, in `colour` with its own
  // alpha: what Paint gives stamp by stamp (a track's segments come this way).
  static void PaintEach(const StampTarget& target, const Placed* placed, size_t n, Color colour);
  // Paints the stamp at each of n points in turn, but for a point equal to the one before it, in
  // `colour` with its own alpha for every plane: what Paint gives point by point for a one-plane
  // stamp (a track's dots come this way).
  void PaintAt(const StampTarget& target, const PointI* points, size_t n, Color colour) const;

 private:
  // A row's covered columns [x0, x1) relative to the box's left edge and the offset of its bytes:
  // each plane's x1 - x0 bytes one after the other, so that eight pixels of a plane load at once.
  struct Row {
    int16_t x0 = 0, x1 = 0;
    uint32_t offset = 0;
  };
  // A one-plane stamp of short rows (a thin line's segment, a small disc, a thin line seen end
  // on) also keeps each row's coverage as four bytes from a left column of its own, zero past the
  // row's end, or as eight where a row is five to eight pixels wide (the segment of a faster ship's
  // track, a thin line across the rows): in data_ from `offset` on, then each row's left column
  // relative to the box's left edge. Where it lies wholly inside the clip, it paints with no
  // clipping per row: rows of four two in one step, rows of eight one a step.
  static constexpr int32_t kShortRows = 32, kShortWidth = 4, kWideShortWidth = 8;
  struct ShortForm {
    uint32_t offset = 0;
    int8_t rows = 0;                 // 0: the stamp has no short form
    int8_t lowest = 0, highest = 0;  // least and greatest left column
    int8_t width = 0;                // bytes a row: kShortWidth or kWideShortWidth
  };
  void KeepShortForm();
  // Whether points[i] is the point before it again, and whether a stamp over `box` anchored at
  // row y reaches into the clip's rows.
  static bool Repeated(const PointI* points, size_t i) {
    return i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y;
  }
  static bool MeetsRows(const RectI& box, const StampTarget& target, int32_t y) {
    return int64_t{y} + box.bottom > target.clip.top && int64_t{y} + box.top < target.clip.bottom;
  }
  // The target's pixel at the box's top-left corner with the anchor at (x, y), when the stamp has a
  // short form and the clip holds all the columns of every row of it; null otherwise. The static
  // form works from copies of a stamp's short form and box, which a painter keeps at hand while it
  // paints one stamp many times.
  uint8_t* ShortFormAt(const StampTarget& target, int32_t x, int32_t y) const {
    return ShortFormAt(short_, box_, target, x, y);
  }
  static uint8_t* ShortFormAt(const ShortForm& form, const RectI& box, const StampTarget& target, int32_t x,
                              int32_t y);
  // PaintPlanes by a given path.
  void PaintPlanesBy(PixelPath path, const StampTarget& target, int32_t x, int32_t y, Color colour,
                     const uint8_t* alphas) const;
  void PaintOnePlane(PixelPath path, const StampTarget& target, int32_t x, int32_t y, Color colour,
                     uint8_t alpha) const;
  template <int32_t N>
  void PaintPlanesOf(const StampTarget& target, int32_t x, int32_t y, Color colour, const uint8_t* alphas,
                     PixelPath path) const;
  // The rows of the stamp anchored at (x, y) that meet the target's clip, [r0, r1); the clip's
  // columns relative to the box's left edge; and the target's pixel at that edge on row r0.
  struct RowWindow {
    int32_t r0 = 0, r1 = 0, clipLeft = 0, clipRight = 0;
    uint8_t* line = nullptr;
  };
  // False when no row meets the clip. The rows found are fetched toward the cache (FetchRows).
  bool VisibleRows(const StampTarget& target, int32_t x, int32_t y, RowWindow* window) const;
  // Asks for the cache lines that painting a window reads before painting it: the coverage of its
  // rows and each row's pixels in the target. A stamp's rows lie a screen row apart in a picture far
  // larger than the cache, so that the painting otherwise waits for them one or two rows at a time;
  // asked for together, the misses overlap.
  void FetchRows(const RowWindow& window, int64_t stride) const;
  // What of row r of a window is painted, the target's pixel at the box's left edge on that row
  // being `line`: the planes of its first visible pixel, the bytes per plane, the first pixel in the
  // target, the visible pixels and the pixels that may be written. False when none is visible.
  struct VisibleRow {
    const uint8_t* cover;
    int32_t width;
    uint8_t* dst;
    int32_t count, room;
  };
  bool RowOf(const RowWindow& window, int32_t r, uint8_t* line, VisibleRow* row) const;
  // Walks the rows that meet the target's clip: paint(planes of the row's first visible pixel,
  // bytes per plane, first pixel in the target, visible pixels, pixels that may be written).
  template <class PaintRow>
  void ForVisibleRows(const StampTarget& target, int32_t x, int32_t y, PaintRow paint) const;

  // The painting that uses the wider vectors of processors that have them.
  friend struct WideStampPainting;

  RectI box_;
  int32_t planes_ = 0;
  std::vector<Row> rows_;
  // The rows' bytes, eight zero bytes so that any pixel's eight may be read, and the short form.
  std::vector<uint8_t> data_;
  ShortForm short_;
};

// One-plane stamps gathered and painted together in one colour (PixelStamp::PaintEach), in the order
// they were added: a run of stamps costs one call through the paths rather than one each. Painted
// when the batch is full and when it goes.
class PlacedStamps {
 public:
  PlacedStamps(const StampTarget& target, Color colour) : target_(target), colour_(colour) {}
  ~PlacedStamps() { Flush(); }
  PlacedStamps(const PlacedStamps&) = delete;
  PlacedStamps& operator=(const PlacedStamps&) = delete;

  void Add(const PixelStamp* stamp, PointI at) {
    placed_[size_++] = PixelStamp::Placed{stamp, at.x, at.y};
    if (size_ == kSize) Flush();
  }
  // Paints what was added so far.
  void Flush() {
    if (size_ != 0) PixelStamp::PaintEach(target_, placed_, size_, colour_);
    size_ = 0;
  }

 private:
  static constexpr size_t kSize = 64;
  const StampTarget& target_;
  Color colour_;
  size_t size_ = 0;
  PixelStamp::Placed placed_[kSize];
};

}  // namespace Vantir
