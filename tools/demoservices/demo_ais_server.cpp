// The demo AIS server (see demo_ais_server.h).
#include "tools/demoservices/demo_ais_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/byte_cursor.h"
#include "net/ais_protocol.h"
#include "tests/support/ais_server_writer.h"
#include "tests/support/loopback_listener.h"

namespace Vantir::Demo {

namespace {

using TestSupport::WireShip;

// Requests are a few dozen bytes; a region request with many known cells stays far below this.
constexpr int32_t kMaxRequestPayload = 1 << 20;

WireShip ToWire(const DemoTraffic& traffic, const DemoShip& ship) {
  WireShip w;
  w.mmsi = ship.mmsi;
  w.dynamicFlag = 1;
  w.age = ship.behaviour == Behaviour::kMoored ? 30 + ship.mmsi % 60 : ship.mmsi % 8;
  traffic.LonLat(ship, &w.lon, &w.lat);
  w.sog = DemoTraffic::SpeedMmPerSecond(ship);
  w.cog = uint16_t(std::lround(ship.course * 100)) % 36000;
  w.hdg = uint16_t(std::lround(ship.heading * 100)) % 36000;
  w.rot = int16_t(std::clamp(std::lround(ship.rateOfTurn), -126L, 126L));
  w.accuracy = 1;
  w.naviStat = ship.naviStat;
  w.hasStatic = true;
  w.length = ship.length;
  w.width = ship.width;
  w.left = ship.left;
  w.trail = ship.trail;
  w.callSign = ship.callSign;
  w.name = ship.name;
  w.shipType = ship.shipType;
  w.epfd = 1;
  w.hasVoyage = !ship.classB;
  w.imo = ship.imo;
  w.draught = ship.draught;
  w.destination = ship.destination;
  return w;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

DemoAisServer::DemoAisServer(uint32_t seed) : traffic_(seed) {}

DemoAisServer::~DemoAisServer() { Stop(); }

bool DemoAisServer::Start() {
  listenFd_ = Test::ListenOnLoopback("127.0.0.1", 16, &port_);
  if (listenFd_ < 0) return false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  clockThread_ = std::thread([this] { ClockLoop(); });
  return true;
}

void DemoAisServer::Stop() {
  if (stopping_.exchange(true)) return;
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  if (clockThread_.joinable()) clockThread_.join();
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : connections_) t.join();
  connections_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void DemoAisServer::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  traffic_.Step(seconds);
  if (advanceHook_) advanceHook_(traffic_);
}

void DemoAisServer::WithTraffic(const std::function<void(DemoTraffic&)>& visit) {
  std::lock_guard<std::mutex> lock(mutex_);
  visit(traffic_);
}

size_t DemoAisServer::ShipCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return traffic_.Ships().size();
}

void DemoAisServer::ClockLoop() {
  auto last = std::chrono::steady_clock::now();
  while (!stopping_) {
    // Wake twice a second; a ship moves a few metres between looks.
    for (int i = 0; i < 5 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    Advance(std::min(seconds, 60.0));
  }
}

void DemoAisServer::AcceptLoop() {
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

void DemoAisServer::Serve(int fd) {
  std::vector<uint8_t> buffer;
  uint8_t chunk[4096];
  bool open = true;
  while (open && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    buffer.insert(buffer.end(), chunk, chunk + n);
    // Answer every complete frame in the buffer.
    for (;;) {
      int16_t type = 0;
      int32_t length = 0;
      const AisFrameCheck check = PeekAisFrame(buffer.data(), buffer.size(), &type, &length);
      if (check == AisFrameCheck::kIncomplete) break;
      if (check == AisFrameCheck::kInvalid || length > kMaxRequestPayload) {
        open = false;  // not our protocol: drop the connection
        break;
      }
      std::vector<uint8_t> payload(buffer.begin() + kAisFrameHeaderSize, buffer.begin() + kAisFrameHeaderSize + length);
      buffer.erase(buffer.begin(), buffer.begin() + kAisFrameHeaderSize + length);
      const std::vector<uint8_t> reply = Answer(type, payload);
      if (!reply.empty() && !SendAll(fd, reply)) {
        open = false;
        break;
      }
    }
  }
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
}

std::vector<uint8_t> DemoAisServer::Answer(int16_t type, const std::vector<uint8_t>& payload) {
  const int64_t now = int64_t(std::time(nullptr));
  std::lock_guard<std::mutex> lock(mutex_);
  switch (type) {
    case kAisFrameHello:
      return TestSupport::AisFrame(kAisFrameHello, {});
    case kAisFramePositions:
    case kAisFrameRecords: {
      AisDegreeBounds bounds;
      ByteCursor in(payload);
      if (!in.I16(bounds.west) || !in.I16(bounds.south) || !in.I16(bounds.east) || !in.I16(bounds.north)) return {};
      std::vector<WireShip> ships;
      for (const DemoShip& ship : traffic_.Ships()) {
        WireShip w = ToWire(traffic_, ship);
        if (bounds.Contains(AisCellKey(w.lon, w.lat))) ships.push_back(std::move(w));
      }
      if (type == kAisFrameRecords) {
        return TestSupport::AisFrame(kAisFrameRecords,
                                     TestSupport::RecordsPayload(TestSupport::RecordsBlock(now, ships, {})));
      }
      std::vector<TestSupport::WireCompact> items;
      for (const WireShip& w : ships) items.push_back({w.mmsi, true, uint16_t(w.age), w.lon, w.lat});
      return TestSupport::AisFrame(kAisFramePositions, TestSupport::PositionsPayload(now, items));
    }
    case kAisFrameSelected: {
      int32_t mmsi = 0;
      ByteCursor in(payload);
      if (!in.I32(mmsi)) return {};
      for (const DemoShip& ship : traffic_.Ships()) {
        if (ship.mmsi != mmsi) continue;
        const WireShip w = ToWire(traffic_, ship);
        return TestSupport::AisFrame(kAisFrameSelected, TestSupport::SelectedPayload(now, mmsi, &w));
      }
      return TestSupport::AisFrame(kAisFrameSelected, TestSupport::SelectedPayload(now, kAisNoMmsi, nullptr));
    }
    case kAisFrameSearch: {
      ByteCursor in(payload);
      uint8_t kind = 0, length = 0;
      std::string text;
      int32_t requested = 0;
      if (!in.U8(kind) || !in.U8(length) || !in.Text(length, text) || !in.I32(requested)) return {};
      const std::string wanted = Lower(text);
      const int32_t maximum = std::clamp(requested, 0, 200);
      std::vector<std::pair<int32_t, std::string>> entries;
      for (const DemoShip& ship : traffic_.Ships()) {
        if (int32_t(entries.size()) >= maximum) break;
        if (wanted.empty()) break;
        if (Lower(ship.name).find(wanted) != std::string::npos ||
            std::to_string(ship.mmsi).find(wanted) != std::string::npos) {
          entries.push_back({ship.mmsi, ship.name});
        }
      }
      return TestSupport::AisFrame(kAisFrameSearch, TestSupport::SearchPayload(entries, 0));
    }
    default:
      return {};
  }
}

}  // namespace Vantir::Demo
