// Bounded printf-style formatting into a caller's fixed character array, in the "C" conventions of
// snprintf. The text never runs past the array: a text that does not fit is cut and terminated,
// and the call reports false.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace Vantir {

namespace detail {
// printf-checked forwarder so that the compiler still checks argument types where it can.
__attribute__((format(printf, 3, 4))) inline int BoundedPrintf(char* buf, size_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  return n;
}
}  // namespace detail

// Formats into the whole array (size includes the terminator). True when the full text fitted;
// false when it was cut or the format failed (the array then holds the cut text, or "").
template <size_t N, typename... Args>
bool FormatToFixedBuffer(char (&buf)[N], const char* fmt, Args... args) {
  static_assert(N > 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  const int n = detail::BoundedPrintf(buf, N, fmt, args...);
#pragma GCC diagnostic pop
  if (n < 0) {
    buf[0] = '\0';
    return false;
  }
  return static_cast<size_t>(n) < N;
}

// The 16-character instance used for short numbers (tile coordinates, name suffixes).
template <typename... Args>
bool FormatToBuffer16(char (&buf)[16], const char* fmt, Args... args) {
  return FormatToFixedBuffer(buf, fmt, args...);
}

}  // namespace Vantir
