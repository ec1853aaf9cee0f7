// Small readers of nlohmann-json values shared by the service documents: the "non-negative integer"
// test and its int32 form, and the member lookup that tolerates any value.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace Vantir {

using Json = nlohmann::json;

// True for an integer JSON number that is at least 0 (parsed or constructed).
inline bool IsNonNegativeInteger(const Json& v) {
  if (v.is_number_unsigned()) return true;
  return v.is_number_integer() && v.get<int64_t>() >= 0;
}

// A non-negative integer that fits int32 (ids, versions); false leaves `out` alone.
inline bool ReadNonNegativeInt32(const Json& v, int32_t* out) {
  if (!IsNonNegativeInteger(v)) return false;
  const uint64_t n = v.is_number_unsigned() ? v.get<uint64_t>() : uint64_t(v.get<int64_t>());
  if (n > uint64_t(std::numeric_limits<int32_t>::max())) return false;
  *out = int32_t(n);
  return true;
}

// The member `key` of an object, or null when `v` is not an object or lacks it.
inline const Json* FindMember(const Json& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

// Compact JSON text: no spaces, non-ASCII text as raw UTF-8; invalid UTF-8 is replaced rather than
// thrown about.
inline std::string CompactJsonText(const Json& v) {
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Vantir
