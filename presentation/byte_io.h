// Little-endian byte helpers shared by the presentation library's record writers, and the
// readers of whole records from a stream. Records in memory are read with ByteCursor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_buffer.h"
#include "foundation/byte_cursor.h"
#include "foundation/reader.h"

namespace Vantir::PslBytes {

inline void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutI16(std::vector<uint8_t>& out, int16_t v) { PutU16(out, static_cast<uint16_t>(v)); }
inline void PutI32(std::vector<uint8_t>& out, int32_t v) { AppendInt32(v, out); }
// Texts longer than 65535 bytes cannot be framed; they are cut at the last whole UTF-8 character.
inline void PutShortString(std::vector<uint8_t>& out, const std::string& s) { AppendShortString(s, out); }

// Reads exactly 4 bytes as a little-endian int32.
inline bool ReadI32(IReader& reader, int32_t& v) {
  uint8_t b[4];
  return reader.Read(b, 4) == 4 && ByteCursor(b).I32(v);
}

// Reads exactly `length` bytes into `out`. The buffer grows with the bytes that really arrive, so a
// damaged length field cannot make it allocate more than the source holds (plus one chunk).
inline bool ReadBlock(IReader& reader, int32_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (length < 0) return false;
  constexpr int32_t kChunk = 1 << 16;
  size_t want = static_cast<size_t>(length);
  while (out.size() < want) {
    int32_t step = static_cast<int32_t>(std::min<size_t>(kChunk, want - out.size()));
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(step));
    int32_t got = reader.Read(out.data() + at, step);
    if (got != step) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace Vantir::PslBytes
