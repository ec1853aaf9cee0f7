// The vector paths of the pixel code: what the build has, what the processor adds, and the one
// taken.
#include "render/stamps/pixel_paths.h"

#include <algorithm>

namespace Vantir {

namespace {

PixelPath Widest() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PixelPath::kVector256;
#endif
#if defined(__SSE2__)
  return PixelPath::kVector128;
#else
  return PixelPath::kScalar;
#endif
}

}  // namespace

namespace detail {

constinit std::atomic<uint8_t> currentPixelPath{kUnchosen};

PixelPath ChoosePixelPath() {
  uint8_t unchosen = kUnchosen;
  // A path a test chose meanwhile stays.
  currentPixelPath.compare_exchange_strong(unchosen, uint8_t(WidestPixelPath()), std::memory_order_relaxed);
  return PixelPath(currentPixelPath.load(std::memory_order_relaxed));
}

}  // namespace detail

PixelPath WidestPixelPath() {
  static const PixelPath widest = Widest();
  return widest;
}

PixelPath LimitPixelPath(PixelPath widest) {
  const PixelPath path = std::min(widest, WidestPixelPath());
  detail::currentPixelPath.store(uint8_t(path), std::memory_order_relaxed);
  return path;
}

}  // namespace Vantir
