// The global feature suppression table ("global.ftb") and the per-cell suppression sets joined
// from a cell's feature-link table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// The 8-byte feature identifier: uint32, uint16, uint16, ordered as a triple.
struct FeatureId {
  uint32_t a = 0;
  uint16_t b = 0;
  uint16_t c = 0;
  friend bool operator<(const FeatureId& x, const FeatureId& y) {
    return std::tie(x.a, x.b, x.c) < std::tie(y.a, y.b, y.c);
  }
  friend bool operator==(const FeatureId& x, const FeatureId& y) { return x.a == y.a && x.b == y.b && x.c == y.c; }
};

// Owned by the open-cell cache; loaded on the thread that draws cells.
class FeatureLinkTables {
 public:
  static constexpr int32_t kMinVersion = 20170819;

  // Reads "global.ftb"; on any failure the tables are left empty and false is returned.
  bool Load(const std::string& path);
  void Clear();
  bool Empty() const { return points_.empty() && soundings_.empty() && lines_.empty() && areas_.empty(); }

  bool HasPoint(const FeatureId& id) const { return points_.count(id) != 0; }
  bool HasLine(const FeatureId& id) const { return lines_.count(id) != 0; }
  bool HasArea(const FeatureId& id) const { return areas_.count(id) != 0; }
  const std::vector<PointI>* Soundings(const FeatureId& id) const;
  size_t PointCount() const { return points_.size(); }
  size_t SoundingGroupCount() const { return soundings_.size(); }

 private:
  // The 12 trailing bytes of a record are kept with it, not interpreted.
  std::map<FeatureId, std::vector<uint8_t>> points_, lines_, areas_;
  std::map<FeatureId, std::vector<PointI>> soundings_;
};

// A cell's suppression sets; the sounding lists belong to the FeatureLinkTables the cell was
// joined against, which must not be reloaded while the cell is open.
struct FeatureSuppressionSets {
  std::unordered_set<int32_t> points;  // feature record offsets
  std::unordered_map<int32_t, const std::vector<PointI>*> soundings;
  std::unordered_set<int32_t> lines;  // geometry record offsets
  std::unordered_set<int32_t> areas;

  // The drawing passes' tests.
  bool SuppressesFeature(uint8_t primitive, int32_t offset) const;
  // A sounding at (x, y) of the feature at `recordOffset` is hidden when a listed position lies
  // within 100 hundredths of a metre in both x and y.
  bool SuppressesSounding(int32_t recordOffset, int32_t x, int32_t y) const;
};

}  // namespace Vantir
