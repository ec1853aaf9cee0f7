// The pilot-plan document: one plan space with its planned ship movements, read from the JSON
// value that the pilot-plan Redis server keeps under the channel's key.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/value_types.h"

namespace Vantir {

// One planned ship movement. Plain value type.
class PilotItem {
 public:
  // Resets every field, then reads the keys of a JSON object. A key that is missing or of another
  // JSON type (or an integer outside the int32 range for "mmsi" and "imo") keeps its default.
  // False when the value is not an object.
  bool FromJson(const nlohmann::json& value);
  // True when any field differs; the three dimensions count as equal within 1e-6.
  bool NotEquals(const PilotItem& other) const;

  int32_t mmsi = INT_MAX;  // INT_MAX: none
  std::string nameEN;
  std::string nameZH;
  std::string callSign;
  int32_t imo = INT_MAX;  // INT_MAX: none
  std::string country;
  float length = 0;
  float width = 0;
  float draft = 0;
  int64_t planTime = 0;  // seconds since 1970
  std::string dynamic;
  std::string startPos;
  std::string endPos;
  std::vector<std::string> pilots;
  std::string remarks;
};

// One plan document with the set of its MMSIs. Plain value type.
class PilotPlanSpace {
 public:
  // Resets to the empty document, then reads a JSON object; items that are not objects, or that
  // hold no key of an item, are skipped. False (and the empty document) when the value is not an
  // object.
  bool FromJson(const nlohmann::json& value);

  std::string formatVersion = "1.1";
  std::string spaceName;
  int64_t lastTime = 0;
  Color defaultColor;  // all zero unless the document gives a valid colour
  std::vector<PilotItem> items;
  std::unordered_set<int32_t> mmsis;
};

}  // namespace Vantir
