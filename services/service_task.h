// The tasks that carry one exchange with the rule-engine service (RuleTask) or the focused-ship
// service (ExtaFocus), and the six builders that fill a RuleTask's client for the edits of monitored
// areas and alert rules. A sender creates the task, fills it, sets `run` and `finish` and posts it.
//
// Threads: built and finished on the user-interface thread; `run` runs on a task worker and writes
// only `reply` and the client's reply fields. Cancelling sets an atomic flag that the client watches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/async_task.h"
#include "net/http_client.h"

namespace Vantir {

struct Feature;
struct Rule;

// Task type ids of the server data requests (also their notification codes).
enum ServiceRequest : int32_t {
  kAddFeatureRequest = 101,
  kDeleteFeatureRequest = 102,
  kUpdateFeatureRequest = 103,
  kFeaturesRequest = 104,
  kAddRuleRequest = 105,
  kDeleteRuleRequest = 106,
  kUpdateRuleRequest = 107,
  kRulesRequest = 108,
  kRuleMatchesRequest = 109,
  kShipGroupsRequest = 110,
  kCurrentsRequest = 111,
};

class ServiceTask : public AsyncTask {
 public:
  ServiceTask();
  ~ServiceTask() override;

  int32_t TypeId() const override { return typeId; }
  int32_t MaxConcurrent() const override { return 0; }
  void RequestCancel() override { cancel_.store(true); }
  bool IsCancelled() const override { return cancel_.load(); }
  void Run() override {
    if (run) run();
  }
  void Finish() override {
    if (finish) finish(typeId);
  }

  RawHttp client;
  std::string reply;
  bool result = false;
  int32_t typeId = 0;
  std::function<void()> run;
  std::function<void(int32_t)> finish;

 private:
  std::atomic<bool> cancel_{false};  // the client's cancel source; never cleared
};

// The rule-engine service's task.
class RuleTask : public ServiceTask {};
// The focused-ship service's task (ship groups and tidal currents).
class ExtaFocus : public ServiceTask {};

// The longest reply of the rule-engine and focused-ship services. The largest of their documents are
// the monitored areas with their outlines (200 areas of 500 vertices, at about 30 bytes of JSON a
// vertex, are 3 MB) and the ships the rules match or the groups hold (100,000 ships at about 20
// bytes each are 2 MB); the current grid of an hour is smaller. These replies are parsed on the
// user-interface thread into many times their bytes, which a longer one would hold for long.
inline constexpr uint64_t kServerDataReplyLimit = uint64_t{4} << 20;

// The "Host" header value for a request to host:port (the port is named only when it is not the
// scheme's default).
std::string HostHeaderValue(const std::string& host, uint16_t port, bool tls);

// The body callback shared by the service tasks: appends each non-empty chunk to `reply`.
void AppendReplyChunk(std::string& reply, const unsigned char* data, int length);

// Fill `client` for a POST to the rule-engine service; each empties `reply` and clears `result`
// first, and returns false (client untouched) when its argument may not be sent.
bool BuildFeatureAddRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Feature>& f);
bool BuildFeatureDeleteRequest(RawHttp& client, std::string& reply, bool& result, int32_t id);
bool BuildFeatureUpdateRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Feature>& f);
bool BuildRuleAddRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Rule>& rule);
bool BuildRuleDeleteRequest(RawHttp& client, std::string& reply, bool& result, int32_t id);
bool BuildRuleUpdateRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Rule>& rule);

// Points `client` at the rule-engine service for `method` and `path`, with its Host header and the
// reply collected into `reply`.
void AimAtRuleEngine(RawHttp& client, std::string& reply, uint8_t method, const std::string& path);

}  // namespace Vantir
