// A picture of the list widgets in their states, side by side: a scrolled list with its
// indicator, a list pulled into its head, a paging ring showing its wrapped page, an end-anchored
// list, a view list of mixed sizes, a shelf with a lifted block (green) and one with a block
// dragged out (red). A few pixels are probed; with CORVANE_LIST_GALLERY set to a file name the
// picture is also written there as a PNG to look at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/ui/list_fixture.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_shelf.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UiTest {
namespace {

constexpr Color kPanel{236, 240, 244, 255};
constexpr Color kInk{30, 30, 30, 255};

// A row: a light card with a darker left stripe and a caption.
uiView* NewRow(const std::string& caption, Color stripe) {
  auto* row = new uiView;
  FillPackRoot(row);
  row->onDraw = [caption, stripe](uiView* v, Canvas* canvas) {
    RectF card = v->Frame();
    card.Grow(2, 2, -2, -2);
    canvas->SetFillColor(Color{255, 255, 255, 255});
    canvas->DrawRoundRect(card, 4, 4, Canvas::DrawMode::kFill);
    canvas->SetFillColor(stripe);
    canvas->DrawRect(RectF{card.left, card.top, card.left + 6, card.bottom}, Canvas::DrawMode::kFill);
    canvas->SetFont("", 13);
    canvas->SetTextColor(kInk);
    Canvas::LabelStyle style;
    style.vAlign = Canvas::TextVAlign::kCentre;
    canvas->DrawAlignedText(caption, RectF{card.left + 14, card.top, card.right, card.bottom}, style);
  };
  return row;
}

class CaptionModel : public uiListModel {
 public:
  CaptionModel(int count, float length, bool horizontal = false)
      : count_(count), length_(length), horizontal_(horizontal) {}
  ~CaptionModel() override {
    for (uiPack* p : live_) delete p;
  }
  int32_t Count() override { return count_; }
  uiPack* PackAt(int32_t index, float) override {
    auto* pack = new uiPack;
    pack->AddView(NewRow("船舶 " + std::to_string(index + 1), RowColor(index)));
    live_.insert(pack);
    return pack;
  }
  void Recycle(int32_t, uiPack* pack) override {
    live_.erase(pack);
    delete pack;
  }
  void ItemSize(int32_t, float& width, float& height) override { (horizontal_ ? width : height) = length_; }

 private:
  int count_;
  float length_;
  bool horizontal_;
  std::set<uiPack*> live_;
};

class CardBlock : public uiBlock {
 public:
  CardBlock(const std::string& caption, Color stripe, float height) : height_(height) {
    Pack().AddView(NewRow(caption, stripe));
  }
  float Height() const override { return height_; }

 private:
  float height_;
};

// One scene: a window of its own, painted at `origin` of the gallery.
struct Scene {
  FakeClock clock;
  std::unique_ptr<uiWindow> window;
  PointF origin;
  std::vector<std::unique_ptr<uiListModel>> models;

  explicit Scene(PointF at) : window(std::make_unique<uiWindow>(clock.Clock())), origin(at) {
    window->Root()->SetFrame(RectF{0, 0, 220, 300});
    auto* background = new uiView;
    PlaceAt(background, RectF{0, 0, 220, 300});
    background->onDraw = FillWith(kPanel);
    window->AddView(background);
  }
  ~Scene() { window.reset(); }
  template <typename L = uiList>
  L* AddList(const RectF& r) {
    auto* list = new L;
    PlaceAt(list, r);
    EXPECT_TRUE(window->AddView(list));
    window->Layout();
    return list;
  }
  void Tick(int64_t ms = 10) {
    clock.Advance(ms);
    window->Tick();
  }
  void Paint(Canvas& canvas) {
    canvas.Save();
    canvas.Translate(origin.x, origin.y);
    canvas.PushClipRect(RectF{0, 0, 220, 300});
    window->Paint(&canvas);
    canvas.Restore();
  }
};

void LongPress(Scene& s, float x, float y) {
  s.window->OnDown(x, y);
  for (int i = 0; i < 50; ++i) s.Tick();
}

TEST(ListGallery, EveryListStateDrawsAsExpected) {
  CanvasImage img(4 * 230 + 10, 2 * 310 + 10);
  img.canvas.Clear(Color{90, 98, 110, 255});
  std::vector<std::unique_ptr<Scene>> scenes;
  auto scene = [&](int col, int row) -> Scene& {
    scenes.push_back(std::make_unique<Scene>(PointF{10.0f + col * 230, 10.0f + row * 310}));
    return *scenes.back();
  };

  // 1. Scrolled list with its indicator, just after a wheel turn.
  Scene& scrolled = scene(0, 0);
  auto* list = scrolled.AddList(RectF{10, 10, 210, 290});
  list->scrollBarColor = Color{60, 60, 60, 200};
  scrolled.models.push_back(std::make_unique<CaptionModel>(200, 40));
  list->SetModel(scrolled.models.back().get());
  list->SetScrollOffset(1234, false);
  scrolled.window->OnWheel(100, 100, -120);

  // 2. Pulled into the head (default resisting pull).
  Scene& pulled = scene(1, 0);
  auto* headed = pulled.AddList(RectF{10, 10, 210, 290});
  headed->head = std::make_shared<uiHeadTail>();
  auto* headRow = NewRow("松开刷新", Color{0, 150, 80, 255});
  headed->head->AddView(headRow);
  pulled.models.push_back(std::make_unique<CaptionModel>(30, 40));
  headed->SetModel(pulled.models.back().get());
  headed->SetScrollOffset(-200, false);

  // 3. Horizontal paging ring dragged back from its first page: the last page shows before it.
  Scene& ring = scene(2, 0);
  auto* pages = ring.AddList(RectF{10, 60, 210, 240});
  pages->orientation = uiList::kHorizontal;
  pages->paging = true;
  pages->loop = true;
  ring.models.push_back(std::make_unique<CaptionModel>(4, 0, true));
  pages->SetModel(ring.models.back().get());
  pages->SetScrollOffset(-150, false);

  // 4. End-anchored list with two short rows.
  Scene& anchored = scene(3, 0);
  auto* bottom = anchored.AddList(RectF{10, 10, 210, 290});
  bottom->endAnchored = true;
  anchored.models.push_back(std::make_unique<CaptionModel>(2, 40));
  bottom->SetModel(anchored.models.back().get());

  // 5. View list of mixed lengths: 10 mm, 20 px, 16 mm computed.
  Scene& mixed = scene(0, 1);
  auto* views = mixed.AddList<uiViewList>(RectF{10, 10, 210, 290});
  views->items.push_back({NewRow("10 mm", Color{200, 60, 60, 255}), LayoutLength::Mm(10)});
  views->items.push_back({NewRow("20 px", Color{60, 160, 60, 255}), LayoutLength::Px(20)});
  views->items.push_back({NewRow("16 mm", Color{60, 60, 200, 255}), [](float mm) { return 16 / mm; }});
  views->Reload();

  // 6. Shelf with a block lifted and dragged down one place: a gap and a green copy.
  Scene& lifted = scene(1, 1);
  auto* shelf = lifted.AddList<uiShelf>(RectF{10, 10, 210, 290});
  for (int i = 0; i < 4; ++i) shelf->GetModel()->Append(new CardBlock("面板 " + std::to_string(i + 1), RowColor(i), 60));
  shelf->Reload();
  ASSERT_TRUE(shelf->EnableDragReorder(lifted.window.get(), true));
  LongPress(lifted, 100, 40);
  lifted.window->OnMove(100, 75);
  lifted.window->OnMove(100, 105);

  // 7. Shelf with a block dragged out sideways: no gap, a red copy.
  Scene& out = scene(2, 1);
  auto* shelf2 = out.AddList<uiShelf>(RectF{10, 10, 150, 290});
  for (int i = 0; i < 4; ++i) shelf2->GetModel()->Append(new CardBlock("面板 " + std::to_string(i + 1), RowColor(i), 60));
  shelf2->Reload();
  ASSERT_TRUE(shelf2->EnableDragReorder(out.window.get(), true));
  LongPress(out, 80, 100);
  out.window->OnMove(140, 110);

  for (auto& s : scenes) s->Paint(img.canvas);

  // Scrolled: the indicator's thumb near the right edge, partway down.
  const int scrollX = 10 + 210 - 8 - 4;
  bool thumbFound = false;
  for (int y = 20; y < 300; ++y) thumbFound |= img.At(scrollX, 10 + y).r < 120;
  EXPECT_TRUE(thumbFound);
  // Pulled: the head's green stripe above the first row.
  EXPECT_EQ(img.At(240 + 14, 10 + 40), (Color{0, 150, 80, 255}));
  // Lifted: green tint over the copy, a gap (panel colour) where block 2 now sits after the move.
  const Color copy = img.At(240 + 100, 320 + 110);
  EXPECT_GT(copy.g, copy.r);
  EXPECT_EQ(shelf->NullIndex(), 1);
  EXPECT_FALSE(shelf2->WouldReturn());

  if (const char* path = std::getenv("CORVANE_LIST_GALLERY")) {
    img.canvas.EndDraw();
    cairo_surface_write_to_png(img.image.Pixels(), path);
    img.canvas.BeginDraw();
  }
  for (auto& s : scenes) {
    s->window->OnUp(0, 0);
    s->Tick();
  }
  scenes.clear();
}

}  // namespace
}  // namespace Vantir::UiTest
