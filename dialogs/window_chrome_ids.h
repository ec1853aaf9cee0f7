// View ids of the window chrome in the root window's pack, shared by the views that anchor to
// one another: the main toolbar, the application title bar, the side shelf and the status bar.
// The ids are the shell's places (app/root_parts.h); the chrome's code names them here.
#pragma once

#include <cstdint>

#include "app/root_parts.h"

namespace Vantir::UI {

using Vantir::kSideShelfId;
using Vantir::kStatusBarId;
inline constexpr int32_t kToolbarId = kMainToolbarId;
inline constexpr int32_t kAppTitleId = kTitleBarId;

}  // namespace Vantir::UI
