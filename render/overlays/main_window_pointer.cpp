// The main window's pointer position as the layers read it.
#include "render/overlays/main_window_pointer.h"

#include <utility>

namespace Vantir {
namespace {

std::function<bool(PointF*)>& Source() {
  static std::function<bool(PointF*)> source;
  return source;
}

}  // namespace

void SetMainWindowPointerSource(std::function<bool(PointF* position)> source) { Source() = std::move(source); }

bool MainWindowPointer(PointF* position) { return Source() && Source()(position); }

}  // namespace Vantir
