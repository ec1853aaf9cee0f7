// The ship search history: the ships the operator picked from search results, newest first, at
// most twenty, and its stored form (compact JSON text under the settings key "SearchHistory").
// User-interface thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Vantir {

namespace OP {

// One ship search result or history entry. An item is valid when it has an MMSI and a name.
struct SearchItem {
  int32_t mmsi = INT_MAX;  // INT_MAX: none
  std::string name;        // UTF-8
  int32_t imo = INT_MAX;   // INT_MAX: none
  std::string callSign;

  bool IsValid() const { return mmsi != INT_MAX && !name.empty(); }
  bool operator==(const SearchItem&) const = default;
};

}  // namespace OP

using SearchHistory = std::vector<OP::SearchItem>;

inline constexpr const char* kSearchHistoryKey = "SearchHistory";
inline constexpr size_t kSearchHistoryLimit = 20;

// The one rule for an MMSI or IMO number read from a search reply or from the stored history: a
// JSON number whose value is a whole number from 0 to INT32_MAX. A negative, fractional or larger
// number, or anything that is not a number, is not a ship id (false, `id` untouched), so that an
// entry the search accepts is never one the stored history refuses at the next start. Zero is a
// ship id here: it is AIS's "not available" for an IMO number, which the search gives for every
// ship without one, and refusing it would end the reading of the search rows there.
bool ReadShipId(const nlohmann::json& value, int32_t* id);

// Puts a valid item at the front, removing an earlier entry of the same MMSI and name and, when
// the list is full, the oldest entry. False, changing nothing, for an invalid item.
bool AddSearchHistory(SearchHistory& history, const OP::SearchItem& item);

// The stored form: a compact JSON array of {"callsgn", "imo", "mmsi", "name"} objects in list
// order, non-ASCII text as UTF-8. Bytes of a name that are not UTF-8 become U+FFFD.
std::string SearchHistoryToJson(const SearchHistory& history);

// Replaces the history with the entries of a stored text. Elements whose "mmsi" or "imo" is not a
// ship id (ReadShipId), or whose "name" or "callsgn" is not a string, are skipped; malformed text
// leaves the history empty.
void SearchHistoryFromJson(SearchHistory& history, const std::string& text);

}  // namespace Vantir
