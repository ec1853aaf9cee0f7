// Which vector path the pixel code takes: one pixel at a time, 128-bit vectors (SSE2) or 256-bit
// vectors (AVX2). A path is there when the build's target has its instruction set, and the 256-bit
// one also only where the processor has AVX2 (asked once); every path paints the same bytes, so
// the pixel code takes the widest there is. A test may narrow the paths, to run each of them on the
// same marks and compare the pixels.
//
// Any thread may read the path; narrowing it while pixels are painted leaves each painting to one
// path or the other.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vantir {

enum class PixelPath : uint8_t { kScalar = 0, kVector128 = 1, kVector256 = 2 };

// The widest path this build and this processor have.
PixelPath WidestPixelPath();
// The path pixel code takes now.
inline PixelPath CurrentPixelPath();
// Takes at most `widest` from now on (the widest there is when that is wider); returns the path
// taken.
PixelPath LimitPixelPath(PixelPath widest);

namespace detail {
// The path taken, kept as a byte: read on every paint, so it is one relaxed load. kUnchosen until
// the first read chooses the widest.
inline constexpr uint8_t kUnchosen = 0xFF;
extern constinit std::atomic<uint8_t> currentPixelPath;
PixelPath ChoosePixelPath();
}  // namespace detail

inline PixelPath CurrentPixelPath() {
  const uint8_t path = detail::currentPixelPath.load(std::memory_order_relaxed);
  return path != detail::kUnchosen ? PixelPath(path) : detail::ChoosePixelPath();
}

}  // namespace Vantir
