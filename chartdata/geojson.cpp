// GeoJSON object model: parsing, writing and bounds of geometries, features and collections.
#include "chartdata/geojson.h"

#include <algorithm>

namespace Vantir::GeoJson {

namespace {

// The type is tested first because get would throw on a string or null. Integers pass and are
// converted to double.
bool ReadNumber(const Json& v, double* out) {
  if (!v.is_number()) return false;
  *out = v.get<double>();
  return true;
}

// [x, y, ...]: at least two numbers; further elements (an altitude) are ignored.
bool ReadPosition(const Json& v, PointD* out) {
  // The size test must come before the indexing below, since operator[] on a const array does not
  // check its index.
  if (!v.is_array() || v.size() < 2) return false;
  return ReadNumber(v[0], &out->x) && ReadNumber(v[1], &out->y);
}

// An array of positions, or a single position standing for a list of one.
bool ReadPositions(const Json& v, Positions* out) {
  out->clear();
  if (!v.is_array()) return false;
  if (v.empty()) return true;
  PointD p;
  // The first element decides the form: a number means that v is itself one position, so [5, 6]
  // gives a list of one point.
  if (!v[0].is_array()) {
    if (!ReadPosition(v, &p)) return false;
    out->push_back(p);
    return true;
  }
  out->reserve(v.size());
  for (const Json& e : v) {
    // One bad element fails the whole list, and out then keeps the positions read before it.
    // Callers must go by the result, not by the contents.
    if (!ReadPosition(e, &p)) return false;
    out->push_back(p);
  }
  return true;
}

// An array of position lists (rings or lines). Empty lists are dropped; a plain list of positions
// ([[x, y], [x, y]]) reads as one list of those positions.
bool ReadPositionLists(const Json& v, PositionLists* out) {
  out->clear();
  if (!v.is_array()) return false;
  if (v.empty()) return true;
  Positions list;
  if (!v[0].is_array()) {
    if (!ReadPositions(v, &list)) return false;
    if (!list.empty()) out->push_back(std::move(list));
    return true;
  }
  // Tells whether every list kept so far holds exactly one position, the sign of an array that is
  // nested one level less than expected.
  bool all_single = true;
  for (const Json& e : v) {
    if (!ReadPositions(e, &list)) return false;
    // Skipped before the size test below, so an empty list does not prevent the merge.
    if (list.empty()) continue;
    all_single = all_single && list.size() == 1;
    // The moved-from list can be used again because ReadPositions clears it first.
    out->push_back(std::move(list));
  }
  // For [[1, 2], [3, 4]] each element was read as a list of one point, which would make two lines
  // of one point each; they are joined into one line of two. Lists written in full but holding one
  // position each are joined as well. A lone list needs no merge.
  if (out->size() > 1 && all_single) {
    Positions merged;
    merged.reserve(out->size());
    for (const Positions& single : *out) merged.push_back(single[0]);
    out->assign(1, std::move(merged));
  }
  return true;
}

// An array of polygons; every polygon is kept, an empty one too.
bool ReadPolygons(const Json& v, PolygonList* out) {
  out->clear();
  if (!v.is_array()) return false;
  if (v.empty()) return true;
  PositionLists polygon;
  // A number in front means one bare position, which becomes a polygon with one ring of one point.
  // Otherwise each element is read as a polygon of its own, so an array nested like a Polygon's
  // gives one polygon per ring.
  if (!v[0].is_array()) {
    if (!ReadPositionLists(v, &polygon)) return false;
    out->push_back(std::move(polygon));
    return true;
  }
  for (const Json& e : v) {
    if (!ReadPositionLists(e, &polygon)) return false;
    out->push_back(std::move(polygon));
  }
  return true;
}

// Only x and y are written, so an altitude skipped on reading is not restored. The values are
// stored as floating point, whatever number type was read.
Json WritePosition(const PointD& p) { return Json::array({Json(double(p.x)), Json(double(p.y))}); }

Json WritePositions(const Positions& list) {
  // Starting from an explicit array makes an empty list come out as []; a default Json would be
  // null.
  Json out = Json::array();
  for (const PointD& p : list) out.push_back(WritePosition(p));
  return out;
}

Json WritePositionLists(const PositionLists& lists) {
  Json out = Json::array();
  for (const Positions& list : lists) out.push_back(WritePositions(list));
  return out;
}

// Replaces whatever the target held, so this must run before any other member is set.
void StartObject(Json& target, const char* type) {
  target = Json::object();
  target["type"] = type;
}

// Widens `box` by the points; `first` tells that box holds nothing yet.
void Extend(RectD& box, bool& first, const Positions& list) {
  for (const PointD& p : list) {
    // The first point sets all four sides, because min and max against the default box would pull
    // its corners into the result. The flag is the caller's, so one box can be carried over
    // several lists.
    if (first) {
      box = RectD{p.x, p.y, p.x, p.y};
      first = false;
      continue;
    }
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
}

void Unite(RectD& box, const RectD& other) {
  box.left = std::min(box.left, other.left);
  box.top = std::min(box.top, other.top);
  box.right = std::max(box.right, other.right);
  box.bottom = std::max(box.bottom, other.bottom);
}

// Serves both geometries and features, as it needs only pointers to something with Bounds(). The
// first child's box is copied and the others are united with it.
template <class Children>
RectD ChildrenBounds(const Children& children) {
  RectD box;
  bool first = true;
  for (const auto& child : children) {
    const RectD b = child ? child->Bounds() : RectD{};
    if (first) {
      box = b;
      first = false;
    } else {
      Unite(box, b);
    }
  }
  return box;
}

// The "coordinates" member, or null when absent.
const Json* Coordinates(const Json& value) {
  auto it = FindJsonMember(value, "coordinates");
  // Points into the given value, so it must not outlive that value.
  return it == value.end() ? nullptr : &*it;
}

// The kind named by a member "type" holding a string; 0 when there is none.
uint8_t KindOfObject(const Json& value) {
  if (!value.is_object()) return 0;
  auto it = value.find("type");
  if (it == value.end() || !it->is_string()) return 0;
  return GeoJsonTypeOf(it->get_ref<const std::string&>());
}

// Declared ahead because ParseGeometryAt and ParseCollection call each other for nested
// collections.
bool ParseCollection(GEC& collection, const Json& value, int depth);

// A geometry of kinds 3 to 9 from an object that names it; null when it names another kind or
// fails to parse.
std::shared_ptr<GE> ParseGeometryAt(uint8_t kind, const Json& value, int depth) {
  // Besides unknown names this turns away features and feature collections, so the static cast
  // below only meets geometry classes.
  if (kind < kPoint || kind > kGeometryCollection) return nullptr;
  std::shared_ptr<GE> geometry = std::static_pointer_cast<GE>(GeoJsonCreateGeometry(kind));
  // A collection goes straight to ParseCollection because GEC::Parse would start again at depth 0,
  // and the nesting limit would never be reached.
  const bool ok = kind == kGeometryCollection ? ParseCollection(static_cast<GEC&>(*geometry), value, depth)
                                              : geometry->Parse(value);
  return ok ? geometry : nullptr;
}

bool ParseCollection(GEC& collection, const Json& value, int depth) {
  collection.geometries.clear();
  // Bounds the recursion, and so the stack, for deeply nested input. A collection at the limit
  // fails, and the failure passes up through all collections around it.
  if (!value.is_object() || depth >= kMaxCollectionDepth) return false;
  auto it = value.find("geometries");
  if (it == value.end() || !it->is_array()) return false;
  for (const Json& e : *it) {
    const uint8_t kind = KindOfObject(e);
    // Elements that don't name a geometry are skipped, while a named geometry that fails to parse
    // fails the collection. A null or a feature in the array is thus passed over.
    if (kind < kPoint || kind > kGeometryCollection) continue;
    std::shared_ptr<GE> child = ParseGeometryAt(kind, e, depth + 1);
    if (!child) return false;
    collection.geometries.push_back(std::move(child));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parse

bool PT::Parse(const Json& value) {
  // Exceptions of the JSON library are turned into a plain false here and in the other Parse
  // methods, so callers have one kind of failure to handle.
  try {
    if (!value.is_object()) return false;
    const Json* c = Coordinates(value);
    // Read into a local first, because ReadPosition may set x and then fail on y; position changes
    // only on success.
    PointD p;
    if (!c || !ReadPosition(*c, &p)) return false;
    position = p;
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

bool PositionListGeometry::Parse(const Json& value) {
  try {
    if (!value.is_object()) return false;
    const Json* c = Coordinates(value);
    // Returning here leaves the former positions in place, whereas a failure inside ReadPositions
    // comes after they were cleared.
    if (!c) return false;
    return ReadPositions(*c, &positions);
  } catch (const Json::exception&) {
    return false;
  }
}

bool PositionListsGeometry::Parse(const Json& value) {
  try {
    if (!value.is_object()) return false;
    const Json* c = Coordinates(value);
    if (!c) return false;
    return ReadPositionLists(*c, &lists);
  } catch (const Json::exception&) {
    return false;
  }
}

bool MPG::Parse(const Json& value) {
  try {
    if (!value.is_object()) return false;
    const Json* c = Coordinates(value);
    if (!c) return false;
    return ReadPolygons(*c, &polygons);
  } catch (const Json::exception&) {
    return false;
  }
}

bool GEC::Parse(const Json& value) {
  try {
    return ParseCollection(*this, value, 0);
  } catch (const Json::exception&) {
    return false;
  }
}

// A geometry that is missing, null or malformed does not fail the feature: it loads with no
// geometry and an empty box. Apart from an exception, only a value that is not an object gives
// false.
bool FT::Parse(const Json& value) {
  try {
    if (!value.is_object()) return false;
    geometry.reset();
    bounds = RectD{};
    // Keeps the kind of value the member had before: an object is emptied, anything else becomes
    // null. That is what remains when the input has no properties object.
    properties = properties.is_object() ? Json::object() : Json();

    auto g = value.find("geometry");
    if (g != value.end()) {
      if (std::shared_ptr<GE> parsed = ParseGeometryAt(KindOfObject(*g), *g, 0)) {
        // Taken before the move on the next line, after which parsed is null.
        bounds = parsed->Bounds();
        geometry = std::move(parsed);
      }
    }
    auto p = value.find("properties");
    if (p != value.end() && p->is_object()) properties = *p;
    auto id = value.find("id");
    // The id is kept as a property under kFeatureIdKey and replaces a property of that name. This
    // must come after the properties are copied, or the copy would wipe it out. Write emits it
    // among the properties, not as a separate member.
    if (id != value.end() && (id->is_number() || id->is_string())) {
      if (!properties.is_object()) properties = Json::object();
      properties[kFeatureIdKey] = *id;
    }
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

bool FTC::Parse(const Json& value) {
  try {
    features.clear();
    if (!value.is_object()) return false;
    auto it = value.find("features");
    if (it == value.end() || !it->is_array()) return false;
    for (const Json& e : *it) {
      // Other elements are skipped, so features may be shorter than the array, and an index into
      // one need not fit the other.
      if (KindOfObject(e) != kFeature) continue;
      auto feature = std::make_shared<FT>();
      if (!feature->Parse(e)) return false;
      features.push_back(std::move(feature));
    }
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Write

void PT::Write(Json& target) const {
  StartObject(target, "Point");
  target["coordinates"] = WritePosition(position);
}

void PositionListGeometry::Write(Json& target) const {
  // The class serves two kinds that differ only in name; whatever is not kMultiPoint is written as
  // a LineString.
  StartObject(target, Kind() == kMultiPoint ? "MultiPoint" : "LineString");
  target["coordinates"] = WritePositions(positions);
}

void PositionListsGeometry::Write(Json& target) const {
  StartObject(target, Kind() == kMultiLineString ? "MultiLineString" : "Polygon");
  target["coordinates"] = WritePositionLists(lists);
}

void MPG::Write(Json& target) const {
  StartObject(target, "MultiPolygon");
  Json out = Json::array();
  for (const PositionLists& polygon : polygons) out.push_back(WritePositionLists(polygon));
  target["coordinates"] = std::move(out);
}

void GEC::Write(Json& target) const {
  StartObject(target, "GeometryCollection");
  Json out = Json::array();
  for (const auto& child : geometries) {
    Json written;
    // A null child stays a JSON null, so the written array keeps the length and order of
    // geometries. On reading, ParseCollection skips it.
    if (child) child->Write(written);
    out.push_back(std::move(written));
  }
  target["geometries"] = std::move(out);
}

void FT::Write(Json& target) const {
  StartObject(target, "Feature");
  target["properties"] = properties;
  // A feature without geometry gets an empty object, which names no type and so reads back as no
  // geometry in FT::Parse.
  Json g = Json::object();
  if (geometry) geometry->Write(g);
  target["geometry"] = std::move(g);
}

void FTC::Write(Json& target) const {
  StartObject(target, "FeatureCollection");
  Json out = Json::array();
  for (const auto& feature : features) {
    Json written;
    if (feature) feature->Write(written);
    out.push_back(std::move(written));
  }
  target["features"] = std::move(out);
}

// ---------------------------------------------------------------------------------------------
// Bounds

RectD PT::Bounds() const { return RectD{position.x, position.y, position.x, position.y}; }

RectD PositionListGeometry::Bounds() const {
  RectD box;
  bool first = true;
  Extend(box, first, positions);
  return box;
}

RectD PositionListsGeometry::Bounds() const {
  RectD box;
  // One flag for all lists, so the box is started once and then widened by each further list.
  bool first = true;
  for (const Positions& list : lists) Extend(box, first, list);
  return box;
}

RectD MPG::Bounds() const {
  RectD box;
  bool first = true;
  for (const PositionLists& polygon : polygons) {
    for (const Positions& ring : polygon) Extend(box, first, ring);
  }
  return box;
}

RectD GEC::Bounds() const { return ChildrenBounds(geometries); }

RectD FTC::Bounds() const { return ChildrenBounds(features); }

// ---------------------------------------------------------------------------------------------
// Factories and helpers

uint8_t GeoJsonTypeOf(const std::string& name) {
  // The order fixes the kind numbers, index plus one: "Point" at index 2 is kind 3. Moving a name
  // would change the kind it stands for. The comparison is case-sensitive.
  static const char* const kNames[] = {"Feature",    "FeatureCollection", "Point",
                                       "LineString", "Polygon",           "MultiPoint",
                                       "MultiLineString", "MultiPolygon", "GeometryCollection"};
  for (uint8_t i = 0; i < 9; ++i) {
    if (name == kNames[i]) return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

// Gives an empty object for Parse to fill. A new kind needs a case here as well as a name in
// GeoJsonTypeOf; otherwise it yields null and its input is rejected.
std::shared_ptr<BS> GeoJsonCreateGeometry(uint8_t kind) {
  switch (kind) {
    case kFeature:
      return std::make_shared<FT>();
    case kFeatureCollection:
      return std::make_shared<FTC>();
    case kPoint:
      return std::make_shared<PT>();
    case kLineString:
      return std::make_shared<LS>();
    case kPolygon:
      return std::make_shared<PG>();
    case kMultiPoint:
      return std::make_shared<MPT>();
    case kMultiLineString:
      return std::make_shared<MLS>();
    case kMultiPolygon:
      return std::make_shared<MPG>();
    case kGeometryCollection:
      return std::make_shared<GEC>();
    default:
      return nullptr;
  }
}

std::shared_ptr<BS> ParseGeoJsonObject(const Json& value) {
  const uint8_t kind = KindOfObject(value);
  std::shared_ptr<BS> object = GeoJsonCreateGeometry(kind);
  // An unknown type has kind 0 and gives a null object, so that test must come before the call.
  if (!object || !object->Parse(value)) return nullptr;
  return object;
}

// A single object must parse, but in an array the elements that fail are left out. True may
// therefore come with a shorter or even empty list.
bool ParseGeometryList(std::vector<std::shared_ptr<BS>>& list, const Json& value) {
  list.clear();
  if (value.is_object()) {
    std::shared_ptr<BS> object = ParseGeoJsonObject(value);
    if (!object) return false;
    list.push_back(std::move(object));
    return true;
  }
  if (!value.is_array()) return false;
  for (const Json& e : value) {
    if (std::shared_ptr<BS> object = ParseGeoJsonObject(e)) list.push_back(std::move(object));
  }
  return true;
}

Json::const_iterator FindJsonMember(const Json& value, const std::string& key) {
  // The result for a value that is not an object is its own end(), so callers can compare with
  // value.end() in every case.
  if (!value.is_object()) return value.end();
  return value.find(key);
}

Json MakeFeatureCollectionTag() { return Json("FeatureCollection"); }

}  // namespace Vantir::GeoJson
