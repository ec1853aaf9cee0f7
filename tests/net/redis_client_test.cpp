// The Redis connection: greeting, reply delivery across blocks, protocol errors, and a real server.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "net/net_client_manager.h"
#include "net/redis_cli.h"
#include "tests/support/redis_server_process.h"
#include "tests/support/wait_for.h"

namespace Vantir {
namespace {

using Array = RedisValue::Array;

// Drives a RedisCli in two ways. The first tests call OnSocketOpened and OnData by hand on the
// test thread, with no I/O thread, so queued bytes and decoded replies can be compared exactly.
// The server tests start a redis-server and the manager's I/O thread and register the client by
// address; replies then come in through onReply on that thread and go into a locked inbox that the
// test polls. NetClientManager is one shared instance, so a test that runs through takes its
// registered client out again before the local object ends.
RedisValue BulkReply(std::string s) { return RedisValue(std::move(s), RedisValue::KindBulk); }

std::string Wire(const RedisValue& v) {
  std::vector<uint8_t> out;
  EncodeResp(v, out);
  return std::string(out.begin(), out.end());
}

using TestSupport::WaitFor;

// Replies collected on the I/O thread, read by the test thread.
struct Inbox {
  std::mutex mutex;
  std::vector<RedisValue> replies;
  void Add(const RedisValue& v) {
    std::lock_guard<std::mutex> lock(mutex);
    replies.push_back(v);
  }
  // Hands out a copy made under the lock, so the caller can index and loop over it while the I/O
  // thread goes on appending.
  std::vector<RedisValue> Copy() {
    std::lock_guard<std::mutex> lock(mutex);
    return replies;
  }
  bool Has(const RedisValue& v) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const RedisValue& r : replies) {
      if (r == v) return true;
    }
    return false;
  }
};

// Without an I/O thread nothing connects, so the greeting stays in the send buffer to be read.
std::string GreetingOf(RedisCli& client) {
  NetClientManager& manager = NetClientManager::Instance();
  EXPECT_TRUE(manager.Register(&client, "127.0.0.1"));
  client.OnSocketOpened(Socket());
  // A null send buffer counts as an empty greeting, so the case with no password and no
  // subscriptions holds whether or not a buffer was created.
  std::string queued = client.sendBuffer ? std::string(client.sendBuffer->begin(), client.sendBuffer->end()) : "";
  manager.StopIoThread();  // not running: only empties the registry
  return queued;
}

TEST(RedisCli, GreetingIsOneWriteOfAuthSubscribeAndPsubscribe) {
  struct Case {
    std::string password;
    std::vector<std::string> channels, patterns;
    std::string expected;
  };
  // An empty password leaves out AUTH and an empty list leaves out its subscribe command; what
  // remains keeps the order AUTH, SUBSCRIBE, PSUBSCRIBE. AUTH comes first because a server with a
  // password refuses the other two until it has been accepted.
  const std::vector<Case> cases = {
      {"", {}, {}, ""},
      {"pw", {"a", "b"}, {},
       Wire(MakeRedisCommand({"AUTH", "pw"})) + Wire(MakeRedisCommand({"SUBSCRIBE", "a", "b"}))},
      {"", {}, {"p*"}, Wire(MakeRedisCommand({"PSUBSCRIBE", "p*"}))},
      {"pw", {"c"}, {"p*", "q?"},
       Wire(MakeRedisCommand({"AUTH", "pw"})) + Wire(MakeRedisCommand({"SUBSCRIBE", "c"})) +
           Wire(MakeRedisCommand({"PSUBSCRIBE", "p*", "q?"}))},
  };
  for (const Case& c : cases) {
    RedisCli client;
    client.password = c.password;
    client.channels = c.channels;
    client.patterns = c.patterns;
    int opened = 0;
    client.onOpened = [&](RedisCli* who) {
      EXPECT_EQ(who, &client);
      ++opened;
    };
    EXPECT_EQ(GreetingOf(client), c.expected);
    // The callback is due once per opened socket, also in the first case, where there is nothing
    // to send.
    EXPECT_EQ(opened, 1);
  }
}

TEST(RedisCli, DeliversEveryReplyOnceWhateverTheBlocks) {
  // These 56 bytes hold four replies: a simple string, an array of three bulks, an integer and a
  // nil. In blocks of 20 the first cut falls right after the word message, before its CR LF, and
  // the second inside AddOrUpdate.
  const std::string stream = "+OK\r\n*3\r\n$7\r\nmessage\r\n$1\r\nc\r\n$11\r\nAddOrUpdate\r\n:5\r\n$-1\r\n";
  const std::vector<RedisValue> expected = {
      RedisValue("OK", RedisValue::KindSimple),
      RedisValue(Array{BulkReply("message"), BulkReply("c"), BulkReply("AddOrUpdate")}), RedisValue(int64_t{5}), RedisValue()};
  for (size_t block : {stream.size(), size_t{1}, size_t{3}, size_t{7}, size_t{20}}) {
    RedisCli client;
    std::vector<RedisValue> got;
    client.onReply = [&](const RedisValue& v) { got.push_back(v); };
    for (size_t pos = 0; pos < stream.size(); pos += block) {
      // The last block may be short: with blocks of 3, the 56 bytes end in one of 2.
      const size_t n = std::min(block, stream.size() - pos);
      client.OnData(reinterpret_cast<const unsigned char*>(stream.data() + pos), static_cast<int>(n));
      // A reply in progress is held by the decoder, never by the buffer.
      EXPECT_TRUE(client.recvBuffer.empty());
    }
    // Comparing whole vectors catches a lost, repeated or reordered reply, not just a wrong value.
    EXPECT_EQ(got, expected) << "block " << block;
  }

  RedisCli silent;  // without onReply the replies are decoded and dropped
  silent.OnData(reinterpret_cast<const unsigned char*>(stream.data()), static_cast<int>(stream.size()));
  EXPECT_TRUE(silent.recvBuffer.empty());
}

TEST(RedisCli, ProtocolErrorStopsDeliveryUntilTheNextSocket) {
  RedisCli client;
  std::vector<RedisValue> got;
  client.onReply = [&](const RedisValue& v) { got.push_back(v); };
  // The array announces two elements and gets one before the byte '!', which starts no reply type.
  // The half array must not be delivered, nor the well-formed +LATE behind it, nor +MORE from the
  // next call.
  const std::string damaged = "*2\r\n:1\r\n!garbage\r\n+LATE\r\n";
  client.OnData(reinterpret_cast<const unsigned char*>(damaged.data()), static_cast<int>(damaged.size()));
  const std::string more = "+MORE\r\n";
  client.OnData(reinterpret_cast<const unsigned char*>(more.data()), static_cast<int>(more.size()));
  EXPECT_TRUE(got.empty());

  // A new socket starts afresh: no old bytes, no half-read array.
  GreetingOf(client);
  EXPECT_TRUE(client.recvBuffer.empty());
  client.OnData(reinterpret_cast<const unsigned char*>(more.data()), static_cast<int>(more.size()));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], RedisValue("MORE", RedisValue::KindSimple));
}

class RedisCliServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body, but GoogleTest still runs TearDown, so StopIoThread
    // must cope with a thread that was not started.
    if (!Vantir::Test::RedisServerProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
    ASSERT_TRUE(server_.Start());
    NetClientManager::Instance().StartIoThread();
  }
  void TearDown() override { NetClientManager::Instance().StopIoThread(); }

  Vantir::Test::RedisServerProcess server_{"s3cret-pw"};
};

TEST_F(RedisCliServerTest, SubscribesAndReceivesPublications) {
  RedisCli client;
  client.password = server_.password();
  client.channels = {"plans", "other"};
  client.patterns = {"pat.*"};
  // Declared after the client and therefore destroyed before it, while onReply refers to it. The
  // closing loop repeats Unregister until it returns false before either local goes away.
  Inbox inbox;
  client.onReply = [&](const RedisValue& v) { inbox.Add(v); };
  ASSERT_TRUE(NetClientManager::Instance().RegisterEndpoint(&client, "127.0.0.1", server_.port()));

  // The third element is the connection's running subscription count: plans 1, other 2, pat.* 3.
  // Redis does not keep publications for later subscribers, so the test waits for this last
  // confirmation before it publishes.
  const RedisValue patternConfirm(Array{BulkReply("psubscribe"), BulkReply("pat.*"), RedisValue(int64_t{3})});
  ASSERT_TRUE(WaitFor([&] { return inbox.Has(patternConfirm); }));
  const auto greeting = inbox.Copy();
  // Four replies: the OK for AUTH and one confirmation for each of the three subscriptions.
  ASSERT_GE(greeting.size(), 4u);
  EXPECT_EQ(greeting[0], RedisValue("OK", RedisValue::KindSimple));
  EXPECT_EQ(greeting[1], RedisValue(Array{BulkReply("subscribe"), BulkReply("plans"), RedisValue(int64_t{1})}));
  EXPECT_EQ(greeting[2], RedisValue(Array{BulkReply("subscribe"), BulkReply("other"), RedisValue(int64_t{2})}));

  // The channel pat.x is reached only through the pattern, so it arrives as a pmessage of four
  // elements, with the pattern ahead of the channel.
  server_.Command({{"PUBLISH", "plans", "AddOrUpdate"}, {"PUBLISH", "pat.x", "hi"}});
  EXPECT_TRUE(WaitFor([&] { return inbox.Has(RedisValue(Array{BulkReply("message"), BulkReply("plans"), BulkReply("AddOrUpdate")})); }));
  EXPECT_TRUE(WaitFor(
      [&] { return inbox.Has(RedisValue(Array{BulkReply("pmessage"), BulkReply("pat.*"), BulkReply("pat.x"), BulkReply("hi")})); }));

  while (NetClientManager::Instance().Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(RedisCliServerTest, WrongPasswordIsAnOrdinaryErrorReply) {
  RedisCli client;
  client.password = "not-the-password";
  client.channels = {"plans"};
  Inbox inbox;
  client.onReply = [&](const RedisValue& v) { inbox.Add(v); };
  ASSERT_TRUE(NetClientManager::Instance().RegisterEndpoint(&client, "127.0.0.1", server_.port()));
  // Two errors are due, one for AUTH and one for the SUBSCRIBE sent along with it, which the
  // server refuses without a login.
  ASSERT_TRUE(WaitFor([&] { return inbox.Copy().size() >= 2; }));
  for (const RedisValue& reply : inbox.Copy()) {
    EXPECT_TRUE(reply.IsString());
    EXPECT_EQ(reply.kind, RedisValue::KindError);
  }
  // The client neither closes nor retries: the connection stays up.
  int32_t state = -1;
  EXPECT_TRUE(NetClientManager::Instance().State(&client, &state));
  EXPECT_EQ(state, NetCliState::Active);
  while (NetClientManager::Instance().Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace
}  // namespace Vantir
