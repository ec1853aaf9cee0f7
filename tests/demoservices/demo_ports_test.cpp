// The demo services keep their loopback ports across restarts: the ports file of the base folder
// reads back what was written and survives damage, the services take the stored ports again where
// they are free, and a stored port that another socket holds is replaced by a free one that the
// endpoint document then names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/fixtures/loopback_listener.h"
#include "tools/demoservices/demo_ports.h"
#include "tools/demoservices/demo_services.h"

namespace Vantir::Demo {
namespace {

namespace fs = std::filesystem;

class DemoPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("corvane-demo-ports-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string File(const char* name) const { return (folder_ / name).string(); }
  void Write(const char* name, const std::string& text) const { std::ofstream(File(name), std::ios::binary) << text; }

  fs::path folder_;
};

TEST_F(DemoPortsTest, TheFileReadsBackWhatWasWrittenAndSkipsWhatIsNotAPort) {
  const DemoPorts written{40001, 40002, 40003, 40004};
  ASSERT_TRUE(WriteDemoPorts(File(kDemoPortsFile), written));
  DemoPorts read;
  ASSERT_TRUE(ReadDemoPorts(File(kDemoPortsFile), &read));
  EXPECT_EQ(read, written);
  EXPECT_FALSE(fs::exists(File("services.ports.tmp")));

  struct Case {
    const char* text;
    DemoPorts expected;
  };
  const Case cases[] = {
      {"ais=1\nweb=65535\n", {1, 65535, 0, 0}},
      {"ais=0\nweb=65536\nfocus=-5\npilots=12a\n", {0, 0, 0, 0}},
      {"focus=8080\r\npilots=99999999999999999999\nother=3\n=4\nnothing\n", {0, 0, 0, 0}},
      {"pilots=7", {0, 0, 0, 7}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("damaged", c.text);
    DemoPorts ports{9, 9, 9, 9};
    ASSERT_TRUE(ReadDemoPorts(File("damaged"), &ports));
    EXPECT_EQ(ports, c.expected);
  }
  DemoPorts untouched{9, 9, 9, 9};
  Write("large", std::string(5000, '1'));
  EXPECT_FALSE(ReadDemoPorts(File("large"), &untouched));
  EXPECT_FALSE(ReadDemoPorts(File("missing"), &untouched));
  EXPECT_EQ(untouched, (DemoPorts{9, 9, 9, 9}));
}

TEST_F(DemoPortsTest, TheServicesTakeTheirStoredPortsAgainWhereTheyAreFree) {
  const int64_t now = int64_t(std::time(nullptr));
  std::string error;
  DemoPorts first;
  {
    DemoServices services(3, now, 1);
    ASSERT_TRUE(services.Start(&error)) << error;
    first = services.Ports();
  }
  EXPECT_EQ((std::set<uint16_t>{first.ais, first.web, first.focus, first.pilots}).size(), 4u);
  EXPECT_TRUE(first.ais && first.web && first.focus && first.pilots);

  // A restart on the same ports.
  {
    DemoServices services(3, now, 1);
    ASSERT_TRUE(services.Start(&error, first)) << error;
    EXPECT_EQ(services.Ports(), first);
  }

  // Another process holds the web port: the web host moves, and the endpoint document follows it.
  uint16_t held = 0;
  const int holder = Vantir::Test::ListenOnLoopback("127.0.0.1", 1, &held, first.web);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(held, first.web);
  {
    DemoServices services(3, now, 1);
    ASSERT_TRUE(services.Start(&error, first)) << error;
    const DemoPorts ports = services.Ports();
    EXPECT_NE(ports.web, first.web);
    EXPECT_NE(ports.web, 0);
    EXPECT_EQ(ports.ais, first.ais);
    EXPECT_EQ(ports.focus, first.focus);
    EXPECT_EQ(ports.pilots, first.pilots);
    const std::string document = services.EndpointDocumentText();
    EXPECT_NE(document.find("http://127.0.0.1:" + std::to_string(ports.web) + "/"), std::string::npos);
    EXPECT_NE(document.find("tcp://127.0.0.1:" + std::to_string(first.ais)), std::string::npos);
  }
  ::close(holder);
}

}  // namespace
}  // namespace Vantir::Demo
