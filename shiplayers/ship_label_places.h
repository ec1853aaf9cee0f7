// Where a ship's label may go: eight candidate boxes around the ship, each with the anchor where the
// leader line from the ship ends, and the choice among them against the labels already placed in a
// frame. Screen pixels, y downwards; pure geometry, on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

struct LabelCandidate {
  RectI box;      // left, top, right, bottom
  PointI anchor;  // where the leader line from the ship ends
};

// Candidate k of a label `width` x `height` for a ship at (x, y), `offset` pixels away from it: 0 above
// right, 1 above centred, 2 above left, 3 left, 4 below left, 5 below centred, 6 below right, 7 (and
// any other k) right.
LabelCandidate LabelCandidateBox(int32_t k, int32_t offset, int32_t x, int32_t y, int32_t width, int32_t height);

// The boxes of the labels placed in one frame, filed on a coarse grid over the screen so that a new
// box is tested only against the boxes near it (a frame places up to a thousand labels, each tried at
// eight places).
class PlacedLabels {
 public:
  // Forgets every box; the grid covers `screen` (boxes beyond it go to its edge cells).
  void Reset(const RectI& screen);
  void Add(const RectI& box);
  // Whether `box` shares area with a placed box (boxes that only touch do not).
  bool Overlaps(const RectI& box) const;
  size_t Count() const { return boxes_.size(); }

 private:
  static constexpr int32_t kCell = 64;
  // The cells [c0, c1] x [r0, r1] that `box` meets.
  void CellsOf(const RectI& box, int32_t* c0, int32_t* r0, int32_t* c1, int32_t* r1) const;

  RectI screen_;
  int32_t columns_ = 0, rows_ = 0;
  std::vector<RectI> boxes_;
  std::vector<std::vector<uint32_t>> cells_;  // indices into boxes_, row by row
};

// The first candidate (in the order 0..7) that overlaps none of `placed` and lies wholly inside
// `screen` (edges included); when no free one is inside, the last free one. False when every
// candidate overlaps a placed box (boxes that only touch do not overlap).
bool ChooseLabelPlace(const PlacedLabels& placed, const RectI& screen, int32_t offset, PointI ship, int32_t width,
                      int32_t height, LabelCandidate* chosen);

}  // namespace Vantir
