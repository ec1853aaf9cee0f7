// The controls that repaint while the operator watches: the playback position slider (moved by the
// replay every second and by drags), a date-time picker with its three wheels, and one drag step on
// the slider (value from the pointer, callback, repaint request). Painted into a 1280 x 720 image.
#include <benchmark/benchmark.h>

#include "foundation/clock.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/time_picker.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

struct ControlsScene {
  uiWindow window;
  Image image;
  Canvas canvas;
  uiSliderView* slider = new uiSliderView;
  uiTimePicker* picker = new uiTimePicker;

  ControlsScene() {
    ApplyUiPalette(0);
    window.Root()->SetFrame(RectF{0, 0, 1280, 720});
    Place(slider, RectF{40, 40, 1240, 120});
    slider->SetCaption("回放进度");
    slider->SetValueSuffix("%");
    Place(picker, RectF{40, 200, 440, 600});
    picker->Build(Time::FromDateTime(2026, 12, 10, 8, 30, 0, -1));
    window.Layout();
    image.Create(1280, 720, Image::kBgraPremultiplied);
    canvas.BindImage(&image);
  }
  void Place(uiView* v, const RectF& r) {
    v->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(r.left)));
    v->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(r.top)));
    v->SetFixedSize(r.Width(), r.Height());
    window.AddView(v);
  }
  void Paint() {
    canvas.BeginDraw();
    canvas.Clear(Color{92, 120, 150, 255});
    window.Paint(&canvas);
    canvas.EndDraw();
  }
};

void BM_PaintSliderAndPicker(benchmark::State& state) {
  ControlsScene scene;
  float v = 0;
  for (auto _ : state) {
    scene.slider->SetValue(v);
    v = v >= 100 ? 0 : v + 0.5f;
    scene.Paint();
  }
}
BENCHMARK(BM_PaintSliderAndPicker)->Unit(benchmark::kMicrosecond);

void BM_SliderDragStep(benchmark::State& state) {
  ControlsScene scene;
  scene.Paint();
  float reported = 0;
  scene.slider->OnValueChanging = [&reported](float v) { reported = v; };
  scene.window.OnDown(600, 100);
  scene.window.OnMove(640, 100);
  float x = 640;
  for (auto _ : state) {
    x = x >= 1200 ? 100 : x + 3;
    scene.window.OnMove(x, 100);
    benchmark::DoNotOptimize(reported);
  }
  scene.window.OnUp(x, 100);
}
BENCHMARK(BM_SliderDragStep);

}  // namespace
}  // namespace Vantir
