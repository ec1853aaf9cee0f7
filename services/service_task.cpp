// Service tasks and the edit request builders of the rule-engine service.
#include "services/service_task.h"

#include "net/service_config.h"
#include "services/alert_rule.h"
#include "services/json_values.h"
#include "services/monitored_area.h"

namespace Vantir {

namespace {

// Prepares the HTTP requests that add, delete or update one monitored area or alert rule. Each
// builder resets the reply and result, checks its argument, and only then aims the client and sets
// a JSON body. Sending is left to the caller; the callback set by AimAtRuleEngine gathers the
// reply.
bool HasGeometry(const std::shared_ptr<Feature>& f) { return f && f->source && f->source->geometry; }

void SetJsonBody(RawHttp& client, const Json& body) {
  const std::string text = CompactJsonText(body);
  client.body.assign(text.begin(), text.end());
}

Json FeatureBody(const std::shared_ptr<Feature>& f) {
  FeatureDocument doc;
  doc.features.push_back(f);
  Json out;
  doc.Write(out);
  return out;
}

Json RuleBody(const std::shared_ptr<Rule>& rule) {
  RuleDocument doc;
  doc.rules.push_back(rule);
  Json out;
  doc.Write(out);
  return out;
}

// Id 7 is sent as [7]. The builders let only positive ids through, so the cast to unsigned keeps
// the value.
Json IdBody(int32_t id) { return Json::array({uint64_t(uint32_t(id))}); }

}  // namespace

ServiceTask::ServiceTask() { client.cancelSource = &cancel_; }
ServiceTask::~ServiceTask() = default;

std::string HostHeaderValue(const std::string& host, uint16_t port, bool tls) {
  // Without tls, port 80 gives the bare host and 8080 gives host:8080; with tls, 443 is left out
  // and 80 is written.
  if (port == 0 || port == (tls ? 443 : 80)) return host;
  return host + ":" + std::to_string(port);
}

void AppendReplyChunk(std::string& reply, const unsigned char* data, int length) {
  // A negative length has to stop here, since the cast to size_t would turn it into a huge count.
  if (data && length > 0) reply.append(reinterpret_cast<const char*>(data), size_t(length));
}

void AimAtRuleEngine(RawHttp& client, std::string& reply, uint8_t method, const std::string& path) {
  const ServiceEndpoints& ends = GetServiceEndpoints();
  // Clears the client's own flag only: a cancel requested on the task stays set, because it lives
  // in the task's cancel_.
  client.cancelled.store(false);
  client.method = method;
  client.host = ends.ruleEngineHost;
  client.port = uint16_t(ends.ruleEnginePort);
  client.path = path;
  client.tls = false;
  client.headers["Host"] = HostHeaderValue(client.host, client.port, false);
  // The callback keeps a reference to the reply string, so that string must outlive the exchange.
  client.onBody = [&reply](HttpCli*, unsigned char* data, int length) { AppendReplyChunk(reply, data, length); };
  client.maxBodySize = kServerDataReplyLimit;
}

bool BuildFeatureAddRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Feature>& f) {
  reply.clear();
  result = false;
  // An area with geometry passes either this check or the update builder's: ids up to 0 are added,
  // positive ones updated.
  if (!HasGeometry(f) || f->id > 0) return false;
  AimAtRuleEngine(client, reply, HttpPost, "/features/add");
  SetJsonBody(client, FeatureBody(f));
  return true;
}

bool BuildFeatureDeleteRequest(RawHttp& client, std::string& reply, bool& result, int32_t id) {
  reply.clear();
  result = false;
  if (id <= 0) return false;  // only stored areas have a server id
  AimAtRuleEngine(client, reply, HttpPost, "/features/del");
  SetJsonBody(client, IdBody(id));
  return true;
}

bool BuildFeatureUpdateRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Feature>& f) {
  reply.clear();
  result = false;
  if (!HasGeometry(f) || f->id <= 0) return false;
  AimAtRuleEngine(client, reply, HttpPost, "/features/upd");
  SetJsonBody(client, FeatureBody(f));
  return true;
}

bool BuildRuleAddRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Rule>& rule) {
  reply.clear();
  result = false;
  // Stricter than for areas: only id 0 can be added, so a rule with id -1 is refused here and for
  // update.
  if (!rule || rule->clauses.empty() || rule->id != 0) return false;
  AimAtRuleEngine(client, reply, HttpPost, "/rules/add");
  SetJsonBody(client, RuleBody(rule));
  return true;
}

bool BuildRuleDeleteRequest(RawHttp& client, std::string& reply, bool& result, int32_t id) {
  reply.clear();
  result = false;
  if (id <= 0) return false;
  AimAtRuleEngine(client, reply, HttpPost, "/rules/del");
  SetJsonBody(client, IdBody(id));
  return true;
}

bool BuildRuleUpdateRequest(RawHttp& client, std::string& reply, bool& result, const std::shared_ptr<Rule>& rule) {
  reply.clear();
  result = false;
  if (!rule || rule->clauses.empty() || rule->id <= 0) return false;
  AimAtRuleEngine(client, reply, HttpPost, "/rules/upd");
  SetJsonBody(client, RuleBody(rule));
  return true;
}

}  // namespace Vantir
