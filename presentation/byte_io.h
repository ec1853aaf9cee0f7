// Little-endian byte helpers shared by the presentation library's record writers. Records are
// read from a stream with ReadInt32 and ReadBlock (foundation/reader.h), in memory with ByteCursor.
#pragma once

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

}  // namespace Vantir::PslBytes
