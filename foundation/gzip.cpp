// gzip member decompression over zlib.
#include "foundation/gzip.h"

#include <zlib.h>

#include <algorithm>

namespace Vantir {

int32_t GunzipBuffer(const uint8_t* data, int32_t length, std::vector<uint8_t>& out, size_t maxOutput) {
  if (!data || length <= 0) return 0;
  maxOutput = std::min<size_t>(maxOutput, INT32_MAX);
  if (maxOutput == 0) return 0;

  z_stream zs = {};
  // 15 window bits + 16: gzip wrapper only, 32 KB window.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return 0;
  if (out.empty()) out.resize(std::min<size_t>(1024, maxOutput));
  if (out.size() > maxOutput) out.resize(maxOutput);

  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(length);
  size_t written = 0;
  bool ok = false;
  while (true) {
    if (written == out.size()) {
      if (out.size() >= maxOutput) break;  // the output would exceed the caller's limit
      out.resize(std::min(maxOutput, out.size() * 2));
    }
    const size_t room = std::min<size_t>(out.size() - written, UINT32_MAX);
    zs.next_out = out.data() + written;
    zs.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&zs, zs.avail_in ? Z_NO_FLUSH : Z_FINISH);
    written += room - zs.avail_out;
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    // Z_BUF_ERROR with output room left means the input ended inside the member.
    if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)) continue;
    break;
  }
  inflateEnd(&zs);
  return ok ? static_cast<int32_t>(written) : 0;
}

}  // namespace Vantir
