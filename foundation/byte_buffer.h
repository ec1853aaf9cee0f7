// Appenders with which the engine's binary writers build records in a growable byte vector.
// Integers are little-endian; text is a "short string": a 16-bit little-endian byte count followed
// by that many UTF-8 bytes, no terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantir {

// Most bytes a short string can hold.
inline constexpr size_t kMaxShortStringBytes = 65535;

// Appends the 4 bytes of `v`, least significant first. Returns 4.
size_t AppendInt32(int32_t v, std::vector<uint8_t>& out);
// Appends the 8 bytes of `v`, least significant first. Returns 8.
size_t AppendInt64(int64_t v, std::vector<uint8_t>& out);

// Appends `s` as a short string and returns the bytes appended (count + 2). A text longer than
// 65535 bytes is cut at the last UTF-8 character boundary that fits, so that the count always
// matches the bytes that follow it and the record stays readable.
size_t AppendShortString(std::string_view s, std::vector<uint8_t>& out);

// Length of the longest prefix of `s` of at most `limit` bytes that does not split a UTF-8
// character.
size_t Utf8PrefixLength(std::string_view s, size_t limit);

}  // namespace Vantir
