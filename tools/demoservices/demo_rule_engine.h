// The demo rule-engine service: monitored areas over the demo harbour's fairway, anchorage and fishing
// grounds in the feature-collection document, alert rules bound to them, the ships of the simulated
// traffic that each rule matches now, and the add, delete and update requests of areas and rules,
// kept for the life of the process. Every reply is the whole set with its version.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/fixtures/http_fixture_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

class DemoRuleEngine {
 public:
  // The demo's areas and rules, placed on `traffic`'s harbour.
  explicit DemoRuleEngine(const DemoTraffic& traffic);

  // GET "/features/get", "/rules/get", "/ships/get" and POST "/features/add", "/features/del",
  // "/features/upd", "/rules/add", "/rules/del", "/rules/upd". `traffic` is read for the rule matches
  // (the caller holds its lock). `handled` is false for any other request.
  Test::FixtureReply Answer(const Test::FixtureRequest& request, const DemoTraffic& traffic, bool* handled);
  // While down, the service is gone: every request of its paths has its connection dropped without
  // a reply, and nothing changes. Any thread.
  void SetDown(bool down) { down_.store(down); }

  // The documents as they are served.
  nlohmann::json FeaturesDocument();
  nlohmann::json RulesDocument();
  nlohmann::json Matches(const DemoTraffic& traffic);

 private:
  bool AddFeatures(const nlohmann::json& body);
  bool UpdateFeatures(const nlohmann::json& body);
  bool DeleteFeature(const nlohmann::json& body);
  bool AddRule(const nlohmann::json& body);
  bool UpdateRule(const nlohmann::json& body);
  bool DeleteRule(const nlohmann::json& body);
  const nlohmann::json* FindFeature(int64_t id) const;

  std::mutex mutex_;
  std::vector<nlohmann::json> features_;  // GeoJSON Feature objects with their "VANTIR_ID"
  std::vector<nlohmann::json> rules_;     // rule objects with their "id"
  int32_t featuresVersion_ = 1, rulesVersion_ = 1;
  int32_t nextFeatureId_ = 1, nextRuleId_ = 1;
  std::atomic<bool> down_{false};
};

}  // namespace Vantir::Demo
