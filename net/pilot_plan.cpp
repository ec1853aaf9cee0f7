// Reading the pilot-plan document from its JSON form, and comparing items.
#include "net/pilot_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Vantir {
namespace {

using json = nlohmann::json;

void ReadText(const json& object, const char* key, std::string& field) {
  const auto it = object.find(key);
  if (it != object.end() && it->is_string()) field = it->get<std::string>();
}

void ReadInt64(const json& object, const char* key, int64_t& field) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return;
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) field = static_cast<int64_t>(v);
  } else {
    field = it->get<int64_t>();
  }
}

// Identifiers outside the int32 range are not identifiers of anything: the field keeps its default.
void ReadInt32(const json& object, const char* key, int32_t& field) {
  int64_t v = static_cast<int64_t>(INT64_MIN);
  ReadInt64(object, key, v);
  if (v >= INT32_MIN && v <= INT32_MAX) field = static_cast<int32_t>(v);
}

// A number beyond the float range counts as absent: as infinity the item would never equal itself
// and every refresh would look like a change of plan.
void ReadFloat(const json& object, const char* key, float& field) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return;
  const double v = it->get<double>();
  if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) field = static_cast<float>(v);
}

// The low 8 bits of an integer, whatever its sign.
uint8_t LowByte(const json& v) {
  return v.is_number_unsigned() ? static_cast<uint8_t>(v.get<uint64_t>() & 0xFF)
                                : static_cast<uint8_t>(static_cast<uint64_t>(v.get<int64_t>()) & 0xFF);
}

Color ReadColor(const json& array) {
  if (array.size() != 3 && array.size() != 4) return Color::Zero();
  for (size_t i = 0; i < 3; ++i) {
    if (!array[i].is_number_integer()) return Color::Zero();
  }
  uint8_t alpha = 255;
  if (array.size() == 4) {
    const json& a = array[3];
    if (!a.is_number_integer() || (!a.is_number_unsigned() && a.get<int64_t>() < 0)) return Color::Zero();
    alpha = LowByte(a);
  }
  return Color::FromRgba(LowByte(array[0]), LowByte(array[1]), LowByte(array[2]), alpha);
}

// Whether an "items" element holds at least one key of an item (whatever its value). One that holds
// none ("{}", or only keys of its own) is no planned movement: as an item it would cost some four
// hundred bytes for its two or three.
bool HoldsItemKey(const json& value) {
  if (!value.is_object()) return false;
  for (const char* key : {"mmsi", "nameEN", "nameZH", "callSign", "imo", "country", "length", "width", "draft",
                          "planTime", "dynamic", "startPos", "endPos", "pilots", "remarks"})
    if (value.contains(key)) return true;
  return false;
}

bool IsString(const json& value) { return value.is_string(); }

bool DimensionEqual(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= 1e-6; }

}  // namespace

bool PilotItem::FromJson(const json& value) {
  *this = PilotItem();
  if (!value.is_object()) return false;
  try {
    ReadInt32(value, "mmsi", mmsi);
    ReadText(value, "nameEN", nameEN);
    ReadText(value, "nameZH", nameZH);
    ReadText(value, "callSign", callSign);
    ReadInt32(value, "imo", imo);
    ReadText(value, "country", country);
    ReadFloat(value, "length", length);
    ReadFloat(value, "width", width);
    ReadFloat(value, "draft", draft);
    ReadInt64(value, "planTime", planTime);
    ReadText(value, "dynamic", dynamic);
    ReadText(value, "startPos", startPos);
    ReadText(value, "endPos", endPos);
    const auto names = value.find("pilots");
    if (names != value.end() && names->is_array()) {
      // Room for exactly the names: a list grown by doubling would hold up to three times their
      // strings while it moves, some ninety bytes for the three of an empty name in the text.
      pilots.reserve(static_cast<size_t>(std::count_if(names->begin(), names->end(), IsString)));
      for (const json& name : *names) {
        if (name.is_string()) pilots.push_back(name.get<std::string>());
      }
    }
    ReadText(value, "remarks", remarks);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool PilotItem::NotEquals(const PilotItem& other) const {
  return mmsi != other.mmsi || nameEN != other.nameEN || nameZH != other.nameZH || callSign != other.callSign ||
         imo != other.imo || country != other.country || !DimensionEqual(length, other.length) ||
         !DimensionEqual(width, other.width) || !DimensionEqual(draft, other.draft) || planTime != other.planTime ||
         dynamic != other.dynamic || startPos != other.startPos || endPos != other.endPos || pilots != other.pilots ||
         remarks != other.remarks;
}

bool PilotPlanSpace::FromJson(const json& value) {
  *this = PilotPlanSpace();
  if (!value.is_object()) return false;
  try {
    ReadText(value, "formatVersion", formatVersion);
    ReadText(value, "spaceName", spaceName);
    ReadInt64(value, "lastTime", lastTime);
    const auto color = value.find("defaultColor");
    if (color != value.end() && color->is_array()) defaultColor = ReadColor(*color);
    const auto list = value.find("items");
    if (list != value.end() && list->is_array()) {
      items.reserve(static_cast<size_t>(std::count_if(list->begin(), list->end(), HoldsItemKey)));
      for (const json& element : *list) {
        PilotItem item;
        if (!HoldsItemKey(element) || !item.FromJson(element)) continue;
        mmsis.insert(item.mmsi);
        items.push_back(std::move(item));
      }
    }
  } catch (const std::exception&) {
    *this = PilotPlanSpace();
    return false;
  }
  return true;
}

}  // namespace Vantir
