// Fixture of the list tests: a model of coloured rows that makes a pack per PackAt and deletes it
// on Recycle (so that only live packs exist and a pack used after recycling shows up under ASan),
// and a window test with helpers to drive drags and ticks with the fake clock.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/lists/ui_list.h"

namespace Vantir::UiTest {

// A distinct colour per row index.
inline Color RowColor(int32_t index) {
  return Color{static_cast<uint8_t>(40 + (index * 67) % 200), static_cast<uint8_t>(30 + (index * 31) % 200),
               static_cast<uint8_t>(200 - (index * 13) % 150), 255};
}

class RowModel : public uiListModel {
 public:
  explicit RowModel(std::vector<float> lengths, bool horizontal = false)
      : lengths(std::move(lengths)), horizontal(horizontal) {}
  ~RowModel() override {
    for (auto& [pack, index] : live) delete pack;
  }

  int32_t Count() override { return static_cast<int32_t>(lengths.size()); }
  uiPack* PackAt(int32_t index, float width) override {
    if (index < 0 || index >= Count() || nullIndices.count(index)) return nullptr;
    auto* pack = new uiPack;
    auto* row = new uiView;
    FillPackRoot(row);
    row->onDraw = FillWith(RowColor(index));
    row->onClick = [this, index](uiView*, float, float) { clicked.push_back(index); };
    pack->AddView(row);
    live[pack] = index;
    widths.push_back(width);
    ++made;
    return pack;
  }
  void Recycle(int32_t index, uiPack* pack) override {
    EXPECT_EQ(live.count(pack), 1u);
    EXPECT_EQ(live[pack], index);
    EXPECT_EQ(pack->owner, nullptr);
    live.erase(pack);
    delete pack;
    ++recycled;
  }
  void ItemSize(int32_t index, float& width, float& height) override {
    (horizontal ? width : height) = lengths[index];
  }
  // The row index shown by a live pack, -1 for a pack this model did not make.
  int32_t IndexOf(uiPack* pack) const {
    auto it = live.find(pack);
    return it == live.end() ? -1 : it->second;
  }

  std::vector<float> lengths;
  bool horizontal;
  std::map<uiPack*, int32_t> live;
  std::set<int32_t> nullIndices;
  std::vector<float> widths;
  std::vector<int32_t> clicked;
  int made = 0;
  int recycled = 0;
};

class ListTest : public WindowTest {
 protected:
  // Lists are destroyed with the window's views, before the models they borrow.
  ~ListTest() override { window.RemoveView(0, true); }

  template <typename... Args>
  RowModel& MakeModel(Args&&... args) {
    models_.push_back(std::make_unique<RowModel>(std::forward<Args>(args)...));
    return *models_.back();
  }

  // A list at `r` in the root window, bound to `model`.
  uiList* AddList(const RectF& r, RowModel* model, int32_t orientation = uiList::kVertical) {
    auto* list = Add<uiList>(r);
    list->orientation = orientation;
    window.Layout();
    list->SetModel(model);
    return list;
  }
  // Ticks until the list's animation has ended (at most `limitMs`); returns the time it took.
  int64_t TickUntilSettled(uiList* list, int64_t limitMs = 10000) {
    int64_t spent = 0;
    while (list->IsScrollAnimating() && spent < limitMs) {
      Tick(10);
      spent += 10;
    }
    Tick(10);
    return spent;
  }
  // A mouse drag from (x, y): `steps` moves of (dx, dy), one every `intervalMs`, then the button
  // is released `intervalMs` after the last move without moving: the release velocity is exactly
  // (dx, dy) / intervalMs.
  void Drag(float x, float y, float dx, float dy, int steps, int64_t intervalMs) {
    window.OnDown(x, y);
    for (int i = 1; i <= steps; ++i) {
      clock.Advance(intervalMs);
      window.OnMove(x + dx * i, y + dy * i);
    }
    clock.Advance(intervalMs);
    window.OnUp(x + dx * steps, y + dy * steps);
  }
  // The row index of the pack drawn at list position `along` (pixels from the list's start).
  static int32_t RowAt(uiList* list, RowModel& model, float along) {
    for (uiPack* p : list->VisiblePacks()) {
      const float start = list->IsVertical() ? p->offset.y - list->Frame().top : p->offset.x - list->Frame().left;
      const float length = list->IsVertical() ? p->Root()->Frame().Height() : p->Root()->Frame().Width();
      if (along >= start && along < start + length) return model.IndexOf(p);
    }
    return -1;
  }

 private:
  std::vector<std::unique_ptr<RowModel>> models_;
};

}  // namespace Vantir::UiTest
