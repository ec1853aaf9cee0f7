// GeoJSON object model: parsing of hand-written and hostile documents, writing back, and bounds.
#include "chartdata/geojson.h"

#include <gtest/gtest.h>

namespace Vantir::GeoJson {
namespace {

// Json::parse throws on malformed text, so a null result in these tests comes from the object
// model and not from a typing slip in a document.
Json J(const char* text) { return Json::parse(text); }

// The cast gives null when the object is of another class, so the null checks after it also verify
// which class the parser created.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<BS>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

// The names stand in the order of the kind numbers, which start at 1 because 0 means an unknown
// type. Matching is exact: neither a lower-case letter nor a trailing blank is forgiven. A freshly
// created object already writes its own type name.
TEST(GeoJson, KindsByNameAndFactory) {
  const char* names[] = {"Feature",    "FeatureCollection", "Point",          "LineString",        "Polygon",
                         "MultiPoint", "MultiLineString",   "MultiPolygon",   "GeometryCollection"};
  for (uint8_t i = 0; i < 9; ++i) {
    EXPECT_EQ(GeoJsonTypeOf(names[i]), i + 1);
    auto object = GeoJsonCreateGeometry(i + 1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Kind(), i + 1);
    Json written;
    object->Write(written);
    EXPECT_EQ(written["type"], names[i]);
  }
  for (const char* other : {"point", "Point ", "", "Topology"}) EXPECT_EQ(GeoJsonTypeOf(other), 0) << other;
  EXPECT_EQ(GeoJsonCreateGeometry(0), nullptr);
  EXPECT_EQ(GeoJsonCreateGeometry(10), nullptr);
  EXPECT_EQ(MakeFeatureCollectionTag(), Json("FeatureCollection"));
}

// Coordinates of the list geometries: what is accepted and how it is shaped.
TEST(GeoJson, CoordinateShapes) {
  struct Case {
    const char* doc;
    bool ok;
    std::vector<size_t> sizes;  // positions per list (one entry for LS/MPT)
  };
  // A flat pair of numbers is taken as one position, and numbers after the second are dropped. One
  // unusable position, such as [3] or [1,"2"], fails the whole geometry instead of being left out.
  // An empty list is valid, but an empty position inside it is not.
  const Case line_cases[] = {
      {R"({"type":"LineString","coordinates":[]})", true, {0}},
      {R"({"type":"LineString","coordinates":[[]]})", false, {}},
      {R"({"type":"LineString","coordinates":[12.5,30.1]})", true, {1}},
      {R"({"type":"LineString","coordinates":[[1,2,99],[3,4]]})", true, {2}},
      {R"({"type":"LineString","coordinates":[[1,2],[3]]})", false, {}},
      {R"({"type":"LineString","coordinates":[[1,"2"]]})", false, {}},
      {R"({"type":"LineString","coordinates":[[1,null]]})", false, {}},
      {R"({"type":"LineString","coordinates":{"a":1}})", false, {}},
      {R"({"type":"LineString"})", false, {}},
      {R"({"type":"MultiPoint","coordinates":[[1,2],[3,4],[5,6]]})", true, {3}},
  };
  for (const auto& c : line_cases) {
    auto object = ParseGeoJsonObject(J(c.doc));
    EXPECT_EQ(object != nullptr, c.ok) << c.doc;
    if (!object) continue;
    auto line = As<PositionListGeometry>(object);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positions.size(), c.sizes[0]) << c.doc;
  }

  // A flat list of positions becomes one ring, and empty rings disappear, so sizes 4, 0 and 2 give
  // {4, 2}. Two lists of one position each merge into a single list of two, whereas [[5,5]] after
  // a longer ring keeps its own list. Rings need not be closed to be accepted.
  const Case ring_cases[] = {
      {R"({"type":"Polygon","coordinates":[[]]})", true, {}},
      {R"({"type":"Polygon","coordinates":[[0,0],[1,0],[1,1]]})", true, {3}},
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,0]],[[5,5]]]})", true, {2, 1}},
      {R"({"type":"Polygon","coordinates":[[[0,0]],[[1,1]]]})", true, {2}},
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[0,1],[0,0]],[],[[2,2],[3,3]]]})", true, {4, 2}},
      {R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[2,2],[3,3],[4,4]]]})", true, {2, 3}},
      {R"({"type":"Polygon","coordinates":[[[0,0],[1,true]]]})", false, {}},
      {R"({"type":"Polygon","coordinates":"ring"})", false, {}},
  };
  for (const auto& c : ring_cases) {
    auto object = ParseGeoJsonObject(J(c.doc));
    EXPECT_EQ(object != nullptr, c.ok) << c.doc;
    if (!object) continue;
    auto lists = As<PositionListsGeometry>(object);
    ASSERT_NE(lists, nullptr);
    // Comparing the sizes as one vector checks the number of lists and the length of each
    // together.
    std::vector<size_t> sizes;
    for (const auto& l : lists->lists) sizes.push_back(l.size());
    EXPECT_EQ(sizes, c.sizes) << c.doc;
  }

  // Here the empty inner list is kept as a polygon without rings, unlike the Polygon case above,
  // where it leaves no list at all.
  auto mpg = As<MPG>(ParseGeoJsonObject(J(R"({"type":"MultiPolygon","coordinates":[[]]})")));
  ASSERT_NE(mpg, nullptr);
  ASSERT_EQ(mpg->polygons.size(), 1u);
  EXPECT_TRUE(mpg->polygons[0].empty());
  mpg = As<MPG>(ParseGeoJsonObject(
      J(R"({"type":"MultiPolygon","coordinates":[[[[0,0],[4,0],[4,4],[0,0]]],[[[10,-3],[11,2],[10,-3]]]]})")));
  ASSERT_NE(mpg, nullptr);
  ASSERT_EQ(mpg->polygons.size(), 2u);
  // The indexes run polygon, ring, position. The bounds below need both polygons: 0 and 4 come
  // from the first, -3 and 11 from the second.
  EXPECT_EQ(mpg->polygons[1][0][1].y, 2);
  EXPECT_TRUE(RectD::NearlyEquals(mpg->Bounds(), RectD{0, -3, 11, 4}));

  auto pt = As<PT>(ParseGeoJsonObject(J(R"({"type":"Point","coordinates":[121.5,31.25,7]})")));
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->position.x, 121.5);
  EXPECT_EQ(pt->position.y, 31.25);
  // A Point is stricter than a LineString: it takes a flat pair but not a nested one, and a lone
  // number or a string fails it.
  for (const char* bad : {R"({"type":"Point","coordinates":[1]})", R"({"type":"Point","coordinates":[[1,2]]})",
                          R"({"type":"Point","coordinates":["1",2]})", R"({"type":"Point"})"}) {
    EXPECT_EQ(ParseGeoJsonObject(J(bad)), nullptr) << bad;
  }
}

// A document needs to be an object whose "type" is a known string; otherwise ParseGeoJsonObject
// returns null before any coordinates matter.
TEST(GeoJson, ObjectsAndListsRefuseWrongTypes) {
  for (const char* doc : {R"("Point")", "42", "null", "[]", R"({"coordinates":[1,2]})", R"({"type":3})",
                          R"({"type":"point","coordinates":[1,2]})"}) {
    EXPECT_EQ(ParseGeoJsonObject(J(doc)), nullptr) << doc;
  }
  // Parse on a non-object fails for every kind.
  for (uint8_t k = 1; k <= 9; ++k) EXPECT_FALSE(GeoJsonCreateGeometry(k)->Parse(J("[1,2]"))) << int(k);

  // The list starts with a stale point to show that parsing replaces its contents. The number and
  // the unknown type are skipped without failing the call, so one element remains.
  std::vector<std::shared_ptr<BS>> list;
  list.push_back(std::make_shared<PT>());
  EXPECT_TRUE(ParseGeometryList(list, J(R"([7, {"type":"Point","coordinates":[1,2]}, {"type":"Nope"}])")));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Kind(), kPoint);
  // A single object is treated as a list of one. If it can't be used the call returns false, and
  // the list is left empty instead of keeping the earlier point.
  EXPECT_FALSE(ParseGeometryList(list, J(R"({"type":"Nope"})")));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(ParseGeometryList(list, J(R"("text")")));
  EXPECT_TRUE(ParseGeometryList(list, J(R"({"type":"LineString","coordinates":[[0,0],[1,1]]})")));
  EXPECT_EQ(list.size(), 1u);

  const Json obj = J(R"({"a":1})");
  EXPECT_EQ(FindJsonMember(obj, "a")->get<int>(), 1);
  EXPECT_EQ(FindJsonMember(obj, "b"), obj.end());
  const Json arr = J("[1]");
  // Looking up a name in an array yields end() just like a missing member, so callers need no type
  // check of their own first.
  EXPECT_EQ(FindJsonMember(arr, "a"), arr.end());
}

// The "id" member is stored among the properties as VANTIR_ID and is not written back as "id".
// Since the written form already carries it there, a second parse gives equal properties.
TEST(GeoJson, FeaturesKeepIdentifierAndParseWithoutGeometry) {
  auto ft = As<FT>(ParseGeoJsonObject(J(
      R"({"type":"Feature","id":17,"properties":{"name":"Anchorage A","group":3},
          "geometry":{"type":"Polygon","coordinates":[[[120,30],[121,30],[121,31.5],[120,30]]]}})")));
  ASSERT_NE(ft, nullptr);
  EXPECT_EQ(ft->properties["VANTIR_ID"], 17);
  EXPECT_EQ(ft->properties["name"], "Anchorage A");
  ASSERT_NE(ft->geometry, nullptr);
  EXPECT_TRUE(RectD::NearlyEquals(ft->Bounds(), RectD{120, 30, 121, 31.5}));

  // Written back: no "id" member, the identifier stays in the properties.
  Json out;
  ft->Write(out);
  EXPECT_EQ(out["type"], "Feature");
  EXPECT_FALSE(out.contains("id"));
  EXPECT_EQ(out["properties"]["VANTIR_ID"], 17);
  EXPECT_EQ(out["geometry"]["coordinates"][0][2], Json::array({121.0, 31.5}));
  // The equality above would also hold for integers, because Json compares numbers by value. This
  // check pins down that coordinates given as 121 are written as floating point.
  EXPECT_TRUE(out["geometry"]["coordinates"][0][2][0].is_number_float());
  // And parses into the same feature again.
  FT again;
  ASSERT_TRUE(again.Parse(out));
  EXPECT_EQ(again.properties, ft->properties);
  EXPECT_TRUE(RectD::NearlyEquals(again.Bounds(), ft->Bounds()));

  // Each case starts from a feature holding stale properties and bounds: properties left over
  // from before are emptied, never carried over.
  struct Case {
    const char* doc;
    Json properties;
    bool has_geometry;
  };
  // Ids that are numbers or strings are kept, while true is ignored. Properties that aren't an
  // object count as none. A bad geometry, a Feature used as geometry or a plain string leaves the
  // feature without geometry, but Parse still succeeds.
  const Case cases[] = {
      {R"({"type":"Feature","id":true,"geometry":{"type":"Point","coordinates":[1,2]}})", Json::object(), true},
      {R"({"type":"Feature","id":"a-7","properties":[1,2]})", J(R"({"VANTIR_ID":"a-7"})"), false},
      {R"({"type":"Feature","geometry":{"type":"Point","coordinates":["x",2]},"properties":{"k":0}})",
       J(R"({"k":0})"), false},
      {R"({"type":"Feature","geometry":{"type":"Feature"}})", Json::object(), false},
      {R"({"type":"Feature","geometry":"Point"})", Json::object(), false},
  };
  for (const auto& c : cases) {
    FT f;
    f.properties = J(R"({"stale":1})");
    f.bounds = RectD{1, 1, 2, 2};
    ASSERT_TRUE(f.Parse(J(c.doc))) << c.doc;
    EXPECT_EQ(f.properties, c.properties) << c.doc;
    EXPECT_EQ(f.geometry != nullptr, c.has_geometry) << c.doc;
    // Without a geometry the stale bounds must be reset to zero, and the member is written as an
    // empty object, not as null.
    if (!f.geometry) {
      EXPECT_TRUE(f.Bounds().IsAllZero()) << c.doc;
      Json w;
      f.Write(w);
      EXPECT_EQ(w["geometry"], Json::object()) << c.doc;
    }
  }
  // Null properties stay null when nothing is given.
  FT fresh;
  // An array is not accepted as an id, so nothing is stored. This differs from the cases above,
  // where leftover properties are replaced by an empty object.
  ASSERT_TRUE(fresh.Parse(J(R"({"type":"Feature","id":[1]})")));
  EXPECT_TRUE(fresh.properties.is_null());
  EXPECT_FALSE(fresh.Parse(J("[]")));
}

TEST(GeoJson, CollectionsKeepWhatParsedAndWidenBounds) {
  FTC ftc;
  // The second feature's geometry is bad (kept without geometry); a string element is skipped.
  ASSERT_TRUE(ftc.Parse(J(R"({"type":"FeatureCollection","features":[
      {"type":"Feature","geometry":{"type":"Point","coordinates":[5,-2]}},
      "not a feature",
      {"type":"Feature","geometry":{"type":"LineString","coordinates":[[1,"x"]]}},
      {"type":"Feature","geometry":{"type":"LineString","coordinates":[[10,3],[12,4]]}},
      {"type":"Polygon","coordinates":[]}]})")));
  // Kept are the point feature, the feature whose line was bad and the second line feature. The
  // bare Polygon is valid GeoJSON but no feature, so it is left out.
  ASSERT_EQ(ftc.features.size(), 3u);
  EXPECT_EQ(As<FT>(ftc.features[1])->geometry, nullptr);
  // The feature without geometry widens the bounds with (0, 0, 0, 0).
  EXPECT_TRUE(RectD::NearlyEquals(ftc.Bounds(), RectD{0, -2, 12, 4}));
  Json out;
  ftc.Write(out);
  ASSERT_EQ(out["features"].size(), 3u);
  EXPECT_EQ(out["features"][2]["geometry"]["type"], "LineString");
  EXPECT_FALSE(FTC().Parse(J(R"({"type":"FeatureCollection","features":{}})")));

  GEC gec;
  ASSERT_TRUE(gec.Parse(J(R"({"type":"GeometryCollection","geometries":[
      {"type":"Point","coordinates":[-1,-1]}, 5, {"type":"Feature"},
      {"type":"MultiPoint","coordinates":[[3,3],[4,9]]},
      {"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[7,0]}]}]})")));
  // The number and the Feature are skipped, which leaves the point, the multipoint and the nested
  // collection. The nested one counts towards the bounds too: the 7 comes from its point.
  ASSERT_EQ(gec.geometries.size(), 3u);
  EXPECT_TRUE(RectD::NearlyEquals(gec.Bounds(), RectD{-1, -1, 7, 9}));
  EXPECT_TRUE(GEC().Bounds().IsAllZero());
  gec.Write(out);
  ASSERT_EQ(out["geometries"].size(), 3u);
  EXPECT_EQ(out["geometries"][2]["geometries"][0]["coordinates"], Json::array({7.0, 0.0}));

  // A child that fails ends the parse; the children before it stay.
  EXPECT_FALSE(gec.Parse(J(R"({"geometries":[{"type":"Point","coordinates":[1,1]},
                                             {"type":"Point","coordinates":[1]},
                                             {"type":"Point","coordinates":[2,2]}]})")));
  EXPECT_EQ(gec.geometries.size(), 1u);
  // A member that isn't a usable list also clears the children left from the previous call.
  EXPECT_FALSE(gec.Parse(J(R"({"geometries":null})")));
  EXPECT_TRUE(gec.geometries.empty());
}

// Collections nested in one another are refused beyond a fixed depth, however deep the document.
TEST(GeoJson, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // The argument counts the collections around one innermost point, so nested(2) is a collection
  // in a collection holding a point.
  auto nested = [](int depth) {
    std::string doc;
    for (int i = 0; i < depth; ++i) doc += R"({"type":"GeometryCollection","geometries":[)";
    doc += R"({"type":"Point","coordinates":[1,2]})";
    for (int i = 0; i < depth; ++i) doc += "]}";
    return Json::parse(doc);
  };
  // The limit itself is allowed and one level more is refused. The result is null for the whole
  // document, not a tree cut off at the limit, because a failing child fails each collection
  // around it.
  EXPECT_NE(ParseGeoJsonObject(nested(kMaxCollectionDepth)), nullptr);
  EXPECT_EQ(ParseGeoJsonObject(nested(kMaxCollectionDepth + 1)), nullptr);
  EXPECT_EQ(ParseGeoJsonObject(nested(20000)), nullptr);

  Json feature = {{"type", "Feature"}, {"id", 3}, {"geometry", nested(20000)}};
  FT ft;
  EXPECT_TRUE(ft.Parse(feature));  // a feature without a usable geometry still parses
  EXPECT_EQ(ft.geometry, nullptr);
}

TEST(GeoJson, WriteOfBuiltObjectsAndValueCopies) {
  PG pg;
  pg.lists = {{{0, 0}, {2, 0}, {2, 1}, {0, 0}}, {{0.5, 0.25}, {1, 0.25}, {0.5, 0.5}, {0.5, 0.25}}};
  PositionLists copy;
  CopyPointLists(pg.lists, copy);
  // Changing the source after copying would show through if the two shared storage; the copy keeps
  // x = 2.
  pg.lists[0][1].x = 99;
  EXPECT_EQ(copy[0][1].x, 2);  // a deep copy
  FreePointLists(copy);
  EXPECT_TRUE(copy.empty());

  LS ls;
  Json out;
  // A line without positions writes an empty array for its coordinates, not null, so the output
  // can be parsed again.
  ls.Write(out);
  EXPECT_EQ(out, J(R"({"type":"LineString","coordinates":[]})"));
  EXPECT_TRUE(ls.Bounds().IsAllZero());

  // A feature whose geometry is assigned directly keeps its old bounds.
  FT ft;
  // Bounds are stored on the feature and not taken from its geometry when asked. Code that sets
  // the geometry by hand still gets zero bounds here, although the point lies at (3, 4).
  auto point = std::make_shared<PT>();
  point->position = PointD{3, 4};
  ft.geometry = point;
  EXPECT_TRUE(ft.Bounds().IsAllZero());
  ft.Write(out);
  // Properties that were not set are written as null, unlike a missing geometry, which is written
  // as an empty object.
  EXPECT_TRUE(out["properties"].is_null());
  EXPECT_EQ(out["geometry"], J(R"({"type":"Point","coordinates":[3.0,4.0]})"));
}

}  // namespace
}  // namespace Vantir::GeoJson
