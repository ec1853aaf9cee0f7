// Ship search history: insertion rule and stored form.
#include "app/search_history.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace Vantir {

namespace {

bool ReadId(const nlohmann::json& element, const char* key, int32_t* out) {
  auto it = element.find(key);
  return it != element.end() && ReadShipId(*it, out);
}

bool ReadText(const nlohmann::json& element, const char* key, std::string* out) {
  auto it = element.find(key);
  if (it == element.end() || !it->is_string()) return false;
  *out = it->get<std::string>();
  return true;
}

bool ReadEntry(const nlohmann::json& element, OP::SearchItem* item) {
  return element.is_object() && ReadId(element, "mmsi", &item->mmsi) && ReadId(element, "imo", &item->imo) &&
         ReadText(element, "name", &item->name) && ReadText(element, "callsgn", &item->callSign);
}

}  // namespace

bool ReadShipId(const nlohmann::json& value, int32_t* id) {
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(INT32_MAX)) return false;
    *id = static_cast<int32_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const int64_t v = value.get<int64_t>();
    if (v < 0 || v > INT32_MAX) return false;
    *id = static_cast<int32_t>(v);
    return true;
  }
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  if (!(d >= 0 && d <= INT32_MAX) || d != std::floor(d)) return false;
  *id = static_cast<int32_t>(d);
  return true;
}

bool AddSearchHistory(SearchHistory& history, const OP::SearchItem& item) {
  if (!item.IsValid()) return false;
  auto same = std::find_if(history.begin(), history.end(), [&](const OP::SearchItem& entry) {
    return entry.mmsi == item.mmsi && entry.name == item.name;
  });
  if (same != history.end()) history.erase(same);
  if (history.size() >= kSearchHistoryLimit) history.pop_back();
  history.insert(history.begin(), item);
  return true;
}

std::string SearchHistoryToJson(const SearchHistory& history) {
  try {
    nlohmann::json list = nlohmann::json::array();
    for (const OP::SearchItem& entry : history) {
      // nlohmann's objects keep their keys sorted, which gives the stored key order.
      list.push_back({{"mmsi", entry.mmsi}, {"name", entry.name}, {"imo", entry.imo}, {"callsgn", entry.callSign}});
    }
    // A name from a server that is not valid UTF-8 must not cost the whole history.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception&) {
    return std::string();
  }
}

void SearchHistoryFromJson(SearchHistory& history, const std::string& text) {
  history.clear();
  nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
  if (!stored.is_array()) return;
  // Oldest first, so that the newest ends at the front and duplicates and the limit apply.
  for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
    OP::SearchItem item;
    if (ReadEntry(*it, &item)) AddSearchHistory(history, item);
  }
}

}  // namespace Vantir
