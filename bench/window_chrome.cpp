// The window chrome's share of every repaint of the main window: the title bar, the main toolbar
// (twenty entries with icons and captions), the side shelf and the status bar, painted into a
// 1920 x 1080 picture; and one pointer move over the toolbar (hit test and hover refresh).
#include <benchmark/benchmark.h>

#include "dialogs/toolbar_shelf.h"
#include "dialogs/window_chrome.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace {

using namespace Vantir;

struct Chrome {
  uiWindow window;
  Image image;
  Canvas canvas;

  Chrome() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.25f);
    window.SetUnitScale(0.25f);
    window.Root()->SetFrame(RectF{0, 0, 1920, 1080});
    UI::AddAppTitle(window);
    UI::AddMainToolbar(window);
    UI::AddSideShelf(window);
    UI::AddStatusBar(window, [](int32_t item, uiWindow&, std::string* caption, bool*) {
      *caption = item == 3 ? "当前比例尺 1:25000" : "纬度:30°12.345'N";
      return true;
    });
    window.Layout();
    image.Create(1920, 1080, Image::kBgraPremultiplied);
    canvas.BindImage(&image);
    Paint();  // icons decoded and entries grown before timing
    window.Tick();
  }
  void Paint() {
    canvas.BeginDraw();
    window.Paint(&canvas);
    canvas.EndDraw();
  }
};

void BM_ChromePaint(benchmark::State& state) {
  Chrome chrome;
  for (auto _ : state) chrome.Paint();
}
BENCHMARK(BM_ChromePaint)->Unit(benchmark::kMicrosecond);

void BM_ChromePointerMove(benchmark::State& state) {
  Chrome chrome;
  float x = 10;
  for (auto _ : state) {
    chrome.window.OnMove(x, 15);
    x = x > 1200 ? 10 : x + 37;
  }
}
BENCHMARK(BM_ChromePointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
