// Label candidates and their choice.
#include "shiplayers/ship_label_places.h"

#include <algorithm>

namespace Vantir {

namespace {

constexpr int32_t kCandidateCount = 8;

}  // namespace

// The leader ends on the box edge facing the ship. For the corner places it runs diagonally by
// `offset`, but never past the middle of a short label: with offset 10 and the ship at (100, 100),
// a 40 x 12 label at place 0 gets the box (100, 78, 140, 90) and anchor (110, 90); 12 wide, the
// anchor moves to (106, 90).
LabelCandidate LabelCandidateBox(int32_t k, int32_t offset, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t o = offset, w2 = width / 2, h2 = height / 2;
  const int32_t above = y - o, below = y + o;
  switch (k) {
    case 0: return {{x, above - height, x + width, above}, {std::min(x + o, x + w2), above}};
    case 1: return {{x - w2, above - height, x - w2 + width, above}, {x, above}};
    case 2: return {{x - width, above - height, x, above}, {std::max(x - o, x - w2), above}};
    case 3: return {{x - o - width, y - h2, x - o, y - h2 + height}, {x - o, y}};
    case 4: return {{x - width, below, x, below + height}, {std::max(x - o, x - w2), below}};
    case 5: return {{x - w2, below, x - w2 + width, below + height}, {x, below}};
    case 6: return {{x, below, x + width, below + height}, {std::min(x + o, x + w2), below}};
    default: return {{x + o, y - h2, x + o + width, y - h2 + height}, {x + o, y}};
  }
}

void PlacedLabels::Reset(const RectI& screen) {
  screen_ = screen;
  boxes_.clear();
  const int64_t columns = std::clamp<int64_t>((screen.Width() + kCell - 1) / kCell, 1, 1024);
  const int64_t rows = std::clamp<int64_t>((screen.Height() + kCell - 1) / kCell, 1, 1024);
  // While the grid keeps its size, the cells are only emptied, so their storage is reused from
  // frame to frame.
  if (columns != columns_ || rows != rows_) {
    columns_ = int32_t(columns);
    rows_ = int32_t(rows);
    cells_.assign(size_t(columns_) * size_t(rows_), {});
  }
  for (std::vector<uint32_t>& cell : cells_) cell.clear();
}

// Clamping keeps the order of coordinates, so two boxes that overlap share a cell even beyond the
// screen. Offsets 50 to 130 give columns 0 to 2. The subtraction is done in 64 bits so that
// far-off boxes cannot overflow it.
void PlacedLabels::CellsOf(const RectI& box, int32_t* c0, int32_t* r0, int32_t* c1, int32_t* r1) const {
  auto cell = [](int64_t offset, int32_t count) {
    return int32_t(std::clamp<int64_t>(offset < 0 ? -1 : offset / kCell, 0, count - 1));
  };
  *c0 = cell(int64_t{box.left} - screen_.left, columns_);
  *c1 = cell(int64_t{box.right} - screen_.left, columns_);
  *r0 = cell(int64_t{box.top} - screen_.top, rows_);
  *r1 = cell(int64_t{box.bottom} - screen_.top, rows_);
}

void PlacedLabels::Add(const RectI& box) {
  // Must come before the push, since Reset empties boxes_; it leaves at least one cell, which
  // CellsOf needs for its clamp.
  if (cells_.empty()) Reset(screen_);
  const uint32_t index = uint32_t(boxes_.size());
  boxes_.push_back(box);
  int32_t c0, r0, c1, r1;
  CellsOf(box, &c0, &r0, &c1, &r1);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) cells_[size_t(r) * size_t(columns_) + size_t(c)].push_back(index);
}

bool PlacedLabels::Overlaps(const RectI& box) const {
  // Also covers a grid not yet set up, which has no cells to look in.
  if (boxes_.empty()) return false;
  int32_t c0, r0, c1, r1;
  CellsOf(box, &c0, &r0, &c1, &r1);
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      for (uint32_t i : cells_[size_t(r) * size_t(columns_) + size_t(c)])
        if (box.Meets(boxes_[i])) return true;
    }
  }
  return false;
}

bool ChooseLabelPlace(const PlacedLabels& placed, const RectI& screen, int32_t offset, PointI ship, int32_t width,
                      int32_t height, LabelCandidate* chosen) {
  bool anyFree = false;
  for (int32_t k = 0; k < kCandidateCount; ++k) {
    const LabelCandidate c = LabelCandidateBox(k, offset, ship.x, ship.y, width, height);
    if (placed.Overlaps(c.box)) continue;
    *chosen = c;
    // Later free places overwrite this one until one fits the screen; `chosen` stays untouched
    // when none is free. The caller files the box with Add.
    anyFree = true;
    if (c.box.Inside(screen)) return true;
  }
  return anyFree;
}

}  // namespace Vantir
