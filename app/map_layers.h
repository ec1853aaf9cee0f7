// The layer stack of the main chart view: fifteen places in a fixed drawing order, each a frame
// layer (drawn by the render thread into every frame) or an interactive layer (drawn at every
// repaint). The layers belong to several subsystems; the later ones register a factory for their
// place before the main window opens, and the first paint creates them in order. The layers of the
// chart view and of the ship model (ships, own ship, predicted ship, ruler, drawing assist, cursor)
// need no registration. A place without a factory (or
// whose factory yields nothing) is skipped.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Vantir {

class Chart;
class TrackingLayer;

enum class MapLayerSlot : int32_t {
  kCorrections = 0,   // frame: manual chart corrections
  kUserMarks,         // frame: user marks
  kEditedMark,        // interactive: the mark being edited
  kSelectedFeature,   // frame: the selected monitored area, under the ships so that they stay in sight
  kShips,             // frame: the ships of the target store
  kRuler,             // interactive: the distance ruler
  kPredictedShip,     // interactive: the predicted ship
  kOwnShip,           // interactive: the own ship
  kAssist,            // interactive: the drawing assist
  kSelectObject,      // interactive: the selected chart object
  kQueryArea,         // interactive: the query region
  kTrack,             // frame: a ship's track
  kTide,              // frame: tidal currents
  kCursor,            // interactive: the pointer marker
  kPlayback,          // frame: the playback traffic
  kCount
};

using MapLayerFactory = std::function<std::shared_ptr<TrackingLayer>()>;

// Replaces the factory of a place; empty removes it.
void RegisterMapLayer(MapLayerSlot slot, MapLayerFactory factory);
void ClearMapLayers();
// True for the places drawn by the render thread.
bool IsFrameLayerSlot(MapLayerSlot slot);
// Creates the layers in order and adds each to its list of `chart` (which must be inactive);
// `afterFirst` runs after the first place's turn. Returns how many layers were added.
int32_t BuildMapLayerStack(Chart& chart, const std::function<void()>& afterFirst);

}  // namespace Vantir
