// Ship search history: insertion rule and stored form.
#include "app/search_history.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Vantir {

namespace {

// A stored number that fits an MMSI or IMO field: a whole, non-negative JSON number within int32.
bool ReadId(const nlohmann::json& element, const char* key, int32_t* out) {
  auto it = element.find(key);
  if (it == element.end() || !it->is_number_unsigned()) return false;
  const uint64_t value = it->get<uint64_t>();
  if (value > static_cast<uint64_t>(INT32_MAX)) return false;
  *out = static_cast<int32_t>(value);
  return true;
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
