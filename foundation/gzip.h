// Decompression of one gzip member held in memory (zlib inflate, gzip wrapper only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantir {

// Largest output GunzipBuffer produces unless the caller says otherwise.
inline constexpr size_t kGunzipDefaultMaxOutput = size_t{256} << 20;

// Inflates the gzip member in data[0, length) into `out`, starting at out[0] (what the vector held
// is overwritten). Returns the number of decompressed bytes, which stand at the start of `out` (the
// vector may be longer); 0 for an empty payload and on any failure: not a gzip member (zlib and
// raw deflate streams are refused), damaged or cut-short data, a bad CRC-32 or length trailer, or
// output that would exceed `maxOutput` bytes (capped at INT32_MAX). The vector grows
// geometrically, never beyond `maxOutput`. Bytes after the end of the member are ignored.
int32_t GunzipBuffer(const uint8_t* data, int32_t length, std::vector<uint8_t>& out,
                     size_t maxOutput = kGunzipDefaultMaxOutput);

// The output limit for a member of `compressedBytes` whose real content deflates by at most `ratio`
// (at least 1), and never beyond `ceiling`. Deflate can pack a thousand bytes into one, so without
// the ratio a reply of some kilobytes could be inflated to the ceiling; with it the output stays a
// known multiple of what was received.
inline size_t GunzipLimit(size_t compressedBytes, size_t ratio, size_t ceiling) {
  return compressedBytes > ceiling / ratio ? ceiling : compressedBytes * ratio;
}

}  // namespace Vantir
