// Shared set-up of the mark panel tests: a root window (800 x 600 pixels at 0.2 mm a pixel, a clock
// the test moves) with a side shelf (view 201) along its right side, the main chart looking at a
// 4000 x 3000 m rectangle through a 400 x 300 pixel view, a fresh user-mark database, the
// presentation library and mark styles, and the Ctrl and Shift keys the test holds down.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marks/mark_edit_state.h"
#include "render/frame/chart.h"
#include "tests/marks/marks_test_env.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/key_state.h"
#include "ui/lists/ui_list.h"
#include "ui/widgets/ui_palette.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::MarksTest {

inline PointF CentreOf(const RectF& r) { return PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The window rectangle of view `id` of a pack.
inline RectF WindowRectOf(uiPack& pack, int32_t id) {
  uiView* v = pack.FindView(id);
  EXPECT_NE(v, nullptr) << "no view " << id;
  if (!v) return RectF{};
  const RectF f = v->Frame();
  return RectF{f.left + pack.offset.x, f.top + pack.offset.y, f.right + pack.offset.x, f.bottom + pack.offset.y};
}

// The window rectangle of a shown row of a list; empty when the row is not shown.
inline RectF RowRect(uiList* list, int32_t row) {
  const int32_t first = static_cast<int32_t>(list->CurrentIndex());
  const std::vector<uiPack*>& packs = list->VisiblePacks();
  if (row < first || row - first >= static_cast<int32_t>(packs.size())) return RectF{};
  uiPack* pack = packs[static_cast<size_t>(row - first)];
  return WindowRectOf(*pack, 0);
}

class MarkPanelTest : public MarkFolder {
 protected:
  static constexpr RectF kShelfRect{500, 20, 800, 600};

  MarkPanelTest() : window(clock.Clock()) { window.Root()->SetFrame(RectF{0, 0, 800, 600}); }

  void SetUp() override {
    MarkFolder::SetUp();
    InstallDrawingResources();
    ApplyUiPalette(0);
    MarkEditState::Instance().Reset();
    SetKeyModifierSource([this] { return keys; });
    MainChart().SetWorldExtent(RectD{-Viewport::kWorldHalf, -Viewport::kWorldHalf, Viewport::kWorldHalf,
                                     Viewport::kWorldHalf});
    MainChart().SetSize(400, 300);
    MainChart().FitMapRect(RectD{0, 0, 4000, 3000}, 1.0);
    shelf = new uiShelf(201);
    UiTest::PlaceAt(shelf, kShelfRect);
    ASSERT_TRUE(window.Root()->AddChild(shelf));
    window.Layout();
  }
  void TearDown() override {
    window.RemoveView(0, true);
    SetKeyModifierSource(nullptr);
    MarkEditState::Instance().Reset();
    MarkFolder::TearDown();
  }

  void Tick(int64_t ms = 10) {
    clock.Advance(ms);
    window.Tick();
  }
  // A click at a window point, and the end of the double-click wait.
  void ClickAt(PointF p) {
    window.OnDown(p.x, p.y);
    window.OnUp(p.x, p.y);
    Tick(600);
  }
  void ClickView(uiPack& pack, int32_t id) { ClickAt(CentreOf(WindowRectOf(pack, id))); }
  void ClickRow(uiList* list, int32_t row) {
    const RectF r = RowRect(list, row);
    ASSERT_GT(r.Width(), 0) << "row " << row << " not shown";
    ClickAt(CentreOf(r));
  }
  // Shows the block on the shelf and lays the window out.
  void Shelve(uiBlock* block) {
    ASSERT_TRUE(shelf->GetModel()->Append(block));
    shelf->Reload();
    window.Layout();
  }
  // The types of the shelf's blocks, in order.
  std::vector<int32_t> ShelfTypes() const {
    std::vector<int32_t> out;
    for (uiBlock* b : shelf->GetModel()->Blocks()) out.push_back(b->TypeId());
    return out;
  }
  // The text of the toast on screen; empty when none is shown.
  std::string ToastText() {
    Tick();
    return UiTest::ShownToastText(window);
  }

  // Paints the window into pictures/<name>.png under the build folder.
  std::string Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
    return UiTest::PicturePath(name);
  }

  // A stored mark of the kind with the vertices (metres) and style.
  static int32_t StoreMark(uint8_t kind, const std::string& style, const std::vector<PointD>& metres,
                           int32_t type = kMarkTypeFree, const std::string& name = "m", double radiusCm = 0) {
    UserMark m;
    m.kind = kind;
    m.markName = name;
    m.markType = type;
    const int32_t id = UserMarkStore::Instance().Add(m, &style);
    EXPECT_GT(id, 0);
    std::vector<PointI> cm;
    for (const PointD& p : metres) cm.push_back(PointToCentimetres(p.x, p.y));
    if (!cm.empty()) {
      EXPECT_TRUE(UserMarkStore::Instance().UpdateGeometry(id, cm, radiusCm));
    }
    return id;
  }
  static void FailWrites() {
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END");
  }
  static void FailDeletes() {
    Exec("CREATE TRIGGER faildel BEFORE DELETE ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END");
  }

  UiTest::FakeClock clock;
  uiWindow window;
  uiShelf* shelf = nullptr;
  KeyModifiers keys;
};

}  // namespace Vantir::MarksTest
