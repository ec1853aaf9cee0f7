// Tile sounding declutter.
#include "render/s52/tile_soundings.h"

#include <tuple>

#include "chartdata/cell_file.h"
#include "chartdata/feature_links.h"
#include "presentation/csp_procedures.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/declutter_plane.h"
#include "render/s52/instruction_extent.h"
#include "render/thread/render_thread.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

// Draws a record's soundings in two walks over the same entries. The first gathers those whose
// digits cross the tile's border, keeps one candidate per key and puts the numbers of those to
// draw in a set. The second draws these and fits the others in where their boxes find room. Only
// the running number ties the walks together, so both must count entries alike, before any is
// skipped.
uint8_t CrossingFlags(const RectI& d, const RectI& t) {
  uint8_t flags = 0;
  if (d.left < t.left && t.left < d.right) flags |= kBorderLeft;
  if (d.top < t.top && t.top < d.bottom) flags |= kBorderTop;
  if (d.left < t.right && t.right < d.right) flags |= kBorderRight;
  if (d.top < t.bottom && t.bottom < d.bottom) flags |= kBorderBottom;
  return flags;
}

// The soundings of one record in iteration order, numbered from 0 (suppressed ones included).
class SoundingWalk {
 public:
  SoundingWalk(VTCFile& cell, const IndexRecord& record)
      : sets_(cell.Suppression()), divisor_(cell.SoundingDivisor()) {
    it_.InitInRect(&cell, record, DrawingState().queryRect);
  }
  // False at the end or when the render thread is interrupted.
  bool Next() {
    if (RenderThread::IsInterrupted() || !it_.Next()) return false;
    entry_ = it_.CurrentPoint();
    ++number_;
    PassViewTransform().WorldToScreenI(entry_.x, entry_.y, &x_, &y_);
    return true;
  }
  bool Suppressed() const {
    return sets_ && sets_->SuppressesSounding(int32_t(entry_.recordOffset), entry_.x, entry_.y);
  }
  // The reference is to a buffer that the next call refills, DigitBox() included. A stored depth
  // of 123 with divisor 10 is formatted as 12.3; the caller has ruled out a zero divisor.
  const std::vector<int16_t>& Digits() {
    FormatSoundingDigits(double(entry_.depth) / divisor_, (entry_.flags & 0x40) != 0, (entry_.flags & 0x80) != 0,
                         digits_);
    return digits_;
  }
  RectI DigitBox() {
    RectI box{0, 0, 0, 0};
    SymbolListExtent(Digits(), box);
    return box.Moved(PointI{x_, y_});
  }
  void Draw(std::vector<PointI>* drawn) {
    SymbolRenderer& painter = *DrawingState().painter;
    for (int16_t d : Digits()) {
      // Negative entries are skipped: the cast would turn -1 into symbol 65535.
      if (d >= 0) painter.DrawSymbol(uint16_t(d), x_, y_, 0);
    }
    if (drawn) drawn->push_back(PointI{entry_.x, entry_.y});
  }
  int32_t Number() const { return number_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Depth() const { return entry_.depth; }

 private:
  const FeatureSuppressionSets* sets_;
  uint32_t divisor_;
  FeatureIterator it_;
  PointEntry entry_{};
  int32_t number_ = -1;
  int32_t x_ = 0, y_ = 0;
  std::vector<int16_t> digits_;
};

}  // namespace

void RecordBorderSounding(uint8_t borderBit, uint8_t crossing, const SoundingRecord& record, BorderSoundings& border,
                          BorderSoundings& corners) {
  // Digits crossing only the left border (flags 1) are keyed by y in that border's map. Flags 3,
  // left and top, arrive once for each bit and both times use corner key 3; the second call
  // compares the record with itself and changes nothing.
  const bool single = crossing == borderBit;
  const int32_t key = !single ? int32_t(crossing)
                      : (borderBit == kBorderLeft || borderBit == kBorderRight) ? record.y
                                                                                 : record.x;
  BorderSoundings& map = single ? border : corners;
  auto [it, inserted] = map.try_emplace(key, record);
  if (!inserted && std::tie(record.depth, record.x, record.y) < std::tie(it->second.depth, it->second.x, it->second.y)) {
    it->second = record;
  }
}

void PlaceBorderSoundings(const BorderSoundings& border, const RectI& box, std::set<int32_t>& chosen) {
  // Starts empty for each border, so picks along one are not tested against those of another.
  Plane plane;
  for (const auto& [key, record] : border) {
    if (chosen.count(record.number)) continue;
    const RectI g = box.Moved(PointI{record.x, record.y});
    if (plane.Overlaps(g)) continue;
    chosen.insert(record.number);
    plane.Add(g);
  }
}

void DrawTileSoundings(VTCFile& cell, const IndexRecord& record, std::vector<PointI>* drawn) {
  if (cell.SoundingDivisor() == 0) return;  // no readable depths
  const ChartDrawingState& state = DrawingState();
  const RectI& tile = state.targetRect;
  const RectI& box = state.soundingBox;

  BorderSoundings borders[4];  // left, top, right, bottom
  BorderSoundings corners;
  {
    SoundingWalk walk(cell, record);
    while (walk.Next()) {
      if (walk.Suppressed()) continue;
      const RectI g = box.Moved(PointI{walk.X(), walk.Y()});
      // The fixed box is tested first, which spares formatting the digits of soundings well inside
      // or outside the tile.
      if (!g.Meets(tile) || g.Inside(tile)) continue;
      const RectI d = walk.DigitBox();
      if (!d.Meets(tile) || d.Inside(tile)) continue;
      const uint8_t flags = CrossingFlags(d, tile);
      if (flags == 0) continue;
      const SoundingRecord r{walk.Number(), walk.X(), walk.Y(), walk.Depth()};
      // Bit order matches the array: 1 << 2 is kBorderRight, so it fills borders[2].
      for (int bit = 0; bit < 4; ++bit) {
        if (flags & (1 << bit)) RecordBorderSounding(uint8_t(1 << bit), flags, r, borders[bit], corners);
      }
    }
    // An interrupted walk ends like a finished one, so the candidates may be incomplete and must
    // not be chosen from.
    if (RenderThread::IsInterrupted()) return;
  }

  std::set<int32_t> chosen;
  for (const BorderSoundings& border : borders) PlaceBorderSoundings(border, box, chosen);
  // Corner winners are taken without an overlap test.
  for (const auto& [key, r] : corners) chosen.insert(r.number);

  Plane placed;
  SoundingWalk walk(cell, record);
  while (walk.Next()) {
    if (walk.Suppressed()) continue;
    const RectI g = box.Moved(PointI{walk.X(), walk.Y()});
    // A chosen sounding is drawn even over one already placed, since the border decision stands;
    // its box still blocks later ones.
    if (chosen.count(walk.Number())) {
      placed.Add(g);
      walk.Draw(drawn);
    } else if (g.Inside(tile)) {
      if (placed.Overlaps(g)) continue;
      placed.Add(g);
      walk.Draw(drawn);
    } else if (g.Meets(tile)) {
      // The box reaches over the border but the digits must not: digits that cross it are drawn
      // only if chosen above, or they could be cut off at the tile's edge.
      if (placed.Overlaps(g) || !walk.DigitBox().Inside(tile)) continue;
      placed.Add(g);
      walk.Draw(drawn);
    }
  }
}

}  // namespace Vantir
