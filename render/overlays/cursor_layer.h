// The cursor layer: an interactive layer that marks the pointer with a disc at the paint that
// follows a pointer move, while the shell's mouse tracking is on.
#pragma once

#include <atomic>

#include "render/frame/tracking_layer.h"

namespace Vantir {

// Set by the shell's pointer-move handler when the "MouseTracking" setting is on; cleared by the
// cursor layer at every draw. Any thread.
std::atomic<bool>& CursorFlag();

}  // namespace Vantir

namespace OP {

class CursorLayer : public Vantir::TrackingLayer {
 public:
  ~CursorLayer() override = default;
  // With the cursor flag set and a main window: a 5 mm disc in "CURSR" (alpha 200) at the main
  // window's pointer. Clears the flag in every case.
  void Draw(Vantir::Canvas& canvas, Vantir::Chart& view, const Vantir::Viewport& viewport) override;
};

}  // namespace OP
