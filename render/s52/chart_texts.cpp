// Chart texts of the per-frame passes.
#include "render/s52/chart_texts.h"

#include <algorithm>
#include <cmath>

#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/chart_text_drawer.h"
#include "render/s52/declutter_plane.h"
#include "render/canvas/display_units.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

// Styles and draws S-52 texts through the drawer held in DrawingState. Both entry points return
// early without a drawer or for an empty text, then put the instruction's font, colour and halo on
// the drawer before measuring or drawing, because the drawer is shared by successive texts. One
// test picks wrapped or single-line layout for both measuring and drawing, so the box checked
// against the plane belongs to the layout that is drawn.
Color PaletteColour(int16_t index) {
  const SymbolRenderer* painter = DrawingState().painter;
  const Palette* palette = painter ? painter->CurrentPalette() : nullptr;
  return palette ? palette->ColourAt(index) : Color{};
}

void ApplyTextStyle(ChartTextDrawer& drawer, const InstTX& tx) {
  // The floor of 1 point applies after the user's font scale, so a zero size or a tiny scale still
  // gives a usable font.
  const float points = std::max(1.0f, float(tx.pointSize) * DisplaySettings::Instance().GetFontScale());
  // Styles 2 and 3 set the first flag, 1 and 3 the second, so style 3 sets both.
  drawer.SetFont("", points, tx.fontStyle == 2 || tx.fontStyle == 3, tx.fontStyle == 1 || tx.fontStyle == 3);
  drawer.SetColor(PaletteColour(tx.colour));
  drawer.halo = tx.halo != 0;
  drawer.haloColor = tx.halo ? PaletteColour(tx.haloColour) : Color{};
}

// The limit counts UTF-16 units, not bytes: 8 units stay on one line, 9 wrap.
bool Wraps(const InstTX& tx, std::string_view text) { return tx.wrap != 0 && Utf16Length(text) > 8; }

float WrapWidth() { return DisplaySettings::Instance().textWrapWidthMm / GetPixelSizeMm(); }

// Rounds halves away from zero, so boxes behave alike on both sides of the origin: 2.5 gives 3 and
// -2.5 gives -3.
int32_t Nearest(float v) { return int32_t(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f)); }

void DrawAt(ChartTextDrawer& drawer, std::string_view text, int32_t x, int32_t y, const InstTX& tx) {
  if (Wraps(tx, text)) {
    drawer.DrawTextInBox(x, y, WrapWidth(), text, tx.hJust, tx.vJust, tx.xOffset, tx.yOffset);
  } else {
    drawer.DrawText(float(x), float(y), text, tx.hJust, tx.vJust, tx.xOffset, tx.yOffset);
  }
}

}  // namespace

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

void DrawPlainText(std::string_view text, int32_t x, int32_t y, const InstTX& tx) {
  ChartTextDrawer* drawer = DrawingState().textDrawer;
  if (!drawer || text.empty()) return;
  ApplyTextStyle(*drawer, tx);
  DrawAt(*drawer, text, x, y, tx);
}

bool DrawDeclutteredText(std::string_view text, int32_t x, int32_t y, const InstTX& tx, Plane& plane,
                         const RectI& view) {
  ChartTextDrawer* drawer = DrawingState().textDrawer;
  if (!drawer || text.empty()) return false;
  ApplyTextStyle(*drawer, tx);
  const RectF f = Wraps(tx, text)
                      ? drawer->MeasureTextInBox(x, y, WrapWidth(), text, tx.hJust, tx.vJust, tx.xOffset, tx.yOffset)
                      : drawer->MeasureText(float(x), float(y), text, tx.hJust, tx.vJust, tx.xOffset, tx.yOffset);
  const RectI box{Nearest(f.left), Nearest(f.top), Nearest(f.right), Nearest(f.bottom)};
  const int32_t h = box.bottom - box.top;
  // A box from 100 to 112 has h = 12 and is tried with its top at 100, 112 and 88.
  for (int32_t shift : {0, h, -h}) {
    const RectI r{box.left, box.top + shift, box.right, box.bottom + shift};
    const bool meetsView = r.left < view.right && r.right > view.left && r.top < view.bottom && r.bottom > view.top;
    if (!meetsView || plane.Overlaps(r)) continue;
    // The box goes into the plane with its shift applied, matching the shifted anchor drawn next,
    // so later texts avoid the place really used.
    plane.Add(r);
    DrawAt(*drawer, text, x, y + shift, tx);
    return true;
  }
  return false;
}

}  // namespace Vantir
