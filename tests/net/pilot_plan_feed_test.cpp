// The pilot-plan connections and feed against a real redis-server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

#include "foundation/sqlite_base.h"
#include "net/biz_client.h"
#include "net/net_client_manager.h"
#include "net/pilot_plan_feed.h"
#include "net/remote_settings.h"
#include "tests/support/redis_server_process.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/wait_for.h"

namespace Vantir {
namespace {

using TestSupport::WaitFor;

struct Values {
  std::mutex mutex;
  std::vector<std::string> list;
  void Add(const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex);
    list.push_back(v);
  }
  std::vector<std::string> Copy() {
    std::lock_guard<std::mutex> lock(mutex);
    return list;
  }
  bool Has(const std::string& v) {
    for (const std::string& s : Copy()) {
      if (s == v) return true;
    }
    return false;
  }
};

// Commands of a kind ("get", "subscribe") the server has received so far, executed or refused.
int64_t Calls(const Vantir::Test::RedisServerProcess& server, const std::string& command) {
  const auto replies = server.Command({{"INFO", "commandstats"}});
  if (replies.size() != 1 || !replies[0].IsString()) return -1;
  const std::string& info = replies[0].Str();
  const std::string head = "cmdstat_" + command + ":";
  const size_t at = info.find(head);
  if (at == std::string::npos) return 0;
  const size_t end = info.find('\r', at);
  const size_t from = at + head.size();
  std::string fields = info.substr(from, end == std::string::npos ? std::string::npos : end - from);
  int64_t total = 0;
  size_t pos = 0;
  while (pos < fields.size()) {  // name=value pairs separated by commas
    const size_t comma = std::min(fields.find(',', pos), fields.size());
    const std::string pair = fields.substr(pos, comma - pos);
    if (pair.rfind("calls=", 0) == 0 || pair.rfind("rejected_calls=", 0) == 0) {
      total += std::strtoll(pair.c_str() + pair.find('=') + 1, nullptr, 10);
    }
    pos = comma + 1;
  }
  return total;
}
int64_t GetCalls(const Vantir::Test::RedisServerProcess& server) { return Calls(server, "get"); }

// Waits until the network I/O thread has begun `n` more passes: every connection has been ticked
// (and has sent what its tick queues) since the call.
bool WaitPasses(int n) {
  const uint64_t target = NetClientManager::Instance().PassCount() + uint64_t(n);
  return WaitFor([&] { return NetClientManager::Instance().PassCount() >= target; });
}

class PilotPlanServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Vantir::Test::RedisServerProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
    ASSERT_TRUE(server_.Start());
    NetClientManager::Instance().StartIoThread();
  }
  void TearDown() override {
    StopPilotPlanFeed();
    NetClientManager::Instance().StopIoThread();
  }
  void Set(const std::string& key, const std::string& value) {
    ASSERT_EQ(server_.Command({{"SET", key, value}}).size(), 1u);
  }
  // Publishes and returns the number of subscribers that received it (-1 on failure).
  int64_t Publish(const std::string& channel, const std::string& word) {
    const auto r = server_.Command({{"PUBLISH", channel, word}});
    return r.size() == 1 && r[0].IsInteger() ? r[0].Integer() : -1;
  }

  Vantir::Test::RedisServerProcess server_{"plan-pw"};
};

TEST_F(PilotPlanServerTest, FetchesAtOpenAndAfterEachAnnouncement) {
  Set("plan", "v1");
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {"plan"}, server_.port());
  // Fetched when the command connection opens and again when the subscription is confirmed; from
  // then on a publication reaches the subscription connection.
  ASSERT_TRUE(WaitFor([&] { return biz.SubscriptionConfirmations() == 1 && values.Copy().size() == 2; }));
  EXPECT_EQ(values.Copy(), (std::vector<std::string>{"v1", "v1"}));

  Set("plan", "v2");
  EXPECT_EQ(Publish("plan", "Delete"), 1);        // another word on the channel: no fetch
  EXPECT_EQ(Publish("other", "AddOrUpdate"), 0);  // another channel: not subscribed
  EXPECT_EQ(Publish("plan", "AddOrUpdate"), 1);
  ASSERT_TRUE(WaitFor([&] { return values.Has("v2"); }));
  // One more announcement: the channel and the fetches keep their order, so a fetch that the
  // announcements before had wrongly caused would come before this one's.
  Set("plan", "v2 again");
  EXPECT_EQ(Publish("plan", "AddOrUpdate"), 1);
  ASSERT_TRUE(WaitFor([&] { return values.Has("v2 again"); }));
  EXPECT_EQ(values.Copy(), (std::vector<std::string>{"v1", "v1", "v2", "v2 again"}));
  EXPECT_EQ(GetCalls(server_), 4);

  // After a server restart both connections come back: the command connection fetches again at
  // its opening, and the subscription is restored (and confirmed, which fetches once more).
  ASSERT_TRUE(server_.Restart());
  Set("plan", "v3");
  ASSERT_TRUE(WaitFor([&] { return biz.SubscriptionConfirmations() == 2; }, 20000));
  ASSERT_TRUE(WaitFor([&] { return values.Has("v3"); }, 20000));
  Set("plan", "v4");
  EXPECT_EQ(Publish("plan", "AddOrUpdate"), 1);
  EXPECT_TRUE(WaitFor([&] { return values.Has("v4"); }));

  // Identity by ownership, not by address: a freed connection's address may be reused at once.
  std::weak_ptr<RedisCli> command = biz.command;
  std::weak_ptr<RedisCli> subscriber = biz.subscriber;
  biz.Stop();
  EXPECT_TRUE(command.expired());  // freed only once the manager had dropped it
  EXPECT_TRUE(subscriber.expired());
  EXPECT_EQ(biz.command, nullptr);
  EXPECT_EQ(biz.subscriber, nullptr);
  EXPECT_TRUE(biz.pending.empty());
}

TEST_F(PilotPlanServerTest, MissingKeyAndWrongPasswordLeaveTheValueUntouched) {
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {"absent"}, server_.port());
  // Asked at the opening and at the confirmation, answered with nil.
  ASSERT_TRUE(WaitFor([&] { return biz.SubscriptionConfirmations() == 1 && GetCalls(server_) == 2; }));
  EXPECT_TRUE(WaitFor([&] { return biz.pending.empty(); }));
  biz.Stop();

  Set("plan", "secret");
  const int64_t subscribes = Calls(server_, "subscribe");
  biz.Start("127.0.0.1", "wrong", {"plan"}, server_.port());
  ASSERT_TRUE(WaitFor([&] { return GetCalls(server_) == 3; }));  // refused: an error reply
  ASSERT_TRUE(WaitFor([&] { return Calls(server_, "subscribe") == subscribes + 1; }));
  EXPECT_EQ(biz.SubscriptionConfirmations(), 0u);  // the subscription was refused as well
  biz.Stop();
  EXPECT_TRUE(values.Copy().empty());
}

// An announcement published while the subscription is on its way (sent, not yet confirmed) reaches
// nobody. The fetch at the confirmation catches up with it, at the first subscription and after a
// reconnect. A relay holds the subscription connection's SUBSCRIBE to open that window.
TEST_F(PilotPlanServerTest, AnnouncementsMissedBeforeTheSubscriptionIsConfirmedAreCaughtUp) {
  Vantir::Test::TcpRelay relay(server_.port());
  ASSERT_TRUE(relay.Start());
  relay.HoldClientBytesContaining("SUBSCRIBE");
  Set("plan", "v1");
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {"plan"}, relay.port());
  ASSERT_TRUE(WaitFor([&] { return values.Has("v1") && relay.HeldConnections() == 1; }));
  Set("plan", "v2");
  EXPECT_EQ(Publish("plan", "AddOrUpdate"), 0);  // nobody subscribed yet: the announcement is lost
  relay.Release();
  ASSERT_TRUE(WaitFor([&] { return biz.SubscriptionConfirmations() == 1; }));
  EXPECT_TRUE(WaitFor([&] { return values.Has("v2"); }));

  // The same after a reconnect: the command connection has fetched at its opening (GET counted by
  // the fresh server) before the document changes, while the new SUBSCRIBE is held.
  relay.HoldClientBytesContaining("SUBSCRIBE");
  ASSERT_TRUE(server_.Restart());
  ASSERT_TRUE(WaitFor([&] { return relay.HeldConnections() == 1 && GetCalls(server_) >= 1; }, 20000));
  Set("plan", "v3");
  EXPECT_EQ(Publish("plan", "AddOrUpdate"), 0);
  relay.Release();
  ASSERT_TRUE(WaitFor([&] { return biz.SubscriptionConfirmations() == 2; }));
  EXPECT_TRUE(WaitFor([&] { return values.Has("v3"); }));
  biz.Stop();
}

TEST_F(PilotPlanServerTest, NoChannelsMeansOnlyTheCommandConnection) {
  Set("plan", "v1");
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {}, server_.port());
  EXPECT_NE(biz.command, nullptr);
  EXPECT_EQ(biz.subscriber, nullptr);
  int32_t state = NetCliState::Closed;
  ASSERT_TRUE(WaitFor([&] {
    return NetClientManager::Instance().State(biz.command.get(), &state) && state == NetCliState::Active;
  }));
  // Whatever the opening queued is sent by the connection's tick; a fetch asked for after that
  // comes behind it, so when its value is in, any other fetch would have been counted.
  ASSERT_TRUE(WaitPasses(2));
  Set("probe", "p");
  ASSERT_TRUE(biz.Get("probe"));
  ASSERT_TRUE(WaitFor([&] { return values.Has("p"); }));
  EXPECT_EQ(GetCalls(server_), 1);
  EXPECT_EQ(values.Copy(), std::vector<std::string>{"p"});
}

TEST_F(PilotPlanServerTest, AnnouncementsWhileGetFailsLeaveOneRetry) {
  BizClient biz;
  // Not started: Get has no connection and fails, so announcements wait in `pending`.
  const RedisValue message(RedisValue::Array{RedisValue("message", RedisValue::KindBulk),
                                             RedisValue("plan", RedisValue::KindBulk),
                                             RedisValue("AddOrUpdate", RedisValue::KindBulk)});
  biz.OnMessage(message);
  biz.OnMessage(message);
  EXPECT_EQ(biz.pending, (std::set<std::string>{"plan"}));
  // Pattern messages, wrong kinds and other words are not announcements.
  biz.pending.clear();
  biz.OnMessage(RedisValue(RedisValue::Array{RedisValue("message", RedisValue::KindBulk),
                                             RedisValue("plan", RedisValue::KindBulk),
                                             RedisValue("AddOrUpdate", RedisValue::KindSimple)}));
  biz.OnMessage(RedisValue(RedisValue::Array{RedisValue("message", RedisValue::KindBulk),
                                             RedisValue("plan", RedisValue::KindBulk),
                                             RedisValue("addorupdate", RedisValue::KindBulk)}));
  EXPECT_TRUE(biz.pending.empty());
}

TEST(BizClientStop, EndsWhenTheIoThreadIsNotRunning) {
  BizClient biz;
  biz.Start("127.0.0.1", "pw", {"plan"}, 1);
  auto stopped = std::async(std::launch::async, [&] { biz.Stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(biz.command, nullptr);
  EXPECT_EQ(biz.subscriber, nullptr);
  // A later I/O thread drops the parked connections without touching the stopped owner.
  NetClientManager::Instance().StartIoThread();
  EXPECT_TRUE(WaitPasses(3));
  biz.Stop();
  NetClientManager::Instance().StopIoThread();
}

class PilotPlanFeedTest : public PilotPlanServerTest {
 protected:
  void SetUp() override {
    PilotPlanServerTest::SetUp();
    if (IsSkipped()) return;
    dir_ = std::filesystem::temp_directory_path() / ("pilot-feed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
    GetConfigDb().SetConfigText(kRedisHostKey, "127.0.0.1");
    GetConfigDb().SetConfigInt(kRedisPortKey, server_.port());
    GetConfigDb().SetConfigText(kRedisPasswordKey, server_.password());
  }
  void TearDown() override {
    PilotPlanServerTest::TearDown();
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

// A value far larger than any plan is not parsed, its JSON taking some forty times its bytes: the
// document stays as it was.
TEST(PilotPlanDocument, AValueLargerThanAnyPlanIsIgnored) {
  ApplyPilotPlanDocument(R"({"spaceName": "Small", "items": [{"mmsi": 1}]})");
  std::string big = R"({"spaceName": "Big", "items": [)";
  while (big.size() <= (size_t{2} << 20)) big += R"({"mmsi": 2},)";
  big += R"({"mmsi": 3}]})";
  ApplyPilotPlanDocument(big);
  EXPECT_EQ(GetPilotPlanSnapshot().spaceName, "Small");
  StopPilotPlanFeed();
  EXPECT_EQ(GetPilotPlanSnapshot().spaceName, "");
}

TEST_F(PilotPlanFeedTest, FollowsTheConfiguredChannel) {
  EXPECT_EQ(GetPilotPlanSnapshot().formatVersion, "1.1");
  Set("east", R"({"spaceName": "East", "items": [{"mmsi": 1}]})");
  Set("west", R"({"spaceName": "West", "items": [{"mmsi": 2}, {"mmsi": 3}]})");

  GetConfigDb().SetConfigText(kPilotPlanChannelKey, "east");
  RefreshPilotPlanFeed();
  ASSERT_TRUE(WaitFor([] { return GetPilotPlanSnapshot().spaceName == "East"; }));
  const std::shared_ptr<BizClient> first = PilotPlanFeed().pilotPlanClient;
  RefreshPilotPlanFeed();  // unchanged: the same feed goes on
  EXPECT_EQ(PilotPlanFeed().pilotPlanClient, first);

  // An update published on the channel replaces the document; text that is not JSON does not.
  Set("east", R"({"spaceName": "East 2", "items": []})");
  Publish("east", "AddOrUpdate");
  ASSERT_TRUE(WaitFor([] { return GetPilotPlanSnapshot().spaceName == "East 2"; }));
  ApplyPilotPlanDocument("{not json");
  EXPECT_EQ(GetPilotPlanSnapshot().spaceName, "East 2");
  ApplyPilotPlanDocument("[1, 2]");
  EXPECT_EQ(GetPilotPlanSnapshot().spaceName, "");
  EXPECT_EQ(GetPilotPlanSnapshot().formatVersion, "1.1");

  // Identity by ownership, not by address: the new feed's connection may take the old one's address.
  const std::weak_ptr<RedisCli> oldCommand = first->command;
  GetConfigDb().SetConfigText(kPilotPlanChannelKey, "west");
  RefreshPilotPlanFeed();
  EXPECT_TRUE(oldCommand.expired());  // the old feed is gone: freed once the manager dropped it
  ASSERT_TRUE(WaitFor([] { return GetPilotPlanSnapshot().spaceName == "West"; }));
  EXPECT_EQ(GetPilotPlanSnapshot().mmsis, (std::unordered_set<int32_t>{2, 3}));

  GetConfigDb().SetConfigText(kPilotPlanChannelKey, "");
  RefreshPilotPlanFeed();
  EXPECT_EQ(PilotPlanFeed().pilotPlanClient, nullptr);
  EXPECT_TRUE(GetPilotPlanSnapshot().items.empty());
  EXPECT_EQ(PilotPlanFeed().appliedPilotPlanChannel, "");
}

}  // namespace
}  // namespace Vantir
