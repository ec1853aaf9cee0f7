// Keep-alive pool of HTTP connections, grouped by host, port and how they were secured, each kept
// with its TLS session. It also opens new non-blocking connections. Process-wide; every operation may be called from any
// thread and the mutex is never held across resolution or connect.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vantir {

class SSLSession;

// How a connection was secured when it was opened. A pooled connection goes only to a request that
// asks for exactly the same, so a request that verifies its peer never inherits a connection whose
// certificate was not checked, or was checked for another name.
struct ConnectionSecurity {
  bool tls = false;
  bool verified = false;   // TLS: the peer's certificate and name were checked and passed
  std::string serverName;  // TLS: the name the session was set up for; empty for plain connections

  bool operator==(const ConnectionSecurity& o) const = default;

  // What a request asks for: verification and server name count only with TLS.
  static ConnectionSecurity Wanted(bool tls, bool verify, const std::string& host);
  // What a connection has: read from its session (none means plain).
  static ConnectionSecurity Of(const SSLSession* session);
};

// One idle connection in the pool.
struct PooledSocket {
  int handle = -1;
  bool ipv6 = false;
  std::shared_ptr<SSLSession> session;
  int64_t releasedAt = 0;
};

class SocketPool {
 public:
  // The pool; its first use also sets up the TLS library, so that the pool's exit-time clean-up
  // (which frees pooled sessions) runs before the library's own.
  static SocketPool& Instance();

  // The oldest connection pooled for (host, port) with the security `wanted`, with its session and
  // isNew false; otherwise a new socket whose non-blocking connect has started (isNew true), after
  // waiting a bounded time for name resolution. -1 when no address is known or the socket cannot be
  // created or connected.
  int Acquire(std::shared_ptr<SSLSession>* session, bool* ipv6, const std::string& host, uint16_t port,
              const ConnectionSecurity& wanted, bool* isNew);

  // Puts a connection back, stamped with the current time and filed under the security its session
  // records (ConnectionSecurity::Of). A socket of -1 is ignored; the caller's session reference is
  // given up in any case.
  void Release(const std::string& host, uint16_t port, int socket, bool ipv6,
               std::shared_ptr<SSLSession> session);

  // Closes connections pooled for more than 180 s.
  void CloseIdle();

  // Closes every pooled connection.
  void CloseAll();

  // Number of pooled connections to (host, port), whatever their security.
  size_t PooledCount(const std::string& host, uint16_t port);

  ~SocketPool();

 private:
  SocketPool();
  struct Key {
    std::string host;
    uint16_t port = 0;
    ConnectionSecurity security;
    bool operator==(const Key& o) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<std::string>()(k.host) * 31u + k.port;
      h = h * 31u + (k.security.tls ? 2u : 0u) + (k.security.verified ? 1u : 0u);
      return h * 31u + std::hash<std::string>()(k.security.serverName);
    }
  };
  std::mutex mutex_;
  std::unordered_map<Key, std::list<PooledSocket>, KeyHash> pool_;
};

// The connection an HTTP request is using. Destroyed while it still holds a socket (an unexpected
// unwinding), it hands the connection back to the pool; the request's normal paths release or
// discard it explicitly.
struct PooledConnection {
  std::string host;
  uint16_t port = 0;
  int socket = -1;
  bool ipv6 = false;
  std::shared_ptr<SSLSession> session;

  PooledConnection() = default;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  // Closes the socket and drops the session: the connection is not to be reused.
  void Discard();
  // Gives the connection with its session back to the pool.
  void ReturnToPool();
};

}  // namespace Vantir
