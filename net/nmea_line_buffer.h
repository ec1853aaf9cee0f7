// Cuts a received NMEA byte stream into CR LF ended lines. A CR at the end of one block pairs with an
// LF at the start of the next. Used on the network I/O thread by the Wi-Fi feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Vantir {

class NmeaLineBuffer {
 public:
  static constexpr size_t kMaxPending = 1024;

  // Appends a block and hands every completed line (CR LF included) to `onLine`, in order. Returns
  // false when more than kMaxPending bytes remain without a line end: the stream is not NMEA and the
  // caller drops the connection.
  bool Append(const uint8_t* data, size_t size, const std::function<void(const char* line, int length)>& onLine);
  void Clear() { pending_.clear(); }
  size_t Pending() const { return pending_.size(); }

 private:
  std::vector<char> pending_;
};

}  // namespace Vantir
