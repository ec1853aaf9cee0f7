// Connects the network feeds to the target model at start-up: the AIS server client's replies go to
// the target store, the Wi-Fi feed's sentences to the store and the own ship. Call once before the
// clients are registered with the network client manager.
#pragma once

namespace Vantir {

void InstallTargetFeeds();

}  // namespace Vantir
