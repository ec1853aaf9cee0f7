// TCP peer for socket-client tests, on 127.0.0.1 at a free port: accepts connections, records what
// each one receives, optionally echoes it back, can hold off reading (to build back pressure), send
// to or close the latest connection, and stops cleanly.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vantir::Test {

class TcpPeerServer {
 public:
  explicit TcpPeerServer(bool echo = false);
  ~TcpPeerServer();

  bool Start();
  void Stop();
  uint16_t port() const { return port_; }

  // Reading on every connection is held while paused (the kernel buffers fill up).
  void SetReading(bool reading);
  int accepted() const { return accepted_.load(); }
  int openConnections();
  // Bytes received so far on connection `index` (1-based), or on all connections when 0.
  std::string Received(int index = 0);
  size_t ReceivedSize();
  bool SendToLatest(const std::string& bytes);
  void CloseLatest();
  void CloseAll();

  // Waits until pred() holds, checking every 5 ms, for at most `limit`; returns pred().
  template <typename Pred>
  static bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return pred();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  struct Conn {
    int fd = -1;
    std::string received;
    bool open = true;
  };
  void AcceptLoop();
  void Serve(size_t slot);

  bool echo_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> reading_{true};
  std::atomic<int> accepted_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<Conn> conns_;
  std::vector<std::thread> workers_;
};

// A loopback listener that never accepts and whose backlog is full, so that further connects to its
// port hang in the handshake: the stand-in for an unreachable host.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }

 private:
  int listenFd_ = -1;
  int fillerFd_ = -1;
  uint16_t port_ = 0;
  bool ok_ = false;
};

}  // namespace Vantir::Test
