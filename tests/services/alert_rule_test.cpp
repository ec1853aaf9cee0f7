// The rules JSON: clause kinds and failures, rule colour and member types, document shapes, and
// round trips through the writer.
#include <gtest/gtest.h>

#include "services/alert_rule.h"

namespace Vantir {
namespace {

// An "in" clause needs a non-negative id and may carry a value; a comparison needs a known field,
// matched by case, and a numeric value.
TEST(ClauseParse, ReadsEachKindAndRefusesBadOnes) {
  struct Case {
    const char* json;
    bool ok;
    int32_t op, field, id;
    int alternative;  // -1 empty
    double value;
  };
  // The stored alternative follows both field and number: -5 becomes 3 for ais.time and ais.date
  // but 0 for ais.sog, 2.5 becomes 2, and the non-negative integers of ais.length and ais.type
  // become 1. 4294967297 is 2^32 + 1, so only its low 32 bits, 1, remain.
  const Case cases[] = {
      {R"({"op":"in","id":12})", true, kClauseIn, kNoClauseField, 12, -1, 0},
      {R"({"op":"in","id":-3})", false, 0, 0, 0, -1, 0},
      {R"({"op":"in"})", false, 0, 0, 0, -1, 0},
      {R"({"op":"in","id":4,"value":-2})", true, kClauseIn, kNoClauseField, 4, 0, -2},
      {R"({"op":">=","field":"ais.length","value":1000})", true, kClauseAtLeast, kFieldLength, 0, 1, 1000},
      {R"({"op":">=","field":"ais.length","value":"1000"})", false, 0, 0, 0, -1, 0},
      {R"({"op":">=","field":"AIS.LENGTH","value":1000})", false, 0, 0, 0, -1, 0},
      {R"({"op":">=","field":"ais.length"})", false, 0, 0, 0, -1, 0},
      {R"({"op":"<","field":"ais.time","value":-5})", true, kClauseLess, kFieldTime, 0, 3, -5},
      {R"({"op":"<","field":"ais.date","value":-5})", true, kClauseLess, kFieldDate, 0, 3, -5},
      {R"({"op":"<","field":"ais.sog","value":-5})", true, kClauseLess, kFieldSog, 0, 0, -5},
      {R"({"op":"=","field":"ais.type","value":2.5})", true, kClauseEqual, kFieldType, 0, 2, 2.5},
      {R"({"op":"!=","field":"ais.type","value":4294967297})", true, kClauseNotEqual, kFieldType, 0, 1, 1},
      {R"({"op":"==","field":"ais.type","value":1})", false, 0, 0, 0, -1, 0},
      {R"({"op":7})", false, 0, 0, 0, -1, 0},
      {R"([1,2])", false, 0, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Clause clause;
    // The clause starts with leftovers, so a refused parse passes only if it clears the operator
    // and the value instead of leaving the old ones.
    clause.op = 99;
    clause.value.SetDouble(1);
    EXPECT_EQ(clause.Parse(Json::parse(c.json)), c.ok);
    EXPECT_EQ(clause.op, c.op);
    EXPECT_EQ(clause.field, c.field);
    EXPECT_EQ(clause.id, c.id);
    EXPECT_EQ(clause.value.Alternative(), c.alternative);
    EXPECT_DOUBLE_EQ(clause.value.AsDouble(), c.value);
  }
}

TEST(ClauseWrite, WritesBackWhatWasRead) {
  // The keys stand in alphabetical order because the JSON library sorts them when dumping and the
  // texts are compared exactly.
  const char* texts[] = {
      R"({"id":12,"op":"in"})",
      R"({"id":4,"op":"in","value":-2})",
      R"({"field":"ais.length","op":">=","value":1000})",
      R"({"field":"ais.time","op":"<","value":-5})",
      R"({"field":"ais.type","op":"=","value":2.5})",
  };
  for (const char* text : texts) {
    Clause c;
    ASSERT_TRUE(c.Parse(Json::parse(text))) << text;
    Json out;
    c.Write(out);
    EXPECT_EQ(out.dump(), text);
  }
  Clause none;
  Json out;
  // Even with nothing to write, the null output becomes an empty object.
  none.Write(out);
  EXPECT_EQ(out.dump(), "{}");
}

TEST(RuleParse, ColourPriorityAndClauses) {
  struct Case {
    const char* color;
    Color expected;
  };
  // Three numbers get alpha 255. 300 wraps to 300 - 256 = 44, yet an alpha of -1 becomes 0 rather
  // than 255. Anything that is not a long enough array gives the all-zero colour, and the rule is
  // still accepted.
  const Case colours[] = {
      {"[255,0,0]", Color{255, 0, 0, 255}},  {"[255,0,0,-1]", Color{255, 0, 0, 0}},
      {"[255,0]", Color{0, 0, 0, 0}},        {"[300,0,0]", Color{44, 0, 0, 255}},
      {"[1,2,3,4]", Color{1, 2, 3, 4}},      {"\"red\"", Color{0, 0, 0, 0}},
  };
  for (const Case& c : colours) {
    Rule rule;
    ASSERT_TRUE(rule.Parse(Json::parse((std::string(R"({"color":)") + c.color + "}").c_str())));
    EXPECT_EQ(rule.color, c.expected) << c.color;
  }

  Rule rule;
  // Members of the wrong type or range fall back to their defaults without failing the rule: the
  // numeric name becomes empty and the priority -1 becomes 0.
  ASSERT_TRUE(rule.Parse(Json::parse(R"({"id":5,"name":7,"priority":-1,"clauses":[{"op":"in","id":3},{"op":"??"}]})")));
  EXPECT_EQ(rule.id, 5);
  EXPECT_EQ(rule.name, "");
  EXPECT_EQ(rule.priority, 0);
  ASSERT_EQ(rule.clauses.size(), 1u);  // the bad clause is dropped
  EXPECT_EQ(rule.clauses[0]->op, kClauseIn);

  // A lone object is read like a list of one. The same rule is parsed again, so the single clause
  // also shows that the earlier one was replaced.
  ASSERT_TRUE(rule.Parse(Json::parse(R"({"clauses":{"op":"in","id":8}})")));
  ASSERT_EQ(rule.clauses.size(), 1u);
  EXPECT_EQ(rule.clauses[0]->id, 8);
  EXPECT_FALSE(rule.Parse(Json::parse("[]")));
}

TEST(RuleWrite, EmptyRuleAndFullRule) {
  Rule empty;
  Json out;
  empty.Write(out);
  EXPECT_EQ(out.dump(), R"({"clauses":[]})");

  // A colour of two numbers reads as all zero, and such a colour is not written back.
  Rule noColour;
  ASSERT_TRUE(noColour.Parse(Json::parse(R"({"color":[255,0]})")));
  noColour.Write(out);
  EXPECT_FALSE(out.contains("color"));

  const char* text =
      R"({"all":true,"rules":[{"clauses":[{"id":3,"op":"in"},{"field":"ais.length","op":">=","value":1000},)"
      R"({"field":"ais.sog","op":"<=","value":5144}],"color":[255,0,0,255],"id":5,"priority":1}],"version":12})";
  RuleDocument doc;
  ASSERT_TRUE(doc.Parse(Json::parse(text)));
  EXPECT_EQ(doc.version, 12);
  EXPECT_TRUE(doc.all);
  ASSERT_EQ(doc.rules.size(), 1u);
  EXPECT_EQ(doc.rules[0]->clauses.size(), 3u);
  // out still holds the rule written above; the exact match shows that Write replaces the old
  // content, since a leftover "clauses" key would appear in the text.
  doc.Write(out);
  EXPECT_EQ(out.dump(), text);
}

TEST(RuleDocumentParse, Shapes) {
  RuleDocument doc;
  // A negative version reads as 0 and the string "true" does not count as a boolean; neither makes
  // the document fail.
  EXPECT_TRUE(doc.Parse(Json::parse(R"({"version":-1,"all":"true"})")));
  EXPECT_EQ(doc.version, 0);
  EXPECT_FALSE(doc.all);
  EXPECT_TRUE(doc.rules.empty());

  EXPECT_TRUE(doc.Parse(Json::parse(R"({"rules":{"id":4}})")));
  ASSERT_EQ(doc.rules.size(), 1u);
  EXPECT_EQ(doc.rules[0]->id, 4);

  // Entries that are not objects are skipped and the rest keep their order, so id 3 moves from
  // position 3 to 1.
  EXPECT_TRUE(doc.Parse(Json::parse(R"({"rules":[1,{"id":2},"x",{"id":3}]})")));
  ASSERT_EQ(doc.rules.size(), 2u);
  EXPECT_EQ(doc.rules[1]->id, 3);

  EXPECT_FALSE(doc.Parse(Json::parse("[]")));

  // A rule that names no id and keeps no clause is left out: about 100 KB of them (each once a
  // record many times its bytes), beside a rule with an id alone and one with a clause alone.
  std::string rules = R"({"rules":[{"id":6},{"clauses":{"op":"in","id":1}})";
  while (rules.size() < 100000) rules += R"(,{},{"name":"x","priority":1},{"clauses":[{"op":"?"}]})";
  // Each repetition adds three rules to drop: an empty one, one with only a name and priority, and
  // one whose sole clause is refused. That last one shows that clauses are counted after parsing.
  EXPECT_TRUE(doc.Parse(Json::parse(rules + "]}")));
  ASSERT_EQ(doc.rules.size(), 2u);
  EXPECT_EQ(doc.rules[0]->id, 6);
  EXPECT_EQ(doc.rules[1]->clauses.size(), 1u);

  // A document never parsed writes neither version nor all, but the rules list is present even
  // when empty.
  RuleDocument blank;
  Json out;
  blank.Write(out);
  EXPECT_EQ(out.dump(), R"({"rules":[]})");
}

}  // namespace
}  // namespace Vantir
