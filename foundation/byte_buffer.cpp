// Little-endian integer and short-string appenders for the binary record writers.
#include "foundation/byte_buffer.h"

namespace Vantir {

size_t AppendInt32(int32_t v, std::vector<uint8_t>& out) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                            static_cast<uint8_t>(u >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
  return 4;
}

size_t AppendInt64(int64_t v, std::vector<uint8_t>& out) {
  const uint64_t u = static_cast<uint64_t>(v);
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
  return 8;
}

size_t Utf8PrefixLength(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s.size();
  // s[limit] is the first byte left out; when it continues a character (10xxxxxx), step back to
  // that character's lead byte. A character has at most three continuation bytes: text that is not
  // UTF-8 is simply cut at the limit.
  auto continues = [&](size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
  size_t n = limit;
  for (int back = 0; back < 3 && n > 0 && continues(n); ++back) --n;
  return continues(n) ? limit : n;
}

size_t AppendShortString(std::string_view s, std::vector<uint8_t>& out) {
  const size_t n = Utf8PrefixLength(s, kMaxShortStringBytes);
  out.push_back(static_cast<uint8_t>(n));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.insert(out.end(), s.begin(), s.begin() + n);
  return n + 2;
}

}  // namespace Vantir
