// Reading and writing the rules JSON (see alert_rule.h).
#include "services/alert_rule.h"

#include <cstring>

#include "services/json_values.h"

namespace Vantir {

namespace {

// The position plus one is the ClauseOp code, so the order must follow the enum: ">=" at index 4
// is kClauseAtLeast, 5. Reading and writing share the table, so a reordering would change clauses
// in both directions.
constexpr const char* kOpTexts[] = {"=", "!=", ">", "<", ">=", "<=", "in"};
// Field codes in the order the reader compares them.
constexpr std::pair<const char*, int32_t> kFieldTexts[] = {
    {"ais.length", kFieldLength}, {"ais.sog", kFieldSog}, {"ais.type", kFieldType},
    {"ais.time", kFieldTime},     {"ais.date", kFieldDate},
};

int32_t OpFromText(const std::string& s) {
  for (int i = 0; i < 7; ++i)
    if (s == kOpTexts[i]) return i + 1;
  return kClauseNone;
}

// Matches the whole text. Codes stand beside the texts because the table is not in code order:
// "ais.time" is the fourth entry but has code 5.
int32_t FieldFromText(const std::string& s) {
  for (const auto& [text, code] : kFieldTexts)
    if (s == text) return code;
  return kNoClauseField;
}

// Relies on the six comparison codes being contiguous, 1 to 6; none (0) and "in" (7) fall outside.
bool IsComparison(int32_t op) { return op >= kClauseEqual && op <= kClauseAtMost; }

// Stores a JSON number by its kind; false when `v` is not a number.
bool ReadClauseValue(const Json& v, int32_t op, int32_t field, ClauseValue& out) {
  // This test has to come before is_number_integer, which is also true for unsigned numbers.
  if (v.is_number_unsigned()) {
    out.SetUInt32(uint32_t(v.get<uint64_t>()));
  } else if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    // A non-negative signed number gets the unsigned alternative too, so 5 is held alike however
    // the JSON value was built. Below zero the field decides: -60 compared with "ais.time" is held
    // as int64, with "ais.sog" as int32.
    if (n >= 0) {
      out.SetUInt32(uint32_t(uint64_t(n)));
    } else if (op != kClauseIn && (field == kFieldDate || field == kFieldTime)) {
      out.SetInt64(n);
    } else {
      out.SetInt32(int32_t(uint32_t(uint64_t(n))));
    }
  } else if (v.is_number_float()) {
    out.SetDouble(v.get<double>());
  } else {
    return false;
  }
  return true;
}

// Whether a rule object names its id. A rule of a document is kept only when it names its id or
// brings a clause: without either it changes nothing where it is applied (a full set keeps the
// rules that have clauses, a change list acts on the rule of its id), and a long list of empty
// objects would otherwise become a record each, many times the bytes of the reply.
bool NamesItsId(const Json& rule) {
  int32_t id = 0;
  const Json* member = FindMember(rule, "id");
  // The success of the read counts, not the number, so an id of 0 still names the rule.
  return member && ReadNonNegativeInt32(*member, &id);
}

Json ClauseValueJson(const ClauseValue& value) {
  Json out;
  // Integers are widened but signed, unsigned and floating kinds stay apart, so a double 5.0 does
  // not turn into an integer. For an empty value no handler runs and the result is JSON null,
  // which is why Clause::Write tests for empty first.
  value.Visit([&](int32_t v) { out = int64_t(v); }, [&](uint32_t v) { out = uint64_t(v); },
              [&](double v) { out = v; }, [&](int64_t v) { out = v; });
  return out;
}

}  // namespace

double ClauseValue::AsDouble() const {
  double out = 0;
  Visit([&](int32_t v) { out = v; }, [&](uint32_t v) { out = v; }, [&](double v) { out = v; },
        [&](int64_t v) { out = double(v); });
  return out;
}

const char* ClauseOpText(int32_t op) { return op >= 1 && op <= 7 ? kOpTexts[op - 1] : nullptr; }

const char* ClauseFieldText(int32_t field) {
  for (const auto& [text, code] : kFieldTexts)
    if (code == field) return text;
  return nullptr;
}

// Operator, field and id are gathered in locals and stored after the last check, so a refused
// clause is left fully reset. The operator is read first because it decides what else is required:
// a field and a number for a comparison, an area id for "in".
bool Clause::Parse(const Json& v) {
  op = kClauseNone;
  field = kNoClauseField;
  id = 0;
  value.Clear();
  auto fail = [this] {
    op = kClauseNone;
    field = kNoClauseField;
    id = 0;
    value.Clear();
    return false;
  };
  const Json* opText = FindMember(v, "op");
  if (!opText || !opText->is_string()) return fail();
  const int32_t code = OpFromText(opText->get<std::string>());
  if (code == kClauseNone) return fail();
  int32_t fieldCode = kNoClauseField;
  int32_t areaId = 0;
  if (IsComparison(code)) {
    const Json* f = FindMember(v, "field");
    if (!f || !f->is_string()) return fail();
    fieldCode = FieldFromText(f->get<std::string>());
    if (fieldCode == kNoClauseField) return fail();
  } else {
    const Json* a = FindMember(v, "id");
    if (!a || !ReadNonNegativeInt32(*a, &areaId)) return fail();
  }
  const Json* number = FindMember(v, "value");
  if (!number || !number->is_number()) {
    // Only "in" may go without a number; a value of another type is then ignored and stays empty.
    if (code != kClauseIn) return fail();
  } else {
    // The kind was tested above, so the result is not needed. No refusal follows, so a filled
    // value cannot end up on a reset clause.
    ReadClauseValue(*number, code, fieldCode, value);
  }
  op = code;
  field = fieldCode;
  id = areaId;
  return true;
}

void Clause::Write(Json& target) const {
  target = Json::object();
  const char* opText = ClauseOpText(op);
  if (!opText) return;
  target["op"] = opText;
  if (op == kClauseIn) {
    // A negative id would become a huge number in the unsigned cast, so it is written as 0.
    target["id"] = uint64_t(id < 0 ? 0 : id);
    if (!value.Empty()) target["value"] = ClauseValueJson(value);
    return;
  }
  if (const char* f = ClauseFieldText(field)) target["field"] = f;
  // Parse refuses a comparison without a number, so an empty value is written as 0 rather than
  // omitted.
  target["value"] = value.Empty() ? Json(0) : ClauseValueJson(value);
}

bool Rule::Parse(const Json& v) {
  id = 0;
  name.clear();
  color = Color{};
  priority = 0;
  clauses.clear();
  if (!v.is_object()) return false;
  if (const Json* m = FindMember(v, "id")) ReadNonNegativeInt32(*m, &id);
  if (const Json* m = FindMember(v, "name"); m && m->is_string()) name = m->get<std::string>();
  if (const Json* m = FindMember(v, "color"); m && m->is_array() && m->size() > 2) {
    uint8_t parts[3] = {};
    // A channel that is not a non-negative integer stays 0; the others keep their low 8 bits, so
    // 300 becomes 44.
    for (size_t i = 0; i < 3; ++i)
      if (IsNonNegativeInteger((*m)[i])) parts[i] = uint8_t((*m)[i].get<uint64_t>() & 0xFF);
    // Without a fourth element the colour is opaque; a fourth element that is not a non-negative
    // integer leaves alpha 0.
    color = Color{parts[0], parts[1], parts[2], uint8_t(m->size() < 4 ? 255 : 0)};
    if (m->size() >= 4 && IsNonNegativeInteger((*m)[3])) color.a = uint8_t((*m)[3].get<uint64_t>() & 0xFF);
  }
  if (const Json* m = FindMember(v, "priority")) ReadNonNegativeInt32(*m, &priority);
  auto addClause = [this](const Json& c) {
    auto clause = std::make_shared<Clause>();
    if (clause->Parse(c)) clauses.push_back(std::move(clause));
  };
  if (const Json* m = FindMember(v, "clauses")) {
    if (m->is_array()) {
      for (const Json& c : *m) addClause(c);
    } else if (m->is_object()) {
      addClause(*m);
    }
  }
  return true;
}

void Rule::Write(Json& target) const {
  target = Json::object();
  // Members at their defaults are left out because Parse gives a missing member the same default:
  // no id reads back as 0, no colour as four zeros.
  if (id != 0) target["id"] = uint64_t(uint32_t(id));
  if (!name.empty()) target["name"] = name;
  if (color.r || color.g || color.b || color.a) target["color"] = Json::array({color.r, color.g, color.b, color.a});
  if (priority != 0) target["priority"] = uint64_t(uint32_t(priority));
  Json list = Json::array();
  for (const auto& clause : clauses) {
    Json c = Json::object();
    // A null entry still yields an empty object, so the list keeps its length and order.
    if (clause) clause->Write(c);
    list.push_back(std::move(c));
  }
  target["clauses"] = std::move(list);
}

bool RuleDocument::Parse(const Json& v) {
  version = 0;
  all = false;
  rules.clear();
  if (!v.is_object()) return false;
  if (const Json* m = FindMember(v, "version")) ReadNonNegativeInt32(*m, &version);
  if (const Json* m = FindMember(v, "all"); m && m->is_boolean()) all = m->get<bool>();
  auto addRule = [this](const Json& r) {
    const bool namesItsId = NamesItsId(r);
    // Drops an empty rule before a record is allocated for it. The test after parsing is still
    // needed because every clause may be refused: {"clauses":[{}]} is dropped, {"id":7} is kept.
    if (!namesItsId && !FindMember(r, "clauses")) return;
    auto rule = std::make_shared<Rule>();
    if (rule->Parse(r) && (namesItsId || !rule->clauses.empty())) rules.push_back(std::move(rule));
  };
  if (const Json* m = FindMember(v, "rules")) {
    if (m->is_array()) {
      for (const Json& r : *m) addRule(r);
    } else if (m->is_object()) {
      addRule(*m);
    }
  }
  return true;
}

void RuleDocument::Write(Json& target) const {
  target = Json::object();
  if (version != 0) target["version"] = uint64_t(uint32_t(version));
  if (all) target["all"] = true;
  Json list = Json::array();
  for (const auto& rule : rules) {
    Json r = Json::object();
    if (rule) rule->Write(r);
    list.push_back(std::move(r));
  }
  target["rules"] = std::move(list);
}

}  // namespace Vantir
