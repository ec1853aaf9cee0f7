// AIS server replies applied to the target store.
#include "ais/ais_store_sink.h"

#include <mutex>
#include <unordered_map>

#include "ais/ship_store.h"
#include "foundation/clock.h"

namespace Vantir {

ShipStoreAisSink& ShipStoreAisSink::Instance() {
  static ShipStoreAisSink* sink = new ShipStoreAisSink(ShipStore::Instance());
  return *sink;
}

void ShipStoreAisSink::CollectCells(int16_t type, const AisDegreeBounds& bounds, AisSyncGroups* groups) {
  std::lock_guard<std::mutex> lock(store_.mutex);
  const auto& cells = type == kAisFramePositions ? store_.positionCells : store_.recordCells;
  for (const auto& [key, time] : cells)
    if (bounds.Contains(key)) (*groups)[time].insert(key);
}

namespace {

// Writes the frame time of a cell, skipping the write when the key equals the last one written.
struct CellMarker {
  std::unordered_map<int32_t, int64_t>& cells;
  int64_t frameTime;
  bool any = false;
  int32_t last = 0;

  void Mark(int32_t lon, int32_t lat) {
    const int32_t key = AisCellKey(lon, lat);
    if (any && key == last) return;
    cells[key] = frameTime;
    last = key;
    any = true;
  }
};

}  // namespace

bool ShipStoreAisSink::ApplyPositions(const AisPositionsReply& reply, int64_t now) {
  std::lock_guard<std::mutex> lock(store_.mutex);
  CellMarker marker{store_.positionCells, reply.frameTime};
  for (const AisCompactItem& item : reply.items) {
    if (!item.moved) {
      ShipPosition* p = store_.FindPosition(item.mmsi);
      if (p == nullptr) continue;
      p->time = now - item.age;
      if (IsValidPositionE6(p->lon, p->lat)) marker.Mark(p->lon, p->lat);
      continue;
    }
    // An item whose running position left the valid range carries no position: it creates nothing
    // and moves nothing.
    if (!item.validPosition) continue;
    ShipPosition* p = store_.FindOrAddPosition(item.mmsi);
    if (p == nullptr) continue;
    p->time = now - item.age;
    p->lat = item.lat;
    p->lon = item.lon;
    projection.Forward(item.lon / 1e6, item.lat / 1e6, &p->x, &p->y);
    marker.Mark(p->lon, p->lat);
  }
  return true;
}

bool ShipStoreAisSink::ApplyRecords(const AisRecordsReply& reply, int64_t now) {
  const int64_t nowMs = NowMilliseconds();
  std::lock_guard<std::mutex> lock(store_.mutex);
  CellMarker marker{store_.recordCells, reply.frameTime};
  for (const AisServerShip& wire : reply.ships) {
    ShipRecord* ship = store_.FindOrAddShip(uint32_t(wire.mmsi));
    if (ship == nullptr) return false;  // the rest of the frame is abandoned
    if (ship->ApplyServerRecord(wire, projection, now, nowMs) && IsValidPositionE6(ship->lon, ship->lat))
      marker.Mark(ship->lon, ship->lat);
  }
  for (const AisServerAtoN& wire : reply.atons) {
    AtoNRecord* aid = store_.FindOrAddAtoN(wire.mmsi);
    if (aid == nullptr) return false;
    if (aid->ApplyServerRecord(wire, projection, now) && IsValidPositionE6(aid->lon, aid->lat))
      marker.Mark(aid->lon, aid->lat);
  }
  return true;
}

void ShipStoreAisSink::ApplySelected(const AisSelectedReply& reply, int64_t now) {
  const int64_t nowMs = NowMilliseconds();
  std::lock_guard<std::mutex> lock(store_.mutex);
  ShipRecord* ship = store_.FindOrAddShip(uint32_t(reply.mmsi));
  if (ship) ship->ApplyServerRecord(reply.ship, projection, now, nowMs);
}

}  // namespace Vantir
