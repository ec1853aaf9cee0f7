// The region tools' area: drawing a query region with clicks and finishing it with the double
// click (too few vertices refused), and reading the selected monitored area's bounds and vertices
// in degrees (no selection, an index outside the list and a group heading refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine_tick.h"
#include "dialogs/region_area.h"
#include "marks/mark_edit_input.h"
#include "marks/mark_edit_state.h"
#include "render/overlays/assist_data.h"
#include "services/area_layers.h"
#include "services/json_features.h"
#include "services/region_query_state.h"

namespace Vantir::UI {
namespace {

// Projects a place in degrees to Mercator metres, the unit MarkEditClick and FinishRegionDrawing
// are given here. Longitude comes first and becomes x.
PointD Metres(double lon, double lat) {
  PointD p;
  GetMercator().Forward(lon, lat, &p.x, &p.y);
  return p;
}

class RegionAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The region query, the edit state, the drawing flag, the selected index and the feature list
  // outlive a single test, so they are cleared both before and after each one. An index of -1
  // stands for no selection.
  static void Reset() {
    OP::SetRegionQuery(OP::RegionQuery{});
    MarkEditState::Instance().Reset();
    RegionDrawing() = false;
    SelectedAreaIndex() = -1;
    OP::JsonFeatures::Instance().Clear();
  }
  // A click on the chart while the region is drawn, at a place in degrees.
  void ClickAt(double lon, double lat) {
    // A fatal assertion needs a void function and leaves only this helper, so the calling test
    // runs on after a refused click.
    ASSERT_TRUE(MarkEditClick(Metres(lon, lat), MarkEditFeedback{}));
  }
  // A double click: a click at each release, then the double click itself.
  bool DoubleClickAt(double lon, double lat) {
    // Both releases add a click at the same place before the finish, so the finish has to cope
    // with a repeated last vertex.
    ClickAt(lon, lat);
    ClickAt(lon, lat);
    // The result tells whether the region drawing took the double click, not whether an area was
    // stored: a refused area also gives true.
    return FinishRegionDrawing(Metres(lon, lat), [this](const std::string& t) { toasts.push_back(t); });
  }

  std::vector<std::string> toasts;
};

TEST_F(RegionAreaTest, StartingADrawingClearsTheAreaAndEditsAnUnsavedArea) {
  // The area, the selection and the vertices start out filled, so the checks below fail if
  // StartRegionDrawing leaves one of them alone.
  SetQueryRect(RectD{1, 2, 3, 4});
  SelectedAreaIndex() = 2;
  MarkEditState::Instance().vertices = {PointD{1, 1}};
  StartRegionDrawing();
  EXPECT_TRUE(QueryRect().IsAllZero());
  EXPECT_EQ(SelectedAreaIndex().load(), -1);
  const MarkEditState& s = MarkEditState::Instance();
  EXPECT_TRUE(s.vertices.empty());
  EXPECT_EQ(s.addMode, MarkEditState::kAddAppend);
  EXPECT_EQ(s.kind, 3);
  EXPECT_TRUE(s.editing);
  EXPECT_EQ(s.editedMarkId, 0);
  EXPECT_TRUE(RegionDrawing());
}

TEST_F(RegionAreaTest, TwoClicksAndADoubleClickMakeATriangle) {
  StartRegionDrawing();
  ClickAt(121.0, 31.0);
  ClickAt(122.0, 31.0);
  ASSERT_TRUE(DoubleClickAt(122.0, 32.0));
  EXPECT_TRUE(toasts.empty());
  const std::vector<PointD> polygon = QueryPolygon();
  ASSERT_EQ(polygon.size(), 3u) << "the double click's place counts once";
  EXPECT_NEAR(polygon[0].x, 121.0, 1e-6);
  EXPECT_NEAR(polygon[0].y, 31.0, 1e-6);
  EXPECT_NEAR(polygon[2].x, 122.0, 1e-6);
  EXPECT_NEAR(polygon[2].y, 32.0, 1e-6);
  // The rectangle is in degrees with top as the smaller latitude: 31 is top and 32 is bottom, the
  // reverse of a north-up map.
  const RectD r = QueryRect();
  EXPECT_NEAR(r.left, 121.0, 1e-6);
  EXPECT_NEAR(r.top, 31.0, 1e-6);
  EXPECT_NEAR(r.right, 122.0, 1e-6);
  EXPECT_NEAR(r.bottom, 32.0, 1e-6);
  EXPECT_FALSE(RegionDrawing());
  EXPECT_FALSE(MarkEditState::Instance().editing);
  // The next double click is no longer the region's.
  EXPECT_FALSE(FinishRegionDrawing(Metres(120, 30), nullptr));
}

TEST_F(RegionAreaTest, FewerThanThreeDifferentVerticesAreRefusedAndDropped) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> clicks;  // then the double click at the last place
  };
  // The last case clicks A, B, A, A. Dropping the neighbouring repeat still leaves A, B, A, so the
  // closing vertex must also be matched with the first to arrive at two different places.
  const Case cases[] = {
      {"a bare double click", {{122.0, 32.0}}},
      {"one click and a double click", {{121.0, 31.0}, {122.0, 32.0}}},
      {"back to the first vertex", {{121.0, 31.0}, {122.0, 32.0}, {121.0, 31.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    StartRegionDrawing();
    // The last place is left to DoubleClickAt. Writing i + 1 < size avoids unsigned wrap-around,
    // and with a single place the loop does not run.
    for (size_t i = 0; i + 1 < c.clicks.size(); ++i) ClickAt(c.clicks[i].first, c.clicks[i].second);
    ASSERT_TRUE(DoubleClickAt(c.clicks.back().first, c.clicks.back().second));
    // Comparing the whole list also proves that the refusal is reported exactly once.
    EXPECT_EQ(toasts, std::vector<std::string>{kTooFewAreaPointsText});
    EXPECT_TRUE(QueryPolygon().empty());
    EXPECT_TRUE(QueryRect().IsAllZero());
    EXPECT_TRUE(MarkEditState::Instance().vertices.empty());
    EXPECT_FALSE(RegionDrawing());
    EXPECT_FALSE(MarkEditState::Instance().editing);
  }
}

TEST_F(RegionAreaTest, ADoubleClickOutsideTheWorldEndsTheDrawingUnstored) {
  StartRegionDrawing();
  // Three different vertices are already enough for an area, so the empty polygon below comes from
  // the double click's place and not from too few points.
  ClickAt(121.0, 31.0);
  ClickAt(121.5, 31.0);
  ClickAt(121.5, 31.5);
  EXPECT_TRUE(FinishRegionDrawing(PointD{0, 3e7}, [this](const std::string& t) { toasts.push_back(t); }));
  EXPECT_TRUE(QueryPolygon().empty());
  EXPECT_FALSE(RegionDrawing());
}

TEST_F(RegionAreaTest, SelectedAreaIsReadInDegreesOrRefused) {
  auto head = std::make_shared<Feature>();
  head->id = -1;
  head->isGroupHead = true;
  auto area = std::make_shared<Feature>();
  area->id = 7;
  for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{{121, 31}, {121.5, 31.8}, {121.2, 31.4}}) {
    const PointD m = Metres(lon, lat);
    // The geometry holds whole centimetres. One centimetre is roughly 1e-7 degrees, so the
    // rounding stays within the 1e-6 tolerance below.
    const PointI c = PointToCentimetres(m.x, m.y);
    area->geometry.AddPoint(c.x, c.y);
  }
  // The order of adding sets the indexes used below: the heading is 0 and the area is 1.
  OP::JsonFeatures::Instance().Add(head);
  OP::JsonFeatures::Instance().Add(area);

  struct Case {
    int32_t index;
    AreaChoice expected;
  };
  // With two entries, index 2 is just past the end. Only -1 means nothing selected; another
  // negative such as -5 is invalid.
  for (const Case& c : {Case{-1, AreaChoice::kNoneSelected}, Case{0, AreaChoice::kInvalid},
                        Case{2, AreaChoice::kInvalid}, Case{-5, AreaChoice::kInvalid}, Case{1, AreaChoice::kOk}}) {
    SCOPED_TRACE(c.index);
    SelectedAreaIndex() = c.index;
    RectD bounds;
    std::vector<double> vertices;
    EXPECT_EQ(SelectedAreaBounds(&bounds), c.expected);
    EXPECT_EQ(SelectedAreaVertices(&vertices), c.expected);
    if (c.expected != AreaChoice::kOk) {
      EXPECT_FALSE(AreaChoiceMessage(c.expected).empty());
      continue;
    }
    // The bounds come from the first two vertices; the third, (121.2, 31.4), lies inside them.
    EXPECT_NEAR(bounds.left, 121.0, 1e-6);
    EXPECT_NEAR(bounds.top, 31.0, 1e-6);
    EXPECT_NEAR(bounds.right, 121.5, 1e-6);
    EXPECT_NEAR(bounds.bottom, 31.8, 1e-6);
    // Vertices are a flat list of longitude and latitude pairs: three vertices give six numbers,
    // and the second vertex sits at 2 and 3.
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(vertices[2], 121.5, 1e-6);
    EXPECT_NEAR(vertices[3], 31.8, 1e-6);
  }
  EXPECT_EQ(AreaChoiceMessage(AreaChoice::kNoneSelected), kNoAreaChosenText);
  EXPECT_EQ(AreaChoiceMessage(AreaChoice::kInvalid), kInvalidAreaText);
}

}  // namespace
}  // namespace Vantir::UI
