// The demo pilot-plan server: a Redis stand-in on loopback that keeps one pilot-plan document under
// its channel's key. It answers what the program's pilot-plan feed sends: AUTH with the demo
// password, SUBSCRIBE and PSUBSCRIBE (whose confirmations make the program fetch the document), GET of
// the channel's key, PING and SELECT. The plan is made from the simulated traffic: ships at anchor
// to be brought in, ships alongside to be taken out and ships of the fairway, over the next hours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/redis_value.h"
#include "tools/demoservices/demo_stream_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

inline constexpr const char* kPilotPlanChannel = "pilotplan.demo";
inline constexpr const char* kPilotPlanPassword = "demo-pilots";

// The plan document (JSON text) for the traffic at `now` (Unix seconds).
std::string PilotPlanDocument(const DemoTraffic& traffic, int64_t now);

class DemoPilotPlans {
 public:
  explicit DemoPilotPlans(std::string document);

  // On `wanted` (0: a free port); false when that port is held.
  bool Start(uint16_t wanted = 0) { return server_.Start(wanted); }
  void Stop() { server_.Stop(); }
  uint16_t port() const { return server_.port(); }

  // One connection's state: authenticated, and how many channels and patterns it listens to.
  struct Session {
    bool authenticated = false;
    int64_t subscriptions = 0;
  };
  // The replies to one command (an array of bulk strings), appended to `out`; false when the
  // connection is to be closed.
  bool Answer(Session& session, const RedisValue& command, std::vector<uint8_t>& out);

 private:
  const std::string document_;
  DemoStreamServer server_;
};

}  // namespace Vantir::Demo
