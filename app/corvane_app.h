// The application object: the whole life of the process. InitInstance starts the engine and its
// data, asks for the screen size when it is not known, loads the configuration and runs the main
// window until it closes (or a quit signal arrives); ExitInstance shuts the engine down in order and,
// when an update asked for it, starts the new program in place of this one.
//
// Main thread (the user-interface thread) only.
#pragma once

#include <functional>
#include <string>

namespace Vantir {

class CCorvaneDlg;

// The message shown when the engine cannot start.
inline constexpr const char* kInitFailedText = "应用初始化失败！";
// The program's file name, and the name the update keeps the previous program under.
inline constexpr const char* kExecutableName = "corvane";
inline constexpr const char* kOldExecutableName = "OldCorvane";

class CCorvaneApp {
 public:
  // Set by the update flow when a new program has been written; read by ExitInstance.
  bool restartAfterUpdate = false;

  // Start-up and the modal run of the main window; false when the program ends without it having
  // run to completion (start-up failed, screen size refused, no window).
  bool InitInstance();
  // Shut-down (the text-measuring canvas released, then the engine) and the optional restart; the
  // process's exit status.
  int ExitInstance();
  // Both, in order: the process's exit status (0 after a clean run).
  int Run();

  // Runs after every pass of the main window's loop (the screenshot mode).
  std::function<void(CCorvaneDlg&)> afterPump;
  // Asks for the screen size in inches when none is stored; false when the operator cancels.
  // Registered by the dialogs subsystem; without one the start goes on with the default size.
  std::function<bool()> askScreenSize;
  // Whether the main window can be worked at a stored screen size; a size it refuses is asked for
  // again like a missing one (a store written by a program that took any size recovers so).
  // Registered with askScreenSize; without one every size a pixel size follows from is kept.
  std::function<bool(float inches)> screenSizeUsable;

 private:
  bool initFailed_ = false;
  bool windowFailed_ = false;
};

// The running application object (null outside Run).
CCorvaneApp* GetApp();

}  // namespace Vantir
