// AIS server replies applied to the target store.
#include "ais/ais_store_sink.h"

#include <mutex>
#include <unordered_map>

#include "ais/record_image.h"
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

// Entries that carry neither a position nor static data (an age, or nothing at all: a handful of
// bytes) update a target the store knows but add none: a block of them would otherwise fill the
// store with empty records, each dozens of times the bytes it came from.
bool CarriesTarget(const AisServerShip& wire) { return wire.dynamicFlag == 1 || wire.hasStatic; }
bool CarriesTarget(const AisServerAtoN& wire) { return wire.flag == 1; }

}  // namespace

bool ShipStoreAisSink::ApplyPositions(const AisPositionsReply& reply, int64_t now) {
  std::lock_guard<std::mutex> lock(store_.mutex);
  // Under the mutex only this reply moves the count.
  const uint64_t changes = store_.Changes();
  CellMarker marker{store_.positionCells, reply.frameTime};
  for (const AisCompactItem& item : reply.items) {
    if (!item.moved) {
      ShipPosition* p = store_.FindPosition(item.mmsi);
      if (p == nullptr) continue;
      const RecordImage<ShipPosition> before(*p);
      p->time = now - item.age;
      if (before.Differs(*p)) store_.NoteChanged();
      if (IsValidPositionE6(p->lon, p->lat)) marker.Mark(p->lon, p->lat);
      continue;
    }
    // An item whose running position left the valid range carries no position: it creates nothing
    // and moves nothing.
    if (!item.validPosition) continue;
    ShipPosition* p = store_.FindOrAddPositionUncounted(item.mmsi);
    if (p == nullptr) continue;
    const RecordImage<ShipPosition> before(*p);
    p->time = now - item.age;
    p->lat = item.lat;
    p->lon = item.lon;
    projection.Forward(item.lon / 1e6, item.lat / 1e6, &p->x, &p->y);
    if (before.Differs(*p)) store_.NoteChanged();
    marker.Mark(p->lon, p->lat);
  }
  return store_.Changes() != changes;
}

// Applies one server record to the ship of `mmsi`, counting a change of the store only when the
// record (or its compact position) differs afterwards. Null when the ship cannot be added.
ShipRecord* ShipStoreAisSink::ApplyShip(int32_t mmsi, const AisServerShip& wire, int64_t now, int64_t nowMs,
                                        bool* taken) {
  ShipRecord* ship = store_.FindOrAddShipUncounted(uint32_t(mmsi));
  if (ship == nullptr) return nullptr;
  const ShipRecordImage before(*ship);
  *taken = ship->ApplyServerRecord(wire, projection, now, nowMs);
  if (before.Differs(*ship)) store_.NoteChanged();
  return ship;
}

bool ShipStoreAisSink::ApplyRecords(const AisRecordsReply& reply, int64_t now) {
  const int64_t nowMs = NowMilliseconds();
  std::lock_guard<std::mutex> lock(store_.mutex);
  const uint64_t changes = store_.Changes();
  CellMarker marker{store_.recordCells, reply.frameTime};
  for (const AisServerShip& wire : reply.ships) {
    if (uint32_t(wire.mmsi) == kNoMmsi) return false;  // cannot be stored: the rest of the frame is abandoned
    if (!CarriesTarget(wire) && store_.FindShip(uint32_t(wire.mmsi)) == nullptr) continue;
    bool taken = false;
    ShipRecord* ship = ApplyShip(wire.mmsi, wire, now, nowMs, &taken);
    if (ship == nullptr) return false;
    if (taken && IsValidPositionE6(ship->lon, ship->lat)) marker.Mark(ship->lon, ship->lat);
  }
  // The aids to navigation are not drawn and not counted.
  for (const AisServerAtoN& wire : reply.atons) {
    if (uint32_t(wire.mmsi) == kNoMmsi) return false;
    if (!CarriesTarget(wire) && store_.FindAtoN(wire.mmsi) == nullptr) continue;
    AtoNRecord* aid = store_.FindOrAddAtoN(wire.mmsi);
    if (aid == nullptr) return false;
    if (aid->ApplyServerRecord(wire, projection, now) && IsValidPositionE6(aid->lon, aid->lat))
      marker.Mark(aid->lon, aid->lat);
  }
  return store_.Changes() != changes;
}

void ShipStoreAisSink::ApplySelected(const AisSelectedReply& reply, int64_t now) {
  const int64_t nowMs = NowMilliseconds();
  std::lock_guard<std::mutex> lock(store_.mutex);
  bool taken = false;
  ApplyShip(reply.mmsi, reply.ship, now, nowMs, &taken);
}

}  // namespace Vantir
