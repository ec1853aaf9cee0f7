// The main window: one host window (the toolkit's CVantirWnd) covering every display, in which the
// chart and the whole interface are drawn. The dialog opens it, hands its root window to
// BuildMainUi when it is created, runs the modal loop until the window is closed or the program is
// asked to quit, switches between full screen and a centred half-size window, turns a few keys
// into chart rotations, and saves the chart view when it closes.
//
// The application object owns the dialog; it is the main window (GetMainDialog) from Create until
// it is destroyed. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/host/host_window.h"

namespace Vantir {

// The title of the main window.
inline constexpr const char* kAppTitleText = "Corvane — 船舶监控系统";

class CCorvaneDlg {
 public:
  // `clock` drives the toolkit (the system clocks in the program; tests give their own).
  explicit CCorvaneDlg(uiClock clock = uiClock::System());
  // Closes the window (saving the view when it was open) and stops being the main window.
  ~CCorvaneDlg();
  CCorvaneDlg(const CCorvaneDlg&) = delete;
  CCorvaneDlg& operator=(const CCorvaneDlg&) = delete;

  // Opens the host window full screen; its creation builds the interface (BuildMainUi). False with
  // the reason when no display can be reached or the window cannot be made.
  bool Create(std::string* error);
  // The modal loop: events, the 10 ms tick and painting until the window is closed or a quit is
  // requested (RequestQuit); then the dialog is destroyed (OnDestroy). `afterPump`, when set, runs
  // after every pass of the loop (the screenshot mode uses it).
  void RunModal(const std::function<void(CCorvaneDlg&)>& afterPump = nullptr);
  // Ends the modal loop at its next pass (the close button's way).
  void EndDialog() { endRequested_ = true; }
  bool IsOpen() const { return host_.IsCreated(); }

  // Full screen over the union of the displays (false), or a centred window of half that size.
  void SetFullScreen(bool windowed);
  bool IsFullScreen() const { return fullScreen_; }
  // Keys seen before the root window's own handling: Esc ends any drawing tool (and never closes
  // the window); Ctrl+L, Ctrl+R and Ctrl+/ turn the chart by +1, -1 degree or back to north up
  // and store the rotation. Returns whether the key was used.
  bool PreTranslateKey(int32_t keyCode, bool ctrl);
  // Frees the side shelf's remembered panel when no shelf holds it, saves the chart view
  // ("ChartCenterX", "ChartCenterY", "ChartScale") and closes the window. Runs once.
  void OnDestroy();

  CVantirWnd& HostWindow() { return host_; }
  uiWindow& Root() { return host_.Root(); }

  // The vertex of the edited user mark being dragged, -1 none (the root input handlers' state).
  int32_t draggedVertex = -1;

 private:
  CVantirWnd host_;
  bool fullScreen_ = false;
  bool endRequested_ = false;
  bool destroyed_ = false;
};

// The application's main window while it exists, else null.
CCorvaneDlg* GetMainDialog();

}  // namespace Vantir
