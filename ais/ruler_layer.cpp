// The ruler layer.
#include "ais/ruler_layer.h"

#include "render/ruler.h"

namespace Vantir {

void RulerLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  DrawRuler(canvas, viewport);
}

}  // namespace Vantir
