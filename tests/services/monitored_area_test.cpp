// Monitored areas: conversion of GeoJSON features, the feature-collection document, full and
// change-list merges into the area tables, and the grouped display list.
#include <gtest/gtest.h>

#include "services/json_features.h"
#include "services/monitored_area.h"

namespace Vantir {
namespace {

// Parsing here means the literals below must be well-formed JSON; odd input for a test is a valid
// document with the wrong shape or types, not broken text.
Json J(const std::string& text) { return Json::parse(text); }

// The geometry text is pasted in as raw JSON and the group is not escaped, so callers pass
// complete JSON for the first and plain text for the second. AreaJson(7, "", kPoint) names the
// area "A7" and still writes the group member, with an empty string in it.
std::string AreaJson(int id, const std::string& group, const std::string& geometry) {
  return R"({"type":"Feature","properties":{"VANTIR_ID":)" + std::to_string(id) + R"(,"VANTIR_GUP":")" + group +
         R"(","VANTIR_NAM":"A)" + std::to_string(id) + R"("},"geometry":)" + geometry + "}";
}

// The ring is closed: its first position is repeated at the end, and that repeat counts, so this
// polygon is expected to give 4 points in 1 part.
const char* kPolygon = R"({"type":"Polygon","coordinates":[[[121,31],[122,31],[122,32],[121,31]]]})";
const char* kPoint = R"({"type":"Point","coordinates":[121.5,31.5]})";

// The extra text lands between the type and the features, so it has to begin with its own comma,
// as in ,"version":18. Without an "all" member in it the document acts as a change list.
std::string Collection(const std::vector<std::string>& features, const std::string& extra = "") {
  std::string out = R"({"type":"FeatureCollection")" + extra + R"(,"features":[)";
  for (size_t i = 0; i < features.size(); ++i) out += (i ? "," : "") + features[i];
  return out + "]}";
}

// Only the source is parsed here. Id, name, group and geometry are filled by FromGeoJson, which
// each test calls itself so that it can check the result. A failed parse is recorded but does not
// stop the calling test.
std::shared_ptr<Feature> FromJson(const std::string& text) {
  auto f = std::make_shared<Feature>();
  f->source = std::make_shared<GeoJson::FT>();
  EXPECT_TRUE(f->source->Parse(J(text)));
  return f;
}

// Ids come back in the order the table holds them, so comparing with a literal list also checks
// the sorting. A group that is absent and one that is empty both give an empty list; tests that
// care about the difference ask Groups().count.
std::vector<int32_t> GroupIds(const std::string& group) {
  std::vector<int32_t> ids;
  const auto& groups = AreaTables::Instance().Groups();
  auto it = groups.find(group);
  if (it != groups.end())
    for (const auto& f : it->second) ids.push_back(f->id);
  return ids;
}

TEST(FeatureConversion, GeometryKindsPartsAndClamping) {
  struct Case {
    const char* geometry;
    bool ok;
    int32_t kind, points, parts;
  };
  // Parts count the separate lines or rings, and stay 0 for points and for a single line. The
  // multi-polygon has two outer rings and one inner ring of 4 positions each, flattened to 12
  // points in 3 parts. A one-position line converts but yields nothing, while an empty multi-line
  // and a geometry collection are refused.
  const Case cases[] = {
      {kPoint, true, kAreaPoint, 1, 0},
      {R"({"type":"MultiPoint","coordinates":[[121,31]]})", true, kAreaPoint, 1, 0},
      {R"({"type":"MultiPoint","coordinates":[[121,31],[122,31]]})", true, kAreaPoint, 2, 0},
      {R"({"type":"LineString","coordinates":[[121,31]]})", true, kAreaLine, 0, 0},
      {R"({"type":"LineString","coordinates":[[121,31],[122,32],[123,33]]})", true, kAreaLine, 3, 0},
      {R"({"type":"MultiLineString","coordinates":[[[1,1],[2,2]],[[3,3],[4,4],[5,5]]]})", true, kAreaLine, 5, 2},
      {R"({"type":"MultiLineString","coordinates":[]})", false, kAreaNone, 0, 0},
      {kPolygon, true, kAreaPolygon, 4, 1},
      {R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5],[6,5],[6,6],[5,5]],[[5.2,5.2],[5.4,5.2],[5.4,5.4],[5.2,5.2]]]]})",
       true, kAreaPolygon, 12, 3},
      {R"({"type":"GeometryCollection","geometries":[]})", false, kAreaNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry);
    auto f = FromJson(AreaJson(7, "", c.geometry));
    EXPECT_EQ(f->FromGeoJson(), c.ok);
    // The kind is checked after a refused conversion too: it must then be kAreaNone.
    EXPECT_EQ(f->kind, c.kind);
    EXPECT_EQ(f->geometry.PointCount(), c.points);
    EXPECT_EQ(f->geometry.PartCount(), c.parts);
  }

  // A one-position line keeps no vertex and zero bounds.
  auto line = FromJson(AreaJson(1, "", R"({"type":"LineString","coordinates":[[121,31]]})"));
  ASSERT_TRUE(line->FromGeoJson());
  // The bitwise OR is 0 only when all four bounds are 0, so one comparison covers them.
  EXPECT_EQ(line->bounds[0] | line->bounds[1] | line->bounds[2] | line->bounds[3], 0);

  // Out-of-range positions are clamped before projection.
  auto far = FromJson(AreaJson(1, "", R"({"type":"Point","coordinates":[200,89]})"));
  // Both coordinates of the first position lie beyond this edge, so each axis must be clamped for
  // the two projected points to agree.
  auto edge = FromJson(AreaJson(1, "", R"({"type":"Point","coordinates":[180,85.08405905]})"));
  ASSERT_TRUE(far->FromGeoJson());
  ASSERT_TRUE(edge->FromGeoJson());
  EXPECT_EQ(far->geometry.Points()[0], edge->geometry.Points()[0]);
  // With a = 6378137 m, pi * a is 20037508.34 m, or 2003750834 cm, which still fits below the
  // signed 32-bit limit of 2147483647.
  EXPECT_EQ(edge->geometry.Points()[0].x, 2003750834);  // pi * a in centimetres
  // The latitude is given to a limited number of decimals, so y is held to within 5000 cm (50 m)
  // while x must match exactly.
  EXPECT_NEAR(edge->geometry.Points()[0].y, 2003750834, 5000);

  // Bounds span the vertices.
  auto poly = FromJson(AreaJson(1, "", kPolygon));
  ASSERT_TRUE(poly->FromGeoJson());
  // Elements 0 and 1 hold the low ends of the two axes, 2 and 3 the high ends. The strict
  // comparison also fails if the bounds were left at zero.
  EXPECT_LT(poly->bounds[0], poly->bounds[2]);
  EXPECT_LT(poly->bounds[1], poly->bounds[3]);
}

TEST(FeatureConversion, PropertiesOfTheWrongTypeStayReset) {
  // The id is a string and the name a number: neither is converted, and neither spoils the valid
  // group beside them. A null geometry counts as success with no kind, which is what lets a
  // deletion entry through.
  auto f = FromJson(R"({"type":"Feature","properties":{"VANTIR_ID":"5","VANTIR_NAM":3,"VANTIR_GUP":"G"},"geometry":null})");
  ASSERT_TRUE(f->FromGeoJson());
  EXPECT_EQ(f->id, 0);
  EXPECT_EQ(f->name, "");
  EXPECT_EQ(f->group, "G");
  EXPECT_EQ(f->kind, kAreaNone);

  auto negative = FromJson(R"({"type":"Feature","properties":{"VANTIR_ID":-4},"geometry":null})");
  ASSERT_TRUE(negative->FromGeoJson());
  EXPECT_EQ(negative->id, 0);
  FeatureDocument doc;
  // The record is added directly because Parse would drop it, having neither a geometry nor a
  // usable id. Write must then remove the -4 that the source still carries, since the record's id
  // is 0.
  doc.features.push_back(negative);
  Json out;
  doc.Write(out);
  EXPECT_FALSE(out["features"][0]["properties"].contains("VANTIR_ID"));
}

TEST(FeatureDocumentParse, OnlyASingleCollection) {
  FeatureDocument doc;
  // Two collections in an array, a lone feature and a bare number are all refused as documents.
  // Unusable members inside a valid collection, as in the next case, only cost themselves.
  EXPECT_FALSE(doc.Parse(J(R"([{"type":"FeatureCollection","features":[]},{"type":"FeatureCollection","features":[]}])")));
  EXPECT_FALSE(doc.Parse(J(AreaJson(1, "", kPoint))));
  EXPECT_FALSE(doc.Parse(J("42")));
  ASSERT_TRUE(doc.Parse(J(Collection({AreaJson(1, "", kPoint), R"({"type":"Point","coordinates":[0,0]})",
                                      AreaJson(2, "", R"({"type":"GeometryCollection","geometries":[]})")},
                                     R"(,"version":17,"all":true)"))));
  EXPECT_EQ(doc.version, 17);
  EXPECT_TRUE(doc.all);
  ASSERT_EQ(doc.features.size(), 1u);  // the bare point and the geometry collection are left out
  EXPECT_EQ(doc.features[0]->id, 1);
}

// A feature with neither a geometry nor an area id changes no table; about 100 KB of them (each
// once a record of some hundred bytes) are left out, beside the area and the deletion kept.
TEST(FeatureDocumentParse, FeaturesWithoutGeometryOrIdAreLeftOut) {
  // The second entry has no geometry but does have an id, which makes it a deletion; it has to
  // survive the filter.
  std::vector<std::string> members = {AreaJson(1, "", kPoint),
                                      R"({"type":"Feature","properties":{"VANTIR_ID":11},"geometry":null})"};
  // The step runs after the push, so it adds the length of the member just appended, plus one for
  // its comma. The parity of the list size alternates the two shapes to be dropped: with 2 members
  // present the first one added is the named feature, the next the bare one.
  for (size_t bytes = 0; bytes < 100000; bytes += members.back().size() + 1)
    members.push_back(members.size() % 2 ? R"({"type":"Feature"})"
                                         : R"({"type":"Feature","properties":{"VANTIR_NAM":"x"},"geometry":null})");
  FeatureDocument doc;
  ASSERT_TRUE(doc.Parse(J(Collection(members, ""))));
  ASSERT_EQ(doc.features.size(), 2u);
  EXPECT_EQ(doc.features[0]->kind, kAreaPoint);
  EXPECT_EQ(doc.features[1]->id, 11);
  EXPECT_EQ(doc.features[1]->kind, kAreaNone);
}

TEST(FeatureDocumentWrite, PropertiesFollowTheRecord) {
  FeatureDocument doc;
  Json out;
  doc.Write(out);
  // An empty document still writes its features array, but neither "version" nor "all" while they
  // are unset.
  EXPECT_EQ(out.dump(), R"({"features":[],"type":"FeatureCollection"})");

  auto f = FromJson(R"({"type":"Feature","properties":{"keep":1,"VANTIR_NAM":"old"},"geometry":)" +
                    std::string(kPoint) + "}");
  ASSERT_TRUE(f->FromGeoJson());
  // The record is changed after conversion, so it now disagrees with its source. Write has to take
  // the id, name and group from the record: the emptied name removes "old", while the unknown
  // member "keep" passes through from the source.
  f->id = 9;
  f->name = "";
  f->group = "East";
  f->lastChange = "2026-12-10 17:00:00";
  doc.features.push_back(f);
  doc.version = 3;
  doc.Write(out);
  const Json& props = out["features"][0]["properties"];
  EXPECT_EQ(props["VANTIR_ID"], 9);
  EXPECT_FALSE(props.contains("VANTIR_NAM"));
  EXPECT_EQ(props["VANTIR_GUP"], "East");
  EXPECT_EQ(props["keep"], 1);
  EXPECT_EQ(out["version"], 3);
  EXPECT_FALSE(out.contains("all"));

  // The written document reads back into the same record.
  FeatureDocument back;
  ASSERT_TRUE(back.Parse(out));
  ASSERT_EQ(back.features.size(), 1u);
  EXPECT_EQ(back.features[0]->id, 9);
  EXPECT_EQ(back.features[0]->group, "East");
  EXPECT_EQ(back.features[0]->lastChange, "2026-12-10 17:00:00");
  EXPECT_EQ(back.features[0]->geometry.Points()[0], f->geometry.Points()[0]);
}

TEST(AreaTablesMerge, FullDocumentThenChangeLists) {
  FeatureDocument doc;
  // The ids of East arrive as 9, 3, 7 so that the sorted result cannot come from the input order.
  ASSERT_TRUE(doc.Parse(J(Collection({AreaJson(9, "East", kPolygon), AreaJson(3, "East", kPolygon),
                                      AreaJson(7, "East", kPolygon), AreaJson(5, "North", kPoint),
                                      AreaJson(11, "", R"({"type":"LineString","coordinates":[[1,1],[2,2]]})")},
                                     R"(,"version":17,"all":true)"))));
  // The tables are one shared instance that outlives a test. Starting from a document with "all"
  // set clears whatever was there before, and the later steps build on its result.
  doc.Apply();
  AreaTables& t = AreaTables::Instance();
  EXPECT_EQ(t.version, 17);
  EXPECT_EQ(t.Size(), 5u);
  EXPECT_EQ(GroupIds("East"), (std::vector<int32_t>{3, 7, 9}));
  EXPECT_EQ(GroupIds(""), (std::vector<int32_t>{11}));

  // Area 5 moves to East; area 11 is deleted (no geometry) and its group goes with it.
  FeatureDocument change;
  // Areas 3, 7 and 9 are not mentioned and must stay. Area 5 has to be placed between 3 and 7, not
  // appended to East.
  ASSERT_TRUE(change.Parse(J(Collection({AreaJson(5, "East", kPoint),
                                         R"({"type":"Feature","properties":{"VANTIR_ID":11},"geometry":null})"},
                                        R"(,"version":18)"))));
  change.Apply();
  EXPECT_EQ(t.version, 18);
  EXPECT_EQ(GroupIds("East"), (std::vector<int32_t>{3, 5, 7, 9}));
  // North held only area 5, so its entry must be gone, not left behind empty; count tells the two
  // apart.
  EXPECT_EQ(t.Groups().count("North"), 0u);
  EXPECT_EQ(t.Groups().count(""), 0u);
  EXPECT_EQ(t.Find(11), nullptr);
  ASSERT_NE(t.Find(5), nullptr);
  EXPECT_EQ(t.Find(5)->group, "East");

  // An area named twice in one change list ends as its last entry says.
  FeatureDocument twice;
  // Area 3 goes from East to West and on to North; area 9 goes to West and is then deleted. West
  // is left with no area and must not remain as a group, and East must have let go of both.
  ASSERT_TRUE(twice.Parse(J(Collection({AreaJson(3, "West", kPoint), AreaJson(9, "West", kPoint),
                                        R"({"type":"Feature","properties":{"VANTIR_ID":9},"geometry":null})",
                                        AreaJson(3, "North", kPoint)}))));
  twice.Apply();
  EXPECT_EQ(GroupIds("East"), (std::vector<int32_t>{5, 7}));
  EXPECT_EQ(GroupIds("North"), (std::vector<int32_t>{3}));
  EXPECT_EQ(t.Groups().count("West"), 0u);
  EXPECT_EQ(t.Find(9), nullptr);

  // A new full document replaces everything; a document without version sets it to 0.
  FeatureDocument again;
  ASSERT_TRUE(again.Parse(J(Collection({AreaJson(1, "West", kPoint)}, R"(,"all":true)"))));
  again.Apply();
  EXPECT_EQ(t.version, 0);
  EXPECT_EQ(t.Size(), 1u);
  // One group left means that East and North went too, not only their areas.
  EXPECT_EQ(t.Groups().size(), 1u);
}

TEST(JsonFeaturesList, GroupsHeadsAndNumbering) {
  auto make = [](int32_t id, const std::string& group) {
    auto f = std::make_shared<Feature>();
    f->id = id;
    f->group = group;
    f->kind = kAreaPolygon;
    return f;
  };
  OP::JsonFeatures& list = OP::JsonFeatures::Instance();
  // The list is a shared instance as well, so it is emptied before each of the three set-ups.
  // BuildGroups comes after the last Add, because it works out the heads and numbers from what was
  // added.
  list.Clear();
  list.Add(make(1, "East"));   // P
  list.Add(make(2, ""));       // Q
  list.Add(make(3, "North"));  // R
  list.Add(make(4, "East"));   // S
  list.BuildGroups();
  struct Row {
    int32_t id;
    bool head;
    int32_t index;
    const char* name;
  };
  // Heads get ids counting down from -1, so they cannot collide with the positive area ids. Named
  // groups come in name order and the ungrouped areas last, although an empty name would sort
  // first. Four areas and three heads make the 7 rows.
  const Row expected[] = {{-1, true, 0, "East"},  {1, false, 1, nullptr}, {4, false, 2, nullptr},
                          {-2, true, 0, "North"}, {3, false, 1, nullptr}, {-3, true, 0, OP::kUngroupedHeading},
                          {2, false, 1, nullptr}};
  ASSERT_EQ(list.Count(), 7);
  for (int i = 0; i < 7; ++i) {
    const auto f = list.At(i);
    EXPECT_EQ(f->id, expected[i].id) << i;
    EXPECT_EQ(f->isGroupHead, expected[i].head) << i;
    // The 0 in the head rows is a filler: the index of a head is not checked.
    if (!expected[i].head) {
      EXPECT_EQ(f->indexInGroup, expected[i].index) << i;
    }
    if (expected[i].name) {
      EXPECT_EQ(f->name, expected[i].name) << i;
    }
  }
  EXPECT_EQ(list.FindById(-2)->name, "North");
  EXPECT_EQ(list.FindById(4)->indexInGroup, 2);
  // Positions just outside either end, like an unknown id, give a blank record and not a null
  // pointer, which is why these lines can dereference the result directly.
  EXPECT_EQ(list.At(-1)->id, 0);
  EXPECT_EQ(list.At(7)->kind, kAreaNone);
  EXPECT_EQ(list.FindById(99)->id, 0);

  // Without groups: no heads, areas numbered 1..n.
  list.Clear();
  list.Add(make(5, ""));
  list.Add(make(6, ""));
  list.BuildGroups();
  ASSERT_EQ(list.Count(), 2);
  // The heading for ungrouped areas appears only beside named groups; here the second area sits at
  // position 1 and is number 2.
  EXPECT_EQ(list.At(1)->indexInGroup, 2);

  // Every area grouped: no "未分组" head.
  list.Clear();
  list.Add(make(5, "A"));
  list.BuildGroups();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.At(0)->isGroupHead);
}

}  // namespace
}  // namespace Vantir
