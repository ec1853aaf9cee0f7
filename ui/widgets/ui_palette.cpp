// The interface colour schemes.
#include "ui/widgets/ui_palette.h"

namespace Vantir {

namespace UiPalette {
Color white, lightGray, yellow, gray, red, darkGreen, green, skyBlue, accent, panelBack, panelBackAlt, cyan,
    pressed, hover;
}  // namespace UiPalette

namespace {

// One row of the scheme table: the twelve colours every scheme writes, in the palette's order.
struct SchemeColors {
  Color white, lightGray, yellow, gray, red, darkGreen, green, skyBlue, accent, panelBack, panelBackAlt, cyan;
};

constexpr SchemeColors kSchemes[3] = {
    {{255, 255, 255, 255}, {200, 200, 200, 200}, {255, 255, 0, 200}, {128, 128, 128, 255}, {255, 0, 0, 200},
     {0, 128, 0, 255}, {0, 255, 0, 255}, {80, 193, 251, 255}, {0, 162, 232, 200}, {75, 73, 59, 232},
     {80, 73, 119, 232}, {0, 255, 255, 200}},
    {{200, 200, 200, 150}, {195, 195, 195, 200}, {255, 255, 0, 150}, {128, 128, 128, 128}, {255, 0, 0, 128},
     {0, 128, 0, 128}, {0, 255, 0, 128}, {80, 193, 251, 128}, {0, 162, 232, 150}, {75, 73, 59, 150},
     {80, 73, 119, 150}, {0, 255, 255, 128}},
    {{180, 180, 180, 210}, {190, 190, 190, 150}, {255, 255, 0, 100}, {128, 128, 128, 80}, {255, 0, 0, 80},
     {0, 128, 0, 80}, {0, 255, 0, 80}, {80, 193, 251, 80}, {0, 162, 232, 80}, {75, 73, 59, 80},
     {80, 73, 119, 80}, {0, 255, 255, 80}},
};

}  // namespace

void ApplyUiPalette(int32_t scheme) {
  if (scheme < 0 || scheme > 2) return;
  const SchemeColors& s = kSchemes[scheme];
  using namespace UiPalette;
  white = s.white;
  lightGray = s.lightGray;
  yellow = s.yellow;
  gray = s.gray;
  red = s.red;
  darkGreen = s.darkGreen;
  green = s.green;
  skyBlue = s.skyBlue;
  accent = s.accent;
  panelBack = s.panelBack;
  panelBackAlt = s.panelBackAlt;
  cyan = s.cyan;
  // Only the first scheme sets the fills of pressed and hovered entries; the others keep them.
  if (scheme == 0) {
    pressed = Color{253, 173, 74, 200};
    hover = Color{160, 160, 160, 128};
  }
}

}  // namespace Vantir
