// The ruler layer.
#include "shiplayers/ruler_layer.h"

#include "render/overlays/ruler.h"

namespace Vantir {

void RulerLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  DrawRuler(canvas, viewport);
}

}  // namespace Vantir
