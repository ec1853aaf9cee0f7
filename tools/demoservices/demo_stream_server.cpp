// The demo services' loopback TCP server (see demo_stream_server.h).
#include "tools/demoservices/demo_stream_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "tools/fixtures/loopback_listener.h"

namespace Vantir::Demo {

namespace {

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a client that has
    // gone away an error return; without it the SIGPIPE could end the whole process.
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
  // Cleared before the thread starts: after an earlier Stop it is still true, and AcceptLoop would
  // end at once.
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void DemoStreamServer::Stop() {
  if (!acceptThread_.joinable()) return;
  // The flag comes first, then the wake-up and the join. Once the accept thread has ended no
  // connection can be added, so the list taken below is complete.
  stopping_ = true;
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  std::list<Connection> connections;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    // This only wakes the connection threads; each closes its own socket in Serve. The lock
    // ensures that a listed descriptor is still open and not a number already reused.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    connections.swap(connections_);
  }
  // Joined without the lock, because Serve takes it to finish and would otherwise wait for ever.
  // Swapping the list leaves its nodes in place, so the pointers held by Serve stay valid.
  for (Connection& c : connections) c.thread.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void DemoStreamServer::JoinEnded() {
  std::list<Connection> ended;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto at = connections_.begin(); at != connections_.end();) {
      const auto next = std::next(at);
      if (at->ended) ended.splice(ended.end(), connections_, at);
      at = next;
    }
  }
  for (Connection& c : ended) c.thread.join();
}

void DemoStreamServer::AcceptLoop() {
  while (!stopping_) {
    JoinEnded();
    pollfd p{listenFd_, POLLIN, 0};
    // The 200 ms limit lets the loop see `stopping_` and join ended threads even when no client
    // comes.
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Held until the descriptor is listed, so that a connection that ends at once cannot remove it
    // from openFds_ before it has been added.
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    if (stopping_) {
      ::close(fd);
      break;
    }
    Connection& connection = connections_.emplace_back();
    try {
      connection.thread = std::thread([this, fd, &connection] { Serve(fd, &connection); });
      openFds_.push_back(fd);
    } catch (const std::system_error&) {
      // No thread to be had now: this client is closed and the server takes the next.
      connections_.pop_back();
      ::close(fd);
    }
  }
}

void DemoStreamServer::Serve(int fd, Connection* connection) {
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
    // Only the replies are cleared. `received` keeps an incomplete request until its remaining
    // bytes arrive.
    replies.clear();
    open = answer(received, replies);
    if (!replies.empty() && !SendAll(fd, replies)) open = false;
  }
  // Unlisting, closing and marking as ended happen under one lock, so Stop never shuts down a
  // closed descriptor and JoinEnded never takes a connection that is still in use.
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
  connection->ended = true;
}

}  // namespace Vantir::Demo
