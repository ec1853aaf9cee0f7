// Rule tables: the area index and its order, colour precedence between groups and rules, the area
// rule settings read back from clauses, and what saving an area rule sends (against the fixture).
#include <gtest/gtest.h>

#include <algorithm>

#include "ais/ship_colour_tables.h"
#include "services/alert_rule.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "tests/services/services_test_env.h"

namespace Vantir {
namespace {

std::shared_ptr<Rule> MakeRule(int32_t id, int32_t priority, std::vector<int32_t> areas, Color colour = {}) {
  auto rule = std::make_shared<Rule>();
  rule->id = id;
  rule->priority = priority;
  rule->color = colour;
  for (int32_t area : areas) {
    auto c = std::make_shared<Clause>();
    c->op = kClauseIn;
    c->id = area;
    rule->clauses.push_back(c);
  }
  return rule;
}

void AddComparison(Rule& rule, int32_t op, int32_t field, uint32_t value) {
  auto c = std::make_shared<Clause>();
  c->op = op;
  c->field = field;
  c->value.SetUInt32(value);
  rule.clauses.push_back(c);
}

class RuleTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RulesById().clear();
    RuleMatches().clear();
    ShipGroupList().clear();
    AreaRuleIndex().clear();
    RegisterRuleColours();
    RegisterGroupColours();
  }
};

TEST_F(RuleTablesTest, AreaIndexOrdersByPriorityThenId) {
  RulesById()[1] = MakeRule(1, 3, {4});
  RulesById()[2] = MakeRule(2, 1, {4, 9, 9, 0});
  RulesById()[3] = MakeRule(3, 1, {4});
  RulesById()[4] = nullptr;
  RebuildAreaRuleIndex();
  ASSERT_EQ(AreaRuleIndex()[4].size(), 3u);
  EXPECT_EQ(AreaRuleIndex()[4][0]->id, 2);
  EXPECT_EQ(AreaRuleIndex()[4][1]->id, 3);
  EXPECT_EQ(AreaRuleIndex()[4][2]->id, 1);
  EXPECT_EQ(AreaRuleIndex()[9].size(), 1u);  // bound twice, listed once
  EXPECT_EQ(AreaRuleIndex().count(0), 0u);
}

TEST_F(RuleTablesTest, ColourPrecedence) {
  const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  RulesById()[1] = MakeRule(1, 5, {4}, red);
  RulesById()[2] = MakeRule(2, 1, {4}, blue);
  RuleMatches()[1] = {100, 200};
  RuleMatches()[2] = {200};
  RuleMatches()[7] = {300};  // no such rule: colours nothing
  ShipGroupList().push_back(ShipGroup{"G", green, {TargetShip{100, "x"}}});
  RebuildRuleColours();
  RebuildGroupColours();

  Color c;
  ASSERT_TRUE(LookupShipColour(100, &c));
  EXPECT_EQ(c, green);  // the group colour comes before the rule colour
  ASSERT_TRUE(LookupShipColour(200, &c));
  EXPECT_EQ(c, blue);  // matched by both rules: the better rule's colour
  EXPECT_FALSE(LookupShipColour(300, &c));
  EXPECT_EQ(RuleColours().size(), 2u);

  // No rules: the rule table empties although matches remain; the groups still colour.
  RulesById().clear();
  RebuildRuleColours();
  EXPECT_TRUE(RuleColours().empty());
  ASSERT_TRUE(LookupShipColour(100, &c));
  EXPECT_EQ(c, green);
}

// The ship layer is drawn again after a poll only when a ship's colour changed.
TEST_F(RuleTablesTest, ARebuildReportsAChangeOnlyWhenAShipsColourChanged) {
  const Color red{255, 0, 0, 255}, green{0, 255, 0, 255};
  RebuildRuleColours();  // both tables empty
  RebuildGroupColours();
  RulesById()[1] = MakeRule(1, 5, {4}, red);
  RuleMatches()[1] = {100};
  ShipGroupList().push_back(ShipGroup{"G", green, {TargetShip{200, "x"}}});
  EXPECT_TRUE(RebuildRuleColours());
  EXPECT_TRUE(RebuildGroupColours());
  const uint64_t version = ShipColourTablesVersion();
  // The same polled tables again: nothing changed.
  EXPECT_FALSE(RebuildRuleColours());
  EXPECT_FALSE(RebuildGroupColours());
  EXPECT_EQ(ShipColourTablesVersion(), version);
  // Another ship matched, a group's colour changed.
  RuleMatches()[1] = {100, 101};
  EXPECT_TRUE(RebuildRuleColours());
  EXPECT_GT(ShipColourTablesVersion(), version);
  ShipGroupList().back().color = red;
  EXPECT_TRUE(RebuildGroupColours());
}

TEST_F(RuleTablesTest, ReadAreaRuleConvertsUnits) {
  auto rule = MakeRule(8, 2, {4}, Color{1, 2, 3, 4});
  AddComparison(*rule, kClauseAtLeast, kFieldLength, 1000);
  AddComparison(*rule, kClauseAtMost, kFieldSog, 6431);
  AddComparison(*rule, kClauseEqual, kFieldType, 0x152);
  AddComparison(*rule, kClauseGreater, kFieldSog, 5);  // sets the switch, no limit
  RulesById()[8] = rule;
  RebuildAreaRuleIndex();

  RuleSettings s;
  s.color = Color{9, 9, 9, 9};
  ASSERT_TRUE(ReadAreaRule(4, s));
  EXPECT_EQ(s.ruleId, 8);
  EXPECT_EQ(s.priority, 2);
  EXPECT_EQ(s.color, (Color{1, 2, 3, 4}));
  EXPECT_TRUE(s.lengthOn && s.speedOn && s.typeOn);
  EXPECT_DOUBLE_EQ(s.minLength, 100.0);
  EXPECT_DOUBLE_EQ(s.maxLength, 500.0);
  EXPECT_NEAR(s.maxSpeed, 12.5, 0.001);
  EXPECT_DOUBLE_EQ(s.minSpeed, 0);
  EXPECT_EQ(s.shipType, 0x52);

  RuleSettings none;
  none.color = Color{9, 9, 9, 9};
  none.maxLength = 1;
  EXPECT_FALSE(ReadAreaRule(5, none));
  EXPECT_DOUBLE_EQ(none.maxLength, 500.0);
  EXPECT_EQ(none.color, (Color{9, 9, 9, 9}));
}

TEST_F(RuleTablesTest, CountsOnlyRulesWithConditions) {
  RulesById()[1] = MakeRule(1, 0, {4});
  auto withCondition = MakeRule(2, 0, {5});
  AddComparison(*withCondition, kClauseEqual, kFieldType, 70);
  RulesById()[2] = withCondition;
  RuleMatches()[1] = {100, 200};
  RuleMatches()[2] = {300, 400, 500};
  RebuildAreaRuleIndex();
  EXPECT_EQ(CountShipsInArea(4), 0);  // only the "in" clause
  EXPECT_EQ(CountShipsInArea(5), 3);
  EXPECT_EQ(CountShipsInArea(6), 0);
  std::vector<int32_t> ships{1};
  EXPECT_FALSE(GetShipsInArea(4, ships));
  EXPECT_EQ(ships, (std::vector<int32_t>{1}));
  EXPECT_TRUE(GetShipsInArea(5, ships));
  EXPECT_EQ(ships, (std::vector<int32_t>{300, 400, 500}));
}

class SaveAreaRuleTest : public RuleTablesTest {
 protected:
  void SetUp() override {
    RuleTablesTest::SetUp();
    ASSERT_TRUE(env_.Start());
    for (const char* path : {"/rules/add", "/rules/del", "/rules/upd"})
      env_.fixture.SetBody(path, R"({"result":false})");
  }
  // Waits until the rule-edit notifications of `count` requests have come.
  void WaitForEdits(int count) {
    ASSERT_TRUE(env_.PumpUntil([&] { return int(env_.notifications.size()) >= count; }));
  }
  ServicesTestEnv env_;
};

TEST_F(SaveAreaRuleTest, SendsAddOrDeletesAndOneUpdate) {
  RuleSettings s;
  s.typeOn = true;
  s.shipType = 70;
  s.speedOn = true;
  s.maxSpeed = 12.5;
  s.lengthOn = true;
  s.minLength = 10.25;
  s.color = Color{255, 0, 0, 255};
  s.priority = 1;
  ASSERT_TRUE(SaveAreaRule(4, s));
  WaitForEdits(1);
  auto adds = env_.fixture.Requests("/rules/add");
  ASSERT_EQ(adds.size(), 1u);
  const Json body = Json::parse(adds[0].body);
  const Json& rule = body["rules"][0];
  EXPECT_FALSE(rule.contains("id"));
  ASSERT_EQ(rule["clauses"].size(), 6u);
  EXPECT_EQ(rule["clauses"][0].dump(), R"({"id":4,"op":"in"})");
  EXPECT_EQ(rule["clauses"][1]["value"], 103);   // 10.25 m
  EXPECT_EQ(rule["clauses"][4]["value"], 6431);  // 12.5 kn
  EXPECT_EQ(rule["clauses"][5].dump(), R"({"field":"ais.type","op":"=","value":70})");

  // An area with three rules: two deletes and one update with the last rule's id.
  RulesById()[1] = MakeRule(1, 1, {4});
  RulesById()[2] = MakeRule(2, 2, {4});
  RulesById()[3] = MakeRule(3, 3, {4});
  RebuildAreaRuleIndex();
  RuleSettings typeOnly;
  typeOnly.typeOn = true;
  ASSERT_TRUE(SaveAreaRule(4, typeOnly));
  WaitForEdits(4);
  auto dels = env_.fixture.Requests("/rules/del");
  ASSERT_EQ(dels.size(), 2u);
  std::vector<std::string> deleted = {dels[0].body, dels[1].body};  // the two run side by side
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<std::string>{"[1]", "[2]"}));
  auto upds = env_.fixture.Requests("/rules/upd");
  ASSERT_EQ(upds.size(), 1u);
  const Json upd = Json::parse(upds[0].body);
  EXPECT_EQ(upd["rules"][0]["id"], 3);
  EXPECT_EQ(upd["rules"][0]["clauses"].size(), 2u);

  // Every switch off: deletes only, true even for an area without rules.
  RuleSettings off;
  ASSERT_TRUE(SaveAreaRule(4, off));
  WaitForEdits(7);
  EXPECT_EQ(env_.fixture.Requests("/rules/del").size(), 5u);
  EXPECT_TRUE(SaveAreaRule(77, off));
}

}  // namespace
}  // namespace Vantir
