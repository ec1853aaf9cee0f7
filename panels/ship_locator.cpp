// The once-a-second locate attempts of a picked ship.
#include "panels/ship_locator.h"

#include <climits>

#include "app/app_facade.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_view.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

// Each call makes at most one try at centring the chart, counting failures in the caller's counter
// until success or the limit ends the search.
ShipLocator::Step ShipLocator::Tick(uiView* view) {
  if (done_) return Step::kIdle;
  uiWindow* window = view ? view->GetWindow() : nullptr;
  if (GetFocusedShip() == INT_MAX || !window) return Step::kWaiting;
  // Tested before trying: ticks 1 to 3 fail and raise the count to 3, and tick 4 reports failure
  // without another try.
  if (attempts_ >= kLocateAttempts) {
    done_ = true;
    // Without this reset the next pick would fail on its first tick.
    attempts_ = 0;
    ShowStandardToast(window, kLocateFailedText);
    return Step::kFailed;
  }
  if (CenterOnFocusedShip()) {
    done_ = true;
    attempts_ = 0;
    window->HideToast();
    return Step::kFound;
  }
  if (attempts_ == 0) ShowStandardToast(window, kLocatingText);
  ++attempts_;
  return Step::kWaiting;
}

}  // namespace Vantir::UI
