// Toasts: the first show creates the overlay at the bottom centre with its padding, a second show
// restarts the time, the duration collapses it, a toast that keeps its time holds later ones back
// (those that keep theirs too, in turn), hide and negative durations, the font size at another
// scale, and requests from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/wait_for.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {
namespace {

using ToastTest = WindowTest;

uiToast* ToastOf(uiWindow& w) { return static_cast<uiToast*>(w.FindView(kToastId)); }

TEST_F(ToastTest, FirstShowPlacesALightTextOnADarkBoxAboveTheBottom) {
  window.ShowToastText("已保存 saved", 3000);
  EXPECT_EQ(ToastOf(window), nullptr);  // carried out by the tick
  Tick();
  uiToast* t = ToastOf(window);
  ASSERT_NE(t, nullptr);
  const RectF f = t->Frame();
  EXPECT_GT(t->TextWidth(), 0);
  EXPECT_NEAR(f.Width(), t->TextWidth() + 15, 1e-3);  // 3 mm at 0.2 mm per px
  EXPECT_NEAR(f.Height(), t->TextHeight() + 15, 1e-3);
  EXPECT_NEAR(f.Center().x, 400, 1e-3);
  EXPECT_NEAR(f.bottom, 600 - 60, 1e-3);  // 12 mm above the bottom

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color box = img.At(static_cast<int>(f.left) + 2, static_cast<int>(f.top) + 2);
  EXPECT_LT(box.r, 100);  // (48, 48, 48, 208) over white
  bool lightText = false;
  for (int x = static_cast<int>(f.left); x < f.right && !lightText; ++x) {
    for (int y = static_cast<int>(f.top); y < f.bottom; ++y) lightText |= img.At(x, y).r > 200;
  }
  EXPECT_TRUE(lightText);
}

TEST_F(ToastTest, SecondShowRestartsTheTimeAndTheDurationCollapsesIt) {
  window.ShowToastText("one", 3000);
  Tick();
  Tick(2000);
  window.ShowToastText("two", 3000);
  Tick();
  uiToast* t = ToastOf(window);
  EXPECT_EQ(t->ShownSpec().text, "two");
  Tick(2990);  // 2990 ms after the second show
  EXPECT_EQ(t->visibility, uiView::kShown);
  window.TakeDirtyFlag();
  Tick(10);
  EXPECT_EQ(t->visibility, uiView::kCollapsed);
  EXPECT_FLOAT_EQ(t->Frame().Width(), 0);
  EXPECT_TRUE(window.TakeDirtyFlag());
}

// A toast that keeps its time (a fault the operator must read) is not cut short by the toasts asked
// after it: its time runs from its first paint (a start-up can take seconds to paint the first
// frame), and the latest of the toasts asked meanwhile shows when it is over. A hide still hides it.
TEST_F(ToastTest, AToastThatKeepsItsTimeMakesLaterOnesWait) {
  CanvasImage img(800, 600);
  uiToastSpec notice;
  notice.text = "cells.cat";
  notice.keepsItsTime = true;
  window.ShowToast(notice, 3000);
  Tick();
  uiToast* t = ToastOf(window);
  ASSERT_NE(t, nullptr);
  window.ShowToastText("one", 3000);
  Tick(5000);  // not painted yet: its time has not begun
  EXPECT_EQ(t->ShownSpec().text, "cells.cat");
  EXPECT_EQ(t->visibility, uiView::kShown);
  window.Paint(&img.canvas);
  window.ShowToastText("two", 3000);
  Tick(2990);
  EXPECT_EQ(t->ShownSpec().text, "cells.cat");
  EXPECT_EQ(t->visibility, uiView::kShown);
  Tick(10);
  EXPECT_EQ(t->ShownSpec().text, "two");
  EXPECT_EQ(t->visibility, uiView::kShown);
  Tick(2990);
  EXPECT_EQ(t->visibility, uiView::kShown);  // the waiting toast gets its own whole time
  Tick(10);
  EXPECT_EQ(t->visibility, uiView::kCollapsed);

  // A notice asked in the same tick as an ordinary toast, before or after it, comes first.
  window.ShowToastText("five", 3000);
  window.ShowToast(notice, 3000);
  window.ShowToastText("six", 3000);
  Tick();
  EXPECT_EQ(t->ShownSpec().text, "cells.cat");
  window.Paint(&img.canvas);
  Tick(3000);
  EXPECT_EQ(t->ShownSpec().text, "six");

  window.ShowToast(notice, 3000);
  Tick();
  window.HideToast();
  Tick();
  EXPECT_EQ(t->visibility, uiView::kCollapsed);
  // An ordinary toast is replaced at once, as before.
  window.ShowToastText("three", 3000);
  Tick();
  window.ShowToastText("four", 3000);
  Tick();
  EXPECT_EQ(t->ShownSpec().text, "four");
}

// Two faults found together (a damaged settings store and a damaged chart catalogue at start-up):
// the second waits for the first's whole time instead of replacing it, and an ordinary toast waits
// behind both; a hide takes off the one on screen and the next comes up.
TEST_F(ToastTest, ToastsThatKeepTheirTimeAreEachShownInTurn) {
  CanvasImage img(800, 600);
  uiToastSpec first, second, third;
  first.text = ".vantir.cfg";
  second.text = "cells.cat";
  third.text = "global.smc";
  for (uiToastSpec* spec : {&first, &second, &third}) spec->keepsItsTime = true;
  window.ShowToast(first, 3000);
  window.ShowToast(second, 3000);
  window.ShowToastText("ordinary", 3000);
  Tick();
  uiToast* t = ToastOf(window);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ShownSpec().text, ".vantir.cfg");
  window.Paint(&img.canvas);
  Tick(2990);
  EXPECT_EQ(t->ShownSpec().text, ".vantir.cfg");
  Tick(10);
  EXPECT_EQ(t->ShownSpec().text, "cells.cat");
  Tick(5000);  // not painted yet: its time has not begun
  EXPECT_EQ(t->ShownSpec().text, "cells.cat");
  window.Paint(&img.canvas);
  Tick(3000);
  EXPECT_EQ(t->ShownSpec().text, "ordinary");
  EXPECT_EQ(t->visibility, uiView::kShown);

  window.ShowToast(first, 3000);
  window.ShowToast(third, 3000);
  Tick();
  EXPECT_EQ(t->ShownSpec().text, ".vantir.cfg");
  window.HideToast();
  Tick();
  EXPECT_EQ(t->visibility, uiView::kCollapsed);
  Tick();
  EXPECT_EQ(t->ShownSpec().text, "global.smc");
  EXPECT_EQ(t->visibility, uiView::kShown);
}

TEST_F(ToastTest, HideNegativeDurationAndZeroDuration) {
  window.HideToast();
  Tick();
  EXPECT_EQ(ToastOf(window), nullptr);
  window.ShowToastText("x", -1);
  Tick();
  EXPECT_EQ(ToastOf(window), nullptr);
  window.ShowToastText("stays", 0);
  Tick();
  Tick(100000);
  ASSERT_NE(ToastOf(window), nullptr);
  EXPECT_EQ(ToastOf(window)->visibility, uiView::kShown);
  window.HideToast();
  Tick();
  EXPECT_EQ(ToastOf(window)->visibility, uiView::kCollapsed);
}

TEST_F(ToastTest, FontSizeFollowsTheWindowScale) {
  window.SetUnitScale(0.1f);
  window.ShowToastText("Hg", 1000);
  Tick();
  const float h01 = ToastOf(window)->TextHeight();
  window.SetUnitScale(0.2f);
  window.ShowToastText("Hg", 1000);
  Tick();
  const float h02 = ToastOf(window)->TextHeight();
  EXPECT_NEAR(h01 / h02, 2.0f, 0.2f);  // 28 px against 14 px text
}

// Every tick takes a request made since the tick before, so the ticks and the requests overlap
// throughout, however the threads are scheduled.
TEST_F(ToastTest, RequestsFromManyThreadsNeverShowAHalfCopiedSpec) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> requests{0};
  std::vector<std::thread> threads;
  struct Joiner {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Joiner() {
      stop = true;
      for (auto& th : threads) th.join();
    }
  } joiner{stop, threads};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([this, i, &stop, &requests] {
      const std::string text(40, static_cast<char>('a' + i));
      while (!stop.load()) {
        window.ShowToast(text, 3.0f + i, Color{250, 250, 250, 255}, Color{48, 48, 48, 208},
                         PointAnchor(0.5f, LayoutRef(0, 0.5f)), PointAnchor(1, LayoutRef(0, 1)), 1000 + i);
        ++requests;
      }
    });
  }
  int shown = 0;
  for (int n = 0; n < 200; ++n) {
    const uint64_t before = requests.load();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return requests.load() > before; })) << "tick " << n;
    Tick(1);
    if (uiToast* t = ToastOf(window)) {
      ++shown;
      const std::string& s = t->ShownSpec().text;
      ASSERT_EQ(s.size(), 40u);
      const int i = s[0] - 'a';
      EXPECT_EQ(s, std::string(40, s[0]));
      EXPECT_FLOAT_EQ(t->ShownSpec().fontSize, 3.0f + i);  // spec and text from one request
      EXPECT_EQ(t->duration, 1000u + i);
    }
  }
  EXPECT_EQ(shown, 200);
}

}  // namespace
}  // namespace Vantir::UiTest
