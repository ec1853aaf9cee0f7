// Probes of the screen's picture for the operator-path tests.
#include "tests/acceptance/screen_probes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace Vantir::Acceptance {

RectI ToRectI(const RectF& r) {
  return RectI{int32_t(std::floor(r.left)), int32_t(std::floor(r.top)), int32_t(std::ceil(r.right)),
               int32_t(std::ceil(r.bottom))};
}

Color DominantColour(const ScreenImage& image) {
  std::unordered_map<uint32_t, int> counts;
  const RectI& a = image.Area();
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      const Color c = image.At(x, y);
      // Five bits a channel packed into one key, so slightly differing shades count together:
      // (200, 100, 50) gives 25, 12 and 6.
      ++counts[(uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | uint32_t(c.b >> 3)];
    }
  uint32_t best = 0;
  int most = -1;
  for (const auto& [key, count] : counts)
    if (count > most) {
      most = count;
      best = key;
    }
  // Unpacks the key to the middle of its 8-level bucket, at most 4 from the real value: 25 becomes
  // 204. An empty picture gives (4, 4, 4).
  return Color{uint8_t(((best >> 10) & 31) << 3 | 4), uint8_t(((best >> 5) & 31) << 3 | 4),
               uint8_t((best & 31) << 3 | 4), 255};
}

bool DrawnNear(const ScreenImage& image, PointF at, Color background, int radius) {
  const int cx = int(std::lround(at.x)), cy = int(std::lround(at.y));
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      // Outside the picture At gives transparent black, which would pass for something drawn on a
      // light background.
      if (!image.Contains(x, y)) continue;
      if (!NearColour(image.At(x, y), background, 40)) return true;
    }
  return false;
}

// Only pixels in both pictures are compared; without any the answer is false.
bool ChangedNear(const ScreenImage& now, const ScreenImage& before, PointF at, int radius) {
  const int cx = int(std::lround(at.x)), cy = int(std::lround(at.y));
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if (now.Contains(x, y) && before.Contains(x, y) && !NearColour(now.At(x, y), before.At(x, y), 24)) return true;
  return false;
}

double DrawnShare(const ScreenImage& image, const std::map<uint32_t, PointF>& ships) {
  if (ships.empty()) return 0;
  const Color background = DominantColour(image);
  int drawn = 0;
  // A ship outside the picture counts as not drawn yet stays in the divisor.
  for (const auto& [mmsi, at] : ships) drawn += DrawnNear(image, at, background) ? 1 : 0;
  return double(drawn) / double(ships.size());
}

bool SameVertices(const std::vector<PointF>& points, const std::vector<PointF>& expected, float tolerance) {
  // Equal sizes keep expected[i] in range below; two empty lists match.
  if (points.size() != expected.size()) return false;
  for (size_t i = 0; i < points.size(); ++i)
    if (std::fabs(points[i].x - expected[i].x) > tolerance || std::fabs(points[i].y - expected[i].y) > tolerance)
      return false;
  return true;
}

bool Inside(const RectF& r, PointF p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::string Describe(const std::vector<PointF>& points) {
  std::string text;
  for (const PointF& p : points) {
    char item[48];
    // An overlong item is cut to fit the buffer.
    std::snprintf(item, sizeof item, "%s(%.1f, %.1f)", text.empty() ? "" : " ", p.x, p.y);
    text += item;
  }
  return text.empty() ? "none" : text;
}

}  // namespace Vantir::Acceptance
