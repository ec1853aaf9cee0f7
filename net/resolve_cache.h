// Host-name resolution shared by all network code: a blocking resolver and a process-wide cache whose
// lookups run in the background, so the I/O thread never blocks on DNS and HTTP requests wait for it
// with a bounded wait that ends when the lookup does. Failures are remembered for a few seconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include <netinet/in.h>
#include <sys/socket.h>

namespace Vantir {

// The address of one host; the port is left 0 for the user to fill in.
struct ResolvedAddress {
  bool ipv6 = false;
  sockaddr_storage address{};

  // Socket address length for connect (28 for IPv6, 16 for IPv4).
  socklen_t Length() const { return ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }
  void SetPort(uint16_t port);
};

// Blocking resolution: literal IPv4/IPv6 first, else getaddrinfo preferring the first IPv6 result.
bool ResolveHost(ResolvedAddress* out, const std::string& host);

// True when the host is a literal IPv4 or IPv6 address (filled into out when given).
bool ParseLiteralAddress(const std::string& host, ResolvedAddress* out);

// Process-wide cache. Every operation may be called from any thread; the mutexes are never held
// across the system lookup.
class ResolveCache {
 public:
  static ResolveCache& Instance();

  // Never waits: true with the address when it is cached (or literal); otherwise starts a background
  // lookup when none runs and the host has not recently failed, and returns false.
  bool Lookup(const std::string& host, ResolvedAddress* out);

  // Like Lookup, but waits for the background lookup to finish, for at most about 5 s; it wakes as
  // soon as the lookup succeeds or fails.
  bool LookupWait(const std::string& host, ResolvedAddress* out);

  // Upkeep: forgets addresses unused for more than 300 s and failures older than 5 s.
  void Purge();

  // Forgets everything (tests). Running lookups complete into the emptied cache.
  void Clear();

  // Replaces the resolver that background lookups run (tests); an empty function restores ResolveHost.
  using Resolver = std::function<bool(ResolvedAddress* out, const std::string& host)>;
  void SetResolverForTesting(Resolver resolver);

  ~ResolveCache();

 private:
  ResolveCache() = default;
  void BackgroundLookup(const std::string& host);
  void CollectFinished();

  struct Entry {
    ResolvedAddress address;
    int64_t lastUse = 0;
  };
  struct Pending {
    bool failed = false;
    int64_t since = 0;
  };

  std::mutex mutex_;
  std::condition_variable lookupDone_;  // with mutex_: a background lookup stored its result
  std::unordered_map<std::string, Entry> resolved_;
  std::unordered_map<std::string, Pending> pending_;
  Resolver resolver_;
  std::mutex futuresMutex_;
  std::list<std::future<void>> futures_;
};

}  // namespace Vantir
