// Picking the monitored area under a chart point: inside an area, within 1 mm of an outline (also
// of a line area, and outside an area's edge), nothing beyond it, and of two areas under the point
// the first in the store's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chartdata/geojson.h"
#include "chartdata/viewport.h"
#include "services/area_picking.h"
#include "services/monitored_area.h"

namespace Vantir {
namespace {

constexpr float kPixelMm = 0.25f;  // 1 mm = 4 pixels

class AreaPickingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AreaTables::Instance().Clear();
    viewport_.screenWidth = 800;
    viewport_.screenHeight = 600;
    viewport_.snapScale = false;
    const PointD centre = Map(122.005, 30.005);
    viewport_.CenterOn(centre.x, centre.y);
    viewport_.SetScaleDenominatorAt(20000, centre.x, centre.y, mercator_, kPixelMm);
    viewport_.CenterOn(centre.x, centre.y);
  }
  void TearDown() override { AreaTables::Instance().Clear(); }

  // Map metres of a position, as the area store projects it.
  static PointD Map(double lon, double lat) {
    const PointI c = ProjectLonLatToCentimetres(lon, lat);
    return PointD{c.x / 100.0, c.y / 100.0};
  }
  PointF Screen(double lon, double lat) const {
    const PointD m = Map(lon, lat);
    double sx, sy;
    viewport_.MapToScreenD(m.x, m.y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  }
  static void AddArea(int32_t id, const std::string& group, const std::string& geometry) {
    auto f = std::make_shared<Feature>();
    f->source = std::make_shared<GeoJson::FT>();
    const std::string text = R"({"type":"Feature","properties":{"VANTIR_ID":)" + std::to_string(id) +
                             R"(,"VANTIR_GUP":")" + group + R"("},"geometry":)" + geometry + "}";
    ASSERT_TRUE(f->source->Parse(Json::parse(text)));
    ASSERT_TRUE(f->FromGeoJson());
    AreaTables::Instance().Insert(f);
  }
  int32_t IdAt(PointF p) const {
    const auto area = FindAreaAt(viewport_, kPixelMm, p.x, p.y);
    return area ? area->id : 0;
  }

  Mercator mercator_;
  Viewport viewport_;
};

const char* kSquare =
    R"({"type":"Polygon","coordinates":[[[122.0,30.0],[122.01,30.0],[122.01,30.01],[122.0,30.01],[122.0,30.0]]]})";

TEST_F(AreaPickingTest, InsideAnAreaOrWithinOneMillimetreOfItsOutline) {
  AddArea(4, "港区", kSquare);
  AddArea(9, "港区", R"({"type":"LineString","coordinates":[[122.0,30.012],[122.01,30.012]]})");
  const PointF east = Screen(122.01, 30.005);
  const PointF line = Screen(122.005, 30.012);
  struct Case {
    PointF at;
    int32_t id;
  };
  const Case cases[] = {
      {Screen(122.005, 30.005), 4},      // inside
      {{east.x + 3, east.y}, 4},          // 0.75 mm outside the east edge
      {{east.x + 6, east.y}, 0},          // 1.5 mm outside
      {{line.x, line.y - 3}, 9},          // 0.75 mm beside the line
      {{line.x, line.y - 6}, 0},          // 1.5 mm beside it
  };
  for (const Case& c : cases) EXPECT_EQ(IdAt(c.at), c.id) << c.at.x << ", " << c.at.y;
  EXPECT_EQ(FindAreaAt(viewport_, 0, east.x, east.y), nullptr) << "no pixel size, no pick";
}

TEST_F(AreaPickingTest, OfOverlappingAreasTheFirstInTheStoreWins) {
  AddArea(21, "B", kSquare);
  AddArea(12, "A", kSquare);
  AddArea(13, "A", kSquare);
  // Groups in name order, each group's list in its order.
  EXPECT_EQ(IdAt(Screen(122.005, 30.005)), 12);
}

}  // namespace
}  // namespace Vantir
