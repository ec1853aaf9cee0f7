// The target store: every ship record with its track, every compact position and aid to navigation,
// the focused target, the local name index and the two cell sync tables of the AIS server client. One
// process-wide instance; everything in it and every record reached from it is guarded by `mutex`.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ais/record_list.h"
#include "ais/ship_record.h"
#include "foundation/value_types.h"

namespace Vantir {

class Chart;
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

  // The caller holds `mutex` for these; returned records stay valid only while it is held. Finding
  // a ship or a compact position to add or write it, removing one and a new focus count as changes
  // (Changes); the aids to navigation, which the ship layer does not draw, do not.
  ShipRecord* FindOrAddShip(uint32_t mmsi);
  ShipRecord* FindShip(uint32_t mmsi);
  AtoNRecord* FindOrAddAtoN(int32_t mmsi);
  AtoNRecord* FindAtoN(int32_t mmsi);
  ShipPosition* FindOrAddPosition(int32_t mmsi);
  ShipPosition* FindPosition(int32_t mmsi);
  // As FindOrAddShip and FindOrAddPosition, but only adding the record counts as a change: for
  // writers that compare the record before and after their write (record_image.h) and count a
  // change themselves (NoteChanged) when it differs.
  ShipRecord* FindOrAddShipUncounted(uint32_t mmsi);
  ShipPosition* FindOrAddPositionUncounted(int32_t mmsi);
  // Each takes constant time; the last record of the list moves into the removed one's place.
  bool RemoveShip(uint32_t mmsi);
  bool RemoveAtoN(int32_t mmsi);
  bool RemovePosition(int32_t mmsi);

  // The lists, for walks by index under `mutex` (the records may be changed, the lists only through
  // the operations above). A walk that removes must not advance past the removed place.
  const std::vector<std::unique_ptr<ShipRecord>>& Ships() const { return ships_.Records(); }
  const std::vector<std::unique_ptr<AtoNRecord>>& AtoNs() const { return atons_.Records(); }
  const std::vector<std::unique_ptr<ShipPosition>>& Positions() const { return positions_.Records(); }
  // The lists themselves, for walks that let `mutex` go between their steps (RecordWalk).
  const RecordList<uint32_t, ShipRecord>& ShipList() const { return ships_; }
  const RecordList<int32_t, ShipPosition>& PositionList() const { return positions_; }
  // The focused target's MMSI (kNoMmsi for none); the caller holds `mutex`.
  int32_t Focused() const { return focused_; }
  void SetFocused(int32_t mmsi) {
    if (mmsi != focused_) NoteChanged();
    focused_ = mmsi;
  }

  // How many changes the feeds, the upkeep's removals and the focus have made so far: a count that
  // is the same at two times means no ship or compact position was added, written through
  // FindOrAddShip or FindOrAddPosition, changed by a write that compares it, removed or focused in
  // between. The past tracks cut by age are not counted (they age with the clock, as the fading
  // fills do). Read without `mutex`; counted under it, so that a holder of `mutex` sees only its
  // own changes move the count.
  uint64_t Changes() const { return changes_.load(std::memory_order_relaxed); }
  void NoteChanged() { changes_.fetch_add(1, std::memory_order_relaxed); }

  // These take `mutex` themselves.
  void Clear();
  int32_t SelectedShipId();
  // The ship under screen point (px, py) of a chart view; it becomes the focus (none when nothing is
  // hit) and `changed` tells whether the focus changed. At scales smaller than 1:1,000,000 nothing is
  // tested and the focus stays.
  int32_t HitTest(const Viewport& view, double px, double py, bool* changed, float pixelSizeMm,
                  const Mercator& projection);
  // The screen box of the focused ship's outline in `view`, as the ship layer draws it (hull or
  // symbol). False when no ship with a position is focused.
  bool FocusedScreenBox(const Viewport& view, float pixelSizeMm, const Mercator& projection, RectI* box);
  // Centres `view` on the focused target (its full record, else its compact position) and zooms it
  // to show a nautical mile all round. False, leaving the view alone, when nothing is focused or the
  // target has no valid position.
  bool CenterViewOnFocused(Chart& view);

  std::mutex mutex;
  // The cell sync tables of the AIS server client and the name index, written by the feeds.
  std::unordered_map<int32_t, int64_t> positionCells;
  std::unordered_map<int32_t, int64_t> recordCells;
  ShipNameIndex nameIndex;

 private:
  RecordList<uint32_t, ShipRecord> ships_;
  RecordList<int32_t, AtoNRecord> atons_;
  RecordList<int32_t, ShipPosition> positions_;
  int32_t focused_ = int32_t(kNoMmsi);
  std::atomic<uint64_t> changes_{0};
};

}  // namespace Vantir
