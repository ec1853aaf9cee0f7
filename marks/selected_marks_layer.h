// The interactive layer that frames the user marks selected in the plot list with a thin black
// box 3 mm outside their extent, so that the operator sees which marks the selection means.
// Nothing is drawn while a mark is being edited.
//
// The plot list registers where its selection is read (SetSelectedMarksSource); without a source
// nothing is selected. User-interface thread only: the marks and the selection are read without
// further locking.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "render/frame/tracking_layer.h"

namespace Vantir {

// `source` returns the ids of the marks selected in the plot list (empty when the list is not
// shown); an empty callable unregisters it.
void SetSelectedMarksSource(std::function<std::set<int32_t>()> source);
// The current selection; empty without a source.
std::set<int32_t> SelectedMarkIds();

}  // namespace Vantir

namespace OP {

class SelectObjectLyr : public Vantir::TrackingLayer {
 public:
  void Draw(Vantir::Canvas& canvas, Vantir::Chart& view, const Vantir::Viewport& viewport) override;
  // The drawing itself, for the main window's paint or a test.
  void DrawSelection(Vantir::Canvas& canvas, const Vantir::Viewport& viewport);
};

}  // namespace OP
