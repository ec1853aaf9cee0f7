// The tab header: its id is drawn at attachment like any view's, the tabs split the width and the
// bar marks the selected one, clicks select and report (again for the selected tab), code changes
// report nothing, and the selected title can be rewritten.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/tab_header.h"

namespace Vantir::UiTest {
namespace {

class TabHeaderTest : public WindowTest {
 protected:
  uiTabHeader* AddHeader(const RectF& r, std::vector<std::string> titles) {
    auto* h = Add<uiTabHeader>(r);
    for (const std::string& t : titles) h->AddTab(t);
    EXPECT_TRUE(h->Build());
    EXPECT_EQ(window.Layout(), 0);
    h->tabChanged = [this](int32_t i) { changes.push_back(i); };
    return h;
  }
  bool BarIsAccentAt(int x, int y) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    const Color c = img.At(x, y);
    return c.r == 255 && c.g == 139 && c.b == 0;
  }

  std::vector<int32_t> changes;
};

TEST_F(TabHeaderTest, IdsAreDrawnLikeEveryOtherViewsAndTheBuildNeedsAPack) {
  std::set<int32_t> ids;
  for (int i = 0; i < 20; ++i) {
    auto* h = Add<uiTabHeader>(RectF{0, float(i * 20), 400, float(i * 20 + 20)});
    ASSERT_GT(h->Id(), 0);
    ASSERT_LE(h->Id(), kMaxDrawnId);
    EXPECT_EQ(window.FindView(h->Id()), h);
    ids.insert(h->Id());
  }
  EXPECT_EQ(ids.size(), 20u);

  uiTabHeader loose;
  loose.AddTab("x");
  EXPECT_FALSE(loose.Build());
}

TEST_F(TabHeaderTest, TwoTabsSplitTheWidthAndTheBarMarksTheSelectedHalf) {
  // 400 x 60 px at (100, 100): the bar is the bottom 1.5 mm (7.5 px), its top 0.5 mm a line.
  auto* h = AddHeader(RectF{100, 100, 500, 160}, {"2026-12-10", "08:30"});
  ASSERT_EQ(h->ChildCount(), 3);
  const RectF left = h->ChildAt(1)->Frame(), right = h->ChildAt(2)->Frame();
  EXPECT_FLOAT_EQ(left.left, 100);
  EXPECT_FLOAT_EQ(left.right, 300);
  EXPECT_FLOAT_EQ(right.left, 300);
  EXPECT_FLOAT_EQ(right.right, 500);
  EXPECT_FLOAT_EQ(left.top, 100);
  EXPECT_FLOAT_EQ(left.bottom, 152.5f);

  EXPECT_TRUE(BarIsAccentAt(200, 158));   // the selected segment, full bar height
  EXPECT_FALSE(BarIsAccentAt(400, 158));  // the bar's line only at its top 0.5 mm
  EXPECT_TRUE(BarIsAccentAt(400, 153));
  Click(400, 120);
  Tick(600);
  EXPECT_EQ(h->GetSelected(), 1);
  EXPECT_TRUE(BarIsAccentAt(400, 158));
  EXPECT_FALSE(BarIsAccentAt(200, 158));
  Click(400, 120);
  Tick(600);
  EXPECT_EQ(changes, (std::vector<int32_t>{1, 1}));

  h->selected = 0;  // from code: nothing reported
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_TRUE(BarIsAccentAt(200, 158));
}

TEST_F(TabHeaderTest, SetCurrentTitleRewritesOnlyTheSelectedTitle) {
  Add(RectF{0, 0, 800, 600})->onDraw = FillWith(Color{0, 0, 0, 255});  // the titles are white
  auto* h = AddHeader(RectF{100, 100, 500, 160}, {"a", "b", "c"});
  h->SetCurrentTitle("A");
  EXPECT_EQ(h->GetTitles(), (std::vector<std::string>{"A", "b", "c"}));
  h->selected = 2;
  h->SetCurrentTitle("C");
  h->selected = 7;  // out of range: nothing to rewrite
  h->SetCurrentTitle("?");
  EXPECT_EQ(h->GetTitles(), (std::vector<std::string>{"A", "b", "C"}));

  // Each title is drawn light in the middle of its own tab.
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  auto light = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
      for (int y = 100; y < 150; ++y) n += img.At(x, y).r > 150;
    }
    return n;
  };
  EXPECT_GT(light(150, 185), 10);
  EXPECT_EQ(light(100, 140), 0);
  EXPECT_GT(light(415, 450), 10);
}

}  // namespace
}  // namespace Vantir::UiTest
