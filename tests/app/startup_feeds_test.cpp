// The feeds that the start-up joins to the program: the Wi-Fi AIS receiver named in the
// configuration store, and the AIS server client re-pointed when an endpoint document is applied
// after the configuration was read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/engine_lifecycle.h"
#include "app/engine_tick.h"
#include "net/service_config.h"
#include "net/wifi_client.h"
#include "tests/support/base_folder_test.h"
#include "tests/support/fake_ais_server.h"
#include "tests/support/nmea_writer.h"
#include "tests/support/tcp_peer_server.h"

namespace Vantir::AppTest {
namespace {

using StartupFeedsTest = BaseFolderTest;

// Runs the engine tick (which finishes the posted tasks) until `done` holds; false after a minute
// without it (a guard against a hang, not a timing assumption).
bool TickUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    EngineTick();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ShipAt(uint32_t mmsi, int32_t lon, int32_t lat) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  const ShipRecord* ship = store.FindShip(mmsi);
  return ship && ship->lon == lon && ship->lat == lat;
}

int32_t FeedState(bool server) {
  std::vector<int32_t> status;
  GetFeedStatus(server, &status);
  return status.empty() ? -2 : status[0];
}

TEST_F(StartupFeedsTest, WifiReceiverNamedInTheConfigurationFeedsItsShips) {
  Vantir::Test::TcpPeerServer receiver;
  ASSERT_TRUE(receiver.Start());
  PresetConfig({{kWifiFeedHostKey, "127.0.0.1"}, {kWifiFeedPortKey, std::to_string(receiver.port())}});
  ASSERT_TRUE(InitEngine(kApplicationName));
  ASSERT_TRUE(Vantir::Test::TcpPeerServer::WaitFor([&] { return receiver.accepted() == 1; }, std::chrono::minutes(1)));

  TestSupport::PositionFields ship;
  ship.mmsi = 412999001;
  ship.lonE4Min = 121 * 600000;
  ship.latE4Min = 31 * 600000;
  ASSERT_TRUE(receiver.SendToLatest(TestSupport::AisSentences(TestSupport::PositionMessage(ship))[0]));
  EXPECT_TRUE(Vantir::Test::TcpPeerServer::WaitFor([] { return ShipAt(412999001, 121000000, 31000000); },
                                           std::chrono::minutes(1)));
  EXPECT_NE(FeedState(false), -1);  // registered with the network client manager
  ShipStore::Instance().Clear();
}

TEST_F(StartupFeedsTest, WifiReceiverGivenInPartStaysOffAndSaysSo) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool told;
  };
  const Case cases[] = {
      {"neither key", {}, false},
      {"host only", {{kWifiFeedHostKey, "127.0.0.1"}}, true},
      {"port only", {{kWifiFeedPortKey, "5000"}}, true},
      {"port 0", {{kWifiFeedHostKey, "127.0.0.1"}, {kWifiFeedPortKey, "0"}}, true},
      {"port beyond 65535", {{kWifiFeedHostKey, "127.0.0.1"}, {kWifiFeedPortKey, "70000"}}, true},
      {"empty host", {{kWifiFeedHostKey, ""}, {kWifiFeedPortKey, "5000"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ConfigPath());
    PresetConfig({});
    for (const auto& [key, value] : c.keys) PresetConfig({{key, value}});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(InitEngine(kApplicationName));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find(kWifiFeedHostKey) != std::string::npos, c.told) << said;
    EXPECT_EQ(FeedState(false), -1);  // not registered
    ShutdownEngine();
  }
}

// An endpoint document whose "shiplocation" service is `address`.
std::string EndpointDocument(int32_t version, const std::string& address) {
  return R"([{"WorkSpace":"","Version":)" + std::to_string(version) +
         R"(,"Services":[{"name":"shiplocation","auth":"","address":")" + address + R"("}],"ShipTypes":[]}])";
}

bool SaidHello(TestSupport::FakeAisServer& server) {
  for (const auto& request : server.Requests())
    if (request.type == 100) return true;
  return false;
}

TEST_F(StartupFeedsTest, EndpointDocumentAppliedAfterStartRePointsTheAisClient) {
  TestSupport::FakeAisServer first, second;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  GetServiceEndpoints() = ServiceEndpoints{};  // what earlier tests of this process applied
  ASSERT_TRUE(InitEngine(kApplicationName));
  GetAppConfig().Load();
  GetAppConfig().ApplyAisEnabled();
  EXPECT_EQ(FeedState(true), -1);  // no address known yet

  OnServiceConfigDownloaded(EndpointDocument(9001, "http://127.0.0.1:" + std::to_string(first.port())), "", 200);
  ASSERT_TRUE(TickUntil([&] { return SaidHello(first); }));
  EXPECT_EQ(GetAppConfig().aisPort, first.port());

  OnServiceConfigDownloaded(EndpointDocument(9002, "http://127.0.0.1:" + std::to_string(second.port())), "", 200);
  ASSERT_TRUE(TickUntil([&] { return SaidHello(second); }));

  // An address without a port is refused: the client is taken off, not left on the old server.
  OnServiceConfigDownloaded(EndpointDocument(9003, "http://127.0.0.1/"), "", 200);
  EXPECT_TRUE(TickUntil([] { return FeedState(true) == -1; }));
}

}  // namespace
}  // namespace Vantir::AppTest
