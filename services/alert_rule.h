// The alert-rule model and its JSON form: Clause (one condition), Rule (conditions bound to monitored
// areas, with a colour and a priority) and RuleDocument (the rule set or a change list), as the
// rule-engine service sends them in "/rules/get" and takes them in "/rules/add" and "/rules/upd".
// Plain records without locks, built and read on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/value_types.h"

namespace Vantir {

using Json = nlohmann::json;

enum ClauseOp : int32_t {
  kClauseNone = 0,
  kClauseEqual = 1,
  kClauseNotEqual = 2,
  kClauseGreater = 3,
  kClauseLess = 4,
  kClauseAtLeast = 5,
  kClauseAtMost = 6,
  kClauseIn = 7,
};

enum ClauseField : int32_t {
  kNoClauseField = 0,
  kFieldLength = 1,  // decimetres
  kFieldSog = 2,     // millimetres per second
  kFieldType = 3,    // AIS ship and cargo type
  kFieldDate = 4,
  kFieldTime = 5,
};

// A number that is empty or one of: 0 int32, 1 uint32, 2 double, 3 int64 (the index is the wire
// alternative the clause was read as, and decides how it is written back).
class ClauseValue {
 public:
  bool Empty() const { return value_.index() == 0; }
  // -1 when empty, else 0..3.
  int Alternative() const { return int(value_.index()) - 1; }
  void Clear() { value_ = std::monostate{}; }
  void SetInt32(int32_t v) { value_ = v; }
  void SetUInt32(uint32_t v) { value_ = v; }
  void SetDouble(double v) { value_ = v; }
  void SetInt64(int64_t v) { value_ = v; }
  // The value as a double (0 when empty).
  double AsDouble() const;

  // Calls the handler of the held alternative; nothing when empty.
  template <class F0, class F1, class F2, class F3>
  void Visit(F0&& onInt32, F1&& onUInt32, F2&& onDouble, F3&& onInt64) const {
    switch (value_.index()) {
      case 1: onInt32(std::get<1>(value_)); break;
      case 2: onUInt32(std::get<2>(value_)); break;
      case 3: onDouble(std::get<3>(value_)); break;
      case 4: onInt64(std::get<4>(value_)); break;
      default: break;
    }
  }

 private:
  std::variant<std::monostate, int32_t, uint32_t, double, int64_t> value_;
};

struct Clause {
  int32_t op = kClauseNone;
  int32_t field = kNoClauseField;
  int32_t id = 0;  // monitored area of an "in" clause
  ClauseValue value;

  // False (and the clause reset) for anything but a well-formed clause object.
  bool Parse(const Json& v);
  void Write(Json& target) const;
};

struct Rule {
  int32_t id = 0;
  std::string name;
  Color color;  // all four 0: no colour
  int32_t priority = 0;
  std::vector<std::shared_ptr<Clause>> clauses;

  // False only when `v` is not an object; bad members are skipped, bad clauses dropped.
  bool Parse(const Json& v);
  void Write(Json& target) const;
};

struct RuleDocument {
  std::vector<std::shared_ptr<Rule>> rules;
  int32_t version = 0;
  bool all = false;

  // False only when `v` is not an object. A rule that names no id and keeps no clause is left out.
  bool Parse(const Json& v);
  void Write(Json& target) const;
};

// The texts of the codes; null for codes outside the tables.
const char* ClauseOpText(int32_t op);
const char* ClauseFieldText(int32_t field);

}  // namespace Vantir
