// The receiving side of the AIS server client: where decoded replies go and where the known cells of
// a region request come from. The network layer knows no target store; the target model implements
// this interface and installs it at start-up. All calls come from the network I/O thread.
#pragma once

#include <cstdint>

#include "net/ais_protocol.h"

namespace Vantir {

class AisTargetSink {
 public:
  virtual ~AisTargetSink() = default;
  // Fills `groups` with the known cells of sync map `type` (2 compact positions, 3 full records)
  // inside `bounds`, grouped by sync time.
  virtual void CollectCells(int16_t type, const AisDegreeBounds& bounds, AisSyncGroups* groups) = 0;
  // Each returns whether the change notification is due. `now` is the wall clock in seconds.
  virtual bool ApplyPositions(const AisPositionsReply& reply, int64_t now) = 0;
  virtual bool ApplyRecords(const AisRecordsReply& reply, int64_t now) = 0;
  virtual void ApplySelected(const AisSelectedReply& reply, int64_t now) = 0;
};

}  // namespace Vantir
