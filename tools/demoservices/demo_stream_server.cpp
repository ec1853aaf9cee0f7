// The demo services' loopback TCP server (see demo_stream_server.h).
#include "tools/demoservices/demo_stream_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/loopback_listener.h"

namespace Vantir::Demo {

namespace {

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

}  // namespace

DemoStreamServer::~DemoStreamServer() { Stop(); }

bool DemoStreamServer::Start(uint16_t wanted) {
  if (acceptThread_.joinable()) return false;
  listenFd_ = Test::ListenOnLoopback("127.0.0.1", 16, &port_, wanted);
  if (listenFd_ < 0) return false;
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void DemoStreamServer::Stop() {
  if (!acceptThread_.joinable()) return;
  stopping_ = true;
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : connections_) t.join();
  connections_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void DemoStreamServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    if (stopping_) {
      ::close(fd);
      break;
    }
    openFds_.push_back(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void DemoStreamServer::Serve(int fd) {
  const Answerer answer = factory_();
  std::vector<uint8_t> received, replies;
  uint8_t chunk[4096];
  bool open = true;
  while (open && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.insert(received.end(), chunk, chunk + n);
    replies.clear();
    open = answer(received, replies);
    if (!replies.empty() && !SendAll(fd, replies)) open = false;
  }
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
}

}  // namespace Vantir::Demo
