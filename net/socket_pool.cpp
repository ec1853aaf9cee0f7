// Keep-alive pool of HTTP connections.
#include "net/socket_pool.h"

#include <cerrno>
#include <sys/socket.h>

#include "net/net_clock.h"
#include "net/resolve_cache.h"
#include "net/socket.h"
#include "net/tls_session.h"

namespace Vantir {

namespace {
// Idle time must exceed this: a connection released 180 s ago stays pooled, at 181 s it is closed.
constexpr int64_t kPooledIdleSeconds = 180;
}

ConnectionSecurity ConnectionSecurity::Wanted(bool tls, bool verify, const std::string& host) {
  // Without TLS, verify and host are dropped, so Wanted(false, true, "a") equals Of(nullptr) and
  // plain connections are found again whatever the request set.
  if (!tls) return ConnectionSecurity{};
  return ConnectionSecurity{true, verify, host};
}

ConnectionSecurity ConnectionSecurity::Of(const SSLSession* session) {
  if (!session) return ConnectionSecurity{};
  return ConnectionSecurity{true, session->PeerVerified(), session->ServerName()};
}

SocketPool& SocketPool::Instance() {
  static SocketPool pool;
  return pool;
}

SocketPool::SocketPool() {
  // Initialise the TLS library (and its exit handler) before this object's destructor is
  // registered, so pooled sessions are freed while the library still exists.
  TlsClientContext::Instance().Get();
}

SocketPool::~SocketPool() { CloseAll(); }

// On failure the result is -1, isNew stays false and ipv6 is not written. Pooled connections are
// taken from the front and released to the back, so the longest idle one is used first.
int SocketPool::Acquire(std::shared_ptr<SSLSession>* session, bool* ipv6, const std::string& host,
                        uint16_t port, const ConnectionSecurity& wanted, bool* isNew) {
  if (session) session->reset();
  if (isNew) *isNew = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pool_.find(Key{host, port, wanted});
    if (it != pool_.end() && !it->second.empty()) {
      PooledSocket pooled = std::move(it->second.front());
      it->second.pop_front();
      // Emptied lists are removed so the map does not keep an entry for each host ever contacted;
      // the connection was moved out beforehand, since erasing destroys the list.
      if (it->second.empty()) pool_.erase(it);
      if (session) *session = std::move(pooled.session);
      if (ipv6) *ipv6 = pooled.ipv6;
      return pooled.handle;
    }
  }
  ResolvedAddress address;
  if (!ResolveCache::Instance().LookupWait(host, &address)) return -1;
  address.SetPort(port);
  const int fd = ::socket(address.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!SetSocketNonBlocking(fd)) {
    CloseSocketHandle(fd);
    return -1;
  }
  // EINPROGRESS is the usual result on a non-blocking socket: the descriptor is returned while the
  // connection is still being set up, and a refusal may only show later.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.Length()) != 0 &&
      errno != EINPROGRESS) {
    CloseSocketHandle(fd);
    return -1;
  }
  if (ipv6) *ipv6 = address.ipv6;
  if (isNew) *isNew = true;
  return fd;
}

void SocketPool::Release(const std::string& host, uint16_t port, int socket, bool ipv6,
                         std::shared_ptr<SSLSession> session) {
  if (socket < 0) return;
  // The key is built before the next line moves the session away; in the other order a TLS
  // connection would be filed as plain.
  Key key{host, port, ConnectionSecurity::Of(session.get())};
  PooledSocket pooled{socket, ipv6, std::move(session), NetNowSeconds()};
  std::lock_guard<std::mutex> lock(mutex_);
  pool_[std::move(key)].push_back(std::move(pooled));
}

void SocketPool::CloseIdle() {
  // Expired entries are spliced into this local list so that closing descriptors and freeing
  // sessions happen after the mutex is released.
  std::list<PooledSocket> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = NetNowSeconds();
    for (auto it = pool_.begin(); it != pool_.end();) {
      auto& list = it->second;
      // Lists are in release order: the walk stops at the first younger connection.
      while (!list.empty() && now - list.front().releasedAt > kPooledIdleSeconds)
        closing.splice(closing.end(), list, list.begin());
      if (list.empty())
        it = pool_.erase(it);
      else
        ++it;
    }
  }
  for (auto& pooled : closing) CloseSocketHandle(pooled.handle);
}

void SocketPool::CloseAll() {
  std::unordered_map<Key, std::list<PooledSocket>, KeyHash> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all.swap(pool_);
  }
  for (auto& [key, list] : all)
    for (auto& pooled : list) CloseSocketHandle(pooled.handle);
}

size_t SocketPool::PooledCount(const std::string& host, uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  // The key includes the security, so host and port alone cannot be looked up by hash and the
  // whole map is scanned.
  for (const auto& [key, list] : pool_)
    if (key.port == port && key.host == host) count += list.size();
  return count;
}

PooledConnection::~PooledConnection() {
  if (socket >= 0) ReturnToPool();
}

void PooledConnection::Discard() {
  CloseSocketHandle(socket);
  socket = -1;
  session.reset();
}

void PooledConnection::ReturnToPool() {
  const int fd = socket;
  // Cleared before the hand-over so that the destructor does not release the same descriptor
  // twice.
  socket = -1;
  SocketPool::Instance().Release(host, port, fd, ipv6, std::move(session));
  session.reset();
}

}  // namespace Vantir
