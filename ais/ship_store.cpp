// The target store and its name index.
#include "ais/ship_store.h"

namespace Vantir {

// Keeps ships, aids to navigation and compact positions in lists keyed by MMSI, with a name index
// beside them for prefix search. The FindOrAdd methods for ships and positions also move the
// change count by which ShipUpkeep decides whether a sweep can be skipped; the Uncounted ones move
// it only when a record is added. Clear and SelectedShipId lock `mutex` themselves, so a caller
// already holding it must not call them, while the find, add and remove methods rely on the
// caller's lock.
void ShipNameIndex::Insert(const std::string& name, uint32_t mmsi) {
  if (name.empty()) return;
  auto [first, last] = entries_.equal_range(name);
  for (auto it = first; it != last; ++it)
    if (it->second == mmsi) return;
  entries_.emplace_hint(last, name, mmsi);
}

void ShipNameIndex::Erase(const std::string& name, uint32_t mmsi) {
  if (name.empty()) return;
  auto [first, last] = entries_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (it->second == mmsi) {
      entries_.erase(it);
      return;
    }
  }
}

void ShipNameIndex::FindByPrefix(const std::string& prefix, size_t maximum, std::vector<uint32_t>* mmsis,
                                 std::vector<std::string>* names) const {
  if (prefix.empty()) return;
  size_t found = 0;
  // Bytewise order keeps names with a common prefix together. For "AB" among "AA", "AB", "ABC" and
  // "AC", the walk starts at "AB", takes "ABC" and stops at "AC".
  for (auto it = entries_.lower_bound(prefix); it != entries_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (maximum != 0 && found == maximum) break;
    if (mmsis) mmsis->push_back(it->second);
    if (names) names->push_back(it->first);
    ++found;
  }
}

ShipStore& ShipStore::Instance() {
  static ShipStore* store = new ShipStore();  // lives until process exit; threads may outlive statics
  return *store;
}

ShipStore::ShipStore() {
  for (auto* map : {&positionCells, &recordCells}) map->max_load_factor(1.0f);
}

ShipStore::~ShipStore() = default;

ShipRecord* ShipStore::FindOrAddShip(uint32_t mmsi) {
  // Counted on every call, even when the record exists, because the caller may write through the
  // returned pointer.
  NoteChanged();
  return mmsi == kNoMmsi ? nullptr : ships_.FindOrAdd(mmsi);
}

ShipRecord* ShipStore::FindShip(uint32_t mmsi) { return ships_.Find(mmsi); }

AtoNRecord* ShipStore::FindOrAddAtoN(int32_t mmsi) {
  return uint32_t(mmsi) == kNoMmsi ? nullptr : atons_.FindOrAdd(mmsi);
}

AtoNRecord* ShipStore::FindAtoN(int32_t mmsi) { return atons_.Find(mmsi); }

ShipPosition* ShipStore::FindOrAddPosition(int32_t mmsi) {
  NoteChanged();
  return uint32_t(mmsi) == kNoMmsi ? nullptr : positions_.FindOrAdd(mmsi);
}

ShipPosition* ShipStore::FindPosition(int32_t mmsi) { return positions_.Find(mmsi); }

ShipRecord* ShipStore::FindOrAddShipUncounted(uint32_t mmsi) {
  if (mmsi == kNoMmsi) return nullptr;
  const size_t size = ships_.Size();
  ShipRecord* ship = ships_.FindOrAdd(mmsi);
  // A grown list is the sign that the record was new.
  if (ships_.Size() != size) NoteChanged();
  return ship;
}

ShipPosition* ShipStore::FindOrAddPositionUncounted(int32_t mmsi) {
  if (uint32_t(mmsi) == kNoMmsi) return nullptr;
  const size_t size = positions_.Size();
  ShipPosition* position = positions_.FindOrAdd(mmsi);
  if (positions_.Size() != size) NoteChanged();
  return position;
}

bool ShipStore::RemoveShip(uint32_t mmsi) {
  ShipRecord* ship = FindShip(mmsi);
  if (ship == nullptr) return false;
  // Exactly one change per removal: ShipUpkeep::SweepShips adds one for each ship it removes and
  // settles only if the totals agree.
  NoteChanged();
  // The index entry goes first, since its name is read from the record that Remove destroys.
  nameIndex.Erase(ship->GetName(), mmsi);
  return ships_.Remove(mmsi);
}

bool ShipStore::RemoveAtoN(int32_t mmsi) { return atons_.Remove(mmsi); }

bool ShipStore::RemovePosition(int32_t mmsi) {
  NoteChanged();
  return positions_.Remove(mmsi);
}

void ShipStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  NoteChanged();
  ships_.Clear();
  focused_ = int32_t(kNoMmsi);
  atons_.Clear();
  positions_.Clear();
  positionCells.clear();
  recordCells.clear();
}

int32_t ShipStore::SelectedShipId() {
  std::lock_guard<std::mutex> lock(mutex);
  return focused_;
}

}  // namespace Vantir
