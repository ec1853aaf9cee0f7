// The fake AIS server.
#include "tests/support/fake_ais_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tools/fixtures/loopback_listener.h"

namespace Vantir::TestSupport {

// Runs one background thread that accepts a loopback connection, cuts the received bytes into
// request frames and answers them through the installed responder or DefaultAnswer. The test's
// threads set the answer content and read the recorded requests under mutex_, while sendMutex_
// keeps the bytes of different messages apart. Both waiting loops poll for 20 ms and then look at
// stopping_, which is how Stop ends them.
FakeAisServer::FakeAisServer() = default;

FakeAisServer::~FakeAisServer() { Stop(); }

bool FakeAisServer::Start() {
  // The thread starts only after listenFd_ is set, and Stop changes it only after the join, so
  // AcceptLoop reads it without a lock.
  listenFd_ = Test::ListenOnLoopback("127.0.0.1", 8, &port_);
  if (listenFd_ < 0) return false;
  thread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void FakeAisServer::Stop() {
  // A second call, such as the destructor's after an explicit Stop, returns here. The flag is not
  // cleared again, so an object serves for one run.
  if (stopping_.exchange(true)) return;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void FakeAisServer::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = std::move(responder);
}

void FakeAisServer::SetShips(std::vector<WireShip> ships, std::vector<WireAtoN> atons, int64_t frameTime) {
  std::lock_guard<std::mutex> lock(mutex_);
  ships_ = std::move(ships);
  atons_ = std::move(atons);
  recordsTime_ = frameTime;
}

void FakeAisServer::SetPositions(std::vector<WireCompact> items, int64_t frameTime) {
  std::lock_guard<std::mutex> lock(mutex_);
  positions_ = std::move(items);
  positionsTime_ = frameTime;
}

std::vector<AisRequest> FakeAisServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Locks mutex_ itself, so the caller must not hold it. An unlisted type gives an empty vector,
// which Serve takes as "send nothing".
std::vector<uint8_t> FakeAisServer::DefaultAnswer(const AisRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (request.type) {
    case 100:
      return AisFrame(100, {});
    case 1:
      return AisFrame(1, SearchPayload({}, 4));
    case 2:
      return AisFrame(2, PositionsPayload(positionsTime_, positions_));
    case 3:
      return AisFrame(3, RecordsPayload(RecordsBlock(recordsTime_, ships_, atons_)));
    case 4: {
      int32_t mmsi = 0;
      // A payload shorter than 4 bytes leaves mmsi at 0, and a number found in no ship gets the
      // answer without a record below.
      if (request.payload.size() >= 4) std::memcpy(&mmsi, request.payload.data(), 4);
      for (const WireShip& s : ships_)
        if (s.mmsi == mmsi) return AisFrame(4, SelectedPayload(recordsTime_, mmsi, &s));
      return AisFrame(4, SelectedPayload(recordsTime_, 0x7FFFFFFF, nullptr));
    }
    default:
      return {};
  }
}

bool FakeAisServer::SendAll(int fd, const std::vector<uint8_t>& bytes) {
  // Held for the whole message, so that a Push from a test's thread cannot land between the pieces
  // of a reply.
  std::lock_guard<std::mutex> lock(sendMutex_);
  const size_t chunk = chunk_.load();
  size_t at = 0;
  while (at < bytes.size()) {
    // With chunk 5, 12 bytes go out as 5, 5 and 2.
    const size_t n = chunk == 0 ? bytes.size() - at : std::min(chunk, bytes.size() - at);
    const ssize_t w = ::send(fd, bytes.data() + at, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    at += size_t(w);
    if (chunk != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool FakeAisServer::Push(const std::vector<uint8_t>& bytes) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fd = current_;
  }
  return fd >= 0 && SendAll(fd, bytes);
}

void FakeAisServer::CloseConnection() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Shutting down without closing makes Serve's recv return, and AcceptLoop stays the one that
  // closes the descriptor.
  if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
}

void FakeAisServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = fd;
    }
    Serve(fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = -1;
    }
    ::close(fd);
  }
}

void FakeAisServer::Serve(int fd) {
  std::vector<uint8_t> buffer;
  uint8_t block[4096];
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 20);
    if (ready == 0) continue;
    if (ready < 0) return;
    const ssize_t n = ::recv(fd, block, sizeof block, 0);
    if (n <= 0) return;
    buffer.insert(buffer.end(), block, block + n);
    // One recv may bring part of a frame or several. The length counts the payload without the
    // 6-byte header, so a length of 4 needs 10 bytes in the buffer.
    while (buffer.size() >= 6) {
      int32_t length;
      int16_t type;
      std::memcpy(&length, buffer.data(), 4);
      std::memcpy(&type, buffer.data() + 4, 2);
      if (length < 0 || length > (1 << 20)) return;  // a broken client: hang up
      if (buffer.size() < size_t(length) + 6) break;
      AisRequest request{type, std::vector<uint8_t>(buffer.begin() + 6, buffer.begin() + 6 + length)};
      buffer.erase(buffer.begin(), buffer.begin() + 6 + length);
      Responder responder;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // Copied so that it runs without the lock and may itself call Requests or DefaultAnswer.
        responder = responder_;
      }
      const std::vector<uint8_t> answer = responder ? responder(request) : DefaultAnswer(request);
      if (!answer.empty() && !SendAll(fd, answer)) return;
    }
  }
}

}  // namespace Vantir::TestSupport
