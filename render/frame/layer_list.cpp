// Overlay layer lists of a chart view.
#include "render/frame/layer_list.h"

#include "render/frame/chart.h"

namespace Vantir {

void LayerList::Add(std::shared_ptr<TrackingLayer> layer) {
  // A refused layer is dropped silently; callers can compare Count() before and after to notice.
  if (!owner_ || !layer || owner_->IsActive()) return;
  layers_.push_back(std::move(layer));
}

std::shared_ptr<TrackingLayer> LayerList::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return layers_[static_cast<size_t>(index)];
}

std::shared_ptr<TrackingLayer> LayerList::FindById(int32_t id) const {
  for (const auto& layer : layers_) {
    if (layer->LayerId() == id) return layer;
  }
  return nullptr;
}

void LayerList::Clear() {
  // Swapping with an empty temporary also frees the capacity, which clear() would keep; the
  // references go when the temporary dies.
  std::vector<std::shared_ptr<TrackingLayer>>().swap(layers_);
}

}  // namespace Vantir
