// Registration and lookup of the ship colour tables.
#include "ais/ship_colour_tables.h"

#include <atomic>

namespace Vantir {

namespace {

// Keeps two borrowed pointers to colour maps in function-local statics, with a mutex for each and
// one atomic counter of changes shared by both. The setters and getters touch the slots without
// locking, so their callers must already hold the matching mutex; LookupShipColour takes the locks
// itself.
const ShipColourTable*& RuleSlot() {
  static const ShipColourTable* table = nullptr;
  return table;
}

const ShipColourTable*& GroupSlot() {
  static const ShipColourTable* table = nullptr;
  return table;
}

// The slot comes in by reference so that the pointer is read only once the lock is held.
bool Find(std::mutex& mutex, const ShipColourTable*& slot, int32_t mmsi, Color* out) {
  std::lock_guard<std::mutex> lock(mutex);
  const ShipColourTable* table = slot;
  if (!table) return false;
  auto it = table->find(mmsi);
  if (it == table->end()) return false;
  *out = it->second;
  return true;
}

std::atomic<uint64_t>& TablesVersion() {
  static std::atomic<uint64_t> version{0};
  return version;
}

}  // namespace

std::mutex& RuleColourMutex() {
  static std::mutex m;
  return m;
}

std::mutex& GroupColourMutex() {
  static std::mutex m;
  return m;
}

void SetRuleColourTable(const ShipColourTable* table) {
  RuleSlot() = table;
  NoteShipColourTablesChanged();
}

void SetGroupColourTable(const ShipColourTable* table) {
  GroupSlot() = table;
  NoteShipColourTablesChanged();
}

uint64_t ShipColourTablesVersion() { return TablesVersion().load(); }
void NoteShipColourTablesChanged() { TablesVersion().fetch_add(1); }

const ShipColourTable* RuleColourTable() { return RuleSlot(); }
const ShipColourTable* GroupColourTable() { return GroupSlot(); }

// The group lock is released before the rule lock is taken, so the two are never held together
// here. The mutexes are not recursive: a caller must hold neither.
bool LookupShipColour(int32_t mmsi, Color* out) {
  if (Find(GroupColourMutex(), GroupSlot(), mmsi, out)) return true;
  return Find(RuleColourMutex(), RuleSlot(), mmsi, out);
}

}  // namespace Vantir
