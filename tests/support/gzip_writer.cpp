// Compressed fixture writer over zlib's deflate.
#include "tests/support/gzip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace Vantir::TestSupport {

// Compresses the whole payload with a single deflate call into a buffer sized beforehand, and
// throws when zlib cannot start or finish.
std::vector<uint8_t> Compress(const std::string& payload, DeflateWrapper wrapper) {
  // zlib takes the wrapper from the window bits: 15 is a zlib stream, 31 gzip, -15 raw deflate.
  const int bits = wrapper == DeflateWrapper::kGzip ? 15 + 16 : wrapper == DeflateWrapper::kZlib ? 15 : -15;
  z_stream zs = {};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // The bound depends on the wrapper, so it is asked for after deflateInit2.
  std::vector<uint8_t> out(deflateBound(&zs, payload.size()) + 64);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
  zs.avail_in = static_cast<uInt>(payload.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace Vantir::TestSupport
