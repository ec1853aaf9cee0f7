// NMEA line cutting.
#include "net/nmea_line_buffer.h"

namespace Vantir {

bool NmeaLineBuffer::Append(const uint8_t* data, size_t size,
                            const std::function<void(const char* line, int length)>& onLine) {
  const size_t before = pending_.size();
  pending_.insert(pending_.end(), data, data + size);
  if (pending_.size() < 2) return true;
  size_t lineStart = 0;
  // Start one byte early so that a CR ending the previous block pairs with an LF starting this one.
  for (size_t i = before > 0 ? before - 1 : 0; i + 1 < pending_.size(); ++i) {
    if (pending_[i] == '\r' && pending_[i + 1] == '\n') {
      onLine(pending_.data() + lineStart, int(i + 2 - lineStart));
      lineStart = i + 2;
      ++i;
    }
  }
  if (lineStart > 0) pending_.erase(pending_.begin(), pending_.begin() + long(lineStart));
  return pending_.size() <= kMaxPending;
}

}  // namespace Vantir
