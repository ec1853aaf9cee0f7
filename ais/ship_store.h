// The target store: every ship record with its track, every compact position and aid to navigation,
// the focused target, the local name index and the two cell sync tables of the AIS server client. One
// process-wide instance; every field and every record reached from it is guarded by `mutex`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ais/ship_record.h"

namespace Vantir {

struct Viewport;
struct Mercator;

// Ordered multimap name -> MMSI (bytewise order); a (name, MMSI) pair is held at most once.
class ShipNameIndex {
 public:
  void Insert(const std::string& name, uint32_t mmsi);
  void Erase(const std::string& name, uint32_t mmsi);
  // Entries whose name begins with `prefix`, in name order; at most `maximum` when it is not 0.
  void FindByPrefix(const std::string& prefix, size_t maximum, std::vector<uint32_t>* mmsis,
                    std::vector<std::string>* names) const;
  size_t Size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::multimap<std::string, uint32_t> entries_;
};

class ShipStore {
 public:
  static ShipStore& Instance();

  ShipStore();
  ~ShipStore();
  ShipStore(const ShipStore&) = delete;
  ShipStore& operator=(const ShipStore&) = delete;

  // The caller holds `mutex` for these; returned records stay valid only while it is held.
  ShipRecord* FindOrAddShip(uint32_t mmsi);
  ShipRecord* FindShip(uint32_t mmsi);
  AtoNRecord* FindOrAddAtoN(int32_t mmsi);
  AtoNRecord* FindAtoN(int32_t mmsi);
  ShipPosition* FindOrAddPosition(int32_t mmsi);
  ShipPosition* FindPosition(int32_t mmsi);
  bool RemoveShip(uint32_t mmsi);
  bool RemoveAtoN(int32_t mmsi);
  bool RemovePosition(int32_t mmsi);

  // These take `mutex` themselves.
  void Clear();
  int32_t SelectedShipId();
  // The ship under screen point (px, py) of a chart view; it becomes the focus (none when nothing is
  // hit) and `changed` tells whether the focus changed. At scales smaller than 1:1,000,000 nothing is
  // tested and the focus stays.
  int32_t HitTest(const Viewport& view, double px, double py, bool* changed, float pixelSizeMm,
                  const Mercator& projection);

  std::mutex mutex;
  std::vector<std::unique_ptr<ShipRecord>> ships;
  int32_t focused = int32_t(kNoMmsi);
  std::vector<std::unique_ptr<AtoNRecord>> atons;
  std::vector<std::unique_ptr<ShipPosition>> positions;
  std::unordered_map<int32_t, int64_t> positionCells;
  std::unordered_map<int32_t, int64_t> recordCells;
  std::unordered_map<uint32_t, ShipRecord*> shipById;
  std::unordered_map<int32_t, AtoNRecord*> atonById;
  std::unordered_map<int32_t, ShipPosition*> positionById;
  ShipNameIndex nameIndex;
};

}  // namespace Vantir
