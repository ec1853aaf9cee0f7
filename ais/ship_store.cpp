// The target store and its name index.
#include "ais/ship_store.h"

#include <algorithm>

namespace Vantir {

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
  shipById.max_load_factor(1.0f);
  atonById.max_load_factor(1.0f);
  positionById.max_load_factor(1.0f);
}

ShipStore::~ShipStore() = default;

namespace {

template <typename Record, typename Key>
bool RemoveFrom(std::vector<std::unique_ptr<Record>>& list, std::unordered_map<Key, Record*>& map, Key key) {
  auto it = map.find(key);
  if (it == map.end()) return false;
  Record* record = it->second;
  map.erase(it);
  // Search from the back: the upkeep removes old records, but new ones are appended at the end and
  // removal of any record must keep the order of the rest.
  auto pos = std::find_if(list.begin(), list.end(), [record](const auto& p) { return p.get() == record; });
  if (pos != list.end()) list.erase(pos);
  return true;
}

}  // namespace

ShipRecord* ShipStore::FindOrAddShip(uint32_t mmsi) {
  if (mmsi == kNoMmsi) return nullptr;
  auto it = shipById.find(mmsi);
  if (it != shipById.end()) return it->second;
  auto record = std::make_unique<ShipRecord>();
  record->mmsi = mmsi;
  ShipRecord* raw = record.get();
  ships.push_back(std::move(record));
  shipById.emplace(mmsi, raw);
  return raw;
}

ShipRecord* ShipStore::FindShip(uint32_t mmsi) {
  auto it = shipById.find(mmsi);
  return it == shipById.end() ? nullptr : it->second;
}

AtoNRecord* ShipStore::FindOrAddAtoN(int32_t mmsi) {
  if (uint32_t(mmsi) == kNoMmsi) return nullptr;
  auto it = atonById.find(mmsi);
  if (it != atonById.end()) return it->second;
  auto record = std::make_unique<AtoNRecord>();
  record->mmsi = mmsi;
  AtoNRecord* raw = record.get();
  atons.push_back(std::move(record));
  atonById.emplace(mmsi, raw);
  return raw;
}

AtoNRecord* ShipStore::FindAtoN(int32_t mmsi) {
  auto it = atonById.find(mmsi);
  return it == atonById.end() ? nullptr : it->second;
}

ShipPosition* ShipStore::FindOrAddPosition(int32_t mmsi) {
  if (uint32_t(mmsi) == kNoMmsi) return nullptr;
  auto it = positionById.find(mmsi);
  if (it != positionById.end()) return it->second;
  auto record = std::make_unique<ShipPosition>();
  record->mmsi = mmsi;
  ShipPosition* raw = record.get();
  positions.push_back(std::move(record));
  positionById.emplace(mmsi, raw);
  return raw;
}

ShipPosition* ShipStore::FindPosition(int32_t mmsi) {
  auto it = positionById.find(mmsi);
  return it == positionById.end() ? nullptr : it->second;
}

bool ShipStore::RemoveShip(uint32_t mmsi) {
  ShipRecord* ship = FindShip(mmsi);
  if (ship == nullptr) return false;
  nameIndex.Erase(ship->GetName(), mmsi);
  return RemoveFrom(ships, shipById, mmsi);
}

bool ShipStore::RemoveAtoN(int32_t mmsi) { return RemoveFrom(atons, atonById, mmsi); }

bool ShipStore::RemovePosition(int32_t mmsi) { return RemoveFrom(positions, positionById, mmsi); }

void ShipStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  ships.clear();
  shipById.clear();
  focused = int32_t(kNoMmsi);
  atons.clear();
  atonById.clear();
  positions.clear();
  positionById.clear();
  positionCells.clear();
  recordCells.clear();
}

int32_t ShipStore::SelectedShipId() {
  std::lock_guard<std::mutex> lock(mutex);
  return focused;
}

}  // namespace Vantir
