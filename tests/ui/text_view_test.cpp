// The toolkit's text label: literal texts, texts from a callable read at every draw and text keys
// (a key shows nothing while the table has no text for it, a doubled at sign shows as written),
// the pressed and hover fills, the circle shape and the border, probed in pixels.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "tests/support/colours.h"
#include "ui/widgets/text_view.h"

namespace Vantir::UiTest {
namespace {

constexpr Color kBlue{0, 0, 255, 255};
using TestSupport::kRed;
constexpr Color kGreen{0, 255, 0, 255};
constexpr RectF kLabel{100, 100, 300, 140};

class TextViewTest : public WindowTest {
 protected:
  uiTextView* AddLabel(const RectF& r = kLabel) {
    auto* t = Add<uiTextView>(r);
    EXPECT_EQ(window.Layout(), 0);
    return t;
  }
  std::unique_ptr<CanvasImage> Paint() {
    auto img = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&img->canvas);
    return img;
  }
  int Ink(const RectF& r = kLabel) {
    auto img = Paint();
    int n = 0;
    for (int y = int(r.top); y < r.bottom; ++y) {
      for (int x = int(r.left); x < r.right; ++x) n += img->At(x, y).r < 128;
    }
    return n;
  }
};

TEST_F(TextViewTest, LiteralsCallablesAndKeys) {
  auto* t = AddLabel();
  struct Case {
    const char* text;
    bool drawn;
  };
  const Case cases[] = {{"word", true}, {"@@word", true}, {"@word", false}, {"", false}, {"@", false}};
  for (const Case& c : cases) {
    t->text = std::string(c.text);
    EXPECT_EQ(Ink() > 0, c.drawn) << c.text;
  }
  int calls = 0;
  t->text = std::function<std::string()>([&calls] { return ++calls % 2 ? std::string("odd") : std::string(); });
  EXPECT_GT(Ink(), 0);
  EXPECT_EQ(Ink(), 0);
  EXPECT_EQ(calls, 2);

  TextTable()["word"]["en"] = "Word";  // a key with a text in another language only
  t->text = std::string("@word");
  EXPECT_GT(Ink(), 0);
  TextTable().clear();
}

TEST_F(TextViewTest, PressedAndHoverFillsReplaceTheBackground) {
  auto* t = AddLabel();
  t->onClick = [](uiView*, float, float) {};
  t->backgroundColor = kBlue;
  t->hoverBackgroundColor = kRed;
  EXPECT_EQ(Paint()->At(105, 105), kBlue);
  Click(700, 500);  // the mouse becomes known
  Tick(600);
  window.OnMove(200, 120);
  EXPECT_EQ(Paint()->At(105, 105), kRed);
  window.OnDown(200, 120);
  Tick(250);  // the pressed look comes 200 ms after the press
  EXPECT_EQ(Paint()->At(105, 105), kBlue);  // no pressed colour: the background, not the hover
  t->pressedBackgroundColor = kGreen;
  EXPECT_EQ(Paint()->At(105, 105), kGreen);
  window.OnUp(200, 120);
  Tick(600);
  EXPECT_EQ(Paint()->At(105, 105), kGreen);  // a click shows the pressed look once
  EXPECT_EQ(Paint()->At(105, 105), kRed);
}

TEST_F(TextViewTest, CircleOfTheSmallerSideAndItsBorder) {
  auto* t = AddLabel(RectF{100, 100, 300, 140});
  t->shape = uiTextView::kCircle;
  t->backgroundColor = kBlue;
  auto img = Paint();
  EXPECT_EQ(img->At(200, 120), kBlue);
  EXPECT_EQ(img->At(175, 120), (Color{255, 255, 255, 255}));  // outside the 40 px circle
  EXPECT_EQ(img->At(182, 102), (Color{255, 255, 255, 255}));
  t->shape = uiTextView::kRectangle;
  t->borderColor = kRed;
  t->borderWidthMm = 1;  // 5 px, half of it inside the frame
  img = Paint();
  EXPECT_EQ(img->At(101, 120), kRed);
  EXPECT_EQ(img->At(106, 120), kBlue);
}

TEST_F(TextViewTest, FontSizeInMillimetresOrAsAShareOfTheHeight) {
  auto* t = AddLabel(RectF{100, 100, 400, 200});
  t->text = std::string("HHHH");
  t->textColor = Color{0, 0, 0, 255};
  t->fontSize = 0.5f;
  const int half = Ink(RectF{100, 100, 400, 200});
  t->fontSizeInMm = true;
  t->fontSize = 5;  // 25 px at 0.2 mm per px: half of 0.5 x 100 px
  const int mm = Ink(RectF{100, 100, 400, 200});
  EXPECT_NEAR(double(mm) / half, 0.25, 0.1);  // ink grows with the square of the size
}

}  // namespace
}  // namespace Vantir::UiTest
