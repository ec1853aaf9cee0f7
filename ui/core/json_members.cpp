// JsonMemberAsInt and JsonMemberAsBool.
#include "ui/core/json_members.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace Vantir {

namespace {

// The result points into the object, so it is valid only while that member stays in place. A value
// that is not an object is turned away before find.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Leading decimal digits after optional white space and sign; no digits gives 0. Saturates.
int64_t LeadingInteger(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    const int digit = s[i] - '0';
    // Tested before multiplying, because signed overflow is undefined. With v at
    // 922337203685477580 a digit 7 still fits, while 8 saturates. As v stays within kMax, the
    // negation at the end cannot overflow.
    if (v > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
    v = v * 10 + digit;
  }
  return negative ? -v : v;
}

// Casting NaN or a value outside the range is undefined, so both are handled first. The cast drops
// the fraction: 2.9 gives 2 and -2.9 gives -2.
int64_t TruncateToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

}  // namespace

int64_t JsonMemberAsInt(const nlohmann::json& object, std::string_view key, bool* found) {
  // Stays false until a readable type has been converted, so a stored 0 can be told from a missing
  // key.
  if (found) *found = false;
  const nlohmann::json* m = Member(object, key);
  if (!m) return 0;
  int64_t v = 0;
  switch (m->type()) {
    case nlohmann::json::value_t::string: v = LeadingInteger(m->get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::number_integer: v = m->get<int64_t>(); break;
    // The parser stores non-negative integers as unsigned, so ordinary positive numbers come this
    // way; those above the signed range are held at its top.
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t u = m->get<uint64_t>();
      v = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(u);
      break;
    }
    case nlohmann::json::value_t::number_float: v = TruncateToInt64(m->get<double>()); break;
    case nlohmann::json::value_t::boolean: v = m->get<bool>() ? 1 : 0; break;
    default: return 0;
  }
  if (found) *found = true;
  return v;
}

bool JsonMemberAsBool(const nlohmann::json& object, std::string_view key, bool* found) {
  if (found) *found = false;
  const nlohmann::json* m = Member(object, key);
  if (!m) return false;
  bool v = false;
  switch (m->type()) {
    // Text is not interpreted: "0" and "false" read as true because they are not empty.
    case nlohmann::json::value_t::string: v = !m->get_ref<const std::string&>().empty(); break;
    case nlohmann::json::value_t::number_integer: v = m->get<int64_t>() != 0; break;
    case nlohmann::json::value_t::number_unsigned: v = m->get<uint64_t>() != 0; break;
    // Written as a negation so that NaN, for which the comparison fails, reads as true.
    case nlohmann::json::value_t::number_float: v = !(std::fabs(m->get<double>()) <= 1e-6); break;
    case nlohmann::json::value_t::boolean: v = m->get<bool>(); break;
    default: return false;
  }
  if (found) *found = true;
  return v;
}

}  // namespace Vantir
