// Applies the AIS server client's decoded replies to the target store and supplies the known cells of
// its region requests. Installed into the client at start-up; runs on the network I/O thread and holds
// the store mutex for the whole of one reply. A record the reply leaves as it was is no change of the
// store, and a reply that changes no ship or compact position asks for no redraw.
#pragma once

#include "chartdata/mercator.h"
#include "net/ais_target_sink.h"

namespace Vantir {

class ShipStore;
struct ShipRecord;

class ShipStoreAisSink : public AisTargetSink {
 public:
  // The sink of the process-wide store.
  static ShipStoreAisSink& Instance();

  explicit ShipStoreAisSink(ShipStore& store) : store_(store) {}

  void CollectCells(int16_t type, const AisDegreeBounds& bounds, AisSyncGroups* groups) override;
  bool ApplyPositions(const AisPositionsReply& reply, int64_t now) override;
  bool ApplyRecords(const AisRecordsReply& reply, int64_t now) override;
  void ApplySelected(const AisSelectedReply& reply, int64_t now) override;

  Mercator projection;

 private:
  ShipRecord* ApplyShip(int32_t mmsi, const AisServerShip& wire, int64_t now, int64_t nowMs, bool* taken);

  ShipStore& store_;
};

}  // namespace Vantir
