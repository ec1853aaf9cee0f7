// The drawing tools' state.
#include "render/assist_data.h"

namespace Vantir {

int32_t AssistData::PreviewPoints(const PointD& pointer, std::vector<PointD>* out) const {
  out->clear();
  if (!drawing) return -1;
  out->assign(points.begin(), points.end());
  // A finished shape keeps its points in `out` but gets no pointer. While unfinished, three
  // collected points put the pointer at index 3.
  if (finished) return -1;
  out->push_back(pointer);
  return static_cast<int32_t>(out->size()) - 1;
}

AssistData& GetAssistData() {
  static AssistData data;
  return data;
}

}  // namespace Vantir
