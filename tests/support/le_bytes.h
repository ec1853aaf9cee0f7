// Little-endian byte building for the fixture writers of the chart data formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Vantir::TestSupport {

// Appends integers, doubles, text and raw bytes to one growing vector, splitting numbers by shifts
// so that the result does not depend on the host's byte order. Appending calls return the object
// and can be chained. The patch calls overwrite four bytes already there, so a length or offset
// can be reserved first and filled in once it is known.
struct LeBytes {
  std::vector<uint8_t> bytes;

  size_t Size() const { return bytes.size(); }
  LeBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  LeBytes& U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
    return *this;
  }
  LeBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  LeBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  LeBytes& F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
    return *this;
  }
  // The source must not lie inside this object's own vector, since insert may not read from the
  // container it changes.
  LeBytes& Raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  LeBytes& Raw(const std::vector<uint8_t>& v) { return Raw(v.data(), v.size()); }
  LeBytes& Text(const std::string& s) {
    // The prefix has 16 bits, so text must be at most 65535 bytes for the length to match.
    U16(static_cast<uint16_t>(s.size()));
    return Raw(s.data(), s.size());
  }
  LeBytes& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // Does not grow the vector: at + 4 must not exceed Size().
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void PatchI32(size_t at, int32_t v) { PatchU32(at, static_cast<uint32_t>(v)); }
};

// Writes bytes to a file; false when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace Vantir::TestSupport
