// Host-name resolution with a background-lookup cache.
#include "net/resolve_cache.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <optional>

#include "net/net_clock.h"

namespace Vantir {

namespace {
// Turns host names into socket addresses and shares the results between threads. Lookup answers
// from resolved_ or, for a name neither resolved nor pending, marks it in pending_ and starts
// BackgroundLookup on its own thread. That thread moves the name to resolved_ or marks it failed,
// then signals lookupDone_, on which LookupWait sleeps. The two maps and the resolver are guarded
// by mutex_, the futures of the started threads by futuresMutex_. Purge has to be called from time
// to time, as nothing here runs it by itself.
constexpr int64_t kKeepUnusedSeconds = 300;
constexpr int64_t kRememberFailureSeconds = 5;
constexpr int64_t kWaitLimitMs = 5000;
}  // namespace

void ResolvedAddress::SetPort(uint16_t port) {
  if (ipv6)
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
  else
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
}

// With a null out this is a pure test. The IPv4 form needs all four decimal parts, so "10.1" is no
// literal and goes on to the system lookup. On false, out is left as it was.
bool ParseLiteralAddress(const std::string& host, ResolvedAddress* out) {
  if (host.empty()) return false;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    if (out) {
      *out = ResolvedAddress{};
      auto* sin = reinterpret_cast<sockaddr_in*>(&out->address);
      sin->sin_family = AF_INET;
      sin->sin_addr = v4;
      out->ipv6 = false;
    }
    return true;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (out) {
      *out = ResolvedAddress{};
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(&out->address);
      sin6->sin6_family = AF_INET6;
      sin6->sin6_addr = v6;
      out->ipv6 = true;
    }
    return true;
  }
  return false;
}

bool ResolveHost(ResolvedAddress* out, const std::string& host) {
  if (!out || host.empty()) return false;
  if (ParseLiteralAddress(host, out)) return true;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, nullptr, &list) != 0 || !list) return false;
  // Keeps the first usable entry of each family, whatever order they come in: for the list IPv4 A,
  // IPv6 B, IPv6 C the result is B. The length test makes sure that the fixed-size copies below
  // stay inside the entry.
  const addrinfo* v6 = nullptr;
  const addrinfo* v4 = nullptr;
  for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (!ai->ai_addr) continue;
    if (!v6 && ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) v6 = ai;
    if (!v4 && ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) v4 = ai;
  }
  bool ok = false;
  *out = ResolvedAddress{};
  if (v6) {
    std::memcpy(&out->address, v6->ai_addr, sizeof(sockaddr_in6));
    reinterpret_cast<sockaddr_in6*>(&out->address)->sin6_port = 0;
    out->ipv6 = true;
    ok = true;
  } else if (v4) {
    std::memcpy(&out->address, v4->ai_addr, sizeof(sockaddr_in));
    reinterpret_cast<sockaddr_in*>(&out->address)->sin_port = 0;
    out->ipv6 = false;
    ok = true;
  }
  ::freeaddrinfo(list);
  return ok;
}

ResolveCache& ResolveCache::Instance() {
  static ResolveCache cache;
  return cache;
}

// Running lookups use the maps, the mutex and the condition variable, so each has to end before
// the members are destroyed.
ResolveCache::~ResolveCache() {
  std::list<std::future<void>> outstanding;
  {
    std::lock_guard<std::mutex> lock(futuresMutex_);
    outstanding.swap(futures_);
  }
  for (auto& f : outstanding)
    if (f.valid()) f.wait();
}

bool ResolveCache::Lookup(const std::string& host, ResolvedAddress* out) {
  if (out) *out = ResolvedAddress{};
  const int64_t now = NetNowSeconds();
  // Under the mutex: true (with the address) when the host is resolved, false when a lookup of it
  // is under way, nothing when neither.
  const auto known = [&]() -> std::optional<bool> {
    auto it = resolved_.find(host);
    if (it != resolved_.end()) {
      it->second.lastUse = now;
      if (out) *out = it->second.address;
      return true;
    }
    // A failed entry counts here as well: until it is removed, Lookup starts no new attempt for
    // that host.
    if (pending_.count(host)) return false;
    return std::nullopt;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const std::optional<bool> found = known()) return *found;
  }
  if (host.empty()) return false;
  ResolvedAddress literal;
  if (ParseLiteralAddress(host, &literal)) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolved_[host] = Entry{literal, now};
    if (out) *out = literal;
    return true;
  }
  {
    // Looked for again: a lookup of the host may have begun and ended since the first look, and
    // a second one would be started for nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    if (const std::optional<bool> found = known()) return *found;
    // Marked in the same locked section as the second look, so of two threads asking for one new
    // host only the first starts a lookup.
    pending_[host] = Pending{false, now};
  }
  // The host is captured by value because the caller's string may be gone before the thread reads
  // it. The future must be kept: destroying it unfinished would block here until the lookup ends.
  std::future<void> f = std::async(std::launch::async, [this, host] { BackgroundLookup(host); });
  {
    std::lock_guard<std::mutex> lock(futuresMutex_);
    futures_.push_back(std::move(f));
  }
  CollectFinished();
  return false;
}

void ResolveCache::BackgroundLookup(const std::string& host) {
  Resolver resolver;
  {
    // The resolver is copied out so that it runs without the mutex; a replacement set meanwhile
    // affects later lookups only.
    std::lock_guard<std::mutex> lock(mutex_);
    resolver = resolver_;
  }
  ResolvedAddress address;
  const bool ok = resolver ? resolver(&address, host) : ResolveHost(&address, host);
  const int64_t now = NetNowSeconds();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
      resolved_[host] = Entry{address, now};
      pending_.erase(host);
    } else {
      // After a Clear the entry may be missing, and the failure is then dropped.
      auto it = pending_.find(host);
      if (it != pending_.end() && !it->second.failed) {
        it->second.failed = true;
        it->second.since = now;
      }
    }
  }
  lookupDone_.notify_all();
}

void ResolveCache::CollectFinished() {
  std::lock_guard<std::mutex> lock(futuresMutex_);
  for (auto it = futures_.begin(); it != futures_.end();) {
    // Only finished futures are erased, so their destructors do not block while futuresMutex_ is
    // held.
    if (it->wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      it = futures_.erase(it);
    else
      ++it;
  }
}

bool ResolveCache::LookupWait(const std::string& host, ResolvedAddress* out) {
  if (Lookup(host, out)) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
  std::unique_lock<std::mutex> lock(mutex_);
  bool timedOut = false;
  for (;;) {
    auto it = resolved_.find(host);
    if (it != resolved_.end()) {
      it->second.lastUse = NetNowSeconds();
      if (out) *out = it->second.address;
      return true;
    }
    auto p = pending_.find(host);
    // Neither resolved nor pending: the host was empty, or its entries were removed during the
    // wait.
    if (p == pending_.end()) return false;
    if (p->second.failed) {
      // The next request starts a fresh lookup instead of waiting out the failure time.
      pending_.erase(p);
      return false;
    }
    if (timedOut) return false;  // still running at the time limit
    // A timeout is only noted, and the loop looks at both maps once more, so a result that arrives
    // right at the deadline is still returned.
    timedOut = lookupDone_.wait_until(lock, deadline) == std::cv_status::timeout;
  }
}

void ResolveCache::Purge() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = NetNowSeconds();
    for (auto it = resolved_.begin(); it != resolved_.end();) {
      if (now - it->second.lastUse > kKeepUnusedSeconds)
        it = resolved_.erase(it);
      else
        ++it;
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
      // A lookup still running is kept however old it is; without its entry, the next Lookup would
      // start a second one beside it.
      if (it->second.failed && now - it->second.since > kRememberFailureSeconds)
        it = pending_.erase(it);
      else
        ++it;
    }
  }
  CollectFinished();
}

void ResolveCache::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    resolved_.clear();
    pending_.clear();
  }
  lookupDone_.notify_all();  // waiters find their host gone and give up
}

void ResolveCache::SetResolverForTesting(Resolver resolver) {
  std::lock_guard<std::mutex> lock(mutex_);
  resolver_ = std::move(resolver);
}

}  // namespace Vantir
