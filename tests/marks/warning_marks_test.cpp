// Warning plots near ships: the distance from a ship to each kind of mark, the states for the
// selected and the own ship, and the alarm outline the user-mark layer draws over a warning mark a
// ship is near. Marks lie near the map origin, where a map metre is close to a metre on the ground.
#include "marks/warning_marks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "app/engine_tick.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "marks/user_mark.h"
#include "marks/user_mark_layer.h"
#include "tests/marks/marks_test_env.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

UserMark Mark(uint8_t kind, std::vector<PointD> metres, int32_t type = kMarkTypeWarning, double radiusCm = 0) {
  UserMark m;
  m.kind = kind;
  m.markType = type;
  m.toDistance = 500;
  m.radius = radiusCm;
  for (const PointD& p : metres) m.vertices.push_back(PointToCentimetres(p.x, p.y));
  return m;
}

ShipFix FixAt(double x, double y) {
  ShipFix fix;
  fix.valid = true;
  GetMercator().Inverse(x, y, &fix.lon, &fix.lat);
  return fix;
}

double Distance(const UserMark& mark, double x, double y) {
  const ShipFix ship = FixAt(x, y);
  double d = -1;
  EXPECT_TRUE(DistanceToMark(mark, ship.lon, ship.lat, GetMercator(), GetEllipsoid(), &d));
  return d;
}

TEST(WarningMarks, DistanceFromAShipToEachKindOfMark) {
  const UserMark point = Mark(kMarkPoint, {{0, 0}});
  const UserMark line = Mark(kMarkLine, {{0, 0}, {1000, 0}});
  const UserMark area = Mark(kMarkArea, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  const UserMark circle = Mark(kMarkCircle, {{0, 0}}, kMarkTypeWarning, 30000);  // 300 m
  struct Case {
    const char* what;
    const UserMark* mark;
    double x, y, metres;
  } cases[] = {
      {"point", &point, 300, 400, 500},
      {"line, foot on the segment", &line, 500, 300, 300},
      {"line, past its end", &line, 1300, 400, 500},
      {"area, inside", &area, 500, 500, 0},
      {"area, beside an edge", &area, 500, -200, 200},
      {"area, beside the closing edge", &area, -200, 500, 200},
      {"circle, outside the rim", &circle, 0, 500, 200},
      {"circle, inside", &circle, 0, 100, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Distance(*c.mark, c.x, c.y), c.metres, c.metres * 0.01 + 0.01) << c.what;

  double d = 0;
  const UserMark empty = Mark(kMarkLine, {});
  const UserMark unsized = Mark(kMarkCircle, {{0, 0}});
  EXPECT_FALSE(DistanceToMark(empty, 0, 0, GetMercator(), GetEllipsoid(), &d));
  EXPECT_FALSE(DistanceToMark(unsized, 0, 0, GetMercator(), GetEllipsoid(), &d));
}

TEST(WarningMarks, StatesForTheSelectedAndTheOwnShip) {
  const UserMark warning = Mark(kMarkPoint, {{0, 0}});  // 500 m
  const UserMark free = Mark(kMarkPoint, {{0, 0}}, kMarkTypeFree);
  const ShipFix near = FixAt(0, 400), far = FixAt(0, 600), none;
  auto state = [](const UserMark& m, const ShipFix& selected, const ShipFix& own) {
    return MarkWarningState(m, selected, own, GetMercator(), GetEllipsoid());
  };
  EXPECT_EQ(state(warning, near, far), kNearSelectedShip);
  EXPECT_EQ(state(warning, far, near), kNearOwnShip);
  EXPECT_EQ(state(warning, near, near), kNearBothShips);
  EXPECT_EQ(state(warning, far, far), kNotNear);
  EXPECT_EQ(state(warning, none, none), kNotNear);
  EXPECT_EQ(state(free, near, near), kNotNear);
}

class WarningLayerTest : public MarksTest::MarkFolder {
 protected:
  void SetUp() override {
    MarkFolder::SetUp();
    MarksTest::InstallDrawingResources();
    view_.screenWidth = 400;
    view_.screenHeight = 300;
    view_.FitRect(RectD{0, 0, 4000, 3000}, 1.0);  // 10 m a pixel
  }
  void TearDown() override {
    ShipStore::Instance().Clear();
    {
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      ShipStore::Instance().SetFocused(int32_t(kNoMmsi));
    }
    MarkFolder::TearDown();
  }
  // The selected ship at map metres (x, y).
  static void SelectShipAt(double x, double y) {
    const ShipFix fix = FixAt(x, y);
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(412000001);
    ship->lon = RoundToInt32(fix.lon * 1e6);
    ship->lat = RoundToInt32(fix.lat * 1e6);
    store.SetFocused(412000001);
  }
  // Whether the alarm colour shows on the circle of `radius` pixels around (cx, cy).
  bool AlarmAround(int cx, int cy, int radius, const char* picture = nullptr) {
    TestSupport::PixelTarget t(400, 300);
    t.canvas.Clear(Color{255, 255, 255, 255});
    UserMarkLayer layer;
    layer.DrawMarks(t.canvas, view_);
    if (picture) {
      t.Finish();
      const auto dir = std::filesystem::temp_directory_path() / "corvane_mark_pictures";
      std::filesystem::create_directories(dir);
      TestSupport::SaveImagePng(t.image, (dir / picture).string());
    }
    for (int dx : {-radius, radius}) {
      const Color c = t.At(cx + dx, cy);
      if (c.r > 200 && c.g < 80 && c.b < 80) return true;
    }
    return false;
  }
  Viewport view_;
};

TEST_F(WarningLayerTest, AWarningPlotNearTheSelectedShipIsOutlined) {
  UserMark m;
  m.kind = kMarkPoint;
  m.markType = kMarkTypeWarning;
  const std::string style = "陆标";
  const int32_t id = UserMarkStore::Instance().Add(m, &style);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(UserMarkStore::Instance().UpdateGeometry(id, {PointToCentimetres(2000, 1500)}, 0));
  // The point sits at pixel (200, 150); the alarm ring is 3 mm (15 pixels) round it.
  EXPECT_FALSE(AlarmAround(200, 150, 15));
  SelectShipAt(2000, 1800);  // 300 m away, within 500 m
  EXPECT_TRUE(AlarmAround(200, 150, 15, "warning_point_near_ship.png"));
  SelectShipAt(2000, 2200);  // 700 m away
  EXPECT_FALSE(AlarmAround(200, 150, 15));
}

}  // namespace
}  // namespace Vantir
