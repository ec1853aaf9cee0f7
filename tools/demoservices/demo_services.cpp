// The demo world's services together (see demo_services.h).
#include "tools/demoservices/demo_services.h"

#include <functional>
#include <vector>

#include "tools/fixtures/tls_test_certs.h"
#include "tools/demoservices/demo_focused_ships.h"
#include "tools/demoservices/demo_replies.h"
#include "tools/demoservices/demo_ship_search.h"
#include "tools/demoservices/demo_world.h"

namespace Vantir::Demo {

DemoServices::DemoServices(uint32_t seed, int64_t startTime, int historyHours, int shipCount)
    : seed_(seed), startTime_(startTime), historyHours_(historyHours), ais_(seed, shipCount) {}

DemoServices::~DemoServices() { Stop(); }

uint16_t DemoServices::webPort() const { return web_ ? web_->port() : 0; }
uint16_t DemoServices::focusPort() const { return focus_ ? focus_->port() : 0; }

bool DemoServices::ServeMapTiles(const std::string& chartsFolder, std::string* error) {
  auto tiles = std::make_unique<DemoMapTiles>();
  if (!tiles->Load(chartsFolder, error)) return false;
  tiles_ = std::move(tiles);
  return true;
}

namespace {

// A server of the demo and how it starts on a port (0: a free one).
struct Listener {
  const char* what;
  uint16_t wanted;
  std::function<bool(uint16_t port)> start;
};

// Every server on its wanted port first; those whose port another socket holds, and those that
// want none, then take free ones, so that no free pick lands on a port still to be asked for.
bool StartListeners(const std::vector<Listener>& listeners, std::string* error) {
  std::vector<const Listener*> rest;
  for (const Listener& listener : listeners)
    if (listener.wanted == 0 || !listener.start(listener.wanted)) rest.push_back(&listener);
  for (const Listener* listener : rest) {
    if (!listener->start(0)) {
      *error = std::string("cannot listen for ") + listener->what;
      return false;
    }
  }
  return true;
}

}  // namespace

bool DemoServices::Start(std::string* error, const DemoPorts& wanted) {
  // The recorded past runs the traffic up to the start, so the live ships go on from their tracks' ends.
  const int64_t first = historyStart_ != 0 && historyStart_ <= startTime_
                            ? historyStart_
                            : DemoHistory::FirstOf(startTime_, historyHours_);
  const int64_t ahead = trafficClock_ < 0 ? 0 : trafficClock_ - (startTime_ - first);
  if (ahead < 0) {
    *error = "the traffic clock is earlier than the history's start";
    return false;
  }
  ais_.WithTraffic([&](DemoTraffic& traffic) {
    // Whole steps, so that the history starts on one.
    if (ahead >= DemoTraffic::kStepSeconds) traffic.Step(double(ahead - ahead % DemoTraffic::kStepSeconds));
    history_.GenerateFrom(traffic, first, startTime_);
    rules_ = std::make_unique<DemoRuleEngine>(traffic);
    pilots_ = std::make_unique<DemoPilotPlans>(PilotPlanDocument(traffic, startTime_));
  });
  ais_.SetAdvanceHook([this](const DemoTraffic& traffic) { history_.RecordDue(traffic); });

  // The demo world's configuration store does not ask the program to verify this certificate.
  const Test::TestCertificate certificate =
      Test::TestCertificate::MakeServer("127.0.0.1", {"localhost"}, {"127.0.0.1"}, nullptr, 3650);
  SSL_CTX* tls = certificate.valid() ? certificate.MakeServerContext() : nullptr;
  if (!tls) {
    *error = "cannot make the TLS certificate";
    return false;
  }
  focus_ = std::make_unique<Test::HttpFixtureServer>(
      [this](const Test::FixtureRequest& request) {
        return AnswerOrRefuse([&] {
          Test::FixtureReply reply;
          bool handled = false;
          ais_.WithTraffic([&](DemoTraffic& traffic) { reply = AnswerFocusedShips(traffic, request, &handled); });
          return reply;
        });
      },
      tls);
  web_ = std::make_unique<Test::HttpFixtureServer>(
      [this](const Test::FixtureRequest& r) { return AnswerOrRefuse([&] { return AnswerWeb(r); }); });
  // The services run for as long as the program: they answer each request and keep none.
  focus_->KeepRequests(false);
  web_->KeepRequests(false);
  if (!StartListeners({{"AIS clients", wanted.ais, [this](uint16_t port) { return ais_.Start(port); }},
                       {"pilot-plan clients", wanted.pilots, [this](uint16_t port) { return pilots_->Start(port); }},
                       {"focused-ship requests", wanted.focus, [this](uint16_t port) { return focus_->Start(port); }},
                       {"web requests", wanted.web, [this](uint16_t port) { return web_->Start(port); }}},
                      error))
    return false;
  // A new version at every start, so that the program takes this run's ports over its cached copy.
  document_ = EndpointDocument(ais_.port(), int32_t(startTime_ & 0x7FFFFFFF), web_->port(), focus_->port());
  documentReady_.store(true);
  return true;
}

size_t DemoServices::KeptRequests() const {
  return (web_ ? web_->keptRequests() : 0) + (focus_ ? focus_->keptRequests() : 0);
}

void DemoServices::SetRuleEngineDown(bool down) {
  if (rules_) rules_->SetDown(down);
}

void DemoServices::HoldSearches(bool hold) {
  {
    std::lock_guard<std::mutex> lock(searchMutex_);
    searchesHeld_ = hold;
  }
  if (!hold) searchLetGo_.notify_all();
}

int DemoServices::HeldSearches() {
  std::lock_guard<std::mutex> lock(searchMutex_);
  return searchesWaiting_;
}

void DemoServices::AwaitSearchesLetGo() {
  std::unique_lock<std::mutex> lock(searchMutex_);
  ++searchesWaiting_;
  searchLetGo_.wait(lock, [this] { return !searchesHeld_; });
  --searchesWaiting_;
}

void DemoServices::Stop() {
  // Held searches go on, so that their servers' threads can end.
  HoldSearches(false);
  if (web_) web_->Stop();
  if (focus_) focus_->Stop();
  if (pilots_) pilots_->Stop();
  ais_.Stop();
}

Test::FixtureReply DemoServices::AnswerWeb(const Test::FixtureRequest& request) {
  Test::FixtureReply reply;
  if (request.method == "GET" && request.target == "/download/interfaces.json" && documentReady_.load()) {
    reply.headers.push_back({"Content-Type", "application/json"});
    reply.body = document_;
    return reply;
  }
  bool handled = false;
  if (tiles_) {
    reply = tiles_->Answer(request, &handled);
    if (handled) return reply;
  }
  reply = AnswerHistory(history_, request, &handled);
  if (handled) return reply;
  if (RequestPath(request.target) == "/query") AwaitSearchesLetGo();
  ais_.WithTraffic([&](DemoTraffic& traffic) {
    reply = rules_->Answer(request, traffic, &handled);
    if (!handled) reply = AnswerShipData(traffic, seed_, request, &handled);
  });
  if (handled) return reply;
  reply = Test::FixtureReply();
  reply.status = 404;
  reply.reason = "Not Found";
  return reply;
}

}  // namespace Vantir::Demo
