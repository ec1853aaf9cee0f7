// The frame layer of the manual chart corrections: every correction of the process-wide list
// that lies in the frame and within its scale limit, drawn in the user-mark style of its
// primitive (point symbols with an optional label, lines, areas). Render thread only; it holds
// the list mutex for one correction at a time and stops when a pause is requested.
#pragma once

#include <vector>

#include "foundation/value_types.h"
#include "presentation/instruction_list.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

class ChartTextDrawer;
class SymbolRenderer;
class ViewTransform;
struct ChartCorrection;
struct CorrectionLabel;

class CORLyr : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // The correction list emptied or read again since the last frame.
  bool ChangedSinceLastFrame() override;
  // The drawing itself, for a canvas and viewport of any frame (render thread, or a test).
  void DrawCorrections(Canvas& canvas, const Viewport& viewport);

 private:
  void DrawCorrection(SymbolRenderer& painter, ChartTextDrawer& text, const ChartCorrection& c,
                      const ViewTransform& transform, const RectI& world);

  std::vector<PointI> screenPoints_;  // reused from correction to correction
  // The list's generation when the last frame drew it (render thread).
  bool drawn_ = false;
  uint64_t drawnGeneration_ = 0;
};

// Whether a correction with scale limit `limit` (0: none) shows at scale 1:`denominator`: hidden
// only when the denominator exceeds the limit by more than 1.
bool CorrectionScaleVisible(uint32_t limit, double denominator);

// The symbols of the list at (x, y), then the label (when given) with a halo.
void DrawCorrectionPoint(SymbolRenderer& painter, ChartTextDrawer& text, int32_t x, int32_t y,
                         const InstructionList& instructions, const CorrectionLabel* label);

}  // namespace Vantir
