// Label candidates round a ship and the choice among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shiplayers/ship_label_places.h"

namespace Vantir {
namespace {

bool Same(const RectI& a, const RectI& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(LabelCandidateBoxTest, EightPlacesRoundTheShip) {
  // Ship at (100, 100), offset 10, label 31 x 12 (odd width: centred boxes sit 1 px further right).
  struct Case {
    int32_t k;
    RectI box;
    PointI anchor;
  };
  const Case cases[] = {
      {0, {100, 78, 131, 90}, {110, 90}}, {1, {85, 78, 116, 90}, {100, 90}},  {2, {69, 78, 100, 90}, {90, 90}},
      {3, {59, 94, 90, 106}, {90, 100}},  {4, {69, 110, 100, 122}, {90, 110}}, {5, {85, 110, 116, 122}, {100, 110}},
      {6, {100, 110, 131, 122}, {110, 110}}, {7, {110, 94, 141, 106}, {110, 100}}, {9, {110, 94, 141, 106}, {110, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    const LabelCandidate got = LabelCandidateBox(c.k, 10, 100, 100, 31, 12);
    EXPECT_TRUE(Same(got.box, c.box)) << got.box.left << "," << got.box.top << "," << got.box.right << ","
                                      << got.box.bottom;
    EXPECT_EQ(got.anchor.x, c.anchor.x);
    EXPECT_EQ(got.anchor.y, c.anchor.y);
  }
  // A label narrower than twice the offset: the leader ends at the middle of its lower edge.
  EXPECT_EQ(LabelCandidateBox(0, 10, 100, 100, 14, 12).anchor.x, 107);
  EXPECT_EQ(LabelCandidateBox(2, 10, 100, 100, 14, 12).anchor.x, 93);
}

TEST(ChooseLabelPlaceTest, FirstFreeInsideElseLastFree) {
  const RectI screen{0, 0, 400, 300};
  const PointI ship{200, 150};
  LabelCandidate chosen;
  struct Case {
    const char* name;
    std::vector<RectI> placed;
    PointI ship;
    bool found;
    int32_t expectedK;
  };
  const Case cases[] = {
      {"nothing placed", {}, ship, true, 0},
      {"above taken", {{150, 100, 260, 140}}, ship, true, 3},
      {"touching boxes do not collide", {{230, 100, 260, 140}}, ship, true, 0},
      {"all taken", {{0, 0, 400, 300}}, ship, false, -1},
      // Near the top-right corner the first place inside the screen is below to the left.
      {"corner", {}, PointI{395, 5}, true, 4},
      // Near the top edge with everything from the left round to the right taken: the free places
      // above are all partly off the screen, and the last of them (above left) is used.
      {"only outside free", {{0, 10, 400, 300}}, PointI{200, 5}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedLabels placed;
    placed.Reset(screen);
    for (const RectI& box : c.placed) placed.Add(box);
    const bool found = ChooseLabelPlace(placed, screen, 10, c.ship, 30, 12, &chosen);
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_TRUE(Same(chosen.box, LabelCandidateBox(c.expectedK, 10, c.ship.x, c.ship.y, 30, 12).box));
  }
}

// The grid of placed boxes answers as a look at every box would, for boxes anywhere: across cell
// borders, partly or wholly off the screen, touching without overlapping.
TEST(PlacedLabelsTest, FindsEveryOverlapAsAFullSearchWould) {
  const RectI screen{0, 0, 640, 480};
  PlacedLabels placed;
  placed.Reset(screen);
  std::vector<RectI> all;
  uint32_t seed = 12345;
  auto next = [&seed](int32_t lo, int32_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + int32_t((seed >> 8) % uint32_t(hi - lo));
  };
  for (int i = 0; i < 300; ++i) {
    const int32_t x = next(-200, 840), y = next(-150, 630), w = next(1, 120), h = next(1, 30);
    const RectI box{x, y, x + w, y + h};
    all.push_back(box);
    placed.Add(box);
  }
  EXPECT_EQ(placed.Count(), all.size());
  auto overlaps = [](const RectI& a, const RectI& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
  };
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const int32_t x = next(-300, 940), y = next(-200, 680), w = next(1, 150), h = next(1, 40);
    const RectI query{x, y, x + w, y + h};
    const bool expected = std::any_of(all.begin(), all.end(), [&](const RectI& b) { return overlaps(query, b); });
    ASSERT_EQ(placed.Overlaps(query), expected) << x << "," << y << " " << w << "x" << h;
    hits += expected;
  }
  EXPECT_GT(hits, 300);
  EXPECT_LT(hits, 2900);
  // Reset forgets every box.
  placed.Reset(screen);
  EXPECT_FALSE(placed.Overlaps(all[0]));
  EXPECT_EQ(placed.Count(), 0u);
}

}  // namespace
}  // namespace Vantir
