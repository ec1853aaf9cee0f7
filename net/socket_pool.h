// Keep-alive pool of HTTP connections, grouped by host and port, each kept with its TLS session.
// It also opens new non-blocking connections. Process-wide; every operation may be called from any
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

  // The oldest pooled connection to (host, port), with its session and isNew false; otherwise a new
  // socket whose non-blocking connect has started (isNew true), after waiting a bounded time for
  // name resolution. -1 when no address is known or the socket cannot be created or connected.
  int Acquire(std::shared_ptr<SSLSession>* session, bool* ipv6, const std::string& host, uint16_t port,
              bool* isNew);

  // Puts a connection back, stamped with the current time. A socket of -1 is ignored; the caller's
  // session reference is given up in any case.
  void Release(const std::string& host, uint16_t port, int socket, bool ipv6,
               std::shared_ptr<SSLSession> session);

  // Closes connections pooled for more than 180 s.
  void CloseIdle();

  // Closes every pooled connection.
  void CloseAll();

  // Number of pooled connections to (host, port).
  size_t PooledCount(const std::string& host, uint16_t port);

  ~SocketPool();

 private:
  SocketPool();
  struct Key {
    std::string host;
    uint16_t port = 0;
    bool operator==(const Key& o) const { return port == o.port && host == o.host; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string>()(k.host) * 31u + k.port;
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
