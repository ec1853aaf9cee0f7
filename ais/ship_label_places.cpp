// Label candidates and their choice.
#include "ais/ship_label_places.h"

#include <algorithm>

namespace Vantir {

namespace {

// Generates label boxes around a ship in a fixed order of preference and takes the first one that
// is free and fully on the screen. ChooseLabelPlace builds each box with LabelCandidateBox and
// tests it against every box already placed. Nothing is kept between calls, so the caller has to
// add the chosen box to its own list.
constexpr int32_t kCandidateCount = 8;

bool Overlaps(const RectI& a, const RectI& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

bool Inside(const RectI& box, const RectI& screen) {
  return box.left >= screen.left && box.right <= screen.right && box.top >= screen.top &&
         box.bottom <= screen.bottom;
}

}  // namespace

LabelCandidate LabelCandidateBox(int32_t k, int32_t offset, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Halves round down, so the boxes add the full size to their start: width 61 spans x - 30 to x +
  // 31.
  const int32_t o = offset, w2 = width / 2, h2 = height / 2;
  const int32_t above = y - o, below = y + o;
  switch (k) {
    // The anchor never passes the middle of the label: with x = 100, offset 40 and width 60 it is
    // at 130, not 140.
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

bool ChooseLabelPlace(const std::vector<RectI>& placed, const RectI& screen, int32_t offset, PointI ship,
                      int32_t width, int32_t height, LabelCandidate* chosen) {
  bool anyFree = false;
  for (int32_t k = 0; k < kCandidateCount; ++k) {
    const LabelCandidate c = LabelCandidateBox(k, offset, ship.x, ship.y, width, height);
    const bool free = std::none_of(placed.begin(), placed.end(), [&](const RectI& p) { return Overlaps(c.box, p); });
    if (!free) continue;
    *chosen = c;
    // Later free candidates overwrite this one until one fits the screen. When none is free,
    // `chosen` is left unwritten.
    anyFree = true;
    if (Inside(c.box, screen)) return true;
  }
  return anyFree;
}

}  // namespace Vantir
