// Tolerant readers of one member of a JSON object, used for view properties and settings
// documents: strings, numbers and booleans are read as integers or flags; anything else, a missing
// key or a value that is not an object gives 0 / false and "not found". Never throw.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Vantir {

int64_t JsonMemberAsInt(const nlohmann::json& object, std::string_view key, bool* found = nullptr);
bool JsonMemberAsBool(const nlohmann::json& object, std::string_view key, bool* found = nullptr);

}  // namespace Vantir
