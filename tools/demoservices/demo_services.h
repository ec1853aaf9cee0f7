// The demo world's services together, as the services process runs them on loopback: the AIS server
// with the simulated traffic; one plain HTTP port for the endpoint document, the rule-engine service,
// the history service (the same traffic's past, run again from the model for each request), the
// tile server's ship search and static data and, when asked for, web map tiles of the charts' land;
// and the focused-ship service over TLS with a certificate made at start; and the pilot-plan server
// with a plan for these ships.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tools/fixtures/http_fixture_server.h"
#include "tools/demoservices/demo_ais_server.h"
#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_map_tiles.h"
#include "tools/demoservices/demo_pilot_plans.h"
#include "tools/demoservices/demo_ports.h"
#include "tools/demoservices/demo_rule_engine.h"

namespace Vantir::Demo {

class DemoServices {
 public:
  // `startTime`: Unix seconds at which the live traffic begins; the history reaches `historyHours`
  // back from it. `shipCount` ships are simulated (DemoTraffic).
  DemoServices(uint32_t seed, int64_t startTime, int historyHours, int shipCount = kDefaultShipCount);
  ~DemoServices();

  // Starts the history (and with it the traffic) at `first`, at or before the start time, instead
  // of `historyHours` back from the start time. A fixed `first` makes the traffic of services
  // started again the traffic that ran on meanwhile, not the one they had at their first start.
  // Called before Start.
  void SetHistoryStart(int64_t first) { historyStart_ = first; }
  // Where the ships stand at the start time: the traffic model's clock then, in seconds (whole
  // steps), instead of the history's length. The history's length follows the time of day, and
  // with it the way the ships of a lane follow each other; a fixed clock lays the traffic out alike
  // whenever the services start. The model is run ahead by what the clock exceeds the history's
  // length before the history is recorded, so that the history still ends where the live ships
  // stand; Start fails when the clock is shorter than the history. Called before Start.
  void SetTrafficClock(int64_t seconds) { trafficClock_ = seconds; }

  // Serves the road-map and satellite tiles of the land of the charts in `chartsFolder` on the web
  // port. Called before Start; false with `error` set when the charts cannot be read.
  bool ServeMapTiles(const std::string& chartsFolder, std::string* error);
  // Generates the history and starts every server, each on its `wanted` port when that one is
  // free and on a free port otherwise (or when none is wanted); false with `error` set when one
  // cannot listen at all.
  bool Start(std::string* error, const DemoPorts& wanted = {});
  void Stop();

  uint16_t aisPort() const { return ais_.port(); }
  uint16_t webPort() const;
  uint16_t focusPort() const;
  uint16_t pilotPlanPort() const { return pilots_ ? pilots_->port() : 0; }
  DemoPorts Ports() const { return DemoPorts{aisPort(), webPort(), focusPort(), pilotPlanPort()}; }
  // The requests the HTTP services hold on to after answering them (none: they keep no record).
  size_t KeptRequests() const;
  // The endpoint document served to the program (set once Start has succeeded).
  const std::string& EndpointDocumentText() const { return document_; }

  // Takes the rule-engine service away (an outage: its requests are dropped unanswered) or brings
  // it back, as it was. After Start.
  void SetRuleEngineDown(bool down);
  // Keeps the tile server's ship searches waiting, each unanswered until they are let go (or the
  // services stop), so that a test can choose when a refresh's answers arrive. After Start.
  void HoldSearches(bool hold);
  // The ship searches waiting now.
  int HeldSearches();

  DemoAisServer& ais() { return ais_; }
  const DemoHistory& history() const { return history_; }

 private:
  Test::FixtureReply AnswerWeb(const Test::FixtureRequest& request);
  // Returns once ship searches are not held; on a server thread.
  void AwaitSearchesLetGo();

  uint32_t seed_;
  int64_t startTime_;
  int historyHours_;
  int64_t historyStart_ = 0;  // 0: historyHours_ back from startTime_
  int64_t trafficClock_ = -1;  // negative: the history's length
  DemoAisServer ais_;
  DemoHistory history_;
  std::unique_ptr<DemoRuleEngine> rules_;
  std::string document_;
  std::atomic<bool> documentReady_{false};
  std::unique_ptr<Test::HttpFixtureServer> web_, focus_;
  std::unique_ptr<DemoPilotPlans> pilots_;
  std::unique_ptr<DemoMapTiles> tiles_;  // set before the servers start, read-only after
  std::mutex searchMutex_;
  std::condition_variable searchLetGo_;
  bool searchesHeld_ = false;  // guarded by searchMutex_, as is the count
  int searchesWaiting_ = 0;
};

}  // namespace Vantir::Demo
