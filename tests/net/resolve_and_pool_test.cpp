// Resolve cache and keep-alive pool: literal addresses, expiry of unused names, oldest-first reuse and
// idle closing, stepped with the network clock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
  EXPECT_EQ(pool.Acquire(&got, &ipv6, "h", 80, &isNew), second.pooled);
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
  EXPECT_EQ(pool.Acquire(&s, &ipv6, "h", 443, &isNew), a.pooled);
  EXPECT_EQ(pool.Acquire(&s, &ipv6, "h", 443, &isNew), b.pooled);
  ::close(a.pooled);
  ::close(b.pooled);
}

}  // namespace
}  // namespace Vantir
