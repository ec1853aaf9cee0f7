// The demo AIS server (see demo_ais_server.h).
#include "tools/demoservices/demo_ais_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/byte_cursor.h"
#include "net/ais_protocol.h"
#include "tools/fixtures/ais_server_writer.h"

namespace Vantir::Demo {

namespace {

using TestSupport::WireShip;

// Requests are a few dozen bytes; a region request with many known cells stays far below this.
constexpr int32_t kMaxRequestPayload = 1 << 20;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Reads the traffic without locking, so inside the server it is called with mutex_ held.
WireShip ServerRecordOf(const DemoTraffic& traffic, const DemoShip& ship) {
  WireShip w;
  w.mmsi = ship.mmsi;
  w.dynamicFlag = 1;
  // A fixed spread per ship instead of a measured age: moored ships get 30 to 89, the others 0 to
  // 7. An MMSI ending in 000125 after the digits 413 gives 30 + 25 = 55 when moored and 5
  // otherwise.
  w.age = ship.behaviour == Behaviour::kMoored ? 30 + ship.mmsi % 60 : ship.mmsi % 8;
  const ReportedMotion m = traffic.Reported(ship);
  w.lon = m.lon;
  w.lat = m.lat;
  w.sog = m.sog;
  w.cog = m.cog;
  w.hdg = m.hdg;
  w.rot = m.rot;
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
  // Class B ships are marked as having no voyage data, although the voyage fields below are filled
  // in for them too.
  w.hasVoyage = !ship.classB;
  w.imo = ship.imo;
  w.draught = ship.draught;
  w.destination = ship.destination;
  return w;
}

// The outer lambda hands out handlers that call Consume on this object, so the object has to
// outlive whatever server_ is running; the destructor stops it first.
DemoAisServer::DemoAisServer(uint32_t seed, int shipCount)
    : traffic_(seed, shipCount), server_([this] {
        return [this](std::vector<uint8_t>& received, std::vector<uint8_t>& replies) { return Consume(received, replies); };
      }) {}

DemoAisServer::~DemoAisServer() { Stop(); }

// A joinable clock thread means the server is already running, and a second Start is refused. The
// port is taken before the thread is made, so a failed Start leaves no thread behind. stopping_
// must be cleared before the thread starts, or ClockLoop would end at once after an earlier Stop.
bool DemoAisServer::Start(uint16_t wanted) {
  if (clockThread_.joinable() || !server_.Start(wanted)) return false;
  stopping_ = false;
  clockThread_ = std::thread([this] { ClockLoop(); });
  return true;
}

// The flag goes up before the join, since ClockLoop ends only when it sees it. The loop looks at
// it between sleeps of 100 ms, so the join is short. Without a running clock thread the join is
// skipped.
void DemoAisServer::Stop() {
  stopping_ = true;
  if (clockThread_.joinable()) clockThread_.join();
  server_.Stop();
}

// The hook runs with mutex_ held and sees the ships just moved. The mutex is not recursive, so a
// hook that calls Advance, Answer, ShipCount or WithTraffic would deadlock.
void DemoAisServer::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  traffic_.Step(seconds);
  if (advanceHook_) advanceHook_(traffic_);
}

// `visit` must not call back into the methods that take mutex_, for the same reason as the advance
// hook.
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
    // The time really elapsed is measured, so sleeps that overrun do not slow the traffic down.
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    // Moved on even while the ships are held; otherwise letting go would make them jump by the
    // whole time held.
    last = now;
    // A gap of more than a minute, as after the process was suspended, counts as 60 seconds.
    if (!held_) Advance(std::min(seconds, 60.0));
  }
}

bool DemoAisServer::Consume(std::vector<uint8_t>& received, std::vector<uint8_t>& replies) {
  // Answer every complete frame in the buffer.
  for (;;) {
    int16_t type = 0;
    int32_t length = 0;
    const AisFrameCheck check = PeekAisFrame(received.data(), received.size(), &type, &length);
    // The bytes of an unfinished frame stay in `received` for the next call.
    if (check == AisFrameCheck::kIncomplete) return true;
    if (check == AisFrameCheck::kInvalid || length > kMaxRequestPayload) return false;  // not our protocol
    // Copied out before the erase below, which shifts the buffer.
    std::vector<uint8_t> payload(received.begin() + kAisFrameHeaderSize,
                                 received.begin() + kAisFrameHeaderSize + length);
    received.erase(received.begin(), received.begin() + kAisFrameHeaderSize + length);
    const std::vector<uint8_t> reply = Answer(type, payload);
    replies.insert(replies.end(), reply.begin(), reply.end());
  }
}

// The whole reply is built under one lock, so all its ships stand at the same moment. An unknown
// type or a payload too short for its fields gives an empty vector, which Consume appends as
// nothing before it goes on with the next frame.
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
        WireShip w = ServerRecordOf(traffic_, ship);
        // The test is on the ship's degree cell, not on its exact position.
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
        const WireShip w = ServerRecordOf(traffic_, ship);
        return TestSupport::AisFrame(kAisFrameSelected, TestSupport::SelectedPayload(now, mmsi, &w));
      }
      // An unknown MMSI still gets a reply frame, with kAisNoMmsi and no record.
      return TestSupport::AisFrame(kAisFrameSelected, TestSupport::SelectedPayload(now, kAisNoMmsi, nullptr));
    }
    case kAisFrameSearch: {
      ByteCursor in(payload);
      uint8_t kind = 0, length = 0;
      std::string text;
      int32_t requested = 0;
      if (!in.U8(kind) || !in.U8(length) || !in.Text(length, text) || !in.I32(requested)) return {};
      const std::string wanted = Lower(text);
      // A negative count becomes 0 and gives an empty list; 200 is the most entries one reply
      // holds.
      const int32_t maximum = std::clamp(requested, 0, 200);
      std::vector<std::pair<int32_t, std::string>> entries;
      for (const DemoShip& ship : traffic_.Ships()) {
        if (int32_t(entries.size()) >= maximum) break;
        // An empty text would be found in every name, so it ends the search with no entries.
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
