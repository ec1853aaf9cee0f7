// The frame every benchmark draws into: a full-HD screen, the size the program is measured at.
#pragma once

#include <cstdint>

namespace Vantir::Bench {

inline constexpr int32_t kFrameWidth = 1920;
inline constexpr int32_t kFrameHeight = 1080;

}  // namespace Vantir::Bench
