// Monitored areas: the Feature record of one area, the feature-collection document in which the
// rule-engine service sends and takes areas, and AreaTables, the process-wide areas received from the
// service (by group and by id) with the features version. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "chartdata/geojson.h"
#include "foundation/shape.h"

namespace Vantir {

using Json = nlohmann::json;

// Property keys of an area in its GeoJSON feature.
inline constexpr char kAreaIdKey[] = "VANTIR_ID";
inline constexpr char kAreaNameKey[] = "VANTIR_NAM";
inline constexpr char kAreaGroupKey[] = "VANTIR_GUP";
inline constexpr char kAreaLastKey[] = "VANTIR_LAST";

enum AreaKind : int32_t { kAreaNone = 0, kAreaPoint = 1, kAreaLine = 2, kAreaPolygon = 3 };

struct Feature {
  // id 0, empty texts, lastChange = now as local "%Y-%m-%d %H:%M:%S", no geometry.
  Feature();

  int32_t id = 0;  // server id; 0 not stored yet; negative only for group heads of the display list
  std::string name;
  std::string group;
  std::string lastChange;
  std::shared_ptr<GeoJson::FT> source;
  int32_t bounds[4] = {0, 0, 0, 0};  // minX, minY, maxX, maxY, world centimetres
  GeometryI geometry;                 // projected vertices, world centimetres
  int32_t kind = kAreaNone;
  bool isGroupHead = false;
  int32_t indexInGroup = 0;

  // Fills id, texts, geometry, bounds and kind from `source`. False without a source, for a
  // geometry type other than the six it knows, or when memory cannot be had.
  bool FromGeoJson();
};

// A position in degrees projected to world centimetres with the engine's ellipsoid (longitude and
// latitude clamped to the projection's range).
PointI ProjectLonLatToCentimetres(double lon, double lat);

struct FeatureDocument {
  std::vector<std::shared_ptr<Feature>> features;
  int32_t version = 0;
  bool all = false;

  // True when `v` is exactly one FeatureCollection; members that are not usable features, and
  // features with neither a geometry nor an area id, are left out.
  bool Parse(const Json& v);
  // Brings each source's properties up to date and writes the collection.
  void Write(Json& target) const;
  // Merges the document into AreaTables (a full set replaces them, a change list edits them).
  void Apply() const;
};

class AreaTables {
 public:
  static AreaTables& Instance();

  void Insert(const std::shared_ptr<Feature>& feature);
  // Takes out the areas of these ids, and any empty entry; a group left empty goes too.
  void Remove(const std::unordered_set<int32_t>& ids);
  void Clear();
  // Sorts the list of a group by id when it holds more than one area.
  void SortGroup(const std::string& group);

  const std::map<std::string, std::vector<std::shared_ptr<Feature>>>& Groups() const { return groups_; }
  std::shared_ptr<Feature> Find(int32_t id) const;
  size_t Size() const { return byId_.size(); }
  int32_t version = 0;

 private:
  std::map<std::string, std::vector<std::shared_ptr<Feature>>> groups_;
  std::unordered_map<int32_t, std::shared_ptr<Feature>> byId_;
};

}  // namespace Vantir
