// Monitored-area records, their feature-collection document and the area tables.
#include "services/monitored_area.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/clock.h"
#include "services/engine_geodesy.h"
#include "services/json_values.h"

namespace Vantir {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string LocalNowText() {
  std::string text;
  Time::FromSeconds(NowSeconds()).Format(text, "%Y-%m-%d %H:%M:%S", true);
  return text;
}

// Adds every position of one part; false when a part size cannot be stored.
void AddPositions(GeometryI& g, const GeoJson::Positions& positions) {
  for (const PointD& p : positions) {
    const PointI q = ProjectLonLatToCentimetres(p.x, p.y);
    g.AddPoint(q.x, q.y);
  }
}

bool AddPart(GeometryI& g, const GeoJson::Positions& positions) {
  AddPositions(g, positions);
  return g.AddPartSize(int32_t(positions.size()));
}

// Point and part totals must fit the int32 counts of GeometryI.
bool FitsCounts(size_t points, size_t parts) { return points < (1u << 30) && parts < (1u << 30); }

bool StoreRings(GeometryI& g, const GeoJson::PositionLists& lists) {
  size_t points = 0;
  for (const auto& l : lists) points += l.size();
  if (!FitsCounts(points, lists.size()) || !g.Reserve(int32_t(points), int32_t(lists.size()))) return false;
  for (const auto& l : lists)
    if (!AddPart(g, l)) return false;
  return true;
}

void ComputeBounds(Feature& f) {
  const int32_t n = f.geometry.PointCount();
  if (n == 0) return;
  const PointI* p = f.geometry.Points();
  f.bounds[0] = f.bounds[2] = p[0].x;
  f.bounds[1] = f.bounds[3] = p[0].y;
  for (int32_t i = 1; i < n; ++i) {
    f.bounds[0] = std::min(f.bounds[0], p[i].x);
    f.bounds[1] = std::min(f.bounds[1], p[i].y);
    f.bounds[2] = std::max(f.bounds[2], p[i].x);
    f.bounds[3] = std::max(f.bounds[3], p[i].y);
  }
}

// Sets a text property, or removes it when the text is empty.
void PutTextProperty(Json& props, const char* key, const std::string& text) {
  if (!text.empty()) {
    props[key] = text;
  } else if (props.is_object()) {
    props.erase(key);
  }
}

// A member is worth a record only when it has an outline or names its area: a feature of neither
// changes no table (a full set keeps the areas with outlines, a change list acts on the area of
// its id), and a long list of bare features would otherwise become a record each, many times the
// bytes of the reply.
bool NamesAnArea(const GeoJson::FT& member) {
  int32_t id = 0;
  const Json* idValue = FindMember(member.properties, kAreaIdKey);
  return member.geometry || (idValue && ReadNonNegativeInt32(*idValue, &id));
}

}  // namespace

PointI ProjectLonLatToCentimetres(double lon, double lat) {
  const Mercator& m = EngineMercator();
  const double a = m.semiMajorAxis > 0 ? m.semiMajorAxis : Mercator::kWgs84A;
  const double e = m.semiMajorAxis > 0 ? m.eccentricity : Mercator::kWgs84E;
  if (std::isnan(lon)) lon = 0;
  if (std::isnan(lat)) lat = 0;
  lon = std::clamp(lon, -180.0, 180.0);
  lat = std::clamp(lat, -Mercator::kMaxLatitude, Mercator::kMaxLatitude);
  const double s = std::sin(lat * kPi / 180.0);
  const double x = a * lon * kPi / 180.0;
  const double y = a / 2.0 * std::log((1 + s) / (1 - s) * std::pow((1 - e * s) / (1 + e * s), e));
  return PointToCentimetres(x, y);
}

Feature::Feature() : lastChange(LocalNowText()) {}

bool Feature::FromGeoJson() {
  id = 0;
  bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0;
  geometry.Clear();
  kind = kAreaNone;
  name.clear();
  group.clear();
  lastChange.clear();
  if (!source) return false;

  const Json& props = source->properties;
  if (const Json* v = FindMember(props, kAreaIdKey)) ReadNonNegativeInt32(*v, &id);
  if (const Json* v = FindMember(props, kAreaNameKey); v && v->is_string()) name = v->get<std::string>();
  if (const Json* v = FindMember(props, kAreaGroupKey); v && v->is_string()) group = v->get<std::string>();
  if (const Json* v = FindMember(props, kAreaLastKey); v && v->is_string()) lastChange = v->get<std::string>();

  const GeoJson::GE* g = source->geometry.get();
  if (!g) return true;
  switch (g->Kind()) {
    case GeoJson::kPoint: {
      const PointI q = ProjectLonLatToCentimetres(static_cast<const GeoJson::PT*>(g)->position.x,
                                                  static_cast<const GeoJson::PT*>(g)->position.y);
      geometry.AddPoint(q.x, q.y);
      if (geometry.PointCount() != 1) return false;
      kind = kAreaPoint;
      break;
    }
    case GeoJson::kMultiPoint: {
      // Every position is kept, also a single one: a one-position MultiPoint is still a point.
      const auto& pos = static_cast<const GeoJson::MPT*>(g)->positions;
      if (!FitsCounts(pos.size(), 0) || !geometry.Reserve(int32_t(pos.size()), 0)) return false;
      AddPositions(geometry, pos);
      kind = kAreaPoint;
      break;
    }
    case GeoJson::kLineString: {
      const auto& pos = static_cast<const GeoJson::LS*>(g)->positions;
      kind = kAreaLine;
      if (pos.size() < 2) break;  // a line of one position keeps no vertex
      if (!FitsCounts(pos.size(), 0) || !geometry.Reserve(int32_t(pos.size()), 0)) return false;
      AddPositions(geometry, pos);
      break;
    }
    case GeoJson::kMultiLineString:
    case GeoJson::kPolygon: {
      const auto& lists = static_cast<const GeoJson::PositionListsGeometry*>(g)->lists;
      if (lists.empty() || !StoreRings(geometry, lists)) return false;
      kind = g->Kind() == GeoJson::kPolygon ? kAreaPolygon : kAreaLine;
      break;
    }
    case GeoJson::kMultiPolygon: {
      const auto& polygons = static_cast<const GeoJson::MPG*>(g)->polygons;
      if (polygons.empty()) return false;
      GeoJson::PositionLists rings;
      for (const auto& polygon : polygons) rings.insert(rings.end(), polygon.begin(), polygon.end());
      if (!StoreRings(geometry, rings)) return false;
      kind = kAreaPolygon;
      break;
    }
    default:
      return false;
  }
  ComputeBounds(*this);
  return true;
}

bool FeatureDocument::Parse(const Json& v) {
  features.clear();
  version = 0;
  all = false;
  std::vector<std::shared_ptr<GeoJson::BS>> list;
  if (!GeoJson::ParseGeometryList(list, v) || list.size() != 1 || !list[0] ||
      list[0]->Kind() != GeoJson::kFeatureCollection)
    return false;
  const auto& collection = static_cast<const GeoJson::FTC&>(*list[0]);
  for (const auto& member : collection.features) {
    if (!member || member->Kind() != GeoJson::kFeature) continue;
    auto source = std::static_pointer_cast<GeoJson::FT>(member);
    if (!NamesAnArea(*source)) continue;
    auto feature = std::make_shared<Feature>();
    feature->source = std::move(source);
    if (feature->FromGeoJson()) features.push_back(std::move(feature));
  }
  if (const Json* m = FindMember(v, "version")) ReadNonNegativeInt32(*m, &version);
  if (const Json* m = FindMember(v, "all"); m && m->is_boolean()) all = m->get<bool>();
  return true;
}

void FeatureDocument::Write(Json& target) const {
  target = Json::object();
  target["type"] = GeoJson::MakeFeatureCollectionTag();
  if (version != 0) target["version"] = uint64_t(uint32_t(version));
  if (all) target["all"] = true;
  Json list = Json::array();
  for (const auto& f : features) {
    if (!f || !f->source) continue;
    Json& props = f->source->properties;
    if (!props.is_object() && !props.is_null()) props = Json::object();  // not valid GeoJSON properties
    if (f->id > 0) {
      props[kAreaIdKey] = int64_t(f->id);
    } else if (props.is_object()) {
      props.erase(kAreaIdKey);
    }
    PutTextProperty(props, kAreaNameKey, f->name);
    PutTextProperty(props, kAreaGroupKey, f->group);
    PutTextProperty(props, kAreaLastKey, f->lastChange);
    Json out;
    f->source->Write(out);
    list.push_back(std::move(out));
  }
  target["features"] = std::move(list);
}

void FeatureDocument::Apply() const {
  AreaTables& tables = AreaTables::Instance();
  tables.version = version;
  if (all) {
    tables.Clear();
    for (const auto& f : features)
      if (f && f->source && f->kind != kAreaNone) tables.Insert(f);
    for (const auto& [group, list] : tables.Groups()) tables.SortGroup(group);
    return;
  }
  // A change list goes in as a whole, to the same tables as area by area: every id it names is
  // taken out in one pass, the last record of each id that has an outline goes back in, and each
  // group it touched is sorted once. Area by area, each removal scans every list and each
  // insertion sorts its group again, which a long list would make take minutes.
  std::unordered_map<int32_t, const Feature*> lastOfId;
  for (const auto& f : features)
    if (f && f->source) lastOfId[f->id] = f.get();
  std::unordered_set<int32_t> ids;
  for (const auto& [id, f] : lastOfId) ids.insert(id);
  tables.Remove(ids);
  std::set<std::string> touched;
  for (const auto& f : features) {
    if (!f || !f->source || lastOfId[f->id] != f.get() || f->kind == kAreaNone) continue;
    tables.Insert(f);
    touched.insert(f->group);
  }
  for (const std::string& group : touched) tables.SortGroup(group);
}

AreaTables& AreaTables::Instance() {
  static AreaTables tables;
  return tables;
}

void AreaTables::Insert(const std::shared_ptr<Feature>& feature) {
  groups_[feature->group].push_back(feature);
  byId_[feature->id] = feature;
}

void AreaTables::Remove(const std::unordered_set<int32_t>& ids) {
  for (int32_t id : ids) byId_.erase(id);
  for (auto it = groups_.begin(); it != groups_.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&ids](const auto& f) { return !f || ids.count(f->id); }),
               list.end());
    it = list.empty() ? groups_.erase(it) : std::next(it);
  }
}

void AreaTables::Clear() {
  groups_.clear();
  byId_.clear();
}

void AreaTables::SortGroup(const std::string& group) {
  auto it = groups_.find(group);
  if (it == groups_.end() || it->second.size() < 2) return;
  std::stable_sort(it->second.begin(), it->second.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
}

std::shared_ptr<Feature> AreaTables::Find(int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

}  // namespace Vantir
