// The edit request builders: what each accepts, the bodies, the headers, and a refusal leaving the
// task's reply and result cleared.
#include <gtest/gtest.h>

#include "net/service_config.h"
#include "services/alert_rule.h"
#include "services/monitored_area.h"
#include "services/service_task.h"

namespace Vantir {
namespace {

// The id and the geometry are set independently, so a table row can fail on one condition alone:
// AreaWithId(0, false) carries an id that an add accepts, which leaves the missing geometry as the
// reason for refusal. The source itself is always created; only its geometry stays null.
std::shared_ptr<Feature> AreaWithId(int32_t id, bool geometry = true) {
  auto f = std::make_shared<Feature>();
  f->source = std::make_shared<GeoJson::FT>();
  if (geometry) f->source->geometry = std::make_shared<GeoJson::PT>();
  f->id = id;
  return f;
}

// With clause false the rule keeps an empty clause list. The clause id 3 is separate from the rule
// id and reappears in the body that the Bodies test expects.
std::shared_ptr<Rule> RuleWithId(int32_t id, bool clause = true) {
  auto r = std::make_shared<Rule>();
  r->id = id;
  if (clause) {
    auto c = std::make_shared<Clause>();
    c->op = kClauseIn;
    c->id = 3;
    r->clauses.push_back(c);
  }
  return r;
}

std::string Body(const RawHttp& c) { return std::string(c.body.begin(), c.body.end()); }

TEST(EditBuilders, AcceptanceTable) {
  // Set before any builder runs, because the accepted rows compare the host, the port and the Host
  // header with these values.
  GetServiceEndpoints().ruleEngineHost = "rules.example";
  GetServiceEndpoints().ruleEnginePort = 8081;
  struct Case {
    const char* name;
    std::function<bool(RawHttp&, std::string&, bool&)> build;
    bool accepted;
    // Null for refused rows, whose check ends before the path is compared.
    const char* path;
  };
  // The sign of the id decides many rows: adds take 0 or, for an area, -1 and refuse positive ids,
  // while updates and deletes take positive ids and refuse the zero or negative ones tried here.
  const Case cases[] = {
      {"add id 0", [](auto& c, auto& r, auto& b) { return BuildFeatureAddRequest(c, r, b, AreaWithId(0)); }, true, "/features/add"},
      {"add id -1", [](auto& c, auto& r, auto& b) { return BuildFeatureAddRequest(c, r, b, AreaWithId(-1)); }, true, "/features/add"},
      {"add id 1", [](auto& c, auto& r, auto& b) { return BuildFeatureAddRequest(c, r, b, AreaWithId(1)); }, false, nullptr},
      {"add no geometry", [](auto& c, auto& r, auto& b) { return BuildFeatureAddRequest(c, r, b, AreaWithId(0, false)); }, false, nullptr},
      {"add null", [](auto& c, auto& r, auto& b) { return BuildFeatureAddRequest(c, r, b, nullptr); }, false, nullptr},
      {"upd id 1", [](auto& c, auto& r, auto& b) { return BuildFeatureUpdateRequest(c, r, b, AreaWithId(1)); }, true, "/features/upd"},
      {"upd id 0", [](auto& c, auto& r, auto& b) { return BuildFeatureUpdateRequest(c, r, b, AreaWithId(0)); }, false, nullptr},
      {"del 7", [](auto& c, auto& r, auto& b) { return BuildFeatureDeleteRequest(c, r, b, 7); }, true, "/features/del"},
      {"del 0", [](auto& c, auto& r, auto& b) { return BuildFeatureDeleteRequest(c, r, b, 0); }, false, nullptr},
      {"del -7", [](auto& c, auto& r, auto& b) { return BuildFeatureDeleteRequest(c, r, b, -7); }, false, nullptr},
      {"rule add 0", [](auto& c, auto& r, auto& b) { return BuildRuleAddRequest(c, r, b, RuleWithId(0)); }, true, "/rules/add"},
      {"rule add no clause", [](auto& c, auto& r, auto& b) { return BuildRuleAddRequest(c, r, b, RuleWithId(0, false)); }, false, nullptr},
      {"rule add 5", [](auto& c, auto& r, auto& b) { return BuildRuleAddRequest(c, r, b, RuleWithId(5)); }, false, nullptr},
      {"rule upd 5", [](auto& c, auto& r, auto& b) { return BuildRuleUpdateRequest(c, r, b, RuleWithId(5)); }, true, "/rules/upd"},
      {"rule upd -2", [](auto& c, auto& r, auto& b) { return BuildRuleUpdateRequest(c, r, b, RuleWithId(-2)); }, false, nullptr},
      {"rule del 7", [](auto& c, auto& r, auto& b) { return BuildRuleDeleteRequest(c, r, b, 7); }, true, "/rules/del"},
      {"rule del 0", [](auto& c, auto& r, auto& b) { return BuildRuleDeleteRequest(c, r, b, 0); }, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each row, so the header count below reflects one build only.
    RawHttp client;
    client.path = "/untouched";
    // Both outputs start with the opposite of their cleared values; a builder that left them alone
    // would fail the two checks after the call.
    std::string reply = "old";
    bool result = true;
    EXPECT_EQ(c.build(client, reply, result), c.accepted);
    EXPECT_TRUE(reply.empty());
    EXPECT_FALSE(result);
    if (!c.accepted) {
      EXPECT_EQ(client.path, "/untouched");
      continue;
    }
    EXPECT_EQ(client.path, c.path);
    EXPECT_EQ(client.method, HttpPost);
    EXPECT_FALSE(client.tls);
    EXPECT_EQ(client.host, "rules.example");
    EXPECT_EQ(client.port, 8081);
    // 8081 is not the default port of plain HTTP, so the header must carry it.
    EXPECT_EQ(client.headers.at("Host"), "rules.example:8081");
    EXPECT_EQ(client.headers.size(), 1u);
  }
}

TEST(EditBuilders, Bodies) {
  RawHttp client;
  std::string reply;
  bool result = false;
  ASSERT_TRUE(BuildRuleDeleteRequest(client, reply, result, 7));
  EXPECT_EQ(Body(client), "[7]");

  auto rule = RuleWithId(0);
  rule->color = Color{255, 0, 0, 255};
  rule->priority = 1;
  ASSERT_TRUE(BuildRuleAddRequest(client, reply, result, rule));
  // The comparison is of the exact text, so key order and spacing count. The rule's id 0 does not
  // appear, and the earlier "[7]" is replaced, not extended.
  EXPECT_EQ(Body(client), R"({"rules":[{"clauses":[{"id":3,"op":"in"}],"color":[255,0,0,255],"priority":1}]})");

  // The body callback collects non-empty chunks only.
  unsigned char bytes[] = {'a', 'b'};
  // The callback writes into the reply string given to the builder, so that string must outlive
  // the client's use of it. The last build cleared it, hence exactly "ab".
  client.onBody(&client, bytes, 2);
  client.onBody(&client, bytes, 0);
  client.onBody(&client, nullptr, 2);
  EXPECT_EQ(reply, "ab");

  // The port is left out only when it is the scheme's default: 80 without TLS, 443 with it.
  EXPECT_EQ(HostHeaderValue("h", 80, false), "h");
  EXPECT_EQ(HostHeaderValue("h", 443, true), "h");
  EXPECT_EQ(HostHeaderValue("h", 443, false), "h:443");
}

}  // namespace
}  // namespace Vantir
