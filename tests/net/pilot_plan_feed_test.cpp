// The pilot-plan connections and feed against a real redis-server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/sqlite_base.h"
#include "net/biz_client.h"
#include "net/net_client_manager.h"
#include "net/pilot_plan_feed.h"
#include "net/remote_settings.h"
#include "tests/support/redis_server_process.h"

namespace Vantir {
namespace {

template <typename Pred>
bool WaitFor(Pred pred, int ms = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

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

// GET commands the server has received so far, executed or refused.
int64_t GetCalls(const Vantir::Test::RedisServerProcess& server) {
  const auto replies = server.Command({{"INFO", "commandstats"}});
  if (replies.size() != 1 || !replies[0].IsString()) return -1;
  const std::string& info = replies[0].Str();
  const size_t at = info.find("cmdstat_get:");
  if (at == std::string::npos) return 0;
  const size_t end = info.find('\r', at);
  std::string fields = info.substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12);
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
  void Publish(const std::string& channel, const std::string& word) {
    ASSERT_EQ(server_.Command({{"PUBLISH", channel, word}}).size(), 1u);
  }

  Vantir::Test::RedisServerProcess server_{"plan-pw"};
};

TEST_F(PilotPlanServerTest, FetchesAtOpenAndAfterEachAnnouncement) {
  Set("plan", "v1");
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {"plan"}, server_.port());
  ASSERT_TRUE(WaitFor([&] { return values.Has("v1"); }));
  // Subscribed once the subscription connection has confirmed: a publication then reaches it.
  ASSERT_TRUE(WaitFor([&] {
    const auto r = server_.Command({{"PUBSUB", "NUMSUB", "plan"}});
    return r.size() == 1 && r[0].IsArray() && r[0].Items().size() == 2 && r[0].Items()[1] == RedisValue(int64_t{1});
  }));

  Set("plan", "v2");
  Publish("plan", "Delete");       // another word on the channel: no fetch
  Publish("other", "AddOrUpdate");  // another channel: not subscribed
  Publish("plan", "AddOrUpdate");
  ASSERT_TRUE(WaitFor([&] { return values.Has("v2"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(values.Copy(), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(GetCalls(server_), 2);

  // After a server restart both connections come back: the command connection fetches again at
  // its opening, and the subscription is restored.
  ASSERT_TRUE(server_.Restart());
  Set("plan", "v3");
  ASSERT_TRUE(WaitFor([&] { return values.Has("v3"); }, 20000));
  ASSERT_TRUE(WaitFor([&] {
    const auto r = server_.Command({{"PUBSUB", "NUMSUB", "plan"}});
    return r.size() == 1 && r[0].IsArray() && r[0].Items().size() == 2 && r[0].Items()[1] == RedisValue(int64_t{1});
  }, 20000));
  Set("plan", "v4");
  Publish("plan", "AddOrUpdate");
  EXPECT_TRUE(WaitFor([&] { return values.Has("v4"); }));

  RedisCli* command = biz.command.get();
  RedisCli* subscriber = biz.subscriber.get();
  biz.Stop();
  int32_t state = 0;
  EXPECT_FALSE(NetClientManager::Instance().State(command, &state));
  EXPECT_FALSE(NetClientManager::Instance().State(subscriber, &state));
  EXPECT_EQ(biz.command, nullptr);
  EXPECT_EQ(biz.subscriber, nullptr);
  EXPECT_TRUE(biz.pending.empty());
}

TEST_F(PilotPlanServerTest, MissingKeyAndWrongPasswordLeaveTheValueUntouched) {
  Values values;
  BizClient biz;
  biz.onValue = [&](const std::string& v) { values.Add(v); };
  biz.Start("127.0.0.1", server_.password(), {"absent"}, server_.port());
  ASSERT_TRUE(WaitFor([&] { return GetCalls(server_) == 1; }));  // asked, answered with nil
  EXPECT_TRUE(WaitFor([&] { return biz.pending.empty(); }));
  biz.Stop();

  Set("plan", "secret");
  biz.Start("127.0.0.1", "wrong", {"plan"}, server_.port());
  ASSERT_TRUE(WaitFor([&] { return GetCalls(server_) == 2; }));  // refused: an error reply
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  biz.Stop();
  EXPECT_TRUE(values.Copy().empty());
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
    return NetClientManager::Instance().State(biz.command.get(), &state) && state != NetCliState::Closed;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(GetCalls(server_), 0);
  EXPECT_TRUE(values.Copy().empty());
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
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

  RedisCli* oldCommand = first->command.get();
  GetConfigDb().SetConfigText(kPilotPlanChannelKey, "west");
  RefreshPilotPlanFeed();
  int32_t state = 0;
  EXPECT_FALSE(NetClientManager::Instance().State(oldCommand, &state));  // the old feed is gone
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
