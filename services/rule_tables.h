// Tables derived from the polled rules, rule matches and ship groups: the rules bound to each
// monitored area (best first), and the two ship colour tables the ship layer paints with (MMSI to the
// colour of its rule, MMSI to the colour of its ship group). Also the monitoring-rule form's view of
// an area's one rule (RuleSettings) with its read and save.
//
// Threads: user-interface thread, except that the ship layer reads the colour tables on the render
// thread under RuleColourMutex / GroupColourMutex, which every rebuild holds from start to end.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "foundation/value_types.h"

namespace Vantir {

struct Rule;

// The rule engine keeps a length limit as whole decimetres and a speed limit as whole millimetres
// per second, each a signed 32-bit integer: these many make one metre, one knot.
inline constexpr double kRuleLengthStepsPerMetre = 10.0;
inline constexpr double kRuleSpeedStepsPerKnot = 1852.0 / 3.6;

struct RuleSettings {
  RuleSettings() { Reset(); }
  // Every field but `color` back to its default.
  void Reset();
  bool HasAnyCondition() const { return lengthOn || speedOn || typeOn; }

  int32_t ruleId = 0;
  bool lengthOn = false;
  bool speedOn = false;
  bool typeOn = false;
  Color color;
  int32_t priority = 0;
  double minLength = 0, maxLength = 500.0;  // metres
  double minSpeed = 0, maxSpeed = 100.0;    // knots
  uint8_t shipType = 0;
};

// True when any field differs: the id, a switch, the colour (all four bytes), the priority, a range
// limit (by more than 1e-6 and in the count the rule engine keeps it in), or the ship type.
bool RuleSettingsDiffer(const RuleSettings& a, const RuleSettings& b);

using AreaRuleMap = std::unordered_map<int32_t, std::vector<std::shared_ptr<Rule>>>;

AreaRuleMap& AreaRuleIndex();
ShipColourTable& RuleColours();
ShipColourTable& GroupColours();

// Hands the colour tables to the ship layer (once, when the chart view is set up).
void RegisterRuleColours();
void RegisterGroupColours();

void RebuildAreaRuleIndex();
// Each rebuilds its colour table from the polled tables; true (and the tables' version moved,
// ShipColourTablesVersion) when some ship's colour changed.
bool RebuildRuleColours();
bool RebuildGroupColours();

// The tables that follow an accepted read of their source, rebuilt as the reply is handled: 108
// (rules) the area index and the rule colours, 109 (rule matches) the rule colours, 110 (ship groups)
// the group colours. True, with the chart drawn again, when some ship's colour changed; false, doing
// nothing, for any other code.
bool UpdateRuleTables(int32_t code);
// A rule the service has deleted: it goes from the rules, their matches and the derived tables at
// once, before the next read confirms it.
void ForgetDeletedRule(int32_t ruleId);
// An area the service has deleted: the rules bound to it alone can match no ship now, so their
// matches and colours go at once.
void ForgetDeletedArea(int32_t areaId);

// The lower priority first; at equal priority the lower id.
bool CompareRulesByPriority(const std::shared_ptr<Rule>& a, const std::shared_ptr<Rule>& b);

bool ReadAreaRule(int32_t areaId, RuleSettings& settings);
// Sends the area's rule as the settings describe it (add, or deletes and one update); without any
// condition, deletes the area's rules.
bool SaveAreaRule(int32_t areaId, const RuleSettings& settings);
int32_t CountShipsInArea(int32_t areaId);
bool GetShipsInArea(int32_t areaId, std::vector<int32_t>& mmsis);

}  // namespace Vantir
