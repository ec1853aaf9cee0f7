// The ship layer's dots band, beyond 1:1,000,000: the compact positions of the store walked a hold of
// the store's mutex at a time, each inside the screen drawn as a dot in its colour, and corner
// brackets round the focused one. On the drawing thread, which owns the painter and the marks.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <mutex>

#include "ais/ship_store.h"
#include "render/canvas/canvas.h"
#include "shiplayers/ship_drawing.h"
#include "shiplayers/ship_layer_walk.h"

namespace Vantir {

// Handles one hold: step n covers the indices from n * kShipsPerHold up to the next multiple, and
// the return value is the step to pass next, or kWalkDone. The selected pair carries over between
// steps, so the caller sets haveSelected to false only once per draw.
size_t ShipLayer::CopyPositions(size_t step, const Viewport& viewport, const ShipLayerFrame& frame,
                                bool* haveSelected, PointI* selected) {
  dots_.clear();
  size_t end = 0;
  {
    std::lock_guard<std::mutex> lock(store_.mutex);
    const int32_t focused = store_.Focused();
    const auto& positions = store_.Positions();
    const auto copy = [&](const ShipPosition& position) {
      double sx, sy;
      viewport.MapToScreenD(position.x, position.y, &sx, &sy);
      const PointI at = RoundedScreenPoint(sx, sy);
      // A focused ship off the screen is left out here too, so it gets no brackets.
      if (!frame.screen.Contains(at)) return;
      if (!*haveSelected && position.mmsi == focused) {
        *haveSelected = true;
        *selected = at;
      }
      dots_.push_back(Dot{at, position.mmsi});
    };
    if (step == 0) positionWalk_.Open(store_.PositionList(), kShipsPerHold);
    positionWalk_.BeginStep([&](size_t i) { copy(*positions[i]); });
    end = std::min(positions.size(), (step + 1) * kShipsPerHold);
    for (size_t i = step * kShipsPerHold; i < end; ++i) {
      // Positions the walk has already met are skipped, so that none is drawn twice.
      if (!positionWalk_.Met(positions[i]->mmsi)) copy(*positions[i]);
    }
    positionWalk_.EndStep(step);
    // With 2,500 positions and holds of 1,000, step 2 ends at 2,500 and closes the walk; an empty
    // store finishes at step 0.
    if (end >= positions.size()) {
      positionWalk_.Close();
      end = kWalkDone;
    } else {
      end = step + 1;
    }
  }
  colours_.resize(dots_.size());
  for (size_t k = 0; k < dots_.size(); ++k) colours_[k].mmsi = dots_[k].mmsi;
  // Runs after the store's mutex is released, as colouring takes the colour tables' mutexes.
  PositionColours(frame, Color::WithAlpha(frame.base, 208), colours_.data(), colours_.size());
  return end;
}

void ShipLayer::DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame) {
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  marks_.Begin(frame.screen);
  // A radius of 1 mm in pixels: 5 at 0.2 mm per pixel.
  const float r = 1 / frame.pixelSizeMm;
  bool haveSelected = false, interrupted = false;
  PointI selected;
  for (size_t step = 0; step != kWalkDone && !interrupted;) {
    step = CopyPositions(step, viewport, frame, &haveSelected, &selected);
    for (size_t k = 0; k < dots_.size(); ++k) {
      if (Interrupted()) {
        interrupted = true;
        break;
      }
      marks_.Dot(dots_[k].at, r, colours_[k].colour);
      ++shipsInFrame_;
    }
  }
  // Only an interrupted draw can leave the walk open; a finished one closed it in its last step.
  if (positionWalk_.IsOpen()) {
    std::lock_guard<std::mutex> lock(store_.mutex);
    positionWalk_.Close();
  }
  marks_.End();
  if (haveSelected && !interrupted) {
    // At 0.2 mm per pixel the box reaches 16 pixels each way and the arms are 9 long.
    const int32_t h = RoundToInt32(3.2f / frame.pixelSizeMm), arm = RoundToInt32(1.8f / frame.pixelSizeMm);
    DrawCornerBrackets(painter_, RectI{selected.x - h, selected.y - h, selected.x + h, selected.y + h}, arm,
                       frame.highlight, 2 * frame.lineWidth);
  }
  painter_.UnbindCanvas();
  dots_.clear();
}

}  // namespace Vantir
