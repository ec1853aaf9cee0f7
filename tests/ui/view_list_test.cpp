// The view list: item lengths by rule, packs made once and reused while scrolling, empty items,
// taking the items back, and the list deleting the views it owns.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UiTest {
namespace {

// A view that fills with one colour and counts its deletion.
class CountedView : public uiView {
 public:
  CountedView(Color color, int* deletions) : deletions_(deletions) { onDraw = FillWith(color); }
  ~CountedView() override {
    if (deletions_) ++*deletions_;
  }

 private:
  int* deletions_;
};

class ViewListTest : public WindowTest {
 protected:
  // The layout runs before the list is handed out, since the number of packs a reload shows
  // depends on the height of the list's frame.
  uiViewList* AddViewList(const RectF& r) {
    auto* list = Add<uiViewList>(r);
    window.Layout();
    return list;
  }
  uiView* NewView(Color c = Color{0, 0, 200, 255}) { return new CountedView(c, &deletions); }
  int deletions = 0;
};

TEST_F(ViewListTest, MixedMillimetreAndPixelLengthsGiveTheItemStarts) {
  uiViewList* list = AddViewList(RectF{100, 50, 400, 350});
  list->items.push_back({NewView(), LayoutLength::Mm(10)});
  list->items.push_back({NewView(), LayoutLength::Px(20)});
  list->items.push_back({NewView(), [](float mmPerPixel) { return 8 / mmPerPixel; }});
  list->Reload();
  // At the default 0.2 mm per pixel, 10 mm take 10 / 0.2 = 50 pixels, the second item 20 and the
  // rule 8 / 0.2 = 40, so the items start at 0, 50 and 70 and end at 110.
  EXPECT_FLOAT_EQ(list->ItemOffset(0), 0);
  EXPECT_FLOAT_EQ(list->ItemOffset(1), 50);
  EXPECT_FLOAT_EQ(list->ItemOffset(2), 70);
  EXPECT_FLOAT_EQ(list->ContentLength(), 110);

  window.SetUnitScale(0.25f);
  // The reload works the rules out again at the new scale: 10 / 0.25 = 40 and 8 / 0.25 = 32, while
  // the pixel length stays 20.
  list->Reload();
  EXPECT_FLOAT_EQ(list->ContentLength(), 40 + 20 + 32);
}

TEST_F(ViewListTest, ItemsAreDrawnInTheirPacksAndThePacksAreReusedAfterScrolling) {
  const Color colors[] = {{200, 0, 0, 255}, {0, 150, 0, 255}, {0, 0, 200, 255}};
  uiViewList* list = AddViewList(RectF{100, 50, 400, 150});
  for (int i = 0; i < 30; ++i) list->items.push_back({NewView(colors[i % 3]), LayoutLength::Px(20)});
  list->Reload();
  // The list is 100 pixels high and the items 20, so items 0 to 4 fill it exactly.
  ASSERT_EQ(list->VisiblePacks().size(), 5u);
  uiPack* first = list->VisiblePacks()[0];
  uiView* firstView = list->ItemViews(0)[0];
  EXPECT_EQ(firstView->GetPack(), first);
  EXPECT_FLOAT_EQ(firstView->Frame().Width(), 300) << "a view without anchors fills its item";

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  // The list starts at y 50, so 55 lies in item 0, 75 in item 1 and 145 in item 4, whose colour
  // index is 4 % 3 = 1.
  EXPECT_EQ(img.At(200, 55), colors[0]);
  EXPECT_EQ(img.At(200, 75), colors[1]);
  EXPECT_EQ(img.At(200, 145), colors[1]);  // item 4

  // Offset 300 shows items from 15 on, none of the first five, so the pack of item 0 has to leave
  // the view and return.
  list->SetScrollOffset(300, false);
  list->SetScrollOffset(0, false);
  EXPECT_EQ(list->VisiblePacks()[0], first) << "the cached pack comes back";
  EXPECT_EQ(firstView->GetPack(), first);
  EXPECT_EQ(deletions, 0);
}

TEST_F(ViewListTest, ItemWithoutViewsEndsTheVisibleRun) {
  uiViewList* list = AddViewList(RectF{100, 50, 400, 150});
  uiView* c = NewView();
  list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->items.push_back({std::vector<uiView*>{}, LayoutLength::Px(30)});
  list->items.push_back({c, LayoutLength::Px(30)});
  // A null view makes an item as empty as a vector without views: at offset 60 it ends the run
  // right after `c`.
  list->items.push_back({static_cast<uiView*>(nullptr), LayoutLength::Px(30)});
  list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->Reload();
  EXPECT_EQ(list->VisiblePacks().size(), 1u) << "nothing from the empty item on";
  list->SetScrollOffset(60, false);
  ASSERT_EQ(list->VisiblePacks().size(), 1u);
  EXPECT_EQ(list->VisiblePacks()[0], c->GetPack());
}

TEST_F(ViewListTest, GroupsOfViewsAreFoundByAnyOfTheirViews) {
  uiViewList* list = AddViewList(RectF{100, 50, 400, 350});
  uiView* a = NewView();
  uiView* b = NewView();
  uiView* c = NewView();
  list->items.push_back({a, LayoutLength::Px(30)});
  list->items.push_back({std::vector<uiView*>{b, c}, LayoutLength::Px(30)});
  list->Reload();
  EXPECT_EQ(list->ItemViews(1), (std::vector<uiView*>{b, c}));
  EXPECT_TRUE(list->ItemViews(2).empty());
  EXPECT_EQ(list->IndexOfView(c), 1);
  // The list is a view as well but belongs to none of its items, hence -1.
  EXPECT_EQ(list->IndexOfView(list), -1);
  EXPECT_EQ(b->GetPack(), c->GetPack());

  auto* stranger = NewView();
  EXPECT_FALSE(list->SetItemSize(stranger, LayoutLength::Px(99)));
  EXPECT_FLOAT_EQ(list->ContentLength(), 60);
  // Any view of a group stands for the whole item: `c` changes item 1 from 30 to 50, and the
  // reload turns the total into 30 + 50 = 80.
  EXPECT_TRUE(list->SetItemSize(c, LayoutLength::Px(50)));
  EXPECT_FLOAT_EQ(list->ContentLength(), 60) << "no reload yet";
  list->Reload();
  EXPECT_FLOAT_EQ(list->ContentLength(), 80);
  delete stranger;
}

TEST_F(ViewListTest, TakenViewsStayInTheirPacksUntilTheNextReload) {
  uiViewList* list = AddViewList(RectF{100, 50, 400, 350});
  for (int i = 0; i < 3; ++i) list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->Reload();
  std::vector<uiView*> taken = list->TakeItems();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(list->GetItemCount(), 0);
  // The packs still hold the views though the item list is empty, so whoever takes views must
  // reload before deleting them.
  EXPECT_NE(taken[0]->GetPack(), nullptr);
  list->Reload();
  for (uiView* v : taken) EXPECT_EQ(v->GetPack(), nullptr);
  EXPECT_TRUE(list->VisiblePacks().empty());
  for (uiView* v : taken) delete v;
  EXPECT_EQ(deletions, 3);

  // Taken inside a handler: the list reloads at the next tick and deletes them then.
  for (int i = 0; i < 2; ++i) list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->Reload();
  std::vector<uiView*> more = list->TakeItems();
  list->ReloadLater(more);
  EXPECT_EQ(deletions, 3);
  Tick();
  EXPECT_EQ(deletions, 5);
}

TEST_F(ViewListTest, DestroyingTheListDeletesItsViewsShownOrNot) {
  uiViewList* list = AddViewList(RectF{100, 50, 400, 150});
  for (int i = 0; i < 20; ++i) list->items.push_back({NewView(), LayoutLength::Px(30)});
  list->Reload();
  list->SetScrollOffset(200, false);  // some packs cached, some shown, most never made
  // At offset 200 the frame covers roughly items 6 to 9, so a count of 20 shows that views which
  // never had a pack are deleted as well.
  window.RemoveView(list->Id(), true);
  EXPECT_EQ(deletions, 20);
}

}  // namespace
}  // namespace Vantir::UiTest
