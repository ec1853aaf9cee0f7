// Toolkit throughput: layout and paint of a form of 200 labelled views in a 1920 x 1080 window
// (each view anchored to the one before it, so layout runs a real dependency chain), and input
// dispatch per event (moves that hit-test and refresh hover, press-release pairs with the click).
#include <benchmark/benchmark.h>

#include <string>

#include "render/canvas/canvas.h"
#include "render/thread/graphics_thread.h"
#include "render/canvas/image.h"
#include "ui/core/ui_form.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

constexpr int kColumns = 20, kRows = 10;

// A window holding one form of kColumns x kRows views with a fill and a label each.
struct FormFixture {
  uiWindow window;
  uiForm* form = new uiForm;
  int clicks = 0;

  FormFixture() {
    window.Root()->SetFrame(RectF{0, 0, 1920, 1080});
    form->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(4)));
    form->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-4)));
    form->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(4)));
    form->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-4)));
    window.AddView(form);
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto* v = new uiView(i + 1);
      const int col = i % kColumns, row = i / kColumns;
      const LayoutRef left = col == 0 ? LayoutRef(0, 0) : LayoutRef(i, 1);
      v->SetXAnchor1(PointAnchor(0, left, LayoutLength::Mm(1)));
      SpanAnchor width;
      width.ref1 = LayoutRef(0, 0);
      width.ref2 = LayoutRef(0, 1);
      width.weight = 0.045f;
      v->SetXSpan(width);
      v->SetYAnchor1(PointAnchor(0, LayoutRef(0, row / float(kRows)), LayoutLength::Mm(1)));
      v->SetYSize(SizeAnchor(LayoutLength::Mm(15)));
      const std::string label = "船 " + std::to_string(i);
      v->onDraw = [label](uiView* view, Canvas* c) {
        c->SetFillColor(Color{230, 236, 245, 255});
        c->DrawRect(view->Frame(), Canvas::DrawMode::kFill);
        c->SetTextColor(Color{20, 20, 20, 255});
        c->DrawAlignedText(label, view->Frame(),
                           {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
      };
      v->onClick = [this](uiView*, float, float) { ++clicks; };
      form->Pack().AddView(v);
    }
  }
};

void BM_FormLayout(benchmark::State& state) {
  FormFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.window.Layout());
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_FormLayout);

void BM_FormLayoutAndPaint(benchmark::State& state) {
  InitGraphicsProcess();
  FormFixture f;
  Image image;
  image.Create(1920, 1080, Image::kBgraPremultiplied);
  Canvas canvas;
  canvas.BindImage(&image);
  canvas.SetFont(std::string(), 14);
  for (auto _ : state) {
    f.window.Layout();
    canvas.BeginDraw();
    canvas.Clear(Color{255, 255, 255, 255});
    f.window.Paint(&canvas);
    canvas.EndDraw();
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_FormLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_DispatchMove(benchmark::State& state) {
  FormFixture f;
  f.window.Layout();
  float x = 0;
  for (auto _ : state) {
    x = x > 1900 ? 0 : x + 7;
    f.window.OnMove(x, 300);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchMove);

void BM_DispatchPressRelease(benchmark::State& state) {
  FormFixture f;
  f.window.Layout();
  for (auto _ : state) {
    f.window.OnDown(500, 300);
    f.window.OnUp(500, 300);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  if (f.clicks == 0) state.SkipWithError("no click was dispatched");
}
BENCHMARK(BM_DispatchPressRelease);

}  // namespace
}  // namespace Vantir
