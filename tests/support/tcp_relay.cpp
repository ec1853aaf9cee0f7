// Loopback TCP relay with a per-connection hold.
#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/fixtures/loopback_listener.h"

namespace Vantir::Test {

namespace {

// Each accepted client is paired with its own connection to the target port, and one thread per
// pair carries the bytes both ways. A marker in a client block switches that pair to holding: its
// client bytes gather in memory while the target's replies still pass. Release raises a counter
// that each holding thread compares with the value it saw when its hold began, so one call frees
// them all.
constexpr int kPollMs = 10;  // how soon a relay thread notices a release or a stop

// A send may take only part of the data, so the loop goes on with the rest; false means the
// connection failed.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int ConnectToLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TcpRelay::~TcpRelay() { Stop(); }

bool TcpRelay::Start() {
  listenFd_ = ListenOnLoopback("127.0.0.1", 64, &port_);
  if (listenFd_ < 0) return false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void TcpRelay::Stop() {
  if (stopping_.exchange(true)) return;
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without the mutex, which Relay needs when it looks for the marker. Each worker closes
  // its own two sockets.
  for (auto& t : workers) t.join();
}

void TcpRelay::HoldClientBytesContaining(const std::string& marker) {
  std::lock_guard<std::mutex> lock(mutex_);
  marker_ = marker;
}

void TcpRelay::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the counter rises. A thread that matched the marker has then read the old
    // count and sees the change; in the reverse order one could start holding with the new count
    // and miss this release.
    marker_.clear();
  }
  releases_.fetch_add(1);
}

void TcpRelay::AcceptLoop() {
  while (!stopping_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    if (::poll(&pfd, 1, kPollMs) <= 0) continue;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int upstream = ConnectToLoopback(targetPort_);
    if (upstream < 0) {
      ::close(client);  // the target is down: the client sees its connection end
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, client, upstream] { Relay(client, upstream); });
  }
}

void TcpRelay::Relay(int client, int upstream) {
  std::string heldBytes;
  bool holding = false;
  uint64_t releasesSeen = 0;
  char buffer[16384];
  for (;;) {
    if (stopping_) break;
    if (holding && releases_.load() != releasesSeen) {
      holding = false;
      --held_;
      // Held bytes go out before the client is read again, which keeps the stream in order.
      if (!SendAll(upstream, heldBytes.data(), heldBytes.size())) break;
      heldBytes.clear();
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (::poll(fds, 2, kPollMs) <= 0) continue;
    // A hangup or an error sets revents too, and recv then reports the end.
    if (fds[0].revents) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      const std::string_view block(buffer, static_cast<size_t>(n));
      if (!holding) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The marker has to lie within a single recv; one split over two reads does not start a
        // hold.
        if (!marker_.empty() && block.find(marker_) != std::string_view::npos) {
          holding = true;
          releasesSeen = releases_.load();
          ++held_;
        }
      }
      if (holding)
        heldBytes.append(block);
      else if (!SendAll(upstream, buffer, static_cast<size_t>(n)))
        break;
    }
    if (fds[1].revents) {
      const ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
      if (n <= 0 || !SendAll(client, buffer, static_cast<size_t>(n))) break;
    }
  }
  // A pair that ends while holding drops its bytes but must still leave the count.
  if (holding) --held_;
  ::close(client);
  ::close(upstream);
}

}  // namespace Vantir::Test
