// Area rule index, ship colour tables and the area rule settings.
#include "services/rule_tables.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "render/frame/chart.h"
#include "services/alert_rule.h"
#include "services/polled_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"

namespace Vantir {

namespace {

// The area's best rule, or null.
std::shared_ptr<Rule> FirstAreaRule(int32_t areaId) {
  // RebuildAreaRuleIndex keeps each list sorted, so the front entry has the lowest priority
  // number. Looking up with find rather than operator[] keeps an area without rules from gaining
  // an empty list.
  auto it = AreaRuleIndex().find(areaId);
  if (it == AreaRuleIndex().end() || it->second.empty()) return nullptr;
  return it->second.front();
}

// The caller scales the value to the rule engine's steps first: a minimum of 12.3 m arrives here
// as 123.0 and is stored as the integer 123.
void AddComparison(Rule& rule, int32_t op, int32_t field, double value) {
  auto clause = std::make_shared<Clause>();
  clause->op = op;
  clause->field = field;
  clause->value.SetInt32(RoundToInt32(value));
  rule.clauses.push_back(std::move(clause));
}

// The rule id whose match list the area's rule settings point to; 0 when the area shows no ships.
const std::vector<int32_t>* AreaMatches(int32_t areaId) {
  RuleSettings settings;
  // A rule that holds nothing but its area clause reads back with all three switches off and is
  // treated like no rule: the answer is null even if the match table lists ships for it.
  if (!ReadAreaRule(areaId, settings) || !settings.HasAnyCondition()) return nullptr;
  auto it = RuleMatches().find(settings.ruleId);
  // The pointer leads into the match table itself, so it must not be kept past the next change of
  // that table.
  return it == RuleMatches().end() ? nullptr : &it->second;
}

// The colour of every ship some rule matched.
void FillRuleColours(ShipColourTable& table) {
  const auto& rules = RulesById();
  if (rules.empty() || RuleMatches().empty()) return;
  // A ship matched by several rules takes the colour of the best of them: the matches are written
  // from the worst rule to the best.
  std::vector<std::pair<std::shared_ptr<Rule>, const std::vector<int32_t>*>> matched;
  for (const auto& [ruleId, mmsis] : RuleMatches()) {
    // Rules and matches come in separate replies, so a match list can name a rule that is not
    // held; it is skipped. The pairs point at the lists without copying them.
    auto it = rules.find(ruleId);
    if (it != rules.end() && it->second) matched.emplace_back(it->second, &mmsis);
  }
  // The arguments are swapped to reverse the order. With priorities 1, 3 and 5 the colours are
  // written 5, 3, 1, so a ship matched by 1 and 5 ends with the colour of 1.
  std::sort(matched.begin(), matched.end(),
            [](const auto& a, const auto& b) { return CompareRulesByPriority(b.first, a.first); });
  for (const auto& [rule, mmsis] : matched)
    for (int32_t mmsi : *mmsis) table[mmsi] = rule->color;
}

}  // namespace

void RuleSettings::Reset() {
  ruleId = 0;
  lengthOn = speedOn = typeOn = false;
  priority = 0;
  minLength = 0;
  // ReadAreaRule relies on these wide limits when a rule bounds one side only: a single "at least"
  // clause of 300 steps reads back as 30 to 500 m.
  maxLength = 500.0;
  minSpeed = 0;
  maxSpeed = 100.0;
  shipType = 0;
}

bool RuleSettingsDiffer(const RuleSettings& a, const RuleSettings& b) {
  // Limits are compared as the rule engine keeps them: 12 knots typed and the 11.9994 knots read
  // back from its 6173 mm/s are the same limit.
  const auto apart = [](double x, double y, double steps) {
    // Both tests must find a difference. 12.31 m and 12.34 m both round to 123 steps and are
    // equal, while 12.34 m and 12.36 m give 123 and 124. The 1e-6 test covers values that differ
    // by floating-point noise but fall on two sides of a rounding boundary.
    return !(std::fabs(x - y) <= 1e-6) && RoundToInt32(x * steps) != RoundToInt32(y * steps);
  };
  const auto lengthApart = [&](double x, double y) { return apart(x, y, kRuleLengthStepsPerMetre); };
  const auto speedApart = [&](double x, double y) { return apart(x, y, kRuleSpeedStepsPerKnot); };
  return a.ruleId != b.ruleId || a.lengthOn != b.lengthOn || a.speedOn != b.speedOn || a.typeOn != b.typeOn ||
         !(a.color == b.color) || a.priority != b.priority || lengthApart(a.minLength, b.minLength) ||
         lengthApart(a.maxLength, b.maxLength) || speedApart(a.minSpeed, b.minSpeed) ||
         speedApart(a.maxSpeed, b.maxSpeed) || a.shipType != b.shipType;
}

// One index serves all callers. RebuildAreaRuleIndex clears it, so references and iterators into
// its lists end with the next rebuild.
AreaRuleMap& AreaRuleIndex() {
  static AreaRuleMap index;
  return index;
}

// The ship layer is given this object's address, so a rebuild has to change the contents and keep
// the object.
ShipColourTable& RuleColours() {
  static ShipColourTable table;
  return table;
}

ShipColourTable& GroupColours() {
  static ShipColourTable table;
  return table;
}

void RegisterRuleColours() {
  std::lock_guard<std::mutex> lock(RuleColourMutex());
  SetRuleColourTable(&RuleColours());
}

void RegisterGroupColours() {
  std::lock_guard<std::mutex> lock(GroupColourMutex());
  SetGroupColourTable(&GroupColours());
}

// Both pointers must be non-null, so callers drop null rules before sorting. The id breaks ties to
// keep the order stable between rebuilds: at equal priority, rule 7 comes before rule 9.
bool CompareRulesByPriority(const std::shared_ptr<Rule>& a, const std::shared_ptr<Rule>& b) {
  if (a->priority != b->priority) return a->priority < b->priority;
  return a->id < b->id;
}

void RebuildAreaRuleIndex() {
  AreaRuleMap& index = AreaRuleIndex();
  index.clear();
  for (const auto& [id, rule] : RulesById()) {
    if (!rule) continue;
    // The set lists a rule once per area even if two of its clauses name the same one. Clauses for
    // areas 5, 5 and 8 put it once under 5 and once under 8.
    std::set<int32_t> areas;
    for (const auto& clause : rule->clauses)
      if (clause && clause->op == kClauseIn && clause->id != 0) areas.insert(clause->id);
    for (int32_t area : areas) index[area].push_back(rule);
  }
  for (auto& [area, rules] : index)
    if (rules.size() > 1) std::sort(rules.begin(), rules.end(), CompareRulesByPriority);
}

bool RebuildRuleColours() {
  std::lock_guard<std::mutex> lock(RuleColourMutex());
  ShipColourTable& table = RuleColours();
  ShipColourTable before;
  // The swap empties the table and keeps the old colours for the comparison below. The lock is
  // already held, so the render thread cannot see the table empty or half filled.
  before.swap(table);
  FillRuleColours(table);
  // The ship layer draws again only when a ship's colour changed.
  if (table == before) return false;
  NoteShipColourTablesChanged();
  return true;
}

bool UpdateRuleTables(int32_t code) {
  bool changed = false;
  switch (code) {
    case kRulesRequest:
      // Both are rebuilt, since a changed colour or priority can repaint ships whose matches
      // stayed the same.
      RebuildAreaRuleIndex();
      changed = RebuildRuleColours();
      break;
    case kRuleMatchesRequest:
      changed = RebuildRuleColours();
      break;
    case kShipGroupsRequest:
      changed = RebuildGroupColours();
      break;
    default:
      return false;
  }
  // By now the rebuild has returned and released its colour mutex, so the chart is not asked to
  // redraw under that lock.
  if (changed) MainChart().Invalidate(false);
  return changed;
}

void ForgetDeletedRule(int32_t ruleId) {
  // Both erasures are done before the test; written inside the || they would leave the matches
  // behind whenever the rule was known.
  const bool known = RulesById().erase(ruleId) != 0;
  const bool matched = RuleMatches().erase(ruleId) != 0;
  if (known || matched) UpdateRuleTables(kRulesRequest);
}

void ForgetDeletedArea(int32_t areaId) {
  bool forgot = false;
  for (const auto& [ruleId, rule] : RulesById()) {
    if (!rule) continue;
    bool bound = false, elsewhere = false;
    for (const auto& clause : rule->clauses) {
      // A rule bound to areas 4 and 9 keeps its matches when 4 is deleted, because ships in 9 can
      // still match it. Bound to 4 alone, it loses them.
      if (!clause || clause->op != kClauseIn || clause->id == 0) continue;
      (clause->id == areaId ? bound : elsewhere) = true;
    }
    // The erase stands before "|| forgot" so that it still runs once an earlier rule has set the
    // flag.
    if (bound && !elsewhere) forgot = RuleMatches().erase(ruleId) != 0 || forgot;
  }
  if (forgot) UpdateRuleTables(kRuleMatchesRequest);
}

bool RebuildGroupColours() {
  std::lock_guard<std::mutex> lock(GroupColourMutex());
  ShipColourTable& table = GroupColours();
  ShipColourTable before;
  before.swap(table);
  // A ship in several groups takes the colour of the last one in the list.
  for (const ShipGroup& group : ShipGroupList())
    for (const TargetShip& ship : group.ships) table[ship.Mmsi] = group.color;
  if (table == before) return false;
  NoteShipColourTablesChanged();
  return true;
}

bool ReadAreaRule(int32_t areaId, RuleSettings& settings) {
  settings.Reset();
  const std::shared_ptr<Rule> rule = FirstAreaRule(areaId);
  if (!rule) return false;
  settings.ruleId = rule->id;
  settings.color = rule->color;
  settings.priority = rule->priority;
  for (const auto& clause : rule->clauses) {
    if (!clause) continue;
    // Limits are stored in engine steps and divided back below, so 1235 length steps become 123.5
    // m. If two clauses set the same limit, the later one wins.
    const double v = clause->value.AsDouble();
    switch (clause->field) {
      case kFieldLength:
        settings.lengthOn = true;
        if (clause->op == kClauseAtLeast) settings.minLength = v / kRuleLengthStepsPerMetre;
        if (clause->op == kClauseAtMost) settings.maxLength = v / kRuleLengthStepsPerMetre;
        break;
      case kFieldSog:
        settings.speedOn = true;
        if (clause->op == kClauseAtLeast) settings.minSpeed = v / kRuleSpeedStepsPerKnot;
        if (clause->op == kClauseAtMost) settings.maxSpeed = v / kRuleSpeedStepsPerKnot;
        break;
      case kFieldType:
        settings.typeOn = true;
        if (clause->op == kClauseEqual) {
          uint32_t low = 0;
          // Whatever type the value was stored as, only its low byte is kept: 326 is 0x146 and
          // gives 70. The range test on doubles comes first because converting a huge or
          // non-finite one to an integer is undefined.
          clause->value.Visit([&](int32_t x) { low = uint32_t(x); }, [&](uint32_t x) { low = x; },
                              [&](double x) { low = std::isfinite(x) && std::fabs(x) < 4294967296.0
                                                        ? uint32_t(int64_t(x)) : 0; },
                              [&](int64_t x) { low = uint32_t(uint64_t(x)); });
          settings.shipType = uint8_t(low & 0xFF);
        }
        break;
      default:
        break;
    }
  }
  return true;
}

bool SaveAreaRule(int32_t areaId, const RuleSettings& settings) {
  auto it = AreaRuleIndex().find(areaId);
  // A copy, so the loops below hold their own references to the rules whatever happens to the
  // index.
  const std::vector<std::shared_ptr<Rule>> existing =
      it == AreaRuleIndex().end() ? std::vector<std::shared_ptr<Rule>>() : it->second;
  if (!settings.HasAnyCondition()) {
    for (const auto& rule : existing)
      if (rule) DeleteRuleRequest(rule->id);
    return true;
  }
  // A new object is filled instead of the indexed one, which RulesById shares; the local tables
  // stay as they are until the service has answered.
  auto rule = std::make_shared<Rule>();
  rule->color = settings.color;
  rule->priority = settings.priority;
  auto in = std::make_shared<Clause>();
  in->op = kClauseIn;
  in->id = areaId;
  rule->clauses.push_back(in);
  if (settings.lengthOn) {
    AddComparison(*rule, kClauseAtLeast, kFieldLength, settings.minLength * kRuleLengthStepsPerMetre);
    AddComparison(*rule, kClauseAtMost, kFieldLength, settings.maxLength * kRuleLengthStepsPerMetre);
  }
  if (settings.speedOn) {
    AddComparison(*rule, kClauseAtLeast, kFieldSog, settings.minSpeed * kRuleSpeedStepsPerKnot);
    AddComparison(*rule, kClauseAtMost, kFieldSog, settings.maxSpeed * kRuleSpeedStepsPerKnot);
  }
  if (settings.typeOn) AddComparison(*rule, kClauseEqual, kFieldType, settings.shipType);
  if (existing.empty()) return AddRuleOnServer(rule);
  // With three rules the first two are deleted and the last is updated under its own id. Writing i
  // + 1 < size avoids the wrap-around of size - 1 on an empty list.
  for (size_t i = 0; i + 1 < existing.size(); ++i)
    if (existing[i]) DeleteRuleRequest(existing[i]->id);
  rule->id = existing.back() ? existing.back()->id : 0;
  return UpdateRuleRequest(rule);
}

int32_t CountShipsInArea(int32_t areaId) {
  const std::vector<int32_t>* mmsis = AreaMatches(areaId);
  return mmsis ? int32_t(mmsis->size()) : 0;
}

bool GetShipsInArea(int32_t areaId, std::vector<int32_t>& mmsis) {
  const std::vector<int32_t>* found = AreaMatches(areaId);
  if (!found) return false;
  // The caller gets a copy that outlives the next match read. When the answer is false its vector
  // is left untouched; a known but empty match list answers true.
  mmsis = *found;
  return true;
}

}  // namespace Vantir
