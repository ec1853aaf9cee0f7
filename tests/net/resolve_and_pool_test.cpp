// Resolve cache and keep-alive pool: literal addresses, expiry of unused names, waiting for a lookup,
// oldest-first reuse, idle closing and pooling by security, stepped with the network clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

#include "net/net_clock.h"
#include "net/resolve_cache.h"
#include "net/socket_pool.h"
#include "net/tls_session.h"

namespace Vantir {
namespace {

class SteppedClock : public ::testing::Test {
 protected:
  void SetUp() override { SetNetClockForTesting([this] { return now.load(); }); }
  void TearDown() override {
    SetNetClockForTesting(nullptr);
    ResolveCache::Instance().Clear();
    SocketPool::Instance().CloseAll();
  }
  std::atomic<int64_t> now{1'700'000'000};
};

TEST_F(SteppedClock, LiteralAddressesResolveAtOnce) {
  ResolvedAddress a;
  ASSERT_TRUE(ResolveCache::Instance().Lookup("127.0.0.1", &a));
  EXPECT_FALSE(a.ipv6);
  EXPECT_EQ(a.Length(), 16u);
  ASSERT_TRUE(ResolveCache::Instance().Lookup("::1", &a));
  EXPECT_TRUE(a.ipv6);
  EXPECT_EQ(a.Length(), 28u);
  EXPECT_FALSE(ResolveCache::Instance().Lookup("", &a));
  EXPECT_FALSE(ResolveHost(&a, ""));
}

TEST_F(SteppedClock, NamesStayWhileUsedAndExpireAfterFiveMinutesUnused) {
  ResolveCache& cache = ResolveCache::Instance();
  ResolvedAddress a;
  ASSERT_TRUE(cache.LookupWait("localhost", &a));
  for (int minute = 1; minute <= 6; ++minute) {
    now += 60;
    cache.Purge();
    EXPECT_TRUE(cache.Lookup("localhost", &a)) << minute;  // a hit refreshes it
  }
  now += 301;
  cache.Purge();
  EXPECT_FALSE(cache.Lookup("localhost", &a));  // forgotten: a new background lookup starts
  // Whether a second look finds it depends on how fast the background lookup is; only the wait is
  // certain to.
  EXPECT_TRUE(cache.LookupWait("localhost", &a));
}

// Lookups run a resolver the test controls: no name leaves the machine, and the test decides when
// (and whether) a lookup finishes.
class ResolveWait : public ::testing::Test {
 protected:
  void TearDown() override {
    ResolveCache::Instance().SetResolverForTesting(nullptr);
    ResolveCache::Instance().Clear();
  }
  // A resolver answering 127.0.0.1 (or failing) once `gate` is released; counts its calls.
  ResolveCache::Resolver Gated(std::shared_future<void> gate, bool succeeds) {
    return [gate, succeeds, calls = calls_](ResolvedAddress* out, const std::string&) {
      ++*calls;
      gate.wait();
      return succeeds && ParseLiteralAddress("127.0.0.1", out);
    };
  }
  std::shared_ptr<std::atomic<int>> calls_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(ResolveWait, WaitersWakeWithTheOutcomeOfTheOneLookup) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "lookup succeeds" : "lookup fails");
    ResolveCache::Instance().Clear();
    *calls_ = 0;
    std::promise<void> release;
    ResolveCache::Instance().SetResolverForTesting(Gated(release.get_future().share(), succeeds));
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 3; ++i)
      waiters.push_back(std::async(std::launch::async, [] {
        ResolvedAddress a;
        return ResolveCache::Instance().LookupWait("harbour.test", &a) && !a.ipv6;
      }));
    release.set_value();
    for (auto& w : waiters) EXPECT_EQ(w.get(), succeeds);
    // Concurrent waiters share one lookup. After a failure a waiter that comes late starts its own
    // (a failed name is looked up again at once by the next wait), so only success pins the count.
    if (succeeds) {
      EXPECT_EQ(calls_->load(), 1);
    }
  }
}

TEST_F(ResolveWait, TheFirstLookupOfANameCostsNoMoreThanTheLookup) {
  // A resolver that answers after 1 ms, like a nearby name server. A waiter that polled every 10 ms
  // would take at least 10 ms every time; one woken by the lookup takes a little over 1 ms. The
  // fastest of several tries is compared, so a loaded machine does not make it fail.
  ResolveCache::Instance().SetResolverForTesting([](ResolvedAddress* out, const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ParseLiteralAddress("127.0.0.1", out);
  });
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ResolvedAddress a;
    ASSERT_TRUE(ResolveCache::Instance().LookupWait("quay" + std::to_string(i) + ".test", &a));
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(9));
}

TEST_F(ResolveWait, AWaitGivesUpAtItsTimeLimitWhileTheLookupRuns) {
  std::promise<void> release;
  ResolveCache::Instance().SetResolverForTesting(Gated(release.get_future().share(), true));
  const auto start = std::chrono::steady_clock::now();
  ResolvedAddress a;
  EXPECT_FALSE(ResolveCache::Instance().LookupWait("slow.test", &a));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
  release.set_value();
  EXPECT_TRUE(ResolveCache::Instance().LookupWait("slow.test", &a));  // the same lookup, now done
  EXPECT_EQ(calls_->load(), 1);
}

// A connected pair; the pool gets one end, the test watches the other.
struct Pair {
  int pooled = -1, peer = -1;
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) pooled = fds[0], peer = fds[1];
  }
  ~Pair() {
    if (peer >= 0) ::close(peer);
  }
  bool PooledEndClosed() const {
    char c;
    return ::recv(peer, &c, 1, MSG_DONTWAIT) == 0;
  }
};

TEST_F(SteppedClock, PoolHandsOutTheOldestAndClosesOnlyIdleConnections) {
  SocketPool& pool = SocketPool::Instance();
  Pair first, second;
  auto session = std::make_shared<SSLSession>();
  pool.Release("h", 80, first.pooled, false, session);
  now += 100;
  pool.Release("h", 80, second.pooled, true, nullptr);
  pool.Release("h", 80, -1, false, session);  // ignored, reference dropped
  EXPECT_EQ(session.use_count(), 2);
  EXPECT_EQ(pool.PooledCount("h", 80), 2u);
  EXPECT_EQ(pool.PooledCount("h", 81), 0u);

  now += 81;  // the first has waited 181 s, the second 81 s
  pool.CloseIdle();
  EXPECT_TRUE(first.PooledEndClosed());
  EXPECT_FALSE(second.PooledEndClosed());
  EXPECT_EQ(session.use_count(), 1);
  ASSERT_EQ(pool.PooledCount("h", 80), 1u);

  std::shared_ptr<SSLSession> got;
  bool ipv6 = false, isNew = true;
  EXPECT_EQ(pool.Acquire(&got, &ipv6, "h", 80, ConnectionSecurity{}, &isNew), second.pooled);
  EXPECT_FALSE(isNew);
  EXPECT_TRUE(ipv6);
  EXPECT_EQ(pool.PooledCount("h", 80), 0u);
  ::close(second.pooled);
}

TEST_F(SteppedClock, OlderConnectionsAreReusedFirst) {
  SocketPool& pool = SocketPool::Instance();
  Pair a, b;
  pool.Release("h", 443, a.pooled, false, nullptr);
  pool.Release("h", 443, b.pooled, false, nullptr);
  bool ipv6, isNew;
  std::shared_ptr<SSLSession> s;
  EXPECT_EQ(pool.Acquire(&s, &ipv6, "h", 443, ConnectionSecurity{}, &isNew), a.pooled);
  EXPECT_EQ(pool.Acquire(&s, &ipv6, "h", 443, ConnectionSecurity{}, &isNew), b.pooled);
  ::close(a.pooled);
  ::close(b.pooled);
}

}  // namespace
}  // namespace Vantir
