// The server data poll against the services fixture with an injected clock: what the first tick
// asks, the interval table, in-flight tests, the tidal-current hour, reply acceptance under every
// fault, versions, and the edit replies.
#include <gtest/gtest.h>

#include "ais/ship_colour_tables.h"
#include "foundation/task_manager.h"
#include "services/alert_rule.h"
#include "services/monitored_area.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "tests/services/services_test_env.h"

namespace Vantir {
namespace {

using Test::ServiceFault;
using Test::ServicesFixture;

constexpr const char* kCurrentsPath = "/shiptiles/api/searchchaoliu";
// 2026-12-10 10:59:58 UTC (the tests run with TZ=UTC).
constexpr int64_t kBefore11 = 1796900398;

std::string FeaturesBody(int version) {
  return R"({"type":"FeatureCollection","all":true,"version":)" + std::to_string(version) +
         R"(,"features":[{"type":"Feature","properties":{"VANTIR_ID":5},"geometry":{"type":"Point","coordinates":[121,31]}}]})";
}

class ServerPollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.Start());
    ServerDataPoll::Instance().Reset();
    ServerDataPoll::Instance().SetClock([this] { return now_; });
    AreaTables::Instance().Clear();
    AreaTables::Instance().version = 0;
    RulesById().clear();
    auto& f = env_.fixture;
    f.SetBody("/features/get", FeaturesBody(17));
    f.SetBody("/rules/get", R"({"all":true,"version":4,"rules":[{"id":1,"clauses":[{"op":"in","id":5}]}]})");
    f.SetBody("/ships/get", R"([{"id":1,"ships":[{"mmsi":412000001}]}])");
    f.SetBody(ServicesFixture::kGroupsPath, R"([{"group":"G","color":"ff0000","data":[{"mmsi":7,"name":"A"}]}])");
    f.SetBody(kCurrentsPath, R"({"time":"t","data":[{"lon":121,"lat":31,"cv":1,"cd":90}]})");
  }

  // One tick at `now`, then the finishing steps until `replies` more notifications have come.
  void TickAndWait(int64_t now, size_t replies) {
    now_ = now;
    const size_t before = env_.notifications.size();
    PollServerData();
    ASSERT_TRUE(env_.PumpUntil([&] { return env_.notifications.size() >= before + replies; }));
  }

  size_t Asked(const std::string& path) { return env_.fixture.Requests(path).size(); }

  ServicesTestEnv env_;
  int64_t now_ = 1000000;
};

TEST_F(ServerPollTest, FirstTickAsksEveryKindOnceWithItsHeaders) {
  now_ = kBefore11;
  PollServerData();
  for (int32_t type : {104, 108, 109, 110, 111}) EXPECT_TRUE(TaskManager::Instance().HasPending(type, false, 0));
  PollServerData();  // tasks pending and times fresh: nothing more
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.notifications.size() >= 5; }));
  for (int32_t code : {104, 108, 109, 110, 111}) EXPECT_EQ(env_.Count(code, true), 1) << code;
  EXPECT_EQ(env_.fixture.AllRequests().size(), 5u);

  auto features = env_.fixture.Requests("/features/get");
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].target, "/features/get");
  const auto currents = env_.fixture.Requests(kCurrentsPath);
  ASSERT_EQ(currents.size(), 1u);
  EXPECT_EQ(currents[0].target, "/shiptiles/api/searchchaoliu?st=2026-12-10+10%3a00");
  // Every request names its host.
  for (const auto& r : env_.fixture.AllRequests()) {
    bool host = false;
    for (const auto& [k, v] : r.headers) host |= k == "Host" && v.rfind("127.0.0.1", 0) == 0;
    EXPECT_TRUE(host) << r.target;
  }
  EXPECT_EQ(AreaTables::Instance().version, 17);
  EXPECT_EQ(ServerDataPoll::Instance().rulesVersion, 4);
  EXPECT_EQ(RulesById().size(), 1u);
  EXPECT_EQ(RuleMatches().at(1).size(), 1u);
  EXPECT_EQ(ShipGroupList().size(), 1u);
  EXPECT_EQ(TidalCurrents()->samples.size(), 1u);

  // The versions go back to the service (the currents of the new hour are asked for as well).
  TickAndWait(kBefore11 + 11, 4);
  ASSERT_EQ(env_.fixture.Requests("/features/get").size(), 2u);
  ASSERT_EQ(env_.fixture.Requests("/rules/get").size(), 2u);
  EXPECT_EQ(env_.fixture.Requests("/features/get")[1].target, "/features/get?version=17");
  EXPECT_EQ(env_.fixture.Requests("/rules/get")[1].target, "/rules/get?version=4");
}

TEST_F(ServerPollTest, IntervalTable) {
  const int64_t t0 = 1796896800;  // 10:00:00
  TickAndWait(t0, 5);
  struct Step {
    int64_t offset;
    size_t features, rules, matches, groups;
  };
  // Each kind is asked again once more than its interval has passed since its last request or reply.
  const Step steps[] = {
      {5, 1, 1, 1, 1},  {6, 2, 1, 1, 1},  {8, 2, 1, 1, 1},  {9, 2, 2, 1, 1},  {10, 2, 2, 1, 1},
      {11, 2, 2, 2, 1}, {12, 3, 2, 2, 1}, {30, 4, 3, 3, 1}, {31, 4, 3, 3, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.offset);
    now_ = t0 + s.offset;
    PollServerData();
    ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
    EXPECT_EQ(Asked("/features/get"), s.features);
    EXPECT_EQ(Asked("/rules/get"), s.rules);
    EXPECT_EQ(Asked("/ships/get"), s.matches);
    EXPECT_EQ(Asked(ServicesFixture::kGroupsPath), s.groups);
    EXPECT_EQ(Asked(kCurrentsPath), 1u);
  }
}

TEST_F(ServerPollTest, SlowReplyIsNotAskedAgainWhileInFlight) {
  env_.fixture.SetFault("/features/get", ServiceFault::Stall);
  const int64_t t0 = 1796896800;
  now_ = t0;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount("/features/get") == 1; }));
  now_ = t0 + 7;
  PollServerData();
  EXPECT_EQ(env_.fixture.StalledCount("/features/get"), 1);
  env_.fixture.SetFault("/features/get", ServiceFault::None);
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(104, true) == 1; }));
  now_ = t0 + 12;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(Asked("/features/get"), 1u);  // 5 s after the reply, not after the request
  now_ = t0 + 13;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(Asked("/features/get"), 2u);
}

TEST_F(ServerPollTest, RepliesThatDoNotCountKeepTheOldData) {
  TickAndWait(1796896800, 5);
  ASSERT_EQ(AreaTables::Instance().Size(), 1u);
  // Replies that fail on the way, and replies longer than any real one however well formed: the
  // user-interface thread would parse those (into many times their size) before anything could be
  // shown.
  struct Case {
    ServiceFault fault;
    bool overlong;
  };
  const Case cases[] = {{ServiceFault::Reset, false},     {ServiceFault::WrongStatus, false},
                        {ServiceFault::ShortBody, false}, {ServiceFault::Chunked, false},
                        {ServiceFault::DamagedBody, false}, {ServiceFault::None, true}};
  int64_t now = 1796896800;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fault) << (c.overlong ? " overlong" : ""));
    const auto body = [&c](std::string json) {
      return c.overlong ? json.append(kServerDataReplyLimit + 1 - json.size(), ' ') : json;
    };
    for (const char* path : {"/features/get", "/ships/get", ServicesFixture::kGroupsPath})
      env_.fixture.SetFault(path, c.fault);
    env_.fixture.SetBody("/features/get", body(FeaturesBody(30)));
    env_.fixture.SetBody("/ships/get", body("[]"));
    env_.fixture.SetBody(ServicesFixture::kGroupsPath, body("[]"));
    now += 31;
    env_.notifications.clear();
    TickAndWait(now, 4);
    EXPECT_EQ(env_.Count(104, false), 1);
    EXPECT_EQ(env_.Count(109, false), 1);
    EXPECT_EQ(env_.Count(110, false), 1);
    EXPECT_EQ(AreaTables::Instance().version, 17);
    EXPECT_EQ(RuleMatches().size(), 1u);
    EXPECT_EQ(ShipGroupList().size(), 1u);
    // The poll time moved on: the kind waits its interval again.
    EXPECT_EQ(ServerDataPoll::Instance().featuresTime, now);
  }
  env_.fixture.SetBody("/ships/get", "[]");
  env_.fixture.SetBody(ServicesFixture::kGroupsPath, "[]");
  // A features reply that is JSON but not a collection does not count either.
  env_.fixture.SetBody("/features/get", R"({"type":"Feature"})");
  env_.notifications.clear();
  TickAndWait(now + 31, 4);
  EXPECT_EQ(env_.Count(104, false), 1);
  EXPECT_EQ(env_.Count(109, true), 1);  // an accepted "[]" empties the matches
  EXPECT_TRUE(RuleMatches().empty());
}

TEST_F(ServerPollTest, CurrentsFollowTheLocalHourOfTheRequest) {
  // Asked at 10:59:58 for hour 10, answered before 11:00: hour 11 is asked at the first tick of 11.
  TickAndWait(kBefore11, 5);
  now_ = kBefore11 + 1;
  PollServerData();
  EXPECT_EQ(Asked(kCurrentsPath), 1u);
  TickAndWait(kBefore11 + 2, 1);
  ASSERT_EQ(Asked(kCurrentsPath), 2u);
  EXPECT_NE(env_.fixture.Requests(kCurrentsPath)[1].target.find("11%3a00"), std::string::npos);

  // Answered only at 11:00:01: the grid of hour 10 is not kept for the whole of hour 11.
  ServerDataPoll::Instance().Reset();
  env_.fixture.SetFault(kCurrentsPath, ServiceFault::Stall);
  now_ = kBefore11 + 3600;  // 11:59:58
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount(kCurrentsPath) == 1; }));
  env_.fixture.SetFault(kCurrentsPath, ServiceFault::None);
  env_.fixture.ReleaseStalls();
  now_ = kBefore11 + 3603;  // 12:00:01
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(111, true) == 3; }));
  const size_t asked = Asked(kCurrentsPath);
  now_ = kBefore11 + 3604;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  ASSERT_EQ(Asked(kCurrentsPath), asked + 1);
  EXPECT_NE(env_.fixture.Requests(kCurrentsPath).back().target.find("12%3a00"), std::string::npos);

  // After a sleep of more than an hour the grid is asked again at once.
  now_ = kBefore11 + 3604 + 2 * 3600 + 1200;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(Asked(kCurrentsPath), asked + 2);
}

TEST_F(ServerPollTest, EditRepliesRefreshOnlyOnSuccess) {
  TickAndWait(1796896800, 5);
  auto area = std::make_shared<Feature>();
  area->source = std::make_shared<GeoJson::FT>();
  ASSERT_TRUE(area->source->Parse(Json::parse(R"({"type":"Feature","properties":null,"geometry":{"type":"Point","coordinates":[1,2]}})")));
  ASSERT_TRUE(area->FromGeoJson());

  struct Case {
    const char* body;
    int status;
    bool ok;
  };
  const Case cases[] = {{R"({"result":true})", 200, true},
                        {R"({"result":false})", 200, false},
                        {R"({"result":true})", 500, false},
                        {R"({"result":"true"})", 200, false},
                        {"[]", 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    env_.fixture.SetBody("/features/add", c.body, c.status);
    env_.notifications.clear();
    const size_t before = Asked("/features/get");
    ASSERT_TRUE(AddFeatureOnServer(area));
    ASSERT_TRUE(env_.PumpUntil([&] { return !env_.notifications.empty() && TaskManager::Instance().IsIdle(); }));
    EXPECT_EQ(env_.Count(101, c.ok), 1);
    EXPECT_EQ(Asked("/features/get"), before + (c.ok ? 1 : 0));
  }
  // The body of the add is a collection holding the one area without id.
  const Json sent = Json::parse(env_.fixture.Requests("/features/add")[0].body);
  EXPECT_EQ(sent["type"], "FeatureCollection");
  ASSERT_EQ(sent["features"].size(), 1u);
  EXPECT_FALSE(sent["features"][0]["properties"].contains("VANTIR_ID"));

  // Builders that refuse post nothing.
  area->id = 1;
  EXPECT_FALSE(AddFeatureOnServer(area));
  EXPECT_FALSE(DeleteFeatureRequest(0));
  EXPECT_FALSE(DeleteRuleRequest(-2));
  EXPECT_TRUE(TaskManager::Instance().IsIdle());
}

// Two areas, each with a rule, and a ship matched by each.
constexpr const char* kTwoRules =
    R"({"all":true,"version":4,"rules":[{"id":1,"color":[255,0,0,255],"clauses":[{"op":"in","id":5}]},)"
    R"({"id":2,"color":[0,0,255,255],"clauses":[{"op":"in","id":6}]}]})";
constexpr const char* kTwoMatches = R"([{"id":1,"ships":[{"mmsi":412000001}]},{"id":2,"ships":[{"mmsi":412000002}]}])";

Color ShipColour(int32_t mmsi) {
  Color c;
  return LookupShipColour(mmsi, &c) ? c : Color{};
}

class RuleColourPollTest : public ServerPollTest {
 protected:
  void SetUp() override {
    ServerPollTest::SetUp();
    RuleMatches().clear();
    ShipGroupList().clear();
    RegisterRuleColours();
    RegisterGroupColours();
    env_.fixture.SetBody("/rules/get", kTwoRules);
    env_.fixture.SetBody("/ships/get", kTwoMatches);
    env_.fixture.SetBody("/rules/del", R"({"result":true})");
    env_.fixture.SetBody("/rules/upd", R"({"result":true})");
    env_.fixture.SetBody("/features/del", R"({"result":true})");
  }
  void TearDown() override {
    RulesById().clear();
    RuleMatches().clear();
    ShipGroupList().clear();
    RebuildAreaRuleIndex();
    RebuildRuleColours();
    RebuildGroupColours();
  }
  // Sends an edit and waits for its outcome, with the reads it calls for held by the service.
  void EditWithReadsHeld(const std::function<bool()>& send, int32_t code) {
    for (const char* path : {"/features/get", "/rules/get", "/ships/get"}) env_.fixture.SetFault(path, ServiceFault::Stall);
    env_.notifications.clear();
    ASSERT_TRUE(send());
    ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(code, true) == 1; }));
  }
  void ReleaseReads() {
    for (const char* path : {"/features/get", "/rules/get", "/ships/get"}) env_.fixture.SetFault(path, ServiceFault::None);
    env_.fixture.ReleaseStalls();
    ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  }
};

// The ship colours follow the poll's own replies, with nothing else listening: the first replies
// colour the ships each rule matches and the members of each group.
TEST_F(RuleColourPollTest, ColoursFollowThePollItself) {
  TickAndWait(1796896800, 5);
  EXPECT_EQ(ShipColour(412000001), (Color{255, 0, 0, 255}));
  EXPECT_EQ(ShipColour(412000002), (Color{0, 0, 255, 255}));
  EXPECT_EQ(ShipColour(7), (Color{255, 0, 0, 255})) << "the group's colour";
  EXPECT_EQ(AreaRuleIndex()[5].size(), 1u);

  // The next replies without the second rule's match take its colour away.
  env_.fixture.SetBody("/ships/get", R"([{"id":1,"ships":[{"mmsi":412000001}]}])");
  now_ += kRuleMatchesInterval + 1;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(kRuleMatchesRequest, true) == 2; }));
  EXPECT_EQ(ShipColour(412000001), (Color{255, 0, 0, 255}));
  EXPECT_EQ(ShipColour(412000002), Color{});

  // A ship-group reply that does not count changes no colour.
  env_.fixture.SetBody(ServicesFixture::kGroupsPath, "[]");
  env_.fixture.SetFault(ServicesFixture::kGroupsPath, ServiceFault::WrongStatus);
  now_ += kShipGroupsInterval + 1;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(kShipGroupsRequest, false) == 1; }));
  EXPECT_EQ(ShipColour(7), (Color{255, 0, 0, 255}));
}

// A rule deleted, or the area its rule alone is bound to, takes its colours away as soon as the
// service says so, before any read; the reads the edit calls for go out at once, and what they
// bring keeps the colours gone.
TEST_F(RuleColourPollTest, DeletionsTakeTheirColoursAtOnce) {
  TickAndWait(1796896800, 5);
  ASSERT_EQ(ShipColour(412000001), (Color{255, 0, 0, 255}));
  ASSERT_EQ(ShipColour(412000002), (Color{0, 0, 255, 255}));
  const size_t rulesRead = Asked("/rules/get"), matchesRead = Asked("/ships/get"), areasRead = Asked("/features/get");

  // What the service answers once the rule is gone.
  env_.fixture.SetBody("/rules/get", R"({"all":true,"version":5,"rules":[{"id":2,"color":[0,0,255,255],"clauses":[{"op":"in","id":6}]}]})");
  env_.fixture.SetBody("/ships/get", R"([{"id":2,"ships":[{"mmsi":412000002}]}])");
  EditWithReadsHeld([] { return DeleteRuleRequest(1); }, kDeleteRuleRequest);
  EXPECT_EQ(ShipColour(412000001), Color{}) << "the deleted rule's colour";
  EXPECT_EQ(ShipColour(412000002), (Color{0, 0, 255, 255}));
  EXPECT_EQ(RulesById().count(1), 0u);
  ASSERT_TRUE(env_.PumpUntil([&] { return Asked("/rules/get") == rulesRead + 1 && Asked("/ships/get") == matchesRead + 1; }));
  ReleaseReads();
  EXPECT_EQ(ShipColour(412000001), Color{});
  EXPECT_EQ(ShipColour(412000002), (Color{0, 0, 255, 255}));

  // And once the area of the other rule is gone, with the rule bound to it alone.
  env_.fixture.SetBody("/rules/get", R"({"all":true,"version":6,"rules":[]})");
  env_.fixture.SetBody("/ships/get", "[]");
  EditWithReadsHeld([] { return DeleteFeatureRequest(6); }, kDeleteFeatureRequest);
  EXPECT_EQ(ShipColour(412000002), Color{}) << "the colour of the deleted area's rule";
  ASSERT_TRUE(env_.PumpUntil([&] {
    return Asked("/features/get") == areasRead + 1 && Asked("/rules/get") == rulesRead + 2 &&
           Asked("/ships/get") == matchesRead + 2;
  }));
  ReleaseReads();
  EXPECT_TRUE(RuleColours().empty());
}

// A save sends its deletes and its update together: the rules and matches are read once the last
// of them is answered, so the tables never show the save half done; a read already on its way
// when an edit lands is followed by another once it is back.
TEST_F(RuleColourPollTest, EditsOfOneSaveAreReadBackWhole) {
  TickAndWait(1796896800, 5);
  const size_t rulesRead = Asked("/rules/get"), matchesRead = Asked("/ships/get");
  env_.fixture.SetFault("/rules/upd", ServiceFault::Stall);
  env_.notifications.clear();
  auto saved = std::make_shared<Rule>(*RulesById()[2]);
  saved->color = Color{0, 255, 0, 255};
  ASSERT_TRUE(DeleteRuleRequest(1));
  ASSERT_TRUE(UpdateRuleRequest(saved));
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(kDeleteRuleRequest, true) == 1; }));
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount("/rules/upd") == 1; }));
  PollServerData();
  EXPECT_EQ(Asked("/rules/get"), rulesRead) << "no read while the update is on its way";
  EXPECT_EQ(Asked("/ships/get"), matchesRead);

  env_.fixture.SetFault("/rules/upd", ServiceFault::None);
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(kUpdateRuleRequest, true) == 1 && TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(Asked("/rules/get"), rulesRead + 1);
  EXPECT_EQ(Asked("/ships/get"), matchesRead + 1);

  // A rules read held by the service while an edit lands: read again once it is back.
  env_.fixture.SetFault("/rules/get", ServiceFault::Stall);
  now_ += kRulesInterval + 1;
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount("/rules/get") == 1; }));
  ASSERT_TRUE(UpdateRuleRequest(saved));
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.Count(kUpdateRuleRequest, true) == 2; }));
  EXPECT_EQ(Asked("/rules/get"), rulesRead + 2);
  env_.fixture.SetFault("/rules/get", ServiceFault::None);
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([] { return !TaskManager::Instance().HasPending(kRulesRequest, false, 0); }));
  PollServerData();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(Asked("/rules/get"), rulesRead + 3);
}

}  // namespace
}  // namespace Vantir
