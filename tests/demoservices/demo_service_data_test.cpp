// The demo world's server data, read with the program's own clients: the endpoint document fetched
// from the demo web host points the program at every service; the server poll fills the area, rule,
// rule-match, ship-group and tidal-current tables; area and rule edits hold for the session; the
// history (tracks, region records, static records, statistics) is the simulated traffic's own past;
// the ship search finds the simulated ships; the pilot-plan feed receives a plan of those ships;
// damaged requests are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/net_client_manager.h"
#include "net/pilot_plan_feed.h"
#include "net/remote_settings.h"
#include "net/service_config.h"
#include "services/alert_rule.h"
#include "services/history_records.h"
#include "services/monitored_area.h"
#include "services/playback_loader.h"
#include "services/polled_tables.h"
#include "services/search_task.h"
#include "services/server_poll.h"
#include "services/stat_task.h"
#include "services/static_task.h"
#include "tests/demoservices/demo_http.h"
#include "tests/services/services_test_env.h"
#include "tests/support/redis_server_process.h"
#include "tools/demoservices/demo_focused_ships.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"

#include <unistd.h>

namespace Vantir::Demo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One seed gives one fleet: the history test builds three separate models from it and relies on
// their starting out identical.
constexpr uint32_t kServicesSeed = 7;
// The tests ask for at most the last hour of tracks and statistics, which two hours of past cover
// from end to end.
constexpr int kHours = 2;

bool PumpUntil(const std::function<bool()>& done) { return ServicesTestEnv::PumpUntil(done); }

// The demo services on loopback and a demo world whose configuration store is the program's: the
// endpoints are those of the document the program downloads from the demo web host.
class DemoServiceData : public ::testing::Test {
 protected:
  // The order matters: the services must be listening before the world is prepared, because their
  // web and pilot-plan ports are written into it. The configuration store must then be open before
  // the endpoint document is downloaded, since the download address comes from that world.
  static void SetUpTestSuite() {
    start_ = int64_t(std::time(nullptr));
    services_ = new DemoServices(kServicesSeed, start_, kHours);
    std::string error;
    ASSERT_TRUE(services_->Start(&error)) << error;
    base_ = fs::temp_directory_path() / ("corvane-demo-data-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    const std::string charts = std::string(std::getenv("CORVANE_SOURCE_DIR")) + "/resources/charts";
    ASSERT_TRUE(PrepareDemoWorld(base_.string(), charts, services_->webPort(), &error, services_->pilotPlanPort()))
        << error;
    ASSERT_TRUE(GetConfigDb().OpenConfig((base_ / "Vantir.Corvane/.vantir.cfg").string()));
    DownloadServiceConfig(kDemoWorkspace);
  }

  // Tasks are drained before the services they talk to are deleted, and the store is closed before
  // its folder is removed.
  static void TearDownTestSuite() {
    PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    delete services_;
    services_ = nullptr;
    GetConfigDb().Close();
    fs::remove_all(base_);
  }

  void SetUp() override {
    ServerDataPoll::Instance().Reset();
    // The callback notes each outcome in arrival order and captures the fixture, which is why
    // TearDown has to remove it.
    SetServerDataCallback([this](int32_t code, bool ok) { notes_.emplace_back(code, ok); });
  }

  void TearDown() override {
    // Requests still under way may yet notify this fixture, so they finish first and the callback
    // is taken away after them.
    PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    SetServerDataCallback(nullptr);
  }

  // Waits for the first notification of `code` not awaited before; its outcome.
  bool Await(int32_t code) {
    // Goes through the notes from the oldest and takes the first one with this code that no
    // earlier call took. With the notes features, rules, features, the first wait for features
    // takes index 0 and the second takes index 2, so a repeated fetch is not mistaken for the
    // earlier one.
    bool ok = false, found = false;
    EXPECT_TRUE(PumpUntil([&] {
      for (size_t i = 0; i < notes_.size() && !found; ++i) {
        // The flags grow along with the scan, so awaited_[i] exists by the time it is tested, even
        // for notes that came in since the last call.
        if (i >= awaited_.size()) awaited_.push_back(false);
        if (awaited_[i] || notes_[i].first != code) continue;
        awaited_[i] = found = true;
        ok = notes_[i].second;
      }
      return found;
    })) << "no notification " << code;
    // False stands for a failed request and also for a notification that never came; the latter
    // has already been recorded as a test failure above.
    return ok;
  }

  // Returns a copy made while the traffic is lent out. An MMSI that no ship has gives a default
  // DemoShip, not an error.
  static DemoShip ShipOf(int32_t mmsi) {
    DemoShip found;
    services_->ais().WithTraffic([&](DemoTraffic& traffic) {
      for (const DemoShip& s : traffic.Ships())
        if (s.mmsi == mmsi) found = s;
    });
    return found;
  }

  // The list is a snapshot: the live traffic can move on while a test goes through it.
  static std::vector<DemoShip> Ships() {
    std::vector<DemoShip> ships;
    services_->ais().WithTraffic([&](DemoTraffic& traffic) { ships = traffic.Ships(); });
    return ships;
  }

  // The services, the world and the start time are shared by the whole suite, and edits made by
  // one test stay in the services. A test that adds areas or rules must therefore delete them
  // again, because others count on three of each.
  static inline DemoServices* services_ = nullptr;
  static inline fs::path base_;
  static inline int64_t start_ = 0;
  std::vector<std::pair<int32_t, bool>> notes_;
  // Runs parallel to notes_: a true entry means that an Await call has already used the note of
  // the same index.
  std::vector<bool> awaited_;
};

TEST_F(DemoServiceData, TheEndpointDocumentPointsAtEveryService) {
  const ServiceEndpoints& ends = GetServiceEndpoints();
  // The ports are compared with those the running services report, not with constants, as they are
  // chosen when the services start.
  EXPECT_EQ(ends.aisPort, services_->aisPort());
  EXPECT_EQ(ends.ruleEngineHost, "127.0.0.1");
  EXPECT_EQ(ends.ruleEnginePort, services_->webPort());
  EXPECT_EQ(ends.historyPort, services_->webPort());
  EXPECT_EQ(ends.historyPath, kTrackPath);
  EXPECT_EQ(ends.focusedShipPort, services_->focusPort());
  EXPECT_EQ(ends.focusedShipPath, kShipGroupsPath);
  EXPECT_FALSE(TlsVerifyPeerDefault()) << "the focused-ship service's certificate is made at its start";
  EXPECT_EQ(ReadTileServer().port, services_->webPort());
}

TEST_F(DemoServiceData, ThePollFillsEveryTableFromTheSimulatedTraffic) {
  // The tables belong to the process and may be filled from an earlier test. Emptied, and with the
  // version at 0, they show that what is found below came from this poll.
  AreaTables::Instance().Clear();
  AreaTables::Instance().version = 0;
  RulesById().clear();
  PollServerData();
  // One poll sends all five requests. Their replies may come in any order, since Await looks for a
  // code and not for the next note.
  for (int32_t code : {kFeaturesRequest, kRulesRequest, kRuleMatchesRequest, kShipGroupsRequest, kCurrentsRequest})
    EXPECT_TRUE(Await(code)) << code;

  std::set<std::string> groups;
  for (const auto& [group, areas] : AreaTables::Instance().Groups()) groups.insert(group);
  EXPECT_EQ(groups, (std::set<std::string>{"航道", "锚地", "作业区"}));
  EXPECT_EQ(AreaTables::Instance().Size(), 3u);
  EXPECT_NE(AreaTables::Instance().version, 0);
  ASSERT_EQ(RulesById().count(1), 1u);
  EXPECT_EQ(RulesById()[1]->name, "航道限速");
  EXPECT_EQ(RulesById()[1]->clauses[0]->id, 1) << "bound to the fairway";

  // The fairway's speed limit catches every fast ship of the fairway route (which never leaves the
  // fairway) and only ships under way above ten knots; the anchorage's rule catches large ships at
  // anchor only.
  const std::vector<int32_t>& speeding = RuleMatches()[1];
  // This loop shows that no ship is matched wrongly; the next one shows that no fast ship of the
  // route is missed.
  for (int32_t mmsi : speeding) {
    const DemoShip ship = ShipOf(mmsi);
    EXPECT_EQ(ship.behaviour, Behaviour::kRoute) << mmsi;
    EXPECT_GT(ship.speedKnots, 10.0) << mmsi;
  }
  int fastInFairway = 0;
  for (const DemoShip& ship : Ships()) {
    // Ships up to 10.01 knots are left out here, so a ship at 10.005 may match or not: so close to
    // the limit, rounding of the speed could decide.
    if (ship.behaviour != Behaviour::kRoute || ship.route != 0 || ship.speedKnots <= 10.01) continue;
    ++fastInFairway;
    EXPECT_NE(std::find(speeding.begin(), speeding.end(), ship.mmsi), speeding.end()) << ship.name;
  }
  // Without a fast ship in the fairway the loop above would have checked nothing.
  EXPECT_GT(fastInFairway, 0);
  ASSERT_FALSE(RuleMatches()[2].empty());
  for (int32_t mmsi : RuleMatches()[2]) {
    const DemoShip ship = ShipOf(mmsi);
    EXPECT_EQ(ship.behaviour, Behaviour::kAnchored) << mmsi;
    // Ship lengths are held in tenths of the unit the pilot plan shows, so 1500 corresponds to 150
    // there.
    EXPECT_GE(ship.length, 1500) << mmsi;
  }

  ASSERT_EQ(ShipGroupList().size(), 2u);
  for (const ShipGroup& group : ShipGroupList()) {
    EXPECT_EQ(group.color.a, 255) << group.group;
    ASSERT_FALSE(group.ships.empty()) << group.group;
    for (const TargetShip& member : group.ships) {
      const uint8_t type = ShipOf(member.Mmsi).shipType;
      EXPECT_TRUE(type == 50 || type == 52) << member.Name;
    }
  }
  const auto currents = TidalCurrents();
  // The samples must be for the hour of the poll's own clock, written in the same text form as the
  // request uses.
  EXPECT_EQ(currents->time, CurrentsHourText(ServerDataPoll::Instance().Now()));
  EXPECT_GT(currents->samples.size(), 50u);
}

TEST_F(DemoServiceData, AreaAndRuleEditsHoldForTheSession) {
  // An area over the piers, where six ships lie alongside.
  json ring = json::array();
  // The ring is given in the traffic model's plane and turned into degrees, longitude first as
  // GeoJSON wants it. The first corner is repeated at the end because a GeoJSON polygon ring must
  // be closed.
  services_->ais().WithTraffic([&](DemoTraffic& traffic) {
    for (auto [x, y] : {std::pair{1000.0, -220.0}, {1320.0, -220.0}, {1320.0, 220.0}, {1000.0, 220.0}, {1000.0, -220.0}}) {
      double lon = 0, lat = 0;
      traffic.PlaneToDegrees(x, y, &lon, &lat);
      ring.push_back({lon, lat});
    }
  });
  FeatureDocument added;
  ASSERT_TRUE(added.Parse(json{{"type", "FeatureCollection"},
                               {"features", {{{"type", "Feature"},
                                              {"properties", {{"VANTIR_NAM", "码头"}, {"VANTIR_GUP", "港池"}}},
                                              {"geometry", {{"type", "Polygon"}, {"coordinates", {ring}}}}}}}}));
  ASSERT_EQ(added.features.size(), 1u);
  // The call only says that the request was sent. The outcome comes as a notification of the
  // request's own code, followed by a fresh fetch of the areas; the tables are looked at after
  // both.
  ASSERT_TRUE(AddFeatureOnServer(added.features[0]));
  ASSERT_TRUE(Await(kAddFeatureRequest));
  ASSERT_TRUE(Await(kFeaturesRequest));
  std::shared_ptr<Feature> piers;
  // The group is new with this area, so the loop finds a single entry. The object carries the id
  // the service gave it, which the rule below needs.
  for (const auto& f : AreaTables::Instance().Groups().at("港池")) piers = f;
  ASSERT_TRUE(piers);
  EXPECT_EQ(piers->name, "码头");
  EXPECT_GT(piers->id, 3);

  auto rule = std::make_shared<Rule>();
  // Both clauses have to hold: inside the new area and a speed of at most 0. That describes the
  // ships lying at the piers.
  ASSERT_TRUE(rule->Parse(json{{"name", "靠泊"},
                               {"color", {0, 200, 0, 255}},
                               {"clauses", {{{"op", "in"}, {"id", piers->id}}, {{"op", "<="}, {"field", "ais.sog"}, {"value", 0}}}}}));
  ASSERT_TRUE(AddRuleOnServer(rule));
  ASSERT_TRUE(Await(kAddRuleRequest));
  ASSERT_TRUE(Await(kRulesRequest));
  // The notification carries no id, so the new rule is looked up by its name in the fetched table.
  int32_t ruleId = 0;
  for (const auto& [id, r] : RulesById())
    if (r->name == "靠泊") ruleId = id;
  ASSERT_GT(ruleId, 3);
  // Adding a rule fetches the rules again; its matches are asked for here separately.
  RequestRuleMatches();
  ASSERT_TRUE(Await(kRuleMatchesRequest));
  std::set<int32_t> moored;
  for (const DemoShip& s : Ships())
    if (s.behaviour == Behaviour::kMoored) moored.insert(s.mmsi);
  const std::vector<int32_t>& matched = RuleMatches()[ruleId];
  // Comparing sets ignores the order of the matches but demands equality both ways: every moored
  // ship is matched and no other ship is.
  EXPECT_EQ(std::set<int32_t>(matched.begin(), matched.end()), moored);

  // `piers` was taken from the table itself, so the new name is checked only after the areas have
  // been fetched once more.
  piers->name = "一号码头";
  ASSERT_TRUE(UpdateFeatureRequest(piers));
  ASSERT_TRUE(Await(kUpdateFeatureRequest));
  ASSERT_TRUE(Await(kFeaturesRequest));
  EXPECT_EQ(AreaTables::Instance().Find(piers->id)->name, "一号码头");

  // Deleting the area takes the rule bound to it alone; unknown ids are refused.
  ASSERT_TRUE(DeleteFeatureRequest(piers->id));
  ASSERT_TRUE(Await(kDeleteFeatureRequest));
  ASSERT_TRUE(Await(kFeaturesRequest));
  EXPECT_FALSE(AreaTables::Instance().Find(piers->id));
  EXPECT_EQ(AreaTables::Instance().Size(), 3u);
  // The rules are requested explicitly, since the delete is followed here by a fetch of the areas
  // alone. Back at three rules, the services are as the other tests expect them.
  RequestRules();
  ASSERT_TRUE(Await(kRulesRequest));
  EXPECT_EQ(RulesById().count(ruleId), 0u);
  EXPECT_EQ(RulesById().size(), 3u);
  // Deleting the same id again is still sent, hence true; the refusal shows in the notification's
  // false.
  ASSERT_TRUE(DeleteFeatureRequest(piers->id));
  EXPECT_FALSE(Await(kDeleteFeatureRequest));
  ASSERT_TRUE(DeleteRuleRequest(99));
  EXPECT_FALSE(Await(kDeleteRuleRequest));
}

// Needs neither services nor the wall clock: the time is a constant. Generate moves `live` on to
// the end of the recording, `fresh` stays at the model's first state, and `replayed` is stepped by
// hand to the same end.
TEST(DemoHistoryRecording, ThePastRunsTheSameModelUpToTheLiveTraffic) {
  constexpr int64_t kNow = 1796900000;
  DemoTraffic live(kServicesSeed), fresh(kServicesSeed), replayed(kServicesSeed);
  DemoHistory history;
  history.Generate(live, kNow, 1);
  EXPECT_EQ(history.FirstTime(), kNow - 3600);
  EXPECT_EQ(history.LastTime(), kNow);
  // 360 steps of ten seconds make the 3600 seconds that Generate was asked for. The step size must
  // be the recording's own for the states to agree exactly.
  for (int i = 0; i < 360; ++i) replayed.Step(DemoHistory::kSampleSeconds);
  // Every seventeenth ship is taken, at indices 0, 17, 34 and so on, as a sample of the fleet.
  for (size_t i = 0; i < live.Ships().size(); i += 17) {
    const DemoShip& ship = live.Ships()[i];
    const std::vector<HistoryPoint> track = history.Track(ship.mmsi, kNow - 3600, kNow);
    // Both ends of the period are included: 3600 / 10 + 1 = 361.
    ASSERT_EQ(track.size(), 361u);
    int32_t lon = 0, lat = 0;
    fresh.LonLat(fresh.Ships()[i], &lon, &lat);
    EXPECT_EQ(track.front().lon, lon) << "the recording starts from the model's first state";
    EXPECT_EQ(track.front().lat, lat);
    live.LonLat(ship, &lon, &lat);
    EXPECT_EQ(track.back().lon, lon) << "the live traffic goes on from the recording's end";
    EXPECT_EQ(track.back().lat, lat);
    replayed.LonLat(replayed.Ships()[i], &lon, &lat);
    EXPECT_EQ(track.back().lon, lon) << "deterministic";
  }
  // The live clock appends a sample once ten more seconds have passed.
  live.Step(4);
  // Four seconds fall short of the sample interval, so nothing is appended; with the six below,
  // ten have passed and exactly one sample is due.
  history.RecordDue(live);
  EXPECT_EQ(history.LastTime(), kNow);
  live.Step(6);
  history.RecordDue(live);
  EXPECT_EQ(history.LastTime(), kNow + 10);
}

TEST_F(DemoServiceData, TracksMoveAtTheirReportedSpeed) {
  DemoShip fast;
  for (const DemoShip& s : Ships())
    if (s.behaviour == Behaviour::kRoute && s.route == 1) fast = s;
  OP::PlaybackLoader loader;
  QueryTrackResult track;
  bool got = false, failed = false;
  loader.SetResultCallback([&](QueryTrackResult r, bool) {
    track = std::move(r);
    got = true;
  });
  // Failure ends the wait too, so a refused request is reported at once instead of after the full
  // waiting time.
  loader.SetFailureCallback([&](bool) { failed = true; });
  loader.RequestTrack(fast.mmsi, double(start_ - 1800), double(start_), false);
  ASSERT_TRUE(PumpUntil([&] { return got || failed; }));
  ASSERT_TRUE(got);
  // Half an hour with both ends included: 1800 / 10 + 1 = 181 samples.
  ASSERT_EQ(track.points.size(), 181u);
  for (size_t i = 1; i < track.points.size(); ++i) {
    const HistoryPoint& a = track.points[i - 1];
    const HistoryPoint& b = track.points[i];
    ASSERT_EQ(b.time - a.time, DemoHistory::kSampleSeconds);
    // Metres on the ground between the samples against ten seconds at the reported speed.
    const double north = (b.lat - a.lat) * 1e-6 * 111320;
    // A degree of longitude shrinks with the cosine of the latitude: at 30 degrees north, a
    // thousand millionths are about 96 m, against 111 m going north.
    const double east = (b.lon - a.lon) * 1e-6 * 111320 * std::cos(a.lat * 1e-6 * M_PI / 180);
    // The recorded speed is in millimetres per second: 5000 means 5 m/s, or 50 m between two
    // samples, and a tenth of that, 5 m, is allowed as the difference.
    EXPECT_NEAR(std::hypot(north, east), a.sog / 1000.0 * 10, a.sog / 1000.0 * 10 * 0.1) << i;
  }
}

TEST_F(DemoServiceData, RegionRecordsAndStaticRecords) {
  // Ten minutes of the anchorage.
  double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
  services_->ais().WithTraffic([&](DemoTraffic& traffic) {
    traffic.PlaneToDegrees(2700, -3400, &lon0, &lat0);
    traffic.PlaneToDegrees(4300, -1800, &lon1, &lat1);
  });
  RawHttp http;
  std::string body;
  // The request is packed and aimed by the program's own code, so the service is tested against
  // what the program really sends.
  AimAtHistoryService(http, "/replay", PackReplayRequest(lon0, lat0, lon1, lat1, start_ - 600, start_),
                      ReplayReplyLimit());
  http.onBody = [&body](HttpCli*, unsigned char* data, int length) { body.append(reinterpret_cast<char*>(data), size_t(length)); };
  http.Execute();
  ReplayReply replay;
  ASSERT_TRUE(ReadReplayReply(body, replay));
  std::map<std::string, int> samples;
  for (const ReplayRecord& r : replay.records) {
    EXPECT_GE(r.point.time, start_ - 600);
    EXPECT_LE(r.point.time, start_);
    // Samples are in millionths of a degree and the corners in degrees. The slack of one unit
    // allows for rounding at the edges.
    EXPECT_TRUE(r.point.lon >= lon0 * 1e6 - 1 && r.point.lon <= lon1 * 1e6 + 1 && r.point.lat >= lat0 * 1e6 - 1 &&
                r.point.lat <= lat1 * 1e6 + 1);
    ++samples[r.id];
  }
  std::string anchored;
  for (const DemoShip& s : Ships()) {
    if (s.behaviour != Behaviour::kAnchored) continue;
    // Ten minutes with both ends included give 600 / 10 + 1 = 61 samples, so the ship never left
    // the rectangle. A ship without records counts as 0 and fails here.
    EXPECT_EQ(samples[std::to_string(s.mmsi)], 61) << s.name;
    anchored = std::to_string(s.mmsi);
  }

  auto* task = new StaticTask({anchored, "999999999"});
  const QueryShipsResult* result = nullptr;
  std::vector<ShipStaticRecord> records;
  bool done = false;
  task->callback = [&](const QueryShipsResult* r) {
    result = r;
    // The records are copied inside the callback; the pointer kept beside them is later compared
    // with null and not followed.
    records = r->records;
    done = true;
  };
  TaskManager::Instance().Post(task);
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(records.size(), 1u) << "unknown ids are left out";
  const DemoShip ship = ShipOf(std::stoi(anchored));
  EXPECT_EQ(records[0].name, ship.name);
  EXPECT_EQ(records[0].callSign, ship.callSign);
  EXPECT_EQ(records[0].length, ship.length);
  EXPECT_EQ(records[0].type, ship.shipType);
}

TEST_F(DemoServiceData, StatisticsAgreeWithTheRecordedTracks) {
  // The fairway, as the rule engine serves it.
  const HttpResult features = Exchange(services_->webPort(), HttpGet, "/features/get");
  ASSERT_EQ(features.status, 200);
  const json doc = json::parse(features.body);
  std::vector<double> fairway;
  // Area 1 is the fairway. Its outer ring is flattened into longitude, latitude, longitude,
  // latitude, the form that both the statistics task and InsidePolygon take here.
  for (const json& f : doc["features"])
    if (f["properties"]["VANTIR_ID"] == 1)
      for (const json& p : f["geometry"]["coordinates"][0]) fairway.insert(fairway.end(), {p[0].get<double>(), p[1].get<double>()});
  // Eight numbers are four points, the fewest a closed ring can have.
  ASSERT_GE(fairway.size(), 8u);
  const double from = double(start_ - 3600), to = double(start_);

  // Runs one statistics task to its end and returns its page. The callback writes to this
  // function's locals, so the function must not return before it has run.
  const auto query = [&](int32_t kind) {
    SStatResult page;
    bool done = false, ok = false;
    auto* task = new OP::StatTask(kind, fairway, from, to, OP::kStatEnteredTask);
    task->callback = [&](SStatResult r, bool success) {
      page = std::move(r);
      ok = success;
      done = true;
    };
    TaskManager::Instance().Post(task);
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(page.time2, to) << "one page reaches the end of the period";
    return page;
  };
  // Each ship's sample at the reported time against the sample before it.
  const auto insideAt = [&](const std::string& id, double t) {
    // Equal bounds pick out the single sample of that second, so `t` has to be a time the
    // recording has a sample for.
    const std::vector<HistoryPoint> track = services_->history().Track(std::stoi(id), t, t);
    EXPECT_EQ(track.size(), 1u);
    return !track.empty() && InsidePolygon(fairway, track[0].lon / 1e6, track[0].lat / 1e6);
  };
  for (int32_t kind : {OP::kStatEntered, OP::kStatLeft}) {
    SCOPED_TRACE(kind);
    const SStatResult page = query(kind);
    ASSERT_FALSE(page.items.empty());
    std::set<std::string> ids;
    for (const StatItem& item : page.items) {
      EXPECT_TRUE(ids.insert(item.id).second) << "one item per ship";
      // A ship that entered at t is inside at t and outside ten seconds earlier; for one that
      // left, both are reversed. The pair of checks pins the crossing to one sample interval.
      EXPECT_EQ(insideAt(item.id, item.value1), kind == OP::kStatEntered);
      EXPECT_EQ(insideAt(item.id, item.value1 - DemoHistory::kSampleSeconds), kind != OP::kStatEntered);
    }
  }
  const SStatResult stayed = query(OP::kStatStayed);
  ASSERT_FALSE(stayed.items.empty());
  for (const StatItem& item : stayed.items) {
    EXPECT_TRUE(insideAt(item.id, item.value1));
    // Here the second value is a length of time, not a moment, and cannot exceed the hour asked
    // about.
    EXPECT_LE(item.value2, to - from);
  }
}

TEST_F(DemoServiceData, TheSearchFindsTheSimulatedShips) {
  const std::vector<DemoShip> ships = Ships();
  const DemoShip& ship = ships[5];
  OP::SearchTask search;
  std::vector<OP::SearchItem> items;
  bool done = false;
  search.SetCallback([&](std::vector<OP::SearchItem>* rows) {
    items = *rows;
    done = true;
  });
  // The text is in small letters while the names are in capitals, so the search must ignore case.
  search.Query(0, "zhe yu");
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_EQ(items.size(), 40u) << "the fishing boats, each once";
  for (const OP::SearchItem& item : items) EXPECT_EQ(item.name.rfind("ZHE YU ", 0), 0u) << item.name;

  // Without this reset the wait below would end at once, with the first query's rows.
  done = false;
  search.Query(1, std::to_string(ship.mmsi));
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].mmsi, ship.mmsi);
  EXPECT_EQ(items[0].name, ship.name);
  EXPECT_EQ(items[0].callSign, ship.callSign);
  EXPECT_EQ(items[0].imo, ship.imo);

}

TEST_F(DemoServiceData, DamagedRequestsAreRefused) {
  struct Case {
    const char* name;
    const char* path;
    std::string body;
    int status;
    const char* reply;  // the JSON reply expected, or null
  };
  // A body that cannot be read gets 400. An edit that can be read but not carried out gets 200
  // with a false result, which the program takes as a refusal. The statistics body gives its
  // length, 7, explicitly: it announces a huge array and then ends, so the service must not
  // reserve room by the announced count.
  const Case cases[] = {
      {"replay: not MessagePack", "/replay", "\xc1", 400, nullptr},
      {"replay: five numbers", "/replay", "\x95\x01\x02\x03\x04\x05", 400, nullptr},
      {"statistics: array count beyond the body", "/sstat", std::string("\x94\x01\xdd\xff\xff\xff\xff", 7), 400, nullptr},
      {"statistics: unknown kind", "/sstat", PackStatRequest(7, {1, 2, 3, 4, 5, 6}, 0, 1), 400, nullptr},
      {"ships: a number for an id", "/ships", "\x91\x91\x05", 400, nullptr},
      {"track: an id that is no MMSI", kTrackPath, PackTrackRequest(0, 0, 1).replace(1, 2, "\xa1x"), 400, nullptr},
      {"area add: not JSON", "/features/add", "{", 400, R"({"result":false})"},
      {"area add: an id already", "/features/add",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"VANTIR_ID":2},"geometry":{"type":"Point","coordinates":[1,2]}}]})",
       200, R"({"result":false})"},
      {"area update: unknown id", "/features/upd",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"VANTIR_ID":77},"geometry":{"type":"Point","coordinates":[1,2]}}]})",
       200, R"({"result":false})"},
      {"rule update: clauses of the wrong type", "/rules/upd", R"({"rules":[{"id":1,"clauses":5}]})", 200,
       R"({"result":false})"},
      {"area delete: a text id", "/features/del", R"(["1"])", 200, R"({"result":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult got = Exchange(services_->webPort(), HttpPost, c.path, c.body);
    EXPECT_EQ(got.status, c.status);
    // Where no reply is given, the status alone is checked.
    if (c.reply) {
      // Parsing without exceptions turns a broken reply into a value equal to nothing, so the
      // comparison fails and the remaining cases still run.
      EXPECT_EQ(json::parse(got.body, nullptr, false), json::parse(c.reply));
    }
  }
  // The set is unchanged.
  const json doc = json::parse(Exchange(services_->webPort(), HttpGet, "/rules/get").body);
  EXPECT_EQ(doc["rules"].size(), 3u);
  // The first rule keeps both its clauses, which the refused update with a number in their place
  // could have wiped out.
  EXPECT_EQ(doc["rules"][0]["clauses"].size(), 2u);
}

// A hostile request is refused with 400 and the process goes on answering: a query value that is
// not UTF-8 (echoed into the JSON reply, it used to end the process) and replay corners far off the
// globe (their conversion to millionths of a degree overflowed).
TEST_F(DemoServiceData, ABadRequestGetsA400AndTheServiceGoesOn) {
  const std::string currents = std::string(kCurrentsPath) + "?st=";
  // %DA decodes to a byte that starts a two-byte UTF-8 character, with nothing after it. The
  // second request puts it behind a valid time, and the third sends that time alone to show that
  // the byte is what gets refused.
  EXPECT_EQ(Exchange(services_->focusPort(), HttpGet, currents + "%DA", "", true).status, 400);
  EXPECT_EQ(Exchange(services_->focusPort(), HttpGet, currents + "2026-12-10+10%3a00%DA", "", true).status, 400);
  EXPECT_EQ(Exchange(services_->focusPort(), HttpGet, currents + "2026-12-10+10%3a00", "", true).status, 200);

  // NaN compares false with any bound, so a check that merely looks for values too small or too
  // large would let it pass. The hour and the day over the whole globe differ in length alone, so
  // the limit lies between them. A period that runs backwards is no error.
  const double now = double(start_);
  const struct {
    const char* name;
    std::string body;
    int status;
  } cases[] = {
      {"corner beyond the int64 range", PackReplayRequest(1e300, 30, 122, 31, now - 600, now), 400},
      {"latitude beyond the pole", PackReplayRequest(121, -91, 122, 31, now - 600, now), 400},
      {"not a number", PackReplayRequest(121, 30, std::nan(""), 31, now - 600, now), 400},
      {"endless period", PackReplayRequest(121, 30, 122, 31, now - 600, INFINITY), 400},
      {"the whole globe", PackReplayRequest(-180, -90, 180, 90, now - 60, now), 200},
      {"the whole globe for an hour", PackReplayRequest(-180, -90, 180, 90, now - 3600, now), 200},
      {"the whole globe for a day", PackReplayRequest(-180, -90, 180, 90, now - 86400, now), 400},
      {"a period that ends before it starts", PackReplayRequest(121, 30, 122, 31, now, now - 1e300), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each further exchange also shows that the service outlived the case before it.
    EXPECT_EQ(Exchange(services_->webPort(), HttpPost, "/replay", c.body).status, c.status);
  }
}

TEST_F(DemoServiceData, ThePilotPlanFeedReceivesAPlanOfTheSimulatedShips) {
  // The feed needs the network thread running before it is refreshed, and it is stopped before
  // that thread is.
  NetClientManager::Instance().StartIoThread();
  RefreshPilotPlanFeed();
  ASSERT_TRUE(PumpUntil([] { return !GetPilotPlanSnapshot().items.empty(); }));
  // The snapshot is held by value, so the checks can go on after the feed has stopped.
  const PilotPlanSpace plan = GetPilotPlanSnapshot();
  StopPilotPlanFeed();
  NetClientManager::Instance().StopIoThread();

  EXPECT_EQ(plan.spaceName, "演示港引航计划");
  EXPECT_EQ(plan.defaultColor.a, 255);
  ASSERT_EQ(plan.items.size(), 8u);
  std::map<std::string, int> dynamics;
  for (const PilotItem& item : plan.items) {
    const DemoShip ship = ShipOf(item.mmsi);
    EXPECT_EQ(item.nameEN, ship.name);
    // The plan's cards show the Chinese name.
    EXPECT_FALSE(item.nameZH.empty()) << item.nameEN;
    EXPECT_EQ(item.nameZH, ship.chineseName);
    // In UTF-8 the bytes of a non-ASCII character have the top bit set, so this fails if the
    // English name was put in place of the Chinese one.
    EXPECT_TRUE(std::any_of(item.nameZH.begin(), item.nameZH.end(), [](char c) { return (c & 0x80) != 0; }))
        << item.nameZH;
    EXPECT_FLOAT_EQ(item.length, ship.length / 10.0f);
    EXPECT_GT(item.planTime, start_) << "plans lie ahead";
    EXPECT_FALSE(item.pilots.empty());
    ++dynamics[item.dynamic];
    // Ships coming in must be at anchor and ships going out must be at a berth; the third kind of
    // movement is not tied to a behaviour here.
    if (item.dynamic == "进港") {
      EXPECT_EQ(ship.behaviour, Behaviour::kAnchored) << item.nameEN;
    } else if (item.dynamic == "出港") {
      EXPECT_EQ(ship.behaviour, Behaviour::kMoored) << item.nameEN;
    }
  }
  // 3 + 2 + 3 accounts for all eight items.
  EXPECT_EQ(dynamics, (std::map<std::string, int>{{"进港", 3}, {"出港", 2}, {"移泊", 3}}));
}

TEST_F(DemoServiceData, ThePilotPlanServerRefusesWhatItDoesNotKnow) {
  Vantir::Test::RawRedisConnection connection;
  ASSERT_TRUE(connection.Connect(services_->pilotPlanPort()));
  std::vector<RedisValue> replies;
  // The commands go out one after another without waiting, and the replies are matched by
  // position. This GET must stay ahead of the accepted AUTH, or it would no longer be refused for
  // lack of one.
  ASSERT_TRUE(connection.SendCommand({"GET", kPilotPlanChannel}));
  ASSERT_TRUE(connection.SendCommand({"AUTH", "wrong"}));
  ASSERT_TRUE(connection.SendCommand({"AUTH", kPilotPlanPassword}));
  ASSERT_TRUE(connection.SendCommand({"GET", "another.key"}));
  ASSERT_TRUE(connection.SendCommand({"FLUSHALL"}));
  ASSERT_TRUE(connection.SendCommand({"SUBSCRIBE", kPilotPlanChannel, "second"}));
  // Six commands bring seven replies, because SUBSCRIBE confirms each of its two channels
  // separately, at indices 5 and 6.
  connection.ReadReplies(7, &replies);
  ASSERT_EQ(replies.size(), 7u);
  EXPECT_EQ(replies[0].Str().rfind("NOAUTH", 0), 0u) << "nothing before AUTH";
  EXPECT_EQ(replies[1].Str().rfind("WRONGPASS", 0), 0u);
  EXPECT_EQ(replies[2].Str(), "OK");
  EXPECT_TRUE(replies[3].IsNil());
  EXPECT_EQ(replies[4].Str().rfind("ERR unknown command", 0), 0u);
  ASSERT_TRUE(replies[6].IsArray());
  EXPECT_EQ(replies[6].Items()[2].Integer(), 2) << "the second channel's confirmation counts two";

  // Bytes that are not RESP close the connection.
  Vantir::Test::RawRedisConnection garbage;
  ASSERT_TRUE(garbage.Connect(services_->pilotPlanPort()));
  // The header announces two elements, but -7 is no valid length: below zero, RESP allows just -1,
  // for null.
  ASSERT_TRUE(garbage.SendAll("*2\r\n$-7\r\n"));
  EXPECT_TRUE(garbage.ReadReplies(1).empty());
}

}  // namespace
}  // namespace Vantir::Demo
