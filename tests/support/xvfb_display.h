// A virtual X server for the tests that open real windows: started on a display number it picks
// itself (Xvfb -displayfd), waited for until it reports that it is ready, and stopped at the end.
// DISPLAY points at it meanwhile; the session bus, unless one is configured, at none
// (Platform::KeepSessionBusFromLaunching). XvfbSuite: a test suite whose tests share one such server.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace Vantir::UiTest {

class XvfbDisplay {
 public:
  XvfbDisplay() = default;
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // False with the reason when Xvfb cannot be started. The screen is `width` x `height` pixels.
  bool Start(std::string* error, int width = 1024, int height = 768);
  void Stop();
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

// One virtual X server for all the tests of a suite, started before its first test and stopped
// after its last; each test fails at SetUp, with the reason, when the server could not start.
// A derived fixture's SetUp calls XvfbSuite::SetUp first.
class XvfbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

 private:
  static XvfbDisplay* server_;
  static std::string serverError_;
};

}  // namespace Vantir::UiTest
