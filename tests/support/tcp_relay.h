// A loopback TCP relay for tests: each connection it accepts is forwarded to a target port on
// 127.0.0.1, byte for byte in both directions. A hold stops one connection's client bytes on their
// way to the target (from the block that carries a marker on) until the test releases them: the
// stand-in for one slow connection among several to the same server.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vantir::Test {

class TcpRelay {
 public:
  explicit TcpRelay(uint16_t targetPort) : targetPort_(targetPort) {}
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  bool Start();  // false when the listener cannot be opened
  void Stop();   // closes every connection and joins the threads
  uint16_t port() const { return port_; }

  // From now on, a connection whose client sends a block containing `marker` keeps that block and
  // everything its client sends after it until Release.
  void HoldClientBytesContaining(const std::string& marker);
  // Connections holding bytes at the moment.
  int HeldConnections() const { return held_.load(); }
  // Forwards everything held and ends the hold.
  void Release();

 private:
  void AcceptLoop();
  void Relay(int client, int upstream);

  uint16_t targetPort_;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> held_{0};
  std::atomic<uint64_t> releases_{0};
  std::mutex mutex_;
  std::string marker_;  // empty: no hold
  std::vector<std::thread> workers_;
  std::thread acceptThread_;
};

}  // namespace Vantir::Test
