// The demo AIS server: answers the AIS server protocol on a loopback port from the simulated traffic.
// Region requests get every ship in the requested degree cells (the demo has few enough ships that
// it does not trim replies by the client's sync times), the selected-ship request gets that ship's
// full record and a search gets the ships whose name or MMSI contains the text. A background thread
// advances the traffic with the wall clock; each connection is served on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/fixtures/ais_server_writer.h"
#include "tools/demoservices/demo_stream_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

// The full record the server sends of one ship as it stands now.
TestSupport::WireShip ServerRecordOf(const DemoTraffic& traffic, const DemoShip& ship);

class DemoAisServer {
 public:
  // Serves the traffic of `shipCount` ships (DemoTraffic).
  explicit DemoAisServer(uint32_t seed, int shipCount = kDefaultShipCount);
  ~DemoAisServer();

  // Listens on 127.0.0.1 at `wanted` (0: a free port) and starts the traffic clock; false when
  // that port is held. A stopped server can start again: its traffic goes on from where it stood.
  bool Start(uint16_t wanted = 0);
  // Closes every connection and the listening socket, and stops the traffic clock.
  void Stop();
  uint16_t port() const { return server_.port(); }

  // The reply to one request frame (type and payload), as the bytes of one or no reply frame.
  // Public so that tests can drive the protocol without a socket.
  std::vector<uint8_t> Answer(int16_t type, const std::vector<uint8_t>& payload);
  // Advances the traffic by `seconds` at once (tests; the clock thread does it in real time).
  void Advance(double seconds);
  // Holds the ships where they stand (true) until let go (false): meanwhile the clock thread does
  // not advance the traffic, and the time held is lost to it as a stop's is. The server goes on
  // answering, with the ships standing still (tests take still pictures of the traffic so).
  void Hold(bool held) { held_ = held; }
  size_t ShipCount();
  // Runs `visit` on the traffic under the traffic's lock (the other demo services read the same ships).
  void WithTraffic(const std::function<void(DemoTraffic&)>& visit);
  // Called under the traffic's lock after every advance of the clock (set before Start).
  void SetAdvanceHook(std::function<void(const DemoTraffic&)> hook) { advanceHook_ = std::move(hook); }

 private:
  // Takes the complete request frames off the front of `received` and appends their replies; false
  // for bytes that are not the protocol.
  bool Consume(std::vector<uint8_t>& received, std::vector<uint8_t>& replies);
  void ClockLoop();

  std::mutex mutex_;  // guards traffic_
  DemoTraffic traffic_;
  std::function<void(const DemoTraffic&)> advanceHook_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> held_{false};
  std::thread clockThread_;
  DemoStreamServer server_;
};

}  // namespace Vantir::Demo
