// View ids of the window chrome in the root window's pack, shared by the views that anchor to
// one another: the main toolbar, the application title bar, the side shelf and the status bar.
#pragma once

#include <cstdint>

namespace Vantir::UI {

inline constexpr int32_t kToolbarId = 1;
inline constexpr int32_t kSideShelfId = 201;
inline constexpr int32_t kAppTitleId = 312;
inline constexpr int32_t kStatusBarId = 314;

}  // namespace Vantir::UI
