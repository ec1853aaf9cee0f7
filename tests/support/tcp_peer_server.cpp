// TCP peer for socket-client tests.
#include "tests/support/tcp_peer_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/fixtures/loopback_listener.h"

namespace Vantir::Test {

// One thread accepts connections and each connection gets a thread of its own, which records what
// arrives and echoes it if asked. The records are shared with the test's calls under the mutex,
// and a connection keeps its slot and bytes after it ends, until Stop. While the threads run,
// sockets are only shut down; Stop closes the descriptors after joining them. An object serves for
// one Start and one Stop.
TcpPeerServer::TcpPeerServer(bool echo) : echo_(echo) {}

TcpPeerServer::~TcpPeerServer() { Stop(); }

bool TcpPeerServer::Start() {
  listenFd_ = ListenOnLoopback("127.0.0.1", 64, &port_);
  if (listenFd_ < 0) return false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void TcpPeerServer::Stop() {
  // Makes the destructor's call harmless after an explicit Stop.
  if (stopping_.exchange(true)) return;
  // With the accept thread gone, no connection or worker can be added behind the swap below.
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The shutdown frees a worker blocked in an echo to a peer that does not read; there it would
    // not see the stop flag.
    for (auto& c : conns_)
      if (c.open) ::shutdown(c.fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  // Joined without the mutex, because Serve takes it on its way out and would deadlock.
  for (auto& t : workers) t.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : conns_)
    if (c.fd >= 0) ::close(c.fd);
  conns_.clear();
}

void TcpPeerServer::SetReading(bool reading) { reading_ = reading; }

std::string TcpPeerServer::Received(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Index 2 reads slot 1; an index past the last connection gives an empty string.
  if (index > 0) return static_cast<size_t>(index) <= conns_.size() ? conns_[index - 1].received : std::string();
  std::string all;
  for (auto& c : conns_) all += c.received;
  return all;
}

int TcpPeerServer::openConnections() {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (auto& c : conns_) n += c.open ? 1 : 0;
  return n;
}

size_t TcpPeerServer::ReceivedSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (auto& c : conns_) n += c.received.size();
  return n;
}

bool TcpPeerServer::SendToLatest(const std::string& bytes) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (conns_.empty() || !conns_.back().open) return false;
    fd = conns_.back().fd;
  }
  // Sent outside the lock, so a full socket buffer blocks only this caller. A partial send counts
  // as failure.
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void TcpPeerServer::CloseLatest() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the worker marks the connection closed, once its recv reports the end, so openConnections
  // drops a little later, and not while reading is paused.
  if (!conns_.empty() && conns_.back().open) ::shutdown(conns_.back().fd, SHUT_RDWR);
}

void TcpPeerServer::CloseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : conns_)
    if (c.open) ::shutdown(c.fd, SHUT_RDWR);
}

void TcpPeerServer::AcceptLoop() {
  while (!stopping_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    conns_.push_back(Conn{fd, {}, true});
    // The worker gets an index rather than a reference, since a later push_back may move the
    // elements.
    const size_t slot = conns_.size() - 1;
    ++accepted_;
    workers_.emplace_back([this, slot] { Serve(slot); });
  }
}

void TcpPeerServer::Serve(size_t slot) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fd = conns_[slot].fd;
  }
  char buf[65536];
  while (!stopping_) {
    if (!reading_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      conns_[slot].received.append(buf, static_cast<size_t>(n));
    }
    if (echo_ && ::send(fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  conns_[slot].open = false;
  ::shutdown(fd, SHUT_RDWR);
}
FullBacklogListener::FullBacklogListener() {
  listenFd_ = ListenOnLoopback("127.0.0.1", 0, &port_);
  if (listenFd_ < 0) return;
  // One completed connection fills a backlog of 0; the kernel then drops further handshakes.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port_);
  // Kept open as long as the object lives, so that its place in the queue stays taken.
  fillerFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ok_ = fillerFd_ >= 0 && ::connect(fillerFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

FullBacklogListener::~FullBacklogListener() {
  if (fillerFd_ >= 0) ::close(fillerFd_);
  if (listenFd_ >= 0) ::close(listenFd_);
}

}  // namespace Vantir::Test
