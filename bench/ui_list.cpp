// List throughput: scrolling a long list by one screen per frame (the list places the rows that
// come into view, recycling the others) with and without painting the screen, for lists of a
// thousand to a million rows, so that the cost per frame can be seen to stay flat with the count;
// and the rebuild of the row starts, the one step that grows with the count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/canvas/canvas.h"
#include "render/thread/graphics_thread.h"
#include "render/canvas/image.h"
#include "ui/lists/ui_list.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

constexpr float kRowHeight = 40;
constexpr RectF kListRect{100, 40, 700, 1040};  // 1000 px high: 25 rows per screen

// A row showing its index: a filled card and a caption.
class RowView : public uiView {
 public:
  RowView() {
    FillPackRoot(this);
    onDraw = [](uiView* v, Canvas* c) {
      auto* row = static_cast<RowView*>(v);
      c->SetFillColor(row->index % 2 ? Color{230, 236, 245, 255} : Color{250, 250, 250, 255});
      c->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
      c->SetTextColor(Color{20, 20, 20, 255});
      c->DrawAlignedText(row->caption, v->Frame(), {.vAlign = Canvas::TextVAlign::kCentre});
    };
  }
  void ShowRow(int32_t i) {
    index = i;
    caption = "船舶 " + std::to_string(i);
  }
  int32_t index = 0;
  std::string caption;
};

// Rows made on demand and kept in a pool when recycled, as the application's list models do.
class PooledRows : public uiListModel {
 public:
  explicit PooledRows(int32_t count) : count_(count) {}
  ~PooledRows() override {
    for (uiPack* p : all_) delete p;
  }
  int32_t Count() override { return count_; }
  uiPack* PackAt(int32_t index, float) override {
    uiPack* pack = nullptr;
    if (!pool_.empty()) {
      pack = pool_.back();
      pool_.pop_back();
    } else {
      pack = new uiPack;
      pack->AddView(new RowView);
      all_.push_back(pack);
    }
    static_cast<RowView*>(pack->Root()->ChildAt(0))->ShowRow(index);
    return pack;
  }
  void Recycle(int32_t, uiPack* pack) override { pool_.push_back(pack); }
  void ItemSize(int32_t, float&, float& height) override { height = kRowHeight; }
  size_t PacksMade() const { return all_.size(); }

 private:
  int32_t count_;
  std::vector<uiPack*> pool_;
  std::vector<uiPack*> all_;
};

struct ListFixture {
  uiWindow window;
  uiList* list = new uiList;
  PooledRows rows;

  explicit ListFixture(int32_t count) : rows(count) {
    window.Root()->SetFrame(RectF{0, 0, 1920, 1080});
    list->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(kListRect.left)));
    list->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(kListRect.top)));
    list->SetFixedSize(kListRect.Width(), kListRect.Height());
    list->scrollBarColor = Color{80, 80, 80, 200};
    window.AddView(list);
    window.Layout();
    list->SetModel(&rows);
  }
  ~ListFixture() { window.RemoveView(0, true); }

  // One screen further, back to the start after the end.
  void NextScreen() {
    const float next = list->Offset() + list->ViewportLength();
    list->SetScrollOffset(next > list->MaxOffset() ? 0 : next, false);
  }
};

void BM_ListScrollScreen(benchmark::State& state) {
  ListFixture f(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) f.NextScreen();
  state.counters["packs"] = static_cast<double>(f.rows.PacksMade());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListScrollScreen)->Arg(1000)->Arg(100000)->Arg(1000000);

void BM_ListScrollScreenAndPaint(benchmark::State& state) {
  InitGraphicsProcess();
  ListFixture f(static_cast<int32_t>(state.range(0)));
  Image image;
  image.Create(1920, 1080, Image::kBgraPremultiplied);
  Canvas canvas;
  canvas.BindImage(&image);
  canvas.SetFont(std::string(), 14);
  for (auto _ : state) {
    f.NextScreen();
    canvas.BeginDraw();
    canvas.Clear(Color{255, 255, 255, 255});
    f.window.Paint(&canvas);
    canvas.EndDraw();
  }
  state.counters["packs"] = static_cast<double>(f.rows.PacksMade());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListScrollScreenAndPaint)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ListReload(benchmark::State& state) {
  ListFixture f(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) f.list->Reload();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListReload)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantir
