// The cursor layer.
#include "render/overlays/cursor_layer.h"

#include "presentation/colour_tables.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/overlays/main_window_pointer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

// Paints a translucent disc at the main window's pointer when the shared flag asks for one, then
// clears the flag, so a later paint draws no disc until it is set again. The flag is atomic
// because it may be set from another thread.
std::atomic<bool>& CursorFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace Vantir

namespace OP {

using namespace Vantir;

namespace {

constexpr float kRadiusMm = 5.0f;
constexpr uint8_t kAlpha = 200;

}  // namespace

void CursorLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  (void)viewport;
  if (!CursorFlag().load()) return;
  PointF pointer;
  if (MainWindowPointer(&pointer)) {
    const Palette* palette = GetSymbolRenderer().CurrentPalette();
    // Without a palette the disc is still drawn, in the default colour.
    const Color colour = palette ? palette->ColourByToken("CURSR") : Color{};
    // At 0.25 mm per pixel the radius is 20 pixels.
    const float r = kRadiusMm / GetPixelSizeMm();
    canvas.SetFillColor(Color::WithAlpha(colour, kAlpha));
    canvas.DrawEllipse(RectF{pointer.x - r, pointer.y - r, pointer.x + r, pointer.y + r}, Canvas::DrawMode::kFill);
  }
  StoreAtomicBool(CursorFlag(), false);
}

}  // namespace OP
