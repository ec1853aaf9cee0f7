// The network I/O thread and its registry: connecting, reconnect and idle rules (with a stepped
// clock), back pressure on Send, closing and removal from inside notifications, and the reason kept
// for each close.
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "net/net_client_manager.h"
#include "net/net_clock.h"
#include "tests/support/tcp_peer_server.h"

namespace Vantir {
namespace {

using Test::TcpPeerServer;

// Records the notifications it gets so that a test thread can read them. Fields touched by both
// threads are atomic or kept under the mutex; greeting and unregisterOtherOnData are plain, so
// they have to be set before the client is registered.
class ProbeClient : public NetCli {
 public:
  std::string greeting;
  std::atomic<bool> closeOnData{false};
  std::atomic<bool> unregisterSelfOnData{false};
  NetCli* unregisterOtherOnData = nullptr;
  std::atomic<int> connecting{0};
  std::atomic<int> ticks{0};
  std::atomic<int> dataCalls{0};
  std::atomic<bool> removed{false};
  std::atomic<bool> fdValidAfterCloseRequest{true};
  // Plain, yet readable from another thread: OnRemoved writes it before it sets removed, so a
  // reader that has seen removed as true also sees this value.
  std::thread::id removedOn;
  std::mutex mutex;
  std::string received;

  bool OnConnecting(const std::string&, uint16_t) override {
    ++connecting;
    // Queued from inside the connect notification, so a reconnect queues it again. That lets a
    // test count connections in greeting bytes: with a one-byte greeting, two received bytes mean
    // two connections got through.
    if (!greeting.empty()) NetClientManager::Instance().Send(this, greeting.data(), int(greeting.size()));
    return true;
  }
  void OnData(const unsigned char* data, int length) override {
    ++dataCalls;
    {
      std::lock_guard<std::mutex> lock(mutex);
      received.append(reinterpret_cast<const char*>(data), size_t(length));
    }
    // RequestClose is called inside the notification and the descriptor is probed straight after;
    // F_GETFD fails with -1 on a descriptor already closed, which would turn the flag false.
    if (closeOnData) {
      RequestClose();
      // The descriptor must stay usable until this notification has returned.
      fdValidAfterCloseRequest = ::fcntl(SocketHandle(), F_GETFD) != -1;
    }
    if (unregisterSelfOnData) NetClientManager::Instance().Unregister(this);
    if (unregisterOtherOnData) NetClientManager::Instance().Unregister(unregisterOtherOnData);
  }
  void OnTick() override { ++ticks; }
  void OnRemoved() override {
    removedOn = std::this_thread::get_id();
    removed = true;
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
  }
};

// Gives -1 for a client the registry does not hold, so one comparison can check either a state or
// that the client is gone.
int32_t StateOf(NetCli* c) {
  int32_t s = -1;
  if (!NetClientManager::Instance().State(c, &s)) return -1;
  return s;
}

NetCloseReason ReasonOf(NetCli* c) {
  NetCloseReason r = NetCloseReason::None;
  EXPECT_TRUE(NetClientManager::Instance().LastCloseReason(c, &r));
  return r;
}

// Waits until a producer's count of bytes handed to Send has grown and then stood still for a look
// 50 ms later: it is held in Send (or, on a loaded machine, not running; either way no check below
// depends on which).
bool WaitUntilStalled(const std::atomic<size_t>& sent) {
  // Zero together with the s > 0 test keeps the first look from counting as a stall. With looks of
  // 0, 65536, 131072 and 131072, the fourth returns true.
  size_t before = 0;
  return TcpPeerServer::WaitFor([&] {
    const size_t s = sent.load();
    const bool stalled = s == before && s > 0;
    before = s;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return stalled;
  });
}

// Runs the real I/O thread against a clock that moves when a test steps it, so time limits can be
// checked to the second without waiting. Socket traffic still takes real time, which is why tests
// poll with WaitFor or WaitPasses.
class NetIoThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the thread starts, so the first pass already reads the stepped clock. The
    // lambda holds this fixture's address and must not be used after the fixture has gone.
    SetNetClockForTesting([this] { return now.load(); });
    NetClientManager::Instance().StartIoThread();
  }
  void TearDown() override {
    // The thread is stopped before the clock is restored, since a running pass may still call the
    // lambda. One test has already stopped the thread by then, so a second stop must be harmless.
    NetClientManager::Instance().StopIoThread();
    SetNetClockForTesting(nullptr);
  }
  // Waits until the I/O thread has begun `n` more passes.
  void WaitPasses(int n) {
    // A pass under way may have read the clock before a step, so one more start would prove
    // little. From a count of 40, n = 5 waits for 45: by then passes 41 to 44 have run in full. A
    // failed ASSERT leaves this helper but not the calling test.
    const uint64_t target = NetClientManager::Instance().PassCount() + uint64_t(n);
    ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return NetClientManager::Instance().PassCount() >= target; }));
  }
  std::atomic<int64_t> now{1'700'000'000};
  NetClientManager& mgr = NetClientManager::Instance();
};

TEST_F(NetIoThreadTest, ConnectsSendsGreetingAndDeliversReplies) {
  TcpPeerServer peer(/*echo=*/true);
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "hello";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  // The reply is the greeting echoed back, so this one wait proves both the send and the receive
  // path.
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.Received() == "hello"; }));
  EXPECT_EQ(StateOf(&client), NetCliState::Active);
  int64_t activity = 0;
  ASSERT_TRUE(mgr.LastActivity(&client, &activity));
  EXPECT_EQ(activity, now.load());
  EXPECT_EQ(client.connecting.load(), 1);
  EXPECT_GT(client.ticks.load(), 0);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, ReconnectsOnlyMoreThanFiveSecondsAfterTheLastAttempt) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "x";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  EXPECT_EQ(ReasonOf(&client), NetCloseReason::None);
  peer.CloseAll();
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return StateOf(&client) == NetCliState::Closed; }));
  EXPECT_EQ(ReasonOf(&client), NetCloseReason::PeerClosed);
  WaitPasses(5);
  now += 5;  // exactly 5 s: not yet
  WaitPasses(5);
  EXPECT_EQ(peer.accepted(), 1);
  // Checked beside the accept count because it also catches an attempt that has begun but not
  // reached the peer.
  EXPECT_EQ(client.connecting.load(), 1);
  // Now 6 s since the attempt, the first whole second that is more than 5.
  now += 1;
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.accepted() == 2; }));
  EXPECT_EQ(client.connecting.load(), 2);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, IdleConnectionsAreRecycledUnlessTheLimitIsZero) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient recycled, kept;
  recycled.greeting = kept.greeting = "g";
  kept.idleTimeout = 0;
  ASSERT_TRUE(mgr.RegisterEndpoint(&recycled, "127.0.0.1", peer.port()));
  ASSERT_TRUE(mgr.RegisterEndpoint(&kept, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 2; }));
  now += 180;
  WaitPasses(5);
  EXPECT_EQ(peer.accepted(), 2);
  now += 1000;
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.accepted() == 3; }));
  WaitPasses(5);
  EXPECT_EQ(recycled.connecting.load(), 2);
  EXPECT_EQ(kept.connecting.load(), 1);
  EXPECT_EQ(StateOf(&kept), NetCliState::Active);
  // Read after the reconnect: a new connection does not wipe the reason of the last close.
  EXPECT_EQ(ReasonOf(&recycled), NetCloseReason::Idle);
  EXPECT_EQ(ReasonOf(&kept), NetCloseReason::None);
  // The clients live on this stack frame, so the test may not return until Unregister has reported
  // both gone. Storing the two results first makes both calls happen; joined by || the second
  // would be skipped while the first is true.
  for (;;) {
    // Both are asked every round, whichever is still registered.
    const bool recycledWasIn = mgr.Unregister(&recycled);
    const bool keptWasIn = mgr.Unregister(&kept);
    if (!recycledWasIn && !keptWasIn) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_F(NetIoThreadTest, FailedConnectIsSeenAndRetriedByTheFiveSecondRule) {
  // A port with no listener: the refused non-blocking connect must close the socket.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back. Closing the socket
  // then leaves that port without a listener.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), len), 0);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(probe);
  ProbeClient client;
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", ntohs(a.sin_port)));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.connecting.load() == 1; }));
  WaitPasses(5);
  EXPECT_EQ(StateOf(&client), NetCliState::Closed);
  EXPECT_EQ(client.SocketHandle(), -1);
  EXPECT_EQ(ReasonOf(&client), NetCloseReason::ConnectFailed);
  EXPECT_STREQ(NetCloseReasonText(ReasonOf(&client)), "could not connect");
  now += 6;
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.connecting.load() == 2; }));
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The listener leaves the handshake pending, so the client stays in Connecting. At 30 s the
// attempt is kept, although that is well over the 5 s retry interval; at 31 s it is given up, and
// the next attempt can follow at once.
TEST_F(NetIoThreadTest, AConnectThatNeverCompletesIsAbandonedAndRetried) {
  Vantir::Test::FullBacklogListener unreachable;
  ASSERT_TRUE(unreachable.ok());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", unreachable.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.connecting.load() == 1; }));
  now += 30;
  WaitPasses(5);
  EXPECT_EQ(StateOf(&client), NetCliState::Connecting);
  EXPECT_EQ(client.connecting.load(), 1);
  now += 1;  // more than the 30 s connect limit
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.connecting.load() == 2; }));
  EXPECT_EQ(ReasonOf(&client), NetCloseReason::ConnectTimedOut);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, CloseRequestedInsideOnDataIsCarriedOutAfterTheHandler) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  // Set once the connection is up. The peer does not echo, so the block sent next is the first
  // data the client gets, and the single OnData call counted below must be the one that asked to
  // close.
  client.closeOnData = true;
  // Much more than one receive block: nothing after the close request may reach the client.
  ASSERT_TRUE(peer.SendToLatest(std::string(60000, 'z')));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.openConnections() == 0; }));
  EXPECT_EQ(client.dataCalls.load(), 1);
  EXPECT_TRUE(client.fdValidAfterCloseRequest.load());
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return StateOf(&client) == NetCliState::Closed; }));
  EXPECT_EQ(ReasonOf(&client), NetCloseReason::Requested);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, ClientsRemovedDuringAPassCanBeFreedOnceUnregisterSaysSo) {
  TcpPeerServer peer(/*echo=*/true);
  ASSERT_TRUE(peer.Start());
  auto* self = new ProbeClient;
  auto* victim = new ProbeClient;
  auto* killer = new ProbeClient;
  self->greeting = "s";
  self->unregisterSelfOnData = true;
  victim->greeting = "v";
  killer->greeting = "k";
  killer->unregisterOtherOnData = victim;
  for (ProbeClient* c : {self, victim, killer}) ASSERT_TRUE(mgr.RegisterEndpoint(c, "127.0.0.1", peer.port()));
  for (ProbeClient* c : {self, victim}) {
    // Removal may already have been asked for by the client's own OnData or by the killer; this
    // call asks again and is true until the I/O thread has let go.
    while (mgr.Unregister(c)) {
      // Re-registering with the same endpoint would cancel the removal; nobody does here.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(c->removed.load());  // OnRemoved ran before Unregister reported the client gone
    EXPECT_EQ(StateOf(c), -1);
    delete c;  // must be safe now: the I/O thread holds no pointer to it any more
  }
  // OnData stores the bytes before it calls Unregister, so three more passes let that call finish
  // and take effect before the killer's own state is checked.
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return killer->Received() == "k"; }));
  WaitPasses(3);
  EXPECT_EQ(StateOf(killer), NetCliState::Active);
  while (mgr.Unregister(killer)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  delete killer;
}

TEST_F(NetIoThreadTest, PauseClosesAndResumeReconnects) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  ASSERT_TRUE(mgr.SetPaused(&client, true));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return StateOf(&client) == NetCliState::Paused; }));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.openConnections() == 0; }));
  ASSERT_TRUE(mgr.SetPaused(&client, false));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 2; }));  // no clock step needed
  EXPECT_EQ(peer.accepted(), 2);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, NewEndpointMovesTheConnection) {
  TcpPeerServer first, second;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", first.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return first.ReceivedSize() == 1; }));
  first.SetReading(false);
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", first.port()));  // same endpoint: no change
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", second.port()));
  // The clock stands still here, so a move to a new endpoint is not held back by the 5 s rule.
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return second.ReceivedSize() == 1; }));
  EXPECT_EQ(second.Received(), "g");
  EXPECT_EQ(first.accepted(), 1);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, SendHoldsTheProducerWhileTheQueueIsFullAndLosesNothing) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  peer.SetReading(false);

  // Far more than the kernel's socket buffers plus the 64 KiB queue.
  constexpr size_t kTotal = 48u << 20;
  constexpr size_t kChunk = 16384;
  std::string pattern(kTotal, '\0');
  // The second term shifts the letters by one every 9973 bytes. Without it the pattern would
  // repeat every 26 bytes; with it index 9973 gives 'c' instead of 'b', so lost or swapped blocks
  // change the comparison.
  for (size_t i = 0; i < kTotal; ++i) pattern[i] = char('a' + (i * 7 + i / 9973) % 26);
  std::atomic<size_t> sent{0};
  std::atomic<bool> done{false}, allAccepted{true};
  std::thread producer([&] {
    for (size_t at = 0; at < kTotal; at += kChunk) {
      if (!mgr.Send(&client, pattern.data() + at, int(kChunk))) allAccepted = false;
      sent += kChunk;
    }
    done = true;
  });
  // The producer stalls once buffers are full; it cannot have finished while nothing is read.
  ASSERT_TRUE(WaitUntilStalled(sent));
  EXPECT_FALSE(done.load());
  EXPECT_LT(sent.load(), kTotal);
  // Has to come before the join: the producer can finish only when the peer drains the connection.
  peer.SetReading(true);
  producer.join();
  EXPECT_TRUE(allAccepted.load());
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == kTotal + 1; }, std::chrono::seconds(60)));
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 48 MiB.
  EXPECT_TRUE(peer.Received() == "g" + pattern);
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(NetIoThreadTest, StoppingReleasesABlockedProducerAndRemovesEveryClient) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  ProbeClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  peer.SetReading(false);
  std::atomic<bool> refused{false};
  std::atomic<size_t> sent{0};
  std::thread producer([&] {
    const std::string block(65536, 'b');
    while (mgr.Send(&client, block.data(), int(block.size()))) sent += block.size();
    refused = true;
  });
  EXPECT_TRUE(WaitUntilStalled(sent));
  mgr.StopIoThread();
  producer.join();
  EXPECT_TRUE(refused.load());
  EXPECT_TRUE(client.removed.load());
  // OnRemoved ran on the thread that called StopIoThread, so a client must be ready for it away
  // from the I/O thread.
  EXPECT_EQ(client.removedOn, std::this_thread::get_id());
  EXPECT_EQ(client.SocketHandle(), -1);
  EXPECT_EQ(StateOf(&client), -1);
}

// Sends from a notification that runs on the I/O thread, the thread that empties the queue.
// Waiting for room there could not end, so Send has to refuse. This override replaces the base
// counter, so ticks stays 0.
class SendOnTickClient : public ProbeClient {
 public:
  std::atomic<bool> armed{false};
  std::atomic<int> results{-1};  // bit 0: first Send, bit 1: second Send
  void OnTick() override {
    // OnTick comes again and again; exchange lets one arming cause one pair of sends.
    if (!armed.exchange(false)) return;
    const std::string block(70000, 't');
    const bool first = NetClientManager::Instance().Send(this, block.data(), int(block.size()));
    const bool second = NetClientManager::Instance().Send(this, block.data(), int(block.size()));
    // Written once, after both calls: -1 means not run yet, 1 means just the first was taken, 3
    // means both were.
    results = (first ? 1 : 0) | (second ? 2 : 0);
  }
};

TEST_F(NetIoThreadTest, SendOnTheIoThreadNeverWaitsForItself) {
  TcpPeerServer peer;
  ASSERT_TRUE(peer.Start());
  SendOnTickClient client;
  client.greeting = "g";
  ASSERT_TRUE(mgr.RegisterEndpoint(&client, "127.0.0.1", peer.port()));
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 1; }));
  client.armed = true;
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return client.results.load() != -1; }));
  EXPECT_EQ(client.results.load(), 1);  // the first is queued, the second refused at once
  ASSERT_TRUE(TcpPeerServer::WaitFor([&] { return peer.ReceivedSize() == 70001; }));
  while (mgr.Unregister(&client)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Registry rules that need no running thread.
TEST(NetRegistryTest, RegistrationAndQueueLimits) {
  // Without a thread nothing connects and the queue does not drain, so its length can be checked
  // exactly.
  NetClientManager& mgr = NetClientManager::Instance();
  ProbeClient redis, limited, exact;
  char byte = 'x';
  EXPECT_FALSE(mgr.Register(nullptr, "h"));
  EXPECT_FALSE(mgr.Send(&redis, &byte, 1));  // not registered
  ASSERT_TRUE(mgr.Register(&redis, "redis.local"));
  EXPECT_EQ(redis.port, 6379);
  EXPECT_FALSE(mgr.Register(&redis, "other"));
  EXPECT_EQ(redis.host, "redis.local");
  EXPECT_FALSE(mgr.Send(&redis, nullptr, 1));
  EXPECT_FALSE(mgr.Send(&redis, &byte, 0));

  // One byte over the limit and exactly on it. Send tests what is queued before the call, not the
  // sum afterwards: 0 + 65537 is taken, 65537 + 1 is refused, and 65536 + 1 is taken.
  const std::string over(65537, 'o'), full(65536, 'f');
  ASSERT_TRUE(mgr.RegisterEndpoint(&limited, "127.0.0.1", 9));
  EXPECT_TRUE(mgr.Send(&limited, over.data(), int(over.size())));  // at or below the limit: any length
  EXPECT_FALSE(mgr.Send(&limited, &byte, 1));                       // above it on a Closed client
  ASSERT_TRUE(mgr.RegisterEndpoint(&exact, "127.0.0.1", 9));
  EXPECT_TRUE(mgr.Send(&exact, full.data(), int(full.size())));
  EXPECT_TRUE(mgr.Send(&exact, &byte, 1));  // exactly 65536 queued still appends
  EXPECT_EQ(exact.sendBuffer->size(), 65537u);

  EXPECT_FALSE(mgr.SetPaused(nullptr, true));
  // Has to work without a running thread as well. After it the local clients can go out of scope,
  // since the registry holds none of them.
  mgr.StopIoThread();  // empties the registry
  int32_t s;
  EXPECT_FALSE(mgr.State(&limited, &s));
  EXPECT_FALSE(mgr.Unregister(&limited));
  EXPECT_TRUE(limited.removed.load());
}

}  // namespace
}  // namespace Vantir
