// The AIS server client and the Wi-Fi NMEA client over real loopback connections driven by the
// network I/O thread: hello and requests against a fake AIS server, replies in pieces, a damaged
// reply dropping the connection, the reconnection asking with the known cells, and NMEA lines from a
// streaming peer. The Wi-Fi client is registered only when the configuration names the receiver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ais/ais_store_sink.h"
#include "ais/nmea_feed.h"
#include "foundation/sqlite_base.h"
#include "net/ais_client.h"
#include "net/net_client_manager.h"
#include "net/net_clock.h"
#include "net/wifi_client.h"
#include "tests/ais/target_fixture.h"
#include "tests/support/fake_ais_server.h"
#include "tests/support/nmea_writer.h"
#include "tests/support/tcp_peer_server.h"
#include "tests/support/wait_for.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using Vantir::Test::TcpPeerServer;

class FeedClientsTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    NetClientManager::Instance().StartIoThread();
  }
  void TearDown() override {
    NetClientManager::Instance().StopIoThread();
    TargetTest::TearDown();
  }
  size_t ShipCount() {
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.Ships().size();
  }
};

WireShip ServerShip(int32_t mmsi, int32_t lon, int32_t lat) {
  WireShip s;
  s.mmsi = mmsi;
  s.lon = lon;
  s.lat = lat;
  s.sog = 2000;
  s.hasStatic = true;
  s.name = "SHIP " + std::to_string(mmsi);
  return s;
}

TEST_F(FeedClientsTest, AisClientAgainstTheFakeServer) {
  FakeAisServer server;
  ASSERT_TRUE(server.Start());
  server.SetShips({ServerShip(413000001, 121500000, 31200000), ServerShip(413000002, 121600000, 31300000)}, {}, 5000);
  server.SetChunkSize(7);  // every reply arrives in small pieces

  ShipStoreAisSink sink(ShipStore::Instance());
  std::atomic<int> changes{0};
  AISClient client;
  client.session.sink = &sink;
  client.session.onChanged = [&] { ++changes; };
  double x0, y0, x1, y1;
  projection.Forward(121.2, 31.0, &x0, &y0);
  projection.Forward(121.8, 31.4, &x1, &y1);
  client.SetView(100000, RectD{x0, y0, x1, y1});
  client.SetSelectedShip(413000002);

  NetClientManager& mgr = NetClientManager::Instance();
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", server.port()));
  ASSERT_TRUE(WaitFor([&] { return ShipCount() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return server.Requests().size() >= 3; }));
  auto requests = server.Requests();
  EXPECT_EQ(requests[0].type, 100);
  EXPECT_EQ(requests[0].payload.size(), 0u);
  EXPECT_EQ(requests[1].type, 3);
  EXPECT_EQ(requests[1].payload.size(), 9u);  // no known cell yet
  EXPECT_EQ(requests[2].type, 4);
  EXPECT_GE(changes.load(), 1);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_STREQ(store.FindShip(413000001)->name, "SHIP 413000001");
    EXPECT_EQ(store.recordCells[AisCellKey(121500000, 31200000)], 5000);
  }

  // A damaged frame drops the connection; the client reconnects (after the manager's 5 s), says hello
  // again and asks for its view with the cell it knows.
  server.SetChunkSize(0);
  const size_t before = server.Requests().size();
  ASSERT_TRUE(server.Push(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 3, 0}));
  ASSERT_TRUE(WaitFor([&] { return server.Connections() == 2; }));
  ASSERT_TRUE(WaitFor([&] {
    const auto r = server.Requests();
    for (size_t i = before; i < r.size(); ++i)
      if (r[i].type == 3) return true;
    return false;
  }));
  requests = server.Requests();
  size_t hello = before;
  while (hello < requests.size() && requests[hello].type != 100) ++hello;
  ASSERT_LT(hello, requests.size());
  const AisRequest* region = nullptr;
  for (size_t i = hello; i < requests.size() && !region; ++i)
    if (requests[i].type == 3) region = &requests[i];
  ASSERT_NE(region, nullptr);
  EXPECT_GT(region->payload.size(), 9u);
  EXPECT_EQ(region->payload[8], 1);  // one sync-time group

  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A fake AIS server that answers nothing until `answer` is set, the network clock shifted by `shift`
// seconds, and a client connected to the server, which has received its hello.
class SilentAisServerTest : public FeedClientsTest {
 protected:
  void SetUp() override {
    FeedClientsTest::SetUp();
    ASSERT_TRUE(server.Start());
    server.SetResponder([this](const AisRequest& r) { return answer ? server.DefaultAnswer(r) : std::vector<uint8_t>{}; });
    SetNetClockForTesting([this] { return int64_t(std::time(nullptr)) + shift.load(); });
    client.session.sink = &sink;
    ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", server.port()));
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; })) << "the hello";
    int32_t state = -1;
    ASSERT_TRUE(WaitFor([&] { return mgr.State(&client, &state) && state == NetCliState::Active; }));
  }
  void TearDown() override {
    while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Stop();
    SetNetClockForTesting(nullptr);
    FeedClientsTest::TearDown();
  }

  NetClientManager& mgr = NetClientManager::Instance();
  FakeAisServer server;
  std::atomic<bool> answer{false};
  std::atomic<int64_t> shift{0};
  ShipStoreAisSink sink{ShipStore::Instance()};
  AISClient client;
};

// A server that takes the connection and then stays silent: the client has heard nothing, and is
// quiet once a reply has been owed for longer than the quiet time by the network clock; it is no
// longer quiet as soon as a reply comes. A client that owes nothing (its last request answered, no
// view to ask for) is not quiet however long the server says nothing.
TEST_F(SilentAisServerTest, AisClientQuietWhileTheServerOwesAReplyAndSendsNothing) {
  EXPECT_FALSE(client.Quiet());
  EXPECT_FALSE(client.Heard()) << "connected, and the server has sent nothing";
  shift = AISClient::kQuietSeconds + 1;
  EXPECT_TRUE(client.Quiet()) << "the hello's reply owed for longer than the quiet time";

  // The hello's reply comes late, and with it the region request goes out: owed afresh.
  double x0, y0, x1, y1;
  projection.Forward(121.2, 31.0, &x0, &y0);
  projection.Forward(121.8, 31.4, &x1, &y1);
  client.SetView(100000, RectD{x0, y0, x1, y1});
  ASSERT_TRUE(server.Push(server.DefaultAnswer(AisRequest{100, {}})));
  ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 2; })) << "the region request";
  EXPECT_FALSE(client.Quiet());
  EXPECT_TRUE(client.Heard());
  shift = 2 * AISClient::kQuietSeconds + 2;
  EXPECT_TRUE(client.Quiet()) << "the region's reply owed for too long";

  // Its reply ends the quiet; with no view left to ask for, nothing more is owed.
  answer = true;
  client.SetView(0, RectD{});
  ASSERT_TRUE(server.Push(server.DefaultAnswer(AisRequest{3, {}})));
  ASSERT_TRUE(WaitFor([&] { return !client.Quiet(); }));
  // Five quiet times on, still short of the idle limit counted from the reply.
  shift += 5 * AISClient::kQuietSeconds;
  EXPECT_FALSE(client.Quiet()) << "nothing owed";
  int32_t state = -1;
  EXPECT_TRUE(mgr.State(&client, &state));
  EXPECT_EQ(state, NetCliState::Active) << "the idle close has not come yet";
}

// A peer that answers with bytes that never make a frame (a frame's header and then, on and on, bytes
// that never complete it) has not been heard, and the hello's reply stays owed: the client is quiet
// once the quiet time has passed, however many such bytes come, and once the reply has been owed for
// the idle limit it connects afresh. A whole frame is heard.
TEST_F(SilentAisServerTest, AisClientHearsOnlyWholeFrames) {
  // Pushes bytes and waits until the client has read them: its last activity reaches the network
  // time they were sent at, a time after the hello went (the client sends nothing meanwhile).
  const auto trickle = [&](std::vector<uint8_t> bytes) {
    const int64_t sentAt = NetNowSeconds();
    if (!server.Push(bytes)) return false;
    return WaitFor([&] {
      int64_t last = 0;
      return mgr.LastActivity(&client, &last) && last >= sentAt;
    });
  };
  shift = 1;
  // A frame of a thousand bytes begins.
  ASSERT_TRUE(trickle({0xE8, 0x03, 0, 0, kAisFrameRecords, 0, 0x55, 0x55, 0x55, 0x55}));
  EXPECT_FALSE(client.Heard()) << "the start of a frame is no answer";
  EXPECT_FALSE(client.Quiet());
  shift = AISClient::kQuietSeconds + 2;
  ASSERT_TRUE(trickle(std::vector<uint8_t>(20, 0x55)));
  EXPECT_FALSE(client.Heard());
  EXPECT_TRUE(client.Quiet()) << "the hello's reply owed for longer than the quiet time";
  ASSERT_EQ(server.Connections(), 1);

  // Owed for longer than the idle limit: the connection is made afresh, and its hello answered.
  answer = true;
  shift = int64_t(client.idleTimeout) + 2;
  ASSERT_TRUE(WaitFor([&] { return server.Connections() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return client.Heard(); }));
  EXPECT_FALSE(client.Quiet());
}

class TempConfig {
 public:
  TempConfig() {
    dir_ = std::filesystem::temp_directory_path() / ("corvane-wifi-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    db.OpenConfig((dir_ / ".vantir.cfg").string());
  }
  ~TempConfig() {
    db.Close();
    std::filesystem::remove_all(dir_);
  }
  SqliteBase db;

 private:
  std::filesystem::path dir_;
};

// The Wi-Fi client counting the bytes the I/O thread has handed it.
struct CountingWifiClient : WIFIClient {
  void OnData(const unsigned char* data, int length) override {
    WIFIClient::OnData(data, length);
    received += size_t(length);
  }
  std::atomic<size_t> received{0};
};

TEST_F(FeedClientsTest, WifiClientNeedsConfiguredAddressAndAppliesLines) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  TempConfig config;
  ASSERT_TRUE(config.db.IsOpen());
  CountingWifiClient client;
  client.sentenceHandler = [this](const char* line, int n) { ApplyNmeaSentence(line, n, projection); };
  EXPECT_FALSE(RegisterWifiClientFromConfig(config.db, client));  // no keys: not registered
  config.db.SetConfigText("WifiFeedHost", "127.0.0.1");
  EXPECT_FALSE(RegisterWifiClientFromConfig(config.db, client));  // no port yet
  config.db.SetConfigText("WifiFeedPort", std::to_string(peer.port()));
  ASSERT_TRUE(RegisterWifiClientFromConfig(config.db, client));
  ASSERT_TRUE(WaitFor([&] { return peer.accepted() == 1; }));

  PositionFields f;
  f.mmsi = 412999001;
  f.lonE4Min = 121 * 600000;
  f.latE4Min = 31 * 600000;
  const std::string a = AisSentences(PositionMessage(f))[0];
  f.mmsi = 412999002;
  const std::string b = AisSentences(PositionMessage(f))[0];
  // The first line ends with a CR in one block and its LF in the next; the second follows whole.
  ASSERT_TRUE(peer.SendToLatest(a.substr(0, a.size() - 1)));
  ASSERT_TRUE(WaitFor([&] { return client.received.load() == a.size() - 1; }));
  ASSERT_TRUE(peer.SendToLatest("\n" + b));
  ASSERT_TRUE(WaitFor([&] { return ShipCount() == 2; }));

  // A stream without line ends is dropped.
  ASSERT_TRUE(peer.SendToLatest(std::string(1500, 'x')));
  ASSERT_TRUE(WaitFor([&] { return peer.accepted() == 2; }));

  NetClientManager& mgr = NetClientManager::Instance();
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace
}  // namespace Vantir
