// Where a ship's label may go: eight candidate boxes around the ship, each with the anchor where the
// leader line from the ship ends, and the choice among them against the labels already placed in a
// frame. Screen pixels, y downwards; pure geometry.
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

// The first candidate (in the order 0..7) that overlaps none of `placed` and lies wholly inside
// `screen` (edges included); when no free one is inside, the last free one. False when every
// candidate overlaps a placed box (boxes that only touch do not overlap).
bool ChooseLabelPlace(const std::vector<RectI>& placed, const RectI& screen, int32_t offset, PointI ship,
                      int32_t width, int32_t height, LabelCandidate* chosen);

}  // namespace Vantir
