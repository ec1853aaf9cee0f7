// The main toolbar's ship panels: ship search ("船舶"), ship filter ("船舶过滤") and pilot plans
// ("业务船舶"), registered as the toolbar's panel factories at start-up. UI thread only.
#pragma once

namespace Vantir::UI {

// Sets the shipSearch, shipFilter and pilotPlans factories of the toolbar services, keeping what
// others registered.
void RegisterShipSearchPanels();

}  // namespace Vantir::UI
