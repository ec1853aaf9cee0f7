// The ship search card in a root window: the search text highlighted in every field, a card with
// only a name, the hover light following the pointer one repaint late, and clicks anywhere on the
// card handing over its ship once.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/app_facade.h"
#include "panels/search_item_view.h"
#include "render/canvas/display_units.h"
#include "tests/panels/panel_fixture.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

using UI::SearchItemView;

constexpr RectF kCard{100, 100, 500, 170};  // 80 x 14 mm

class SearchItemViewTest : public WindowTest {
 protected:
  SearchItemViewTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
  }
  ~SearchItemViewTest() override { SetSearchText(""); }

  static void SetSearchText(const std::string& text) {
    std::vector<std::string> found;
    RunShipSearch(text, &found);
  }
  SearchItemView* AddCard(const OP::SearchItem& item) {
    auto* card = new SearchItemView(item);
    PlaceAt(card, kCard);
    EXPECT_TRUE(window.Root()->AddChild(card));
    window.Layout();
    return card;
  }
  // Pixels in the window rectangle that satisfy the test.
  template <typename Test>
  int Count(CanvasImage& img, const RectF& r, Test test) {
    int n = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) n += test(img.At(x, y));
    }
    return n;
  }
  static bool IsRed(Color c) { return c.r > 200 && c.g < 80 && c.b < 80; }
  static bool IsLight(Color c) { return c.r > 150 && c.g > 150 && c.b > 150; }
  // The upper half (name), and the three columns of the lower half, in window pixels.
  static RectF NameRect() { return RectF{kCard.left, kCard.top, kCard.right, kCard.top + 34}; }
  static RectF Column(int i) {
    const float inner = kCard.Width() - 15;  // 1.5 mm margins on both sides
    const float left = kCard.left + 7.5f;
    const float edges[4] = {0, 0.35f, 0.7f, 1};
    return RectF{left + inner * edges[i], kCard.top + 40, left + inner * edges[i + 1], kCard.bottom};
  }
};

TEST_F(SearchItemViewTest, TheSearchTextIsHighlightedInEveryFieldOfCardsBuiltAfterIt) {
  SetSearchText("12");
  AddCard(Ship(412000001, "HAI 12 HAO", 9120012, "BQ12"));
  SetSearchText("ZZ");  // a later search text does not change a built card
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_GT(Count(img, NameRect(), IsRed), 10);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Count(img, Column(i), IsRed), 10);
  }
  EXPECT_TRUE(UiTest::WritePicture(window, "search_item_view"));

  // A card built under another search text highlights nothing.
  window.RemoveView(0, true);
  AddCard(Ship(412000001, "HAI 12 HAO", 9120012, "BQ12"));
  window.Paint(&img.canvas);
  EXPECT_EQ(Count(img, kCard, IsRed), 0);
}

TEST_F(SearchItemViewTest, ACardWithOnlyANameShowsNothingBelowTheSeparator) {
  AddCard(Ship(INT_MAX, "ONLY NAME", INT_MAX, ""));
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_GT(Count(img, NameRect(), IsLight), 20);
  // The separator: a light grey line 0.5 mm high under the name.
  EXPECT_GT(Count(img, RectF{kCard.left + 10, kCard.top + 35, kCard.right - 10, kCard.top + 37.5f}, IsLight), 300);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Count(img, Column(i), IsLight), 0) << i;

  // An IMO of 0 is AIS's "not available": no "imo：0", the column stays empty.
  window.RemoveView(0, true);
  AddCard(Ship(7, "NO IMO", 0, "C"));
  CanvasImage noImo(800, 600);
  window.Paint(&noImo.canvas);
  EXPECT_GT(Count(noImo, Column(0), IsLight), 10);
  EXPECT_EQ(Count(noImo, Column(1), IsLight), 0);
  EXPECT_GT(Count(noImo, Column(2), IsLight), 10);

  // The same card with numbers shows them (and their prefixes) in each column.
  window.RemoveView(0, true);
  AddCard(Ship(7, "N", 8, "C"));
  window.Paint(&img.canvas);
  for (int i = 0; i < 3; ++i) EXPECT_GT(Count(img, Column(i), IsLight), 10) << i;
}

TEST_F(SearchItemViewTest, HoverLightsTheCardAtTheNextRepaint) {
  SearchItemView* card = AddCard(Ship(1, "A", 2, "B"));
  // A margin pixel inside the rounded corners and clear of the text, on a fresh white image.
  auto background = [&] {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(static_cast<int>(kCard.left) + 3, static_cast<int>(kCard.bottom) - 25);
  };
  const Color plain = background();
  EXPECT_GT(plain.r, plain.b);  // the panel's brown over white

  window.OnMove(300, 160);
  Tick();
  EXPECT_EQ(background(), plain);  // the overlay learns of the hover while this frame is drawn
  EXPECT_TRUE(card->IsHot());
  const Color hot = background();
  EXPECT_GT(hot.b, 180);
  EXPECT_LT(hot.r, 60);

  window.OnMove(700, 500);
  Tick();
  background();
  EXPECT_FALSE(card->IsHot());
  EXPECT_EQ(background(), plain);
}

TEST_F(SearchItemViewTest, AClickAnywhereOnTheCardHandsOverItsShipOnce) {
  SearchItemView* card = AddCard(Ship(412000001, "远洋一号", 9123456, "BQAB"));
  Click(300, 120);  // on the name
  Tick(600);
  EXPECT_TRUE(card->Item().IsValid());  // without a callback the click is taken and dropped

  std::vector<OP::SearchItem> picked;
  card->OnItemClicked = [&picked](OP::SearchItem item) { picked.push_back(std::move(item)); };
  for (const PointF p : {PointF{300, 120}, PointF{102, 102}, PointF{498, 168}, PointF{150, 160}}) {
    SCOPED_TRACE(p.x);
    picked.clear();
    Click(p.x, p.y);
    Tick(600);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].mmsi, 412000001);
    EXPECT_EQ(picked[0].name, "远洋一号");
    EXPECT_EQ(picked[0].imo, 9123456);
    EXPECT_EQ(picked[0].callSign, "BQAB");
  }
}

}  // namespace
}  // namespace Vantir::UiTest
