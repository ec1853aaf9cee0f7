// Rule matches, ship groups and tidal currents: tables and parsers.
#include "services/polled_tables.h"

#include <limits>

#include "services/json_values.h"

namespace Vantir {

namespace {

// Holds the polled tables as function-local statics and refills them from JSON. Each parser starts
// from an empty table or grid and skips malformed elements one by one, so a bad entry does not
// cost its neighbours. Rule matches and ship groups are rebuilt in place without a lock, whereas
// tidal currents are built aside and then swapped in under the mutex, leaving readers with the
// snapshot they already took.
std::mutex& CurrentsMutex() {
  static std::mutex m;
  return m;
}

// Starts with an empty grid rather than null, so TidalCurrents can be used before the first
// document arrives.
std::shared_ptr<const TidalCurrentGrid>& CurrentsSlot() {
  static std::shared_ptr<const TidalCurrentGrid> grid = std::make_shared<TidalCurrentGrid>();
  return grid;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The JSON library's integer conversion of an MMSI member; false when it would throw.
bool ReadMmsiMember(const Json& member, int32_t* mmsi) {
  const Json* v = FindMember(member, "mmsi");
  if (!v || !v->is_number()) return false;
  // Only floating-point members are range checked. An integer keeps its low 32 bits, so 4294967297
  // yields 1.
  if (v->is_number_float()) {
    // A cast of a double outside int32 is undefined; such a member is skipped.
    const double d = v->get<double>();
    // The open bounds admit fractions that truncate into range, such as 2147483647.5, and NaN
    // fails both comparisons.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    *mmsi = int32_t(d);
  } else {
    *mmsi = int32_t(uint32_t(v->is_number_unsigned() ? v->get<uint64_t>() : uint64_t(v->get<int64_t>())));
  }
  return true;
}

}  // namespace

RuleMatchTable& RuleMatches() {
  static RuleMatchTable table;
  return table;
}

std::vector<ShipGroup>& ShipGroupList() {
  static std::vector<ShipGroup> groups;
  return groups;
}

std::shared_ptr<const TidalCurrentGrid> TidalCurrents() {
  std::lock_guard<std::mutex> lock(CurrentsMutex());
  return CurrentsSlot();
}

void SetTidalCurrents(std::shared_ptr<const TidalCurrentGrid> grid) {
  if (!grid) grid = std::make_shared<TidalCurrentGrid>();
  std::lock_guard<std::mutex> lock(CurrentsMutex());
  // The old grid moves into the parameter, which outlives the lock, so if this was its last
  // reference its samples are freed without keeping readers waiting.
  CurrentsSlot().swap(grid);
}

void ParseRuleMatches(const Json& v) {
  RuleMatchTable& table = RuleMatches();
  // Cleared before the type check, so a document that is not an array leaves the table empty
  // instead of keeping old matches.
  table.clear();
  if (!v.is_array()) return;
  for (const Json& element : v) {
    int32_t id = 0;
    const Json* idValue = FindMember(element, "id");
    const Json* ships = FindMember(element, "ships");
    if (!idValue || !ReadNonNegativeInt32(*idValue, &id) || !ships || !ships->is_array()) continue;
    std::vector<int32_t> mmsis;
    for (const Json& member : *ships) {
      int32_t mmsi = 0;
      if (ReadMmsiMember(member, &mmsi)) mmsis.push_back(mmsi);
    }
    // A rule without a usable ship gets no entry. If an id repeats, the later non-empty list
    // replaces the earlier one.
    if (!mmsis.empty()) table[id] = std::move(mmsis);
  }
}

Color ParseGroupColour(const std::string& text) {
  // The halving rounds down, so six or seven characters pass and a seventh is ignored. "FF8000"
  // gives 255, 128, 0.
  if (text.size() / 2 != 3) return Color{};
  uint8_t bytes[3];
  for (size_t i = 0; i < 3; ++i) bytes[i] = uint8_t(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
  return Color{bytes[0], bytes[1], bytes[2], 255};
}

void ParseShipGroups(const Json& v) {
  std::vector<ShipGroup>& groups = ShipGroupList();
  groups.clear();
  if (!v.is_array()) return;
  for (const Json& element : v) {
    const Json* name = FindMember(element, "group");
    const Json* colour = FindMember(element, "color");
    const Json* data = FindMember(element, "data");
    if (!name || !name->is_string() || !colour || !colour->is_string() || !data || !data->is_array()) continue;
    ShipGroup group;
    group.group = name->get<std::string>();
    group.color = ParseGroupColour(colour->get<std::string>());
    for (const Json& member : *data) {
      int32_t mmsi = 0;
      const Json* mmsiValue = FindMember(member, "mmsi");
      const Json* shipName = FindMember(member, "name");
      // A member needs both a valid number and a name text; otherwise just that member is dropped.
      if (!mmsiValue || !ReadNonNegativeInt32(*mmsiValue, &mmsi) || !shipName || !shipName->is_string()) continue;
      group.ships.push_back(TargetShip{mmsi, shipName->get<std::string>()});
    }
    // The group is kept even when no member was usable, so its name and colour remain available.
    groups.push_back(std::move(group));
  }
}

void ParseTidalCurrents(const Json& v) {
  auto grid = std::make_shared<TidalCurrentGrid>();
  grid->time = TidalCurrents()->time;  // kept when the document gives no time
  const Json* time = FindMember(v, "time");
  const Json* data = FindMember(v, "data");
  // Samples are read only along with a time text. Without one, an empty grid is published under
  // the previous time.
  if (time && time->is_string()) {
    grid->time = time->get<std::string>();
    if (data && data->is_array()) {
      for (const Json& element : *data) {
        const Json* lon = FindMember(element, "lon");
        const Json* lat = FindMember(element, "lat");
        const Json* cv = FindMember(element, "cv");
        const Json* cd = FindMember(element, "cd");
        if (!lon || !lat || !cv || !cd || !lon->is_number() || !lat->is_number() || !cv->is_number() ||
            !cd->is_number())
          continue;
        grid->samples.push_back(
            CurrentSample{lon->get<double>(), lat->get<double>(), cv->get<double>(), cd->get<double>()});
      }
    }
  }
  SetTidalCurrents(std::move(grid));
}

}  // namespace Vantir
