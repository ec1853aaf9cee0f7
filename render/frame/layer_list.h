// An ordered list of overlay layers of one chart view (its frame layers or its interactive
// layers), holding shared references to them.
//
// Filled on the user-interface thread while the view is inactive, and never changed while it is
// active (Add refuses then), so the render thread reads the frame layers without a lock; the view's
// destructor clears both lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/frame/tracking_layer.h"

namespace Vantir {

class Chart;

class LayerList {
 public:
  explicit LayerList(Chart* owner) : owner_(owner) {}
  LayerList(const LayerList&) = delete;
  LayerList& operator=(const LayerList&) = delete;

  // Appends the layer, unless the list has no owning view, the layer is empty or the view is
  // active.
  void Add(std::shared_ptr<TrackingLayer> layer);
  // The layer at `index`; empty outside 0 .. Count() - 1.
  std::shared_ptr<TrackingLayer> At(int32_t index) const;
  // The first layer whose LayerId is `id`; empty when none.
  std::shared_ptr<TrackingLayer> FindById(int32_t id) const;
  int32_t Count() const { return static_cast<int32_t>(layers_.size()); }
  bool IsEmpty() const { return layers_.empty(); }
  // Releases every layer and the list's storage.
  void Clear();

 private:
  Chart* owner_;
  std::vector<std::shared_ptr<TrackingLayer>> layers_;
};

}  // namespace Vantir
