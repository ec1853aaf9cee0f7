// The application title bar: the small bar in the top right corner of the borderless main window
// with the side shelf's collapse arrow, the local date and time, the battery level and the
// minimise, full-screen and quit buttons. The shell adds it to the root pack first among the
// chrome and calls Build; the toolbar ends at its left edge and the side shelf hangs below it.
//
// UI thread only. The root pack owns the bar and its buttons. What the buttons do to the main
// window goes through MainWindowControls, which the program fills at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/core/ui_view.h"

namespace Vantir::UI {

// The main window's operations behind the title bar's buttons. An empty callable does nothing.
struct MainWindowControls {
  std::function<void()> quit;                     // ends the main loop; the program shuts down in order
  std::function<void(bool windowed)> setFullScreen;  // false: borderless over the screen; true: captioned window
  std::function<void()> minimize;
};
void SetMainWindowControls(MainWindowControls controls);

// The clock text of the bar: local month, day and 24-hour time, "03-07 09:05".
std::string TitleClockText(int64_t unixSeconds);

class AppTitle : public uiGroup {
 public:
  // Child view ids.
  static constexpr int32_t kCloseId = 9;
  static constexpr int32_t kFullScreenId = 30;
  static constexpr int32_t kMinimizeId = 10;
  static constexpr int32_t kShelfArrowId = 13;
  // The bar's size; the side shelf below it is as wide.
  static constexpr float kWidthMm = 80;
  static constexpr float kHeightMm = 8;

  AppTitle();
  ~AppTitle() override = default;

  // Creates the four buttons; call once, after the bar has been added to its pack.
  void Build();

  bool FullScreen() const { return fullScreen_; }
  // Where the battery level comes from (the platform's by default); 255 means none.
  void SetBatterySource(std::function<int32_t()> source) { batterySource_ = std::move(source); }
  // Where the clock reads the time (the wall clock by default), Unix seconds. The bar looks at it
  // once a second and asks for a repaint when the minute it shows has passed, so the clock stays
  // right while nothing else repaints the window.
  void SetTimeSource(std::function<int64_t()> source) { timeSource_ = std::move(source); }

 private:
  uiView* AddButton(int32_t id, uiView* rightOf, uiDrawHandler draw, uiPointHandler click);
  void DrawBar(Canvas* canvas);
  void DrawShelfArrow(uiView* button, Canvas* canvas);
  void ToggleFullScreen();
  void ToggleSideShelf();
  uiView* SideShelf() const;

  bool fullScreen_ = true;
  std::string shownClock_;  // the clock text of the last drawing of the bar
  std::function<int32_t()> batterySource_;
  std::function<int64_t()> timeSource_;
};

}  // namespace Vantir::UI
