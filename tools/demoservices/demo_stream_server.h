// A loopback TCP server of the demo services that answers requests on a thread per connection: the
// bytes received are handed to the connection's answerer, which takes the complete requests off the
// front of the buffer and appends their replies; the replies are sent, and an answerer that returns
// false closes the connection (after its replies). A closed connection's thread is joined by the
// accept loop soon after, so that connections come and go for as long as the server runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantir::Demo {

class DemoStreamServer {
 public:
  using Answerer = std::function<bool(std::vector<uint8_t>& received, std::vector<uint8_t>& replies)>;
  // Makes the answerer of one new connection (it may keep that connection's state).
  using AnswererFactory = std::function<Answerer()>;

  explicit DemoStreamServer(AnswererFactory factory) : factory_(std::move(factory)) {}
  ~DemoStreamServer();

  // Listens on 127.0.0.1 at `wanted` (0: a free port); false when that port is held or no socket
  // can be had. A stopped server can start again.
  bool Start(uint16_t wanted = 0);
  // Closes the listening socket and every connection, and waits for their threads.
  void Stop();
  uint16_t port() const { return port_; }

 private:
  // A connection's thread; `ended` once its work is done, so that the accept loop joins it.
  struct Connection {
    std::thread thread;
    bool ended = false;
  };

  void AcceptLoop();
  void Serve(int fd, Connection* connection);
  // Joins the threads of the connections that have ended.
  void JoinEnded();

  AnswererFactory factory_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex connectionsMutex_;
  std::list<Connection> connections_;  // a node stays put while its thread runs
  std::vector<int> openFds_;
};

}  // namespace Vantir::Demo
