// HTTP/1.1 fixture server for tests and benchmarks, on 127.0.0.1 (or ::1) at a free port, plain or
// TLS. A handler decides each reply: Content-Length, chunked or close-delimited bodies, kept-alive or
// closed connections, trickled bytes, a stall, a reset, or raw bytes (garbage). It records every
// request it reads unless told not to (a server that runs for long keeps none). One thread per open
// connection, joined by the accept loop soon after its connection ends, so that a closed connection
// holds neither a thread nor memory; Stop (or the destructor) ends them all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace Vantir::Test {

struct FixtureRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string raw;       // the request exactly as read (head and body)
  int connection = 0;    // 1-based index of the connection it came on
};

struct FixtureReply {
  enum class Framing { ContentLength, Chunked, CloseDelimited };
  enum class Action { Respond, Stall, Reset, Raw };
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Framing framing = Framing::ContentLength;
  size_t chunkSize = 1000;  // for Chunked
  Action action = Action::Respond;
  std::string raw;          // for Raw: sent as is, then the connection is closed
  bool rawKeepsOpen = false;  // for Raw: keep the connection open (and serving) afterwards
  int trickleMs = 0;        // pause between single bytes of the reply (0: send at once)
  bool closeAfter = false;  // close the connection after this reply
  bool tlsCloseNotify = true;  // TLS: send close_notify before closing
};

class HttpFixtureServer {
 public:
  using Handler = std::function<FixtureReply(const FixtureRequest&)>;

  // `tlsContext` (taken over, may be null for plain HTTP); bindAddress "127.0.0.1" or "::1".
  explicit HttpFixtureServer(Handler handler, SSL_CTX* tlsContext = nullptr,
                             const std::string& bindAddress = "127.0.0.1");
  ~HttpFixtureServer();

  bool Start(uint16_t wanted = 0);  // on `wanted` (0: a free port); false when it cannot be bound
  void Stop();
  // Whether requests() keeps every request read: true until told otherwise (before Start).
  void KeepRequests(bool keep) { keepRequests_ = keep; }
  uint16_t port() const { return port_; }

  int connections() const { return connections_.load(); }
  int closedConnections() const { return closed_.load(); }  // connections the server has closed
  std::vector<FixtureRequest> requests();
  size_t keptRequests();
  std::string lastServerName();  // SNI of the last TLS handshake ("" when none was sent)
  int handshakeFailures() const { return handshakeFailures_.load(); }

 private:
  void AcceptLoop();
  void Serve(int fd, int index);
  // Joins the threads of the connections that have ended.
  void JoinEnded();

  Handler handler_;
  SSL_CTX* ctx_;
  std::string bindAddress_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closed_{0};
  std::atomic<int> handshakeFailures_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool keepRequests_ = true;
  std::map<int, std::thread> workers_;  // by connection index, until joined
  std::vector<int> ended_;              // connections whose thread has done its work
  std::vector<int> openFds_;
  std::vector<FixtureRequest> requests_;
  std::string serverName_;
};

}  // namespace Vantir::Test
