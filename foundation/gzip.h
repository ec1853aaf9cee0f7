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

}  // namespace Vantir
