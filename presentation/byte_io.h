// Little-endian byte helpers shared by the presentation library's record readers and writers.
// The cursor never reads past the end it was given: every getter answers false instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_buffer.h"
#include "foundation/reader.h"

namespace Vantir::PslBytes {

struct Cursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  size_t Left() const { return pos <= size ? size - pos : 0; }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = data[pos++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool I32(int32_t& v) {
    if (Left() < 4) return false;
    uint32_t u = uint32_t{data[pos]} | (uint32_t{data[pos + 1]} << 8) | (uint32_t{data[pos + 2]} << 16) |
                 (uint32_t{data[pos + 3]} << 24);
    v = static_cast<int32_t>(u);
    pos += 4;
    return true;
  }
  bool Text(size_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return true;
  }
  // A uint16 byte count followed by that many bytes.
  bool ShortString(std::string& out) {
    uint16_t n;
    return U16(n) && Text(n, out);
  }
};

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
  if (reader.Read(b, 4) != 4) return false;
  v = static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24));
  return true;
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
