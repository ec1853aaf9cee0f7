// The pick-one group in a root window: built once, its buttons under the list, choosing and
// dismissing with the group's id (also when the host deletes the group from the callable),
// selecting and scrolling by value.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/forms/selection_view.h"

namespace Vantir::UiTest {
namespace {

using UI::SelectionView;

// Serves both as the view id for finding and removing the group and as the id its callables
// report.
constexpr int32_t kGroupId = 217;

// Seven doubling speeds, 1x to 64x, so the index is the power of two: 4 is item 2, 8 is item 3 and
// 64 is item 6. A value such as 3 matches none.
std::vector<OP::SelectionItem> Speeds() {
  std::vector<OP::SelectionItem> items;
  for (int v = 1; v <= 64; v *= 2) items.emplace_back(std::to_string(v) + "x", static_cast<float>(v));
  return items;
}

class SelectionViewTest : public WindowTest {
 protected:
  // The group at (100, 100)-(300, 215): a 80 px list (two and a half rows) over 35 px buttons.
  SelectionView* AddGroup(std::vector<OP::SelectionItem> items) {
    auto* g = Add<SelectionView>(RectF{100, 100, 300, 215}, nullptr, kGroupId);
    // Build comes before SetItems because the items go into the list that Build creates; without a
    // list SetItems does nothing.
    g->Build();
    g->SetItems(std::move(items));
    window.Layout();
    Tick();
    return g;
  }
  void ClickCentre(uiView* v) {
    // The centre is read before the click and the view is not touched afterwards, since a callable
    // may remove the group and its buttons during the click.
    const PointF c = v->Frame().Center();
    Click(c.x, c.y);
    Tick(600);
  }
};

TEST_F(SelectionViewTest, BuildsItsListAndButtonsOnceWithCancelLeftAndOkRight) {
  SelectionView* g = AddGroup(Speeds());
  ASSERT_NE(g->ListView, nullptr);
  ASSERT_NE(g->OkView, nullptr);
  ASSERT_NE(g->CancelView, nullptr);
  EXPECT_EQ(g->ChildCount(), 3);
  // A second Build must not add another list or another pair of buttons.
  g->Build();
  EXPECT_EQ(g->ChildCount(), 3);

  const RectF list = g->ListView->Frame(), cancel = g->CancelView->Frame(), ok = g->OkView->Frame();
  auto expectRect = [](const RectF& got, const RectF& want) {
    EXPECT_NEAR(got.left, want.left, 0.01);
    EXPECT_NEAR(got.top, want.top, 0.01);
    EXPECT_NEAR(got.right, want.right, 0.01);
    EXPECT_NEAR(got.bottom, want.bottom, 0.01);
  };
  // The group is 115 px high: the buttons take the lower 35 and leave 80 for the list. They split
  // the 200 px width evenly.
  expectRect(list, RectF{100, 100, 300, 180});
  expectRect(cancel, RectF{100, 180, 200, 215});
  expectRect(ok, RectF{200, 180, 300, 215});
  EXPECT_EQ(g->OkView->Text, "确定");
  EXPECT_EQ(g->CancelView->Text, "取消");

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  // A corner of the cancel button, away from its text.
  const Color button = img.At(105, 212);  // purple over white
  EXPECT_GT(button.b, button.g);
  EXPECT_GT(button.r, 80);
  EXPECT_LT(button.g, 110);
  EXPECT_TRUE(UiTest::WritePicture(window, "selection_view"));
}

TEST_F(SelectionViewTest, SelectValueSelectsWithinTheToleranceButScrollsOnlyToAnExactMatch) {
  SelectionView* g = AddGroup(Speeds());
  UI::uiSelectionModel& model = g->ListView->Model();
  g->SelectValue(3);
  EXPECT_EQ(model.Selected, -1);
  EXPECT_FLOAT_EQ(g->ListView->Offset(), 0);

  g->SelectValue(64);
  EXPECT_EQ(model.Selected, 6);
  // The last row cannot be brought to the top of the list, so the scroll stops at its maximum.
  EXPECT_FLOAT_EQ(g->ListView->Offset(), g->ListView->MaxOffset());
  EXPECT_GT(g->ListView->MaxOffset(), 0);

  g->SelectValue(3);  // no match keeps the selection and the scroll
  EXPECT_EQ(model.Selected, 6);
  EXPECT_FLOAT_EQ(g->ListView->Offset(), g->ListView->MaxOffset());

  // Resets the scroll but not the selection, so that the next calls show which of the two each one
  // changes.
  g->ListView->SetScrollOffset(0, true);
  // Floats near 4 are about 4.8e-7 apart, so this literal is stored as the next float above 4: a
  // different value, yet inside the tolerance. The row is selected and the scroll stays at 0.
  g->SelectValue(4.0000005f);  // within 1e-6 of 4 but not 4
  EXPECT_EQ(model.Selected, 2);
  EXPECT_FLOAT_EQ(g->ListView->Offset(), 0);
  g->SelectValue(4);
  EXPECT_FLOAT_EQ(g->ListView->Offset(), g->ListView->ItemOffset(2));
}

TEST_F(SelectionViewTest, OkReportsTheSelectedItemOrTheEmptyOneAndCancelReportsTheId) {
  SelectionView* g = AddGroup(Speeds());
  std::vector<std::pair<uint32_t, OP::SelectionItem>> chosen;
  std::vector<uint32_t> dismissed;
  g->OnChosen = [&chosen](uint32_t id, OP::SelectionItem item) { chosen.emplace_back(id, item); };
  g->OnDismissed = [&dismissed](uint32_t id) { dismissed.push_back(id); };

  // Nothing is selected yet, and OK still reports, with an empty label and the value 0.
  ClickCentre(g->OkView);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].first, static_cast<uint32_t>(kGroupId));
  EXPECT_EQ(chosen[0].second.Label, "");
  EXPECT_FLOAT_EQ(chosen[0].second.Value, 0);

  g->SelectValue(8);
  ClickCentre(g->OkView);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1].second.Label, "8x");
  EXPECT_FLOAT_EQ(chosen[1].second.Value, 8);

  ClickCentre(g->CancelView);
  EXPECT_EQ(dismissed, (std::vector<uint32_t>{kGroupId}));
  // 8x is still selected at this point, yet cancelling must not report it as chosen.
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(SelectionViewTest, HostMayRemoveTheGroupFromEitherCallable) {
  // The second pass adds a new group under the same id, which relies on the first one being gone.
  for (bool viaOk : {true, false}) {
    SCOPED_TRACE(viaOk);
    SelectionView* g = AddGroup(Speeds());
    int reports = 0;
    // Both callables hold copies of this lambda but share one counter through the reference, so a
    // click that reported twice would show as 2.
    auto remove = [this, &reports](uint32_t id) {
      ++reports;
      window.RemoveView(static_cast<int32_t>(id), true);
    };
    g->OnChosen = [remove](uint32_t id, OP::SelectionItem) { remove(id); };
    g->OnDismissed = remove;
    ClickCentre(viaOk ? g->OkView : g->CancelView);
    EXPECT_EQ(reports, 1);
    // Looked up by id, because the pointer g must not be used once the callable has removed the
    // group.
    EXPECT_EQ(window.FindView(kGroupId), nullptr);
  }
}

TEST_F(SelectionViewTest, WithoutAListEverythingIsANoOp) {
  // Neither built nor added to a window, so ListView stays null and each call has to return
  // without using it.
  SelectionView g(5);
  g.SetItems(Speeds());
  g.SelectValue(2);
  g.ScrollToValue(2);
  EXPECT_EQ(g.ListView, nullptr);
}

}  // namespace
}  // namespace Vantir::UiTest
