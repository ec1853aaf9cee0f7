// The layer stack of the main chart view.
#include "app/map_layers.h"

#include <array>

#include "shiplayers/pre_ship_layer.h"
#include "shiplayers/ruler_layer.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_store.h"
#include "render/overlays/assist_layer.h"
#include "render/frame/chart.h"
#include "render/overlays/cursor_layer.h"

namespace Vantir {
namespace {

constexpr size_t kSlots = size_t(MapLayerSlot::kCount);

std::array<MapLayerFactory, kSlots>& Factories() {
  static std::array<MapLayerFactory, kSlots> factories;
  return factories;
}

// The built-in factory of a place, used when none is registered for it. A null result leaves the
// place empty, and the stack builder passes over it.
MapLayerFactory OwnFactory(MapLayerSlot slot) {
  if (slot == MapLayerSlot::kShips) {
    // The layer's own interrupt test: the render thread's, but for the walk that a pan lets go on.
    return [] { return std::make_shared<ShipLayer>(ShipStore::Instance()); };
  }
  if (slot == MapLayerSlot::kRuler) return [] { return std::make_shared<RulerLayer>(); };
  if (slot == MapLayerSlot::kPredictedShip) return [] { return std::make_shared<PreShipLayer>(); };
  if (slot == MapLayerSlot::kAssist) return [] { return std::make_shared<AssistLyr>(); };
  if (slot == MapLayerSlot::kCursor) return [] { return std::make_shared<::OP::CursorLayer>(); };
  return nullptr;
}

}  // namespace

void RegisterMapLayer(MapLayerSlot slot, MapLayerFactory factory) {
  // The slot becomes an array index, so values below the first place or from kCount upwards are
  // ignored.
  if (slot >= MapLayerSlot::kCorrections && slot < MapLayerSlot::kCount) Factories()[size_t(slot)] = std::move(factory);
}

void ClearMapLayers() {
  for (MapLayerFactory& f : Factories()) f = nullptr;
}

// Decides which of the chart's two lists receives a layer. A place not named here counts as
// interactive, so a new frame layer must be added to the cases.
bool IsFrameLayerSlot(MapLayerSlot slot) {
  switch (slot) {
    case MapLayerSlot::kCorrections:
    case MapLayerSlot::kUserMarks:
    case MapLayerSlot::kShips:
    case MapLayerSlot::kSelectedFeature:
    case MapLayerSlot::kTrack:
    case MapLayerSlot::kTide:
    case MapLayerSlot::kPlayback:
      return true;
    default:
      return false;
  }
}

// Walks the places by number, so the order of the enum is the order in which layers are added.
// Changing the enum changes what is drawn over what. Calling this twice without clearing the
// chart's lists would add a second set of layers.
int32_t BuildMapLayerStack(Chart& chart, const std::function<void()>& afterFirst) {
  int32_t added = 0;
  for (size_t i = 0; i < kSlots; ++i) {
    const auto slot = MapLayerSlot(i);
    // A registered factory takes precedence over the built-in one, which is how a subsystem
    // replaces a standard layer.
    const MapLayerFactory factory = Factories()[i] ? Factories()[i] : OwnFactory(slot);
    std::shared_ptr<TrackingLayer> layer = factory ? factory() : nullptr;
    if (layer) {
      LayerList& list = IsFrameLayerSlot(slot) ? chart.LayerList() : chart.InteractiveLayerList();
      const int32_t before = list.Count();
      list.Add(std::move(layer));
      // The growth of the list is counted, not the calls, so a layer that the list does not keep
      // is left out of the result.
      added += list.Count() - before;
    }
    // This depends on the position alone: the callback also runs when the first place produced no
    // layer.
    if (i == 0 && afterFirst) afterFirst();
  }
  return added;
}

}  // namespace Vantir
