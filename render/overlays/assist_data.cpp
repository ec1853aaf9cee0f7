// The drawing tools' state.
#include "render/overlays/assist_data.h"

namespace Vantir {

// Holds the points, tool and flags of one drawing. AddPoint takes points only while `drawing` is
// set and `finished` is not; PreviewPoints then hands out a copy with the pointer appended,
// leaving the stored points untouched.
void AssistData::Reset() {
  points.clear();
  tool = kNone;
  drawing = false;
  finished = false;
}

bool AssistData::AddPoint(const PointD& point, int32_t* index) {
  if (index) *index = -1;
  if (!drawing || finished) return false;
  if (points.empty() || PointD::NotEquals(points.back(), point)) points.push_back(point);
  if (index) *index = static_cast<int32_t>(points.size()) - 1;
  return true;
}

int32_t AssistData::PreviewPoints(const PointD& pointer, std::vector<PointD>* out) const {
  out->clear();
  if (!drawing) return -1;
  out->assign(points.begin(), points.end());
  // A finished drawing still yields its points, only without the pointer.
  if (finished) return -1;
  out->push_back(pointer);
  return static_cast<int32_t>(out->size()) - 1;
}

int32_t CountDistinctPoints(const std::vector<PointD>& points) {
  int32_t count = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    bool seen = false;
    // A point counts only when no earlier one matches it: A, B, A gives 2. The cost grows with the
    // square of the point count.
    for (size_t j = 0; j < i && !seen; ++j) seen = !PointD::NotEquals(points[j], points[i]);
    count += !seen;
  }
  return count;
}

AssistData& GetAssistData() {
  static AssistData data;
  return data;
}

}  // namespace Vantir
