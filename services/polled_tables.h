// Three polled documents as process-wide tables: the ships each alert rule matches (rule-engine
// service), the ship groups with their colours and the tidal-current grid of the current hour
// (focused-ship service), with the parsers that replace them from an accepted reply.
//
// Threads: RuleMatches and ShipGroupList belong to the user-interface thread. TidalCurrents is
// replaced on that thread and read by the tide layer on the render thread: it is published as an
// immutable snapshot, swapped under a small mutex, so a reader copies a pointer and never sees a
// half-built grid.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/value_types.h"

namespace Vantir {

using Json = nlohmann::json;

// A ship reference: the row of ship lists, an entry of the followed ships and a ship-group member.
struct TargetShip {
  int32_t Mmsi = 0;
  std::string Name;  // UTF-8; may be empty
};

struct ShipGroup {
  std::string group;
  Color color;  // (0, 0, 0, 0) when the document gave no usable colour
  std::vector<TargetShip> ships;
};

struct CurrentSample {
  double lon = 0, lat = 0, cv = 0, cd = 0;
};

struct TidalCurrentGrid {
  std::string time;
  std::vector<CurrentSample> samples;
};

using RuleMatchTable = std::unordered_map<int32_t, std::vector<int32_t>>;

RuleMatchTable& RuleMatches();
std::vector<ShipGroup>& ShipGroupList();

// The current grid (never null); safe from any thread.
std::shared_ptr<const TidalCurrentGrid> TidalCurrents();
void SetTidalCurrents(std::shared_ptr<const TidalCurrentGrid> grid);

void ParseRuleMatches(const Json& v);
void ParseShipGroups(const Json& v);
void ParseTidalCurrents(const Json& v);

// A colour text read as hexadecimal pairs: exactly three bytes give an opaque colour, anything else
// (0, 0, 0, 0).
Color ParseGroupColour(const std::string& text);

}  // namespace Vantir
