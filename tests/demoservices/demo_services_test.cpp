// The demo world's services: the simulated traffic stays sane (in deep water, at plausible speeds,
// heading with its course, the same for the same seed), the demo AIS server answers the program's
// real AIS client with the ships of its view, and the demo world's base folder and endpoint document
// point the program at those services.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "ais/ais_store_sink.h"
#include "chartdata/mercator.h"
#include "foundation/sqlite_base.h"
#include "net/ais_client.h"
#include "net/ais_protocol.h"
#include "net/net_client_manager.h"
#include "net/service_config.h"
#include "tests/ais/target_fixture.h"
#include "tests/support/tcp_peer_server.h"
#include "tools/demoservices/demo_ais_server.h"
#include "tools/demoservices/demo_world.h"

#include <unistd.h>

namespace Vantir::Demo {
namespace {

double Turn(double from, double to) {
  double d = std::fmod(to - from + 540.0, 360.0) - 180.0;
  return std::fabs(d);
}

// Every ship of the traffic, stepped `steps` times 10 s, stays in deep water at a plausible speed,
// heading with its course, within its anchorage, berth or fishing ground.
void ExpectSaneTraffic(DemoTraffic& traffic, int steps) {
  const auto& ships = traffic.Ships();
  for (int step = 0; step < steps; ++step) {
    traffic.Step(10);
    for (const DemoShip& s : ships) {
      ASSERT_FALSE(InIslandShallows(s.x, s.y)) << s.name << " at " << s.x << ", " << s.y;
      ASSERT_LT(std::fabs(s.x), 40000) << s.name;
      ASSERT_LT(std::fabs(s.y), 40000) << s.name;
      ASSERT_LE(s.speedKnots, 20.0);
      ASSERT_LE(std::fabs(s.rateOfTurn), 120.0);
      switch (s.behaviour) {
        case Behaviour::kRoute:
          ASSERT_LE(Turn(s.course, s.heading), 2.5) << s.name;
          break;
        case Behaviour::kAnchored:
          ASSERT_LT(std::hypot(s.x - 3500, s.y + 2600), 700) << "outside the anchorage: " << s.name;
          ASSERT_EQ(s.naviStat, 1);
          break;
        case Behaviour::kMoored:
          ASSERT_EQ(s.speedKnots, 0);
          ASSERT_EQ(s.naviStat, 5);
          break;
        case Behaviour::kFishing:
          ASSERT_LT(std::hypot(s.x + 10000, s.y + 10000), 6000) << "strayed from the grounds: " << s.name;
          break;
      }
    }
  }
}

TEST(DemoTraffic, ShipsStayInDeepWaterAtPlausibleSpeedsForAnHour) {
  DemoTraffic traffic(7);
  const auto& ships = traffic.Ships();
  ASSERT_EQ(ships.size(), size_t(kDefaultShipCount));
  std::set<int32_t> mmsis;
  int classB = 0;
  for (const DemoShip& s : ships) {
    mmsis.insert(s.mmsi);
    classB += s.classB;
    EXPECT_FALSE(s.name.empty());
    EXPECT_GT(s.length, 0);
    EXPECT_GT(s.width, 0);
  }
  EXPECT_EQ(mmsis.size(), ships.size()) << "MMSIs are unique";
  EXPECT_GT(classB, 10);
  EXPECT_LT(classB, int(ships.size()) / 2);
  ExpectSaneTraffic(traffic, 360);
}

// The fleet for a ship count: the default fleet for the default count, every count met exactly,
// and above the default the anchorage and the berths keep what they hold.
TEST(DemoTraffic, FleetSharesTheShipsOutOverTheTrafficModel) {
  const DemoFleet standard = FleetOf(kDefaultShipCount);
  const int defaultRoutes[6] = {30, 40, 40, 35, 35, 30};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(standard.routes[r], defaultRoutes[r]) << r;
  EXPECT_EQ(standard.anchored, 20);
  EXPECT_EQ(standard.moored, 6);
  EXPECT_EQ(standard.fishing, 40);
  for (int total : {1, 2, 9, 100, 275, 277, 1000, 5000, 20000, kMaxShipCount}) {
    SCOPED_TRACE(total);
    const DemoFleet fleet = FleetOf(total);
    EXPECT_EQ(fleet.Total(), total);
    EXPECT_LE(fleet.moored, 6);
    if (total > kDefaultShipCount) {
      EXPECT_EQ(fleet.anchored, 20);
      EXPECT_EQ(fleet.moored, 6);
      EXPECT_GE(fleet.fishing, standard.fishing);
      for (int r = 0; r < 6; ++r) EXPECT_GE(fleet.routes[r], standard.routes[r]) << r;
    }
    if (total >= 1000) {
      // Every route and the fishing ground take their part of the added ships.
      EXPECT_GT(fleet.fishing, standard.fishing * total / kDefaultShipCount * 9 / 10);
      for (int r = 0; r < 6; ++r) EXPECT_GT(fleet.routes[r], standard.routes[r] * total / kDefaultShipCount * 9 / 10) << r;
    }
  }
  EXPECT_EQ(FleetOf(0).Total(), 1);
  EXPECT_EQ(FleetOf(kMaxShipCount + 1).Total(), kMaxShipCount);
}

// Thousands of ships: as many as asked for, all with their own MMSI, and the crowded routes keep
// to deep water.
TEST(DemoTraffic, ThousandsOfShipsStaySane) {
  DemoTraffic traffic(7, 3000);
  ASSERT_EQ(traffic.Ships().size(), 3000u);
  std::set<int32_t> mmsis;
  for (const DemoShip& s : traffic.Ships()) mmsis.insert(s.mmsi);
  EXPECT_EQ(mmsis.size(), 3000u);
  ExpectSaneTraffic(traffic, 60);
}

TEST(DemoTraffic, MovesAsItsSpeedSaysAndRepeatsForASeed) {
  DemoTraffic a(11), b(11), c(12);
  // Pick a ship on a straight stretch: a sea-lane ship far from the lane's ends.
  const DemoShip* lane = nullptr;
  for (const DemoShip& s : a.Ships())
    if (s.behaviour == Behaviour::kRoute && s.route == 3 && std::fabs(s.y) < 20000) lane = &s;
  ASSERT_NE(lane, nullptr);
  const size_t index = size_t(lane - a.Ships().data());
  int32_t lon0, lat0, lon1, lat1;
  a.LonLat(*lane, &lon0, &lat0);
  a.Step(60);
  b.Step(60);
  c.Step(60);
  a.LonLat(a.Ships()[index], &lon1, &lat1);
  // Distance run in a minute, in metres on the ground (the lane runs north-south).
  const double metres = std::fabs(lat1 - lat0) * 1e-6 * 110860.0 + std::fabs(lon1 - lon0) * 1e-6 * 97400.0;
  EXPECT_NEAR(metres, a.Ships()[index].speedKnots * 1852.0 / 60.0, 5.0);
  for (size_t i = 0; i < a.Ships().size(); ++i) {
    ASSERT_EQ(a.Ships()[i].mmsi, b.Ships()[i].mmsi);
    ASSERT_EQ(a.Ships()[i].x, b.Ships()[i].x);
    ASSERT_EQ(a.Ships()[i].y, b.Ships()[i].y);
  }
  bool differs = false;
  for (size_t i = 0; i < a.Ships().size() && i < c.Ships().size(); ++i) differs |= a.Ships()[i].name != c.Ships()[i].name;
  EXPECT_TRUE(differs) << "another seed gives other ships";
}

TEST(DemoAisServer, AnswersEveryRequestKind) {
  DemoAisServer server(3);
  // Hello: an answer of any frame lets the client go on.
  const std::vector<uint8_t> hello = server.Answer(kAisFrameHello, {});
  ASSERT_EQ(hello.size(), 6u);

  // A region request around the harbour gets every ship; one far away gets none.
  std::vector<uint8_t> request;
  AppendRegionFrame(request, kAisFrameRecords, AisDegreeBounds{124, 28, 125, 29}, {});
  std::vector<uint8_t> payload(request.begin() + kAisFrameHeaderSize, request.end());
  std::vector<uint8_t> reply = server.Answer(kAisFrameRecords, payload);
  ASSERT_GT(reply.size(), size_t(kAisFrameHeaderSize));
  AisReplyBytes scratch;
  AisRecordsReply records;
  ASSERT_EQ(DecodeAisRecordsReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, scratch,
                                  &records),
            AisRecordsDecode::kOk);
  EXPECT_EQ(records.ships.size(), server.ShipCount());
  for (const AisServerShip& s : records.ships) {
    EXPECT_NEAR(s.lon * 1e-6, 124.5, 0.45);
    EXPECT_NEAR(s.lat * 1e-6, 29.0, 0.4);
  }
  const AisServerShip sixth = *std::next(records.ships.begin(), 5);
  const int32_t someone = sixth.mmsi;
  const std::string someName = sixth.name;

  std::vector<uint8_t> far(8, 0);
  far[0] = 10;  // 10 E .. 0 E, 0 N: no ship there
  reply = server.Answer(kAisFrameRecords, far);
  ASSERT_EQ(DecodeAisRecordsReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, scratch,
                                  &records),
            AisRecordsDecode::kOk);
  EXPECT_TRUE(records.ships.empty());

  // Compact positions for small scales.
  reply = server.Answer(kAisFramePositions, payload);
  AisPositionsReply positions;
  ASSERT_TRUE(DecodeAisPositionsReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, &positions));
  EXPECT_EQ(positions.items.size(), server.ShipCount());

  // The selected ship, and an unknown one.
  request.clear();
  AppendSelectedFrame(request, someone, 0);
  reply = server.Answer(kAisFrameSelected, std::vector<uint8_t>(request.begin() + kAisFrameHeaderSize, request.end()));
  AisSelectedReply selected;
  ASSERT_TRUE(DecodeAisSelectedReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, &selected));
  EXPECT_EQ(selected.mmsi, someone);
  EXPECT_EQ(std::string(selected.ship.name), someName);
  request.clear();
  AppendSelectedFrame(request, 1, 0);
  reply = server.Answer(kAisFrameSelected, std::vector<uint8_t>(request.begin() + kAisFrameHeaderSize, request.end()));
  ASSERT_TRUE(DecodeAisSelectedReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, &selected));
  EXPECT_EQ(selected.mmsi, kAisNoMmsi);

  // A search by part of a name finds that ship.
  request.clear();
  AppendSearchFrame(request, 1, someName.substr(0, someName.size() - 1), 50);
  reply = server.Answer(kAisFrameSearch, std::vector<uint8_t>(request.begin() + kAisFrameHeaderSize, request.end()));
  AisSearchReply found;
  ASSERT_TRUE(DecodeAisSearchReply(reply.data() + kAisFrameHeaderSize, reply.size() - kAisFrameHeaderSize, &found));
  bool hit = false;
  for (const auto& e : found.entries) hit |= e.first == someone;
  EXPECT_TRUE(hit);

  // Truncated requests are answered with nothing rather than read past their end.
  EXPECT_TRUE(server.Answer(kAisFrameRecords, {1, 2, 3}).empty());
  EXPECT_TRUE(server.Answer(kAisFrameSearch, {1, 200, 'a'}).empty());
  EXPECT_TRUE(server.Answer(kAisFrameSelected, {1}).empty());
}

class DemoServicesClientTest : public TargetTest {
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

TEST_F(DemoServicesClientTest, TheProgramsAisClientFillsTheTargetStore) {
  DemoAisServer server(5);
  ASSERT_TRUE(server.Start());
  ShipStoreAisSink sink(ShipStore::Instance());
  AISClient client;
  client.session.sink = &sink;
  double x0, y0, x1, y1;
  projection.Forward(124.3, 28.8, &x0, &y0);
  projection.Forward(124.7, 29.2, &x1, &y1);
  client.SetView(25000, RectD{x0, y0, x1, y1});
  ASSERT_TRUE(NetClientManager::Instance().RegisterEndpoint(&client, "127.0.0.1", server.port()));
  const size_t expected = server.ShipCount();
  EXPECT_TRUE(Vantir::Test::TcpPeerServer::WaitFor([&] { return ShipCount() == expected; },
                                                   std::chrono::milliseconds(30000)));
  // Unregistering finishes on the I/O thread; the client must outlive it.
  while (NetClientManager::Instance().Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.Stop();
}

TEST(DemoWorld, PreparesTheBaseFolderAndServesItsEndpoints) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("corvane-demo-world-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const std::string charts = std::string(std::getenv("CORVANE_SOURCE_DIR")) + "/resources/charts";
  std::string error;
  ASSERT_TRUE(PrepareDemoWorld(base.string(), charts, 4321, &error)) << error;
  EXPECT_TRUE(fs::exists(base / "Vantir.Corvane/data/cells.cat"));
  EXPECT_TRUE(fs::exists(base / "Vantir.Corvane/data/world.vtc"));
  {
    SqliteBase store;
    ASSERT_TRUE(store.OpenConfig((base / "Vantir.Corvane/.vantir.cfg").string()));
    EXPECT_EQ(store.GetConfigInt("MakerWebPort"), 4321);
    EXPECT_EQ(store.GetConfigText("WorkspaceName"), "demo");
    EXPECT_NEAR(store.GetConfigFloat("ScreenSize"), 24.0f, 1e-3);
    EXPECT_TRUE(store.GetConfigBool("Agreement"));
    // The operator's own view survives the next start; only the web host's port is rewritten.
    ASSERT_TRUE(store.SetConfigDouble("ChartScale", 5000.0, 1, true));
    store.Close();
  }
  ASSERT_TRUE(PrepareDemoWorld(base.string(), charts, 4322, &error)) << error;
  {
    SqliteBase store;
    ASSERT_TRUE(store.OpenConfig((base / "Vantir.Corvane/.vantir.cfg").string()));
    EXPECT_EQ(store.GetConfigInt("MakerWebPort"), 4322);
    EXPECT_DOUBLE_EQ(store.GetConfigDouble("ChartScale"), 5000.0);
    store.Close();
  }
  EXPECT_FALSE(PrepareDemoWorld(base.string(), (base / "nothing-here").string(), 4322, &error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(base);

  // The endpoint document is one the program's own reader takes: the AIS server's address and the
  // ship-type colours are applied.
  const fs::path storePath = fs::temp_directory_path() / ("corvane-demo-endpoints-" + std::to_string(::getpid()));
  ASSERT_TRUE(GetConfigDb().OpenConfig(storePath.string()));
  OnServiceConfigDownloaded(EndpointDocument(5555, 42), kDemoWorkspace, 200);
  EXPECT_EQ(GetServiceEndpoints().aisHost, "127.0.0.1");
  EXPECT_EQ(GetServiceEndpoints().aisPort, 5555);
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ASSERT_EQ(ShipTypeStyles().count(70), 1u);
    EXPECT_EQ(ShipTypeStyles()[70].color, std::string("\x2e\x8b\x57"));
  }
  // The ship filter lists the document's groups: within a group no two codes share a name.
  ASSERT_FALSE(GetServiceConfig().shipTypes.empty());
  for (const ShipTypeGroup& group : GetServiceConfig().shipTypes) {
    std::set<std::string> names;
    for (const ShipItem& item : group.data) EXPECT_TRUE(names.insert(item.name).second) << group.group << ": " << item.name;
  }
  const auto nameOf = [](uint8_t code) {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    return ShipTypeStyles()[code].name;
  };
  EXPECT_EQ(nameOf(70), "货船");
  EXPECT_EQ(nameOf(72), "货船(危险品B类)");
  EXPECT_EQ(nameOf(86), "油轮(备用86)");
  EXPECT_EQ(nameOf(69), "客船(无附加信息)");
  GetConfigDb().Close();
  fs::remove(storePath);
}

}  // namespace
}  // namespace Vantir::Demo
