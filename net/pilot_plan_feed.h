// The pilot-plan feed: keeps the current plan document in line with the configured channel of the
// pilot-plan Redis server, and gives readers copies of it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "net/pilot_plan.h"

namespace Vantir {

class BizClient;

// Process-wide feed state. `pilotPlanMutex` guards the document and the applied channel; holders
// only copy, replace or reset under it. `pilotPlanClient` belongs to the user-interface thread.
struct PilotPlanFeedState {
  PilotPlanSpace currentPilotPlan;
  std::string appliedPilotPlanChannel;
  std::mutex pilotPlanMutex;
  std::shared_ptr<BizClient> pilotPlanClient;
};
PilotPlanFeedState& PilotPlanFeed();

// User-interface thread, while the network I/O thread runs. Brings the feed in line with the
// configured channel: an unchanged channel does nothing; otherwise the old feed stops, the document
// is emptied and, for a non-empty channel, a new feed starts.
void RefreshPilotPlanFeed();
// User-interface thread: ends the feed (waiting for the I/O thread to drop its connections) and
// empties the document.
void StopPilotPlanFeed();
// Any thread: a copy of the current document, taken under the mutex.
PilotPlanSpace GetPilotPlanSnapshot();
// The feed's value handler (network I/O thread): a value that is not JSON, or is larger than any
// plan (2 MiB), is ignored; a JSON value that is not an object empties the document; otherwise it
// becomes the document.
void ApplyPilotPlanDocument(const std::string& text);

}  // namespace Vantir
