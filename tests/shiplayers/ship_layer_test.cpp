// The ship layer drawn into images: which band each scale draws, the colour a ship takes, fading,
// heading lines with turn indicators, course vectors, labels with their leader lines, selection
// brackets, and that a ship is hit where it is drawn. Pictures go to <tmp>/corvane_ship_pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "shiplayers/ship_layer.h"
#include "shiplayers/ship_layer_frame.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/track_point.h"
#include "net/pilot_plan_feed.h"
#include "net/service_config.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "tests/shiplayers/ship_layer_fixture.h"
#include "tests/support/pinned_processors.h"

namespace Vantir {
namespace {

bool Tinted(Color c) { return !(c == Color{255, 255, 255, 255}); }
bool Dark(Color c) { return c.r < 100 && c.g < 100 && c.b < 100; }

class ShipLayerTest : public ShipPictureTest {
 protected:
  void DrawAt(const Viewport& view) { layer_.Draw(canvas_, chart_, view); }
  void Focus(int32_t mmsi) {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(mmsi);
  }
  // The picture's bytes; some not white.
  std::vector<uint8_t> Pixels() {
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    if (lock.data == nullptr) return {};
    std::vector<uint8_t> bytes(lock.data, lock.data + lock.size);
    EXPECT_NE(std::count(bytes.begin(), bytes.end(), uint8_t(255)), std::ptrdiff_t(bytes.size()));
    return bytes;
  }
  ShipLayer layer_{ShipStore::Instance()};
};

// A ship with a full record at the centre and a compact position 100 px to its left: dots show only
// the compact position, symbols only the ship as a triangle, hulls the ship at its length.
TEST_F(ShipLayerTest, EachScaleBandDrawsItsOwnShape) {
  struct Case {
    double n;
    bool dot, body, longBody;
  };
  const Case cases[] = {
      {2000000, true, false, false},  {1000000.5, true, false, false}, {1000000, false, true, false},
      {50000.5, false, true, false},  {50000, false, true, true},      {20000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    TargetTest::Reset();
    const Viewport view = ViewAt(c.n);
    ShipRecord& ship = AddShipAt(view, 1, 200, 150);
    ship.length = 3000;  // 300 m by 40 m: 35 px long at 1:50,000, reported from its middle
    ship.width = 400;
    ship.trail = 1500;
    ship.left = 200;
    AddPositionAt(view, 2, 100, 150);
    Clear();
    DrawAt(view);
    EXPECT_EQ(Tinted(At(100, 150)), c.dot);
    EXPECT_EQ(Tinted(At(200, 152)), c.body);
    EXPECT_EQ(Tinted(At(200, 136)), c.longBody);  // the triangle's apex is 7.5 px ahead
    if (c.n == 50000) Save("band_hull_edge");
  }
}

// Pilot plan before ship group before alert rule before ship type before the base colour; a hidden
// type hides the ship whatever else colours it.
TEST_F(ShipLayerTest, ColourPrecedence) {
  constexpr Color kTypeRed{200, 0, 0, 255}, kRuleGreen{0, 160, 0, 255}, kGroupMagenta{200, 0, 200, 255},
      kPlanOrange{255, 140, 0, 255};
  struct Case {
    uint8_t type;
    bool typeColour, rule, group, plan, hidden;
    Color expected;
  };
  const Case cases[] = {
      {30, false, false, false, false, false, kShipBaseBlue},
      {31, true, false, false, false, false, kTypeRed},
      {32, true, true, false, false, false, kRuleGreen},
      {33, true, true, true, false, false, kGroupMagenta},
      {34, true, true, true, true, false, kPlanOrange},
      {35, true, true, true, true, true, Color{255, 255, 255, 255}},
  };
  const Viewport view = ViewAt(200000);
  ShipColourTable rules, groups;
  PilotPlanSpace plan;
  plan.defaultColor = kPlanOrange;
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyles().clear();
  }
  int i = 0;
  for (const Case& c : cases) {
    const int32_t mmsi = 100 + i;
    AddShipAt(view, uint32_t(mmsi), 40 + 60 * i++, 150).ship_type = c.type;
    {
      std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
      ShipItem& style = ShipTypeStyleAt(c.type);
      style.visible = !c.hidden;
      if (c.typeColour) style.color = std::string{char(kTypeRed.r), char(kTypeRed.g), char(kTypeRed.b)};
    }
    if (c.rule) rules[mmsi] = kRuleGreen;
    if (c.group) groups[mmsi] = kGroupMagenta;
    if (c.plan) plan.mmsis.insert(mmsi);
  }
  SetRuleColourTable(&rules);
  SetGroupColourTable(&groups);
  {
    std::lock_guard<std::mutex> lock(PilotPlanFeed().pilotPlanMutex);
    PilotPlanFeed().currentPilotPlan = plan;
  }
  Focus(105);  // the hidden ship: no brackets either
  DrawAt(view);
  Save("colour_precedence");
  SetRuleColourTable(nullptr);
  SetGroupColourTable(nullptr);
  {
    std::lock_guard<std::mutex> lock(PilotPlanFeed().pilotPlanMutex);
    PilotPlanFeed().currentPilotPlan = PilotPlanSpace{};
  }
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyles().clear();
  }
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    const int x = 40 + 60 * i++;
    const Color fill = At(x, 152);
    if (c.hidden) {
      EXPECT_FALSE(AnyIn(x - 20, 130, x + 20, 170, Tinted));
    } else {
      EXPECT_TRUE(NearColour(fill, OverWhite(c.expected, kFreshShipAlpha), 6))
          << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
    }
  }
}

TEST(ShipFadeAlphaTest, FadesLinearlyOverTheExpiryTime) {
  constexpr int64_t now = 1000000;
  struct Case {
    int64_t posTime;
    int32_t period;
    uint8_t alpha;
  };
  const Case cases[] = {
      {0, 1200, 160},        {now, 1200, 160},        {now + 50, 1200, 160},  {now - 600, 1200, 80},
      {now - 1, 1200, 160},  {now - 1199, 1200, 0},   {now - 1200, 1200, 0},  {now - 9999, 1200, 0},
      {now - 15, 0, 0},      {now - 15, -5, 0},       {now - 300, 1200, 120}, {-5, 1200, 160},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShipFadeAlpha(c.posTime, now, c.period), c.alpha) << c.posTime << " " << c.period;
  }
}

// A ship as old as the expiry time keeps its outline round a clear fill.
TEST_F(ShipLayerTest, OldShipsFadeToAnOutline) {
  const Viewport view = ViewAt(20000);
  for (int64_t age : {int64_t{0}, int64_t{600}, int64_t{1200}}) {
    SCOPED_TRACE(age);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 7, 200, 150);
    ship.length = 3000;  // 88 x 18 px, reported from its middle
    ship.width = 600;
    ship.trail = 1500;
    ship.left = 300;
    ship.pos_time = kNow - age;
    Clear();
    DrawAt(view);
    if (age == 1200) Save("faded_hull");
    const Color centre = At(200, 150);
    EXPECT_TRUE(NearColour(centre, OverWhite(kShipBaseBlue, ShipFadeAlpha(kNow - age, kNow, 1200)), 6));
    // The outline along the side (half beam 9 px) keeps the full colour.
    EXPECT_TRUE(AnyIn(207, 150, 211, 150, [](Color c) { return TintOf(c, kShipBaseBlue); }));
  }
}

// Heading north, course east: the heading line runs up 10 mm, the turn indicator 2 mm to the side
// the ship turns to; slow or stopped ships have neither.
TEST_F(ShipLayerTest, HeadingLineAndTurnIndicator) {
  ShipSettings::Instance().vecLine = false;
  struct Case {
    uint16_t sog;
    int16_t rot;
    bool line;
    int turn;  // +1 right, -1 left, 0 none
  };
  const Case cases[] = {
      {257, 0, false, 0},   {258, 0, true, 0},     {258, 1200, true, 1}, {258, -1200, true, -1},
      {258, 1201, true, 0}, {0, 500, false, 0},    {52577, 500, false, 0}, {52576, -3, true, -1},
  };
  const Viewport view = ViewAt(20000);
  const int len = RoundToInt32(10 / GetPixelSizeMm()), d = RoundToInt32(2 / GetPixelSizeMm());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sog << " " << c.rot);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 9, 200, 150);
    ship.cog = 9000;
    ship.sog = c.sog;
    ship.rot = c.rot;
    Clear();
    DrawAt(view);
    if (c.rot == 1200) Save("heading_line_turning_right");
    EXPECT_EQ(Tinted(At(200, 150 - len / 2)), c.line);
    EXPECT_EQ(Tinted(At(200 + d / 2, 150 - len)), c.turn == 1);
    EXPECT_EQ(Tinted(At(200 - d / 2, 150 - len)), c.turn == -1);
  }
  ShipSettings::Instance().vecLine = true;
}

// East at 2 m/s for 180 s: a dashed line 360 m long ending in a double chevron when selected.
TEST_F(ShipLayerTest, CourseVectorDashedWithChevronWhenSelected) {
  ShipSettings& s = ShipSettings::Instance();
  s.headLine = false;
  s.vecPeriod = 180;
  const Viewport view = ViewAt(20000);
  double lon, lat, endLat, endLon;
  LonLatOf(view, 150, 150, &lon, &lat);
  ASSERT_TRUE(ChartEllipsoid().RhumbLineDirect(lat, lon, 90, 360, &endLat, &endLon));
  for (bool selected : {false, true}) {
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 11, 150, 150);
    ship.cog = 9000;
    ship.hdg = 0;
    ship.sog = 2000;
    const PointI end = ScreenOf(view, endLon, endLat);
    if (selected) Focus(11);
    Clear();
    DrawAt(view);
    Save(selected ? "course_vector_selected" : "course_vector");
    int on = 0, off = 0;
    for (int x = 165; x < end.x - 15; ++x) (Tinted(At(x, 150)) ? on : off)++;
    EXPECT_GT(on, 10);
    EXPECT_GT(off, 10);  // dashed
    EXPECT_FALSE(AnyIn(end.x + 3, 145, 399, 155, Tinted));
    // The chevron's barbs reach back above and below the line near its end.
    const bool barbs = AnyIn(end.x - 14, 140, end.x - 4, 146, Tinted) && AnyIn(end.x - 14, 154, end.x - 4, 160, Tinted);
    EXPECT_EQ(barbs, selected);
  }
  s.headLine = true;
  s.vecPeriod = 360;
}

// Close to the pole a long vector has no rhumb-line end: none is drawn, and nothing else breaks.
TEST_F(ShipLayerTest, CourseVectorOverThePoleIsSkipped) {
  ShipSettings& s = ShipSettings::Instance();
  s.headLine = false;
  const Viewport view = ViewAt(20000, 10.0, 84.9);
  for (int32_t period : {100, 1000000}) {
    SCOPED_TRACE(period);
    s.vecPeriod = period;
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 12, 200, 150);
    ship.sog = 50000;  // north at 50 m/s: 5 km, or 50,000 km over the pole
    Clear();
    DrawAt(view);
    EXPECT_TRUE(Tinted(At(200, 150)));  // the ship itself
    EXPECT_EQ(AnyIn(199, 0, 201, 120, Tinted), period == 100);
  }
  s.headLine = true;
  s.vecPeriod = 360;
}

// Three ships on one spot: the first label goes above to the right, the second (its first two
// places taken) above to the left, the third to the left; each with a leader line from the ship.
TEST_F(ShipLayerTest, LabelsTakeTheFirstFreeCandidate) {
  const Viewport view = ViewAt(20000);
  const char* names[] = {"ALPHA", "BRAVO", "CHARLIE"};
  for (uint32_t i = 0; i < 3; ++i) {
    ShipRecord& ship = AddShipAt(view, 20 + i, 200, 150);
    std::snprintf(ship.name, sizeof ship.name, "%s", names[i]);
    std::snprintf(ship.call_sign, sizeof ship.call_sign, "B%u", i);
  }
  DrawAt(view);
  Save("labels_three_on_one_spot");
  const int o = RoundToInt32(8 / GetPixelSizeMm());
  EXPECT_TRUE(AnyIn(202, 150 - o - 25, 260, 150 - o - 1, Dark));  // candidate 0
  EXPECT_TRUE(AnyIn(140, 150 - o - 25, 198, 150 - o - 1, Dark));  // candidate 2
  EXPECT_TRUE(AnyIn(200 - o - 70, 140, 200 - o - 2, 160, Dark));  // candidate 3
  EXPECT_FALSE(AnyIn(200 + o + 2, 140, 399, 160, Dark));          // candidate 7 unused
  EXPECT_FALSE(AnyIn(150, 150 + o + 1, 250, 299, Dark));          // nothing below
  // Leader lines in the base colour to the anchors above right and on the left.
  auto isBase = [](Color c) { return TintOf(c, kShipBaseBlue); };
  EXPECT_TRUE(AnyIn(205, 150 - o + 5, 200 + o - 5, 150 - 10, isBase));  // to the first label's anchor
  EXPECT_TRUE(AnyIn(200 - o + 5, 149, 200 - 10, 151, isBase));           // to the third label's
  EXPECT_FALSE(AnyIn(200 + 10, 149, 200 + o, 151, isBase));

  // No labels when switched off.
  ShipSettings::Instance().labelType = 0;
  Clear();
  DrawAt(view);
  EXPECT_FALSE(AnyIn(0, 0, 399, 299, Dark));
  ShipSettings::Instance().labelType = 1;
}

// Brackets round the focused ship's triangle; dots get theirs round the compact position.
TEST_F(ShipLayerTest, SelectionBracketsInEachBand) {
  const Color highlight = Token("DNGHL");
  ASSERT_NE(highlight.a, 0);
  auto isHighlight = [&](Color c) { return TintOf(c, highlight); };
  const int m = RoundToInt32(1.5 / GetPixelSizeMm());
  {
    const Viewport view = ViewAt(200000);
    AddShipAt(view, 30, 200, 150);
    Focus(30);
    DrawAt(view);
    Save("selected_triangle");
    // The triangle's box is about 10 x 16 px: half side 8 + m.
    const int half = 8 + m;
    EXPECT_TRUE(AnyIn(200 - half - 1, 150 - half - 1, 200 - half + 1, 150 - half + 3, isHighlight));
    EXPECT_TRUE(AnyIn(200 + half - 1, 150 + half - 3, 200 + half + 1, 150 + half + 1, isHighlight));
    EXPECT_FALSE(AnyIn(198, 150 - half - 1, 202, 150 - half + 1, isHighlight));  // mid-side open
  }
  {
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(3000000);
    AddPositionAt(view, 31, 200, 150);
    Focus(31);
    Clear();
    DrawAt(view);
    Save("selected_dot");
    const int h = RoundToInt32(3.2f / GetPixelSizeMm());
    EXPECT_TRUE(Tinted(At(200, 150)));
    EXPECT_TRUE(AnyIn(200 - h - 1, 150 - h - 1, 200 - h + 1, 150 - h + 3, isHighlight));
    EXPECT_TRUE(AnyIn(200 + h - 1, 150 + h - 3, 200 + h + 1, 150 + h + 1, isHighlight));
  }
  {
    // A focused ship outside the view gets none.
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(200000);
    AddShipAt(view, 32, 200, -400);
    Focus(32);
    Clear();
    DrawAt(view);
    EXPECT_FALSE(AnyIn(0, 0, 399, 299, Tinted));
  }
}

// A hull whose reference point lies near the stern is drawn ahead of its position; the click on
// what is drawn finds it, a click on its reported position beside the hull's drawn body does not.
TEST_F(ShipLayerTest, ShipIsHitWhereItIsDrawn) {
  for (double n : {20000.0, 200000.0}) {
    SCOPED_TRACE(n);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(n);
    ShipRecord& ship = AddShipAt(view, 40, 200, 150);
    ship.length = 3000;
    ship.width = 500;
    ship.trail = 100;
    ship.left = 50;
    ship.hdg = 4500;
    Clear();
    DrawAt(view);
    Save(n == 20000 ? "hit_hull" : "hit_symbol");
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(&image_));
    RectI drawn;
    ASSERT_TRUE(lock.OpaqueBounds(Color{255, 255, 255, 255}, &drawn));
    lock.Unlock();
    const PointI centre = drawn.Center();
    bool changed = false;
    EXPECT_EQ(store.HitTest(view, centre.x, centre.y, &changed, GetPixelSizeMm(), ChartProjection()), 40);
    EXPECT_TRUE(changed);
    EXPECT_EQ(store.HitTest(view, centre.x + 80, centre.y + 80, &changed, GetPixelSizeMm(), ChartProjection()),
              int32_t(kNoMmsi));
  }
}

// A pause asked for in the middle of the hull walk: the ships met so far are drawn, no label is,
// and the focused ship met before the pause keeps its brackets.
TEST_F(ShipLayerTest, PauseStopsTheWalkButKeepsTheSelection) {
  int checks = 0;
  ShipLayer layer(ShipStore::Instance(), [&] { return ++checks > 1; });
  const Viewport view = ViewAt(20000);
  std::snprintf(AddShipAt(view, 50, 120, 150).name, 21, "FIRST");
  std::snprintf(AddShipAt(view, 51, 280, 150).name, 21, "SECOND");
  Focus(50);
  layer.Draw(canvas_, chart_, view);
  Save("paused_walk");
  EXPECT_TRUE(Tinted(At(120, 152)));
  EXPECT_FALSE(AnyIn(260, 120, 300, 180, Tinted));
  EXPECT_FALSE(AnyIn(0, 0, 399, 299, Dark));
  const Color highlight = Token("DNGHL");
  const int half = 8 + RoundToInt32(1.5 / GetPixelSizeMm());
  EXPECT_TRUE(AnyIn(120 - half - 1, 150 - half - 1, 120 - half + 1, 150 - half + 3,
                    [&](Color c) { return TintOf(c, highlight); }));
}

// The past track in the track colour with dots in the ship's colour at its points; none when the
// past-track switch is off.
TEST_F(ShipLayerTest, PastTrackWithDots) {
  const Viewport view = ViewAt(20000);
  const Color trackColour = Token("SYTRK");
  ASSERT_NE(trackColour.a, 0);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipSettings::Instance().pastTrack = on;
    ShipRecord& ship = AddShipAt(view, 60, 300, 150);
    ship.track = std::make_unique<TrackPoints>();
    for (int x : {100, 160, 220, 280}) {
      double mx, my;
      view.ScreenToMap(x, 200, &mx, &my);
      ship.track->Append(kNow - (300 - x), mx, my);
    }
    Clear();
    DrawAt(view);
    if (on) Save("past_track");
    EXPECT_EQ(AnyIn(125, 199, 135, 201, [&](Color c) { return TintOf(c, trackColour); }), on);
    // A dot of one line width's radius at each track point, in the ship's colour over the line.
    EXPECT_EQ(AnyIn(159, 199, 160, 200, [](Color c) { return TintOf(c, kShipBaseBlue); }), on);
    EXPECT_FALSE(AnyIn(189, 199, 190, 200, [](Color c) { return TintOf(c, kShipBaseBlue); }));
  }
  ShipSettings::Instance().pastTrack = true;
}

// Two track points further apart in time than the track gap are not joined: the stretches before and
// after the gap are drawn, the stretch across it is not, whether every point is on the screen (the
// dots stand on the line's points) or the track comes in from beyond its edge.
TEST_F(ShipLayerTest, TrackLeftOpenAcrossAGapInTime) {
  const Viewport view = ViewAt(20000);
  const Color trackColour = Token("SYTRK");
  const auto lineAt = [&](int x) { return AnyIn(x, 199, x, 201, [&](Color c) { return TintOf(c, trackColour); }); };
  struct Case {
    int64_t gap;
    int firstX;  // where the track starts: on the screen, or off its left edge
    bool joined;
  };
  const Case cases[] = {{kTrackGapSeconds, 60, true},
                        {kTrackGapSeconds + 1, 60, false},
                        {600, 60, false},
                        {kTrackGapSeconds, -60, true},
                        {kTrackGapSeconds + 1, -60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " s, track from x " << c.firstX);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 64, 360, 150);
    ship.track = std::make_unique<TrackPoints>();
    // Points 10 s apart, then the gap, then 10 s apart again.
    const std::pair<int, int64_t> points[] = {{c.firstX, 0}, {140, 10}, {260, 10 + c.gap}, {340, 20 + c.gap}};
    for (const auto& [x, t] : points) {
      double mx, my;
      view.ScreenToMap(x, 200, &mx, &my);
      ship.track->Append(kNow - 700 + t, mx, my);
    }
    Clear();
    DrawAt(view);
    if (!c.joined && c.gap == 600) Save("track_gap");
    EXPECT_TRUE(lineAt(110));
    EXPECT_EQ(lineAt(200), c.joined);
    EXPECT_TRUE(lineAt(300));
  }
}

// A view turned by 90 degrees: a ship heading north points to the left of the screen, and so does
// its heading line.
TEST_F(ShipLayerTest, ViewRotationTurnsShipsAndLines) {
  ShipSettings::Instance().vecLine = false;
  Viewport view = ViewAt(20000);
  double cx, cy;
  view.ScreenToMap(200, 150, &cx, &cy);
  view.SetRotationCenter(PointD{cx, cy});
  view.SetRotation(9000);
  ShipRecord& ship = AddShipAt(view, 61, 200, 150);
  ship.sog = 3000;
  DrawAt(view);
  Save("rotated_view");
  const int len = RoundToInt32(10 / GetPixelSizeMm());
  EXPECT_TRUE(Tinted(At(200 - len / 2, 150)));
  EXPECT_FALSE(Tinted(At(200, 150 - len / 2)));
  EXPECT_FALSE(Tinted(At(200 + len / 2, 150)));
  ShipSettings::Instance().vecLine = true;
}

// Call signs instead of names with the label type 2.
TEST_F(ShipLayerTest, CallSignLabels) {
  ShipSettings::Instance().labelType = 2;
  const Viewport view = ViewAt(20000);
  ShipRecord& ship = AddShipAt(view, 62, 200, 150);
  std::snprintf(ship.call_sign, sizeof ship.call_sign, "BPXY");
  ShipRecord& nameless = AddShipAt(view, 63, 100, 250);
  std::snprintf(nameless.name, sizeof nameless.name, "NAMED ONLY");
  DrawAt(view);
  Save("call_sign_label");
  const int o = RoundToInt32(8 / GetPixelSizeMm());
  EXPECT_TRUE(AnyIn(202, 150 - o - 25, 260, 150 - o - 1, Dark));
  EXPECT_FALSE(AnyIn(60, 180, 200, 299, Dark));  // a ship without a call sign has no label
  ShipSettings::Instance().labelType = 1;
}

// A small harbour scene in each band, written as pictures to look at: ships of three types (one
// coloured by its type), moving and still, with names, tracks and one focused ship. Every ship (or
// compact position) in view is drawn at its point.
TEST_F(ShipLayerTest, HarbourSceneInEachBand) {
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyles().clear();
    ShipTypeStyleAt(80).color = std::string{char(190), char(60), char(20)};  // tankers
  }
  const struct Band {
    const char* name;
    double n;
  } bands[] = {{"scene_dots", 2000000}, {"scene_triangles", 200000}, {"scene_hulls", 30000}};
  ShipSettings::Instance().vecPeriod = 120;
  for (const Band& band : bands) {
    SCOPED_TRACE(band.name);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(band.n);
    std::vector<PointI> points;
    for (int i = 0; i < 24; ++i) {
      const int x = 30 + (i % 6) * 65 + (i / 6) * 9, y = 40 + (i / 6) * 70;
      ShipRecord& ship = AddShipAt(view, uint32_t(300 + i), x, y);
      AddPositionAt(view, 300 + i, x, y);
      ship.ship_type = uint8_t(i % 3 == 0 ? 80 : i % 3 == 1 ? 70 : 30);
      ship.hdg = uint16_t((i * 4700) % 36000);
      ship.cog = uint16_t((ship.hdg + 500) % 36000);
      ship.sog = uint16_t(i % 4 == 0 ? 0 : 1500 + i * 150);
      ship.rot = int16_t(i % 5 == 1 ? 400 : i % 5 == 2 ? -400 : 0);
      ship.length = uint16_t(800 + i * 60);
      ship.width = uint16_t(130 + i * 5);
      ship.trail = ship.length / 3;
      ship.left = ship.width / 2;
      ship.pos_time = kNow - i * 40;
      std::snprintf(ship.name, sizeof ship.name, "VESSEL %c%c", 'A' + i, 'A' + (i * 7) % 26);
      if (ship.sog != 0) {
        ship.track = std::make_unique<TrackPoints>();
        for (int k = 4; k >= 1; --k) {
          double mx, my;
          view.ScreenToMap(x - k * 6 * std::sin(ship.cog / 100.0 * M_PI / 180),
                           y + k * 6 * std::cos(ship.cog / 100.0 * M_PI / 180), &mx, &my);
          ship.track->Append(kNow - k * 30, mx, my);
        }
      }
      points.push_back(PointI{x, y});
    }
    Focus(307);
    Clear();
    DrawAt(view);
    Save(band.name);
    for (const PointI& p : points) EXPECT_TRUE(AnyIn(p.x - 1, p.y - 1, p.x + 1, p.y + 1, Tinted)) << p.x << "," << p.y;
  }
  ShipSettings::Instance().vecPeriod = 360;
  std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
  ShipTypeStyles().clear();
}

// A crowd of ships in each band: the store's mutex can be taken whenever a ship is being drawn (the
// layer copies runs of ships under it and draws after letting go; the run copied ahead meanwhile
// holds it only for its copy, so the lock below waits at most for that and would never return if
// the drawing thread itself held the mutex), and painting the marks in bands on several threads
// gives the picture one thread gives, pixel for pixel.
TEST_F(ShipLayerTest, ShipsAreDrawnWithTheStoreFreeAndInBandsAlike) {
  const struct Band {
    double n;
    bool positions;
  } bands[] = {{2000000, true}, {200000, false}, {30000, false}};
  for (const Band& band : bands) {
    SCOPED_TRACE(band.n);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(band.n);
    for (int i = 0; i < 700; ++i) {
      const double x = (i * 37) % 420 - 10, y = (i * 53) % 320 - 10;
      ShipRecord& ship = AddShipAt(view, uint32_t(500 + i), x, y);
      AddPositionAt(view, 500 + i, x, y);
      ship.hdg = uint16_t((i * 4700) % 36000);
      ship.cog = ship.hdg;
      ship.sog = uint16_t(500 + i * 7);
      ship.length = uint16_t(600 + i % 40 * 60);
      ship.width = uint16_t(ship.length / 6);
      std::snprintf(ship.name, sizeof ship.name, "CROWD %d", i);
    }
    int drawnFree = 0;
    ShipLayer layer(ShipStore::Instance(), [&] {
      store.mutex.lock();
      store.mutex.unlock();
      ++drawnFree;
      return false;
    });
    layer.SetPaintBands(1);
    Clear();
    layer.Draw(canvas_, chart_, view);
    EXPECT_GT(drawnFree, 500);  // the ships in view
    const std::vector<uint8_t> one = Pixels();
    layer.SetPaintBands(3);
    Clear();
    layer.Draw(canvas_, chart_, view);
    EXPECT_TRUE(Pixels() == one);
  }
}

// The stamps of bodies and heading lines are found a few ships ahead of their drawing, by keys
// built where the ships are placed: in the first frame none is kept yet and each is made as its
// ship comes; in the second every one is found ahead. Hulls of many shapes and heading lines of
// many lengths, each ship's marks its own, give the same picture both times.
TEST_F(ShipLayerTest, StampsFoundAheadAreEachShipsOwn) {
  TargetTest::Reset();
  TargetReplayClock().running = true;
  const Viewport view = ViewAt(30000);
  for (int i = 0; i < 400; ++i) {
    const double x = (i * 37) % 420 - 10, y = (i * 53) % 320 - 10;
    ShipRecord& ship = AddShipAt(view, uint32_t(900 + i), x, y);
    // A dozen headings, and lengths a few pixels apart: heading lines a pixel apart abound.
    ship.hdg = uint16_t(i % 12 * 3000 + i % 5);
    ship.cog = ship.hdg;
    ship.sog = uint16_t(i % 7 == 0 ? 0 : 500 + i * 9);
    ship.rot = int16_t(i % 3 == 1 ? 300 : 0);
    ship.length = uint16_t(600 + i % 23 * 70);
    ship.width = uint16_t(100 + i % 5 * 40);
    ship.trail = ship.length / 3;
    ship.left = ship.width / 2;
  }
  ShipLayer layer(ShipStore::Instance(), [] { return false; });
  Clear();
  layer.Draw(canvas_, chart_, view);
  const std::vector<uint8_t> first = Pixels();
  const size_t made = layer.Stamps().Count();
  Clear();
  layer.Draw(canvas_, chart_, view);
  EXPECT_EQ(layer.Stamps().Count(), made);
  EXPECT_TRUE(Pixels() == first);
}

// The walks go in runs of ships, the next run copied and placed while the current one is drawn.
// Pairs of overlapping ships sit across run boundaries (every run after the first is filled
// ahead): the later ship in the store is drawn on top of the earlier one, and the focused ship of
// the last run has its brackets, in the symbol and the hull band alike.
TEST_F(ShipLayerTest, ShipsAcrossRunsKeepTheStoreOrder) {
  constexpr Color kEarlierRed{200, 0, 0, 255}, kLaterGreen{0, 160, 0, 255};
  const Color highlight = Token("DNGHL");
  const int half = 8 + RoundToInt32(1.5 / GetPixelSizeMm());
  constexpr size_t kRun = ShipLayer::kShipsPerHold;
  for (const double n : {200000.0, 20000.0}) {
    SCOPED_TRACE(n);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(n);
    ShipColourTable rules;
    uint32_t mmsi = 1000;
    std::vector<uint32_t> later;
    for (int pair = 0; pair < 3; ++pair) {
      // Ships far outside the view fill the run up to its last index.
      while (store.Ships().size() < kRun * size_t(pair + 1) - 1) AddShip(mmsi++, kLon + 20, kLat);
      const int x = 80 + 120 * pair;
      rules[int32_t(mmsi)] = kEarlierRed;
      AddShipAt(view, mmsi++, x, 150);
      rules[int32_t(mmsi)] = kLaterGreen;
      later.push_back(mmsi);
      AddShipAt(view, mmsi++, x + 3, 150);
    }
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      ASSERT_EQ(store.Ships()[3 * kRun]->mmsi, later.back());
    }
    SetRuleColourTable(&rules);
    Focus(int32_t(later.back()));
    Clear();
    DrawAt(view);
    SetRuleColourTable(nullptr);
    Save(n > 50000 ? "runs_in_order_symbols" : "runs_in_order_hulls");
    for (int pair = 0; pair < 3; ++pair) {
      SCOPED_TRACE(pair);
      const int x = 80 + 120 * pair;
      EXPECT_TRUE(AnyIn(x - 6, 148, x - 3, 156, [&](Color c) { return TintOf(c, kEarlierRed, 0.5); }));
      const Color both = At(x + 2, 153);
      EXPECT_GT(int(both.g), int(both.r) + 30) << int(both.r) << "," << int(both.g) << "," << int(both.b);
    }
    const int cx = 80 + 240 + 3;
    EXPECT_TRUE(AnyIn(cx - half - 1, 150 - half - 1, cx - half + 1, 150 - half + 3,
                      [&](Color c) { return TintOf(c, highlight); }));
  }
}

// Runs filled by several workers at once, of uneven weight: runs crowded with ships and long tracks
// alternate with runs of a ship or two, so that a light run is filled before the crowded one ahead
// of it, over more runs than the ring holds. At each run boundary a pair of overlapping ships shows
// the order they were drawn in: the later ship of the store is on top. One worker, two and four
// give the same picture, pixel for pixel, draw after draw of the same layer.
TEST_F(ShipLayerTest, RunsFilledByTwoWorkersAreDrawnInTheStoreOrder) {
  constexpr Color kEarlierRed{200, 0, 0, 255}, kLaterGreen{0, 160, 0, 255};
  constexpr size_t kRun = ShipLayer::kShipsPerHold;
  constexpr int kRuns = int(ShipLayer::kRuns) + 4, kPairY = 60;
  const Viewport view = ViewAt(20000);
  ShipColourTable rules;
  uint32_t mmsi = 3000;
  auto pairX = [](int boundary) { return 24 + (kWidth - 48) * boundary / (kRuns - 2); };
  for (int run = 0; run < kRuns; ++run) {
    // The run's last ship (but the last run's) is the earlier one of a pair; the next run's first
    // ship is the later one.
    const size_t end = kRun * size_t(run + 1) - (run + 1 < kRuns ? 1 : 0);
    int k = 0;
    while (store.Ships().size() < end) {
      if (run % 2 == 1) {
        AddShip(mmsi++, kLon + 20, kLat);
        continue;
      }
      // Crowded: ships in the lower part of the view, each with a track of 80 points.
      const double x = 10 + (k * 37) % 380, y = 150 + (k * 53) % 140;
      ShipRecord& ship = AddShipAt(view, mmsi++, x, y);
      ship.hdg = ship.cog = uint16_t((k * 4700) % 36000);
      ship.track = std::make_unique<TrackPoints>();
      for (int p = 0; p < 80; ++p) {
        double mx, my;
        view.ScreenToMap(x - p * 0.5, y + (p % 3), &mx, &my);
        ship.track->Append(kNow - 4 * (80 - p), mx, my);
      }
      ++k;
    }
    if (run > 0) {
      rules[int32_t(mmsi)] = kLaterGreen;
      AddShipAt(view, mmsi++, pairX(run - 1) + 3, kPairY);
    }
    if (run + 1 < kRuns) {
      rules[int32_t(mmsi)] = kEarlierRed;
      AddShipAt(view, mmsi++, pairX(run), kPairY);
    }
  }
  ASSERT_EQ(store.Ships().size(), kRun * kRuns + 1);
  SetRuleColourTable(&rules);
  std::vector<uint8_t> one;
  for (const int32_t workers : {1, 2, 4, 2}) {
    SCOPED_TRACE(workers);
    layer_.SetFillWorkers(workers);
    ASSERT_EQ(layer_.FillWorkers(), workers);
    Clear();
    DrawAt(view);
    if (workers == 1) {
      Save("runs_of_uneven_weight");
      for (int boundary = 0; boundary + 1 < kRuns; ++boundary) {
        SCOPED_TRACE(boundary);
        const int x = pairX(boundary);
        EXPECT_TRUE(AnyIn(x - 6, kPairY - 2, x - 3, kPairY + 6, [&](Color c) { return TintOf(c, kEarlierRed, 0.5); }));
        const Color both = At(x + 2, kPairY + 3);
        EXPECT_GT(int(both.g), int(both.r) + 30) << int(both.r) << "," << int(both.g) << "," << int(both.b);
      }
      one = Pixels();
    } else {
      EXPECT_TRUE(Pixels() == one);
    }
  }
  SetRuleColourTable(nullptr);
}

// A ship removed while a walk is under way leaves its place to the store's last ship, a place the
// walk has passed: the last ship is drawn all the same, in every band. The store holds more runs
// than are filled ahead, so that the last run is copied after the removal.
TEST_F(ShipLayerTest, ARemovalDuringTheWalkHidesNoOtherShip) {
  struct Case {
    const char* name;
    double scale;
  };
  const Case cases[] = {{"dots", 2000000}, {"symbols", 200000}, {"hulls", 20000}};
  constexpr size_t kShips = 24 * ShipLayer::kShipsPerHold;
  constexpr uint32_t kFirst = 100, kLast = kFirst + kShips - 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    const Viewport view = ViewAt(c.scale);
    // The first ship and the last in view, far apart; the rest far outside it.
    for (uint32_t mmsi = kFirst; mmsi <= kLast; ++mmsi) {
      const bool shown = mmsi == kFirst || mmsi == kLast;
      const double x = mmsi == kFirst ? 60 : 300, y = mmsi == kFirst ? 60 : 200;
      if (shown) {
        AddShipAt(view, mmsi, x, y);
        AddPositionAt(view, int32_t(mmsi), x, y);
      } else {
        AddShip(mmsi, kLon + 20, kLat);
        AddPosition(int32_t(mmsi), kLon + 20, kLat);
      }
    }
    // The first ship goes while its run is drawn.
    bool removed = false;
    ShipLayer layer(ShipStore::Instance(), [&] {
      if (!removed) {
        std::lock_guard<std::mutex> lock(store.mutex);
        removed = store.RemoveShip(kFirst) && store.RemovePosition(int32_t(kFirst));
      }
      return false;
    });
    Clear();
    layer.Draw(canvas_, chart_, view);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(AnyIn(296, 196, 304, 204, Tinted)) << "the last ship, moved into the first one's place";
  }
}

// A draw stopped in the middle of its walk, with the next runs being filled ahead, leaves nothing
// behind: after the ships have moved and some have gone, the next draw of the same layer gives the
// picture a new layer gives, pixel for pixel.
TEST_F(ShipLayerTest, InterruptedWalkLeavesNothingForTheNextDraw) {
  ShipSettings::Instance().labelType = 1;
  const Viewport view = ViewAt(20000);
  // One ship in eight is in view, so that the walk goes over several runs.
  auto addCrowd = [&](int shift, int count) {
    for (int i = 0; i < count; ++i) {
      if (i % 8 != 0) {
        AddShip(uint32_t(700 + i), kLon + 20, kLat);
        continue;
      }
      const double x = (i * 37 + shift) % 420 - 10, y = (i * 53 + shift) % 320 - 10;
      ShipRecord& ship = AddShipAt(view, uint32_t(700 + i), x, y);
      ship.hdg = uint16_t((i * 4700 + shift * 100) % 36000);
      ship.cog = ship.hdg;
      ship.sog = uint16_t(300 + i * 2);
      ship.rot = int16_t((i / 8 % 3 - 1) * 20);
      ship.length = uint16_t(600 + i % 40 * 60);
      ship.width = uint16_t(ship.length / 6);
      std::snprintf(ship.name, sizeof ship.name, "RUN %d", i);
      ship.track = std::make_unique<TrackPoints>();
      for (int k = 0; k < 5; ++k) {
        double mx, my;
        view.ScreenToMap(x - 8 * k, y + 5 * k, &mx, &my);
        ship.track->Append(kNow - 60 * (5 - k), mx, my);
      }
    }
  };
  // Stopped at the first ship of the second run, while the worker fills the runs after it; a few
  // times over, as the worker may or may not have got far by then.
  int checks = 0;
  bool stopEarly = true;
  ShipLayer layer(ShipStore::Instance(), [&] { return stopEarly && ++checks > 32; });
  ShipLayer fresh(ShipStore::Instance(), [] { return false; });
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    addCrowd(0, 900);
    checks = 0;
    stopEarly = true;
    Clear();
    layer.Draw(canvas_, chart_, view);
    EXPECT_GT(checks, 32);  // the first run's 32 ships in view, then the stop

    TargetTest::Reset();
    TargetReplayClock().running = true;
    addCrowd(11 + round, 600);
    Focus(716);
    stopEarly = false;
    Clear();
    layer.Draw(canvas_, chart_, view);
    if (round == 0) Save("after_interrupted_walk");
    const std::vector<uint8_t> again = Pixels();
    Clear();
    fresh.Draw(canvas_, chart_, view);
    EXPECT_TRUE(Pixels() == again);
  }
}

// The walk may begin with the frame, its runs filled while the layers below are drawn: the draw of
// that frame then gives the picture a draw alone gives. A frame begun and never drawn leaves
// nothing behind, whether the next draw is of another view, follows another beginning, or is
// stopped half way; and a layer may go with a walk begun.
TEST_F(ShipLayerTest, AWalkBegunWithTheFrameGoesOnInItsDrawOrIsDropped) {
  ShipSettings::Instance().labelType = 1;
  TargetReplayClock().running = true;
  const Viewport view = ViewAt(20000);
  // More runs than the ring holds, so that the workers of a walk begun wait for its draw.
  for (int i = 0; i < 2600; ++i) {
    if (i % 6 != 0) {
      AddShip(uint32_t(900 + i), kLon + 20, kLat);
      continue;
    }
    const double x = (i * 37) % 420 - 10, y = (i * 53) % 320 - 10;
    ShipRecord& ship = AddShipAt(view, uint32_t(900 + i), x, y);
    AddPositionAt(view, 900 + i, x, y);
    ship.hdg = ship.cog = uint16_t((i * 4700) % 36000);
    ship.sog = uint16_t(300 + i);
    ship.length = uint16_t(600 + i % 40 * 60);
    ship.width = uint16_t(ship.length / 6);
    std::snprintf(ship.name, sizeof ship.name, "BEGUN %d", i);
    ship.track = std::make_unique<TrackPoints>();
    for (int k = 0; k < 30; ++k) {
      double mx, my;
      view.ScreenToMap(x - 2 * k, y + k % 4, &mx, &my);
      ship.track->Append(kNow - 4 * (30 - k), mx, my);
    }
  }
  for (const double n : {20000.0, 200000.0, 2000000.0}) {
    SCOPED_TRACE(n);
    const Viewport at = ViewAt(n);
    Viewport elsewhere = at;
    elsewhere.offsetX += 37;
    ShipLayer fresh(ShipStore::Instance(), [] { return false; });
    Clear();
    fresh.Draw(canvas_, chart_, at);
    const std::vector<uint8_t> alone = Pixels();

    // Asked on the thread that walks into the kept picture, while this one goes on.
    std::atomic<int> checks{0};
    std::atomic<bool> stopEarly{false};
    ShipLayer layer(ShipStore::Instance(), [&] { return stopEarly && ++checks > 20; });
    layer.BeginFrame(at);
    Clear();
    layer.Draw(canvas_, chart_, at);
    EXPECT_TRUE(Pixels() == alone) << "begun, then drawn";

    layer.BeginFrame(elsewhere);
    Clear();
    layer.Draw(canvas_, chart_, at);
    EXPECT_TRUE(Pixels() == alone) << "begun for another view";

    layer.BeginFrame(elsewhere);
    layer.BeginFrame(at);
    Clear();
    layer.Draw(canvas_, chart_, at);
    EXPECT_TRUE(Pixels() == alone) << "begun twice";

    layer.BeginFrame(at);
    stopEarly = true;
    Clear();
    layer.Draw(canvas_, chart_, at);
    stopEarly = false;
    Clear();
    layer.Draw(canvas_, chart_, at);
    EXPECT_TRUE(Pixels() == alone) << "after a begun draw was stopped";

    // A canvas smaller than the view: what was walked into a picture as large as the view goes.
    Image smaller;
    Canvas smallerCanvas;
    ASSERT_TRUE(smaller.Create(kWidth - 40, kHeight - 30, 1));
    ASSERT_TRUE(smallerCanvas.BindImage(&smaller));
    const auto drawSmaller = [&](ShipLayer& drawing) {
      smallerCanvas.BeginDraw();
      smallerCanvas.Clear(Color{255, 255, 255, 255});
      drawing.Draw(smallerCanvas, chart_, at);
      smallerCanvas.EndDraw();
      ImageLock lock;
      EXPECT_TRUE(lock.Lock(&smaller));
      return lock.data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(lock.data, lock.data + lock.size);
    };
    ShipLayer freshSmaller(ShipStore::Instance(), [] { return false; });
    const std::vector<uint8_t> smallerAlone = drawSmaller(freshSmaller);
    layer.BeginFrame(at);
    EXPECT_TRUE(drawSmaller(layer) == smallerAlone) << "begun, then drawn on a smaller canvas";
    layer.BeginFrame(at);
    Clear();
    layer.Draw(canvas_, chart_, at);
    EXPECT_TRUE(Pixels() == alone) << "begun, then drawn after a smaller canvas";

    layer.BeginFrame(elsewhere);  // and the layer goes
  }
}

// The layer paints and fills with as many threads as the processors the program may run on allow
// (`taskset` pins it to a few of a busy machine), not as many as the machine has: with one or two,
// the drawing thread paints alone.
TEST_F(ShipLayerTest, ItsThreadsFollowTheProcessorsTheProgramMayRunOn) {
  struct Case {
    int processors;
    int32_t paintThreads, fillWorkers;
  };
  for (const Case c : {Case{1, 1, 2}, Case{2, 1, 2}, Case{4, 2, 2}}) {
    SCOPED_TRACE(c.processors);
    TestSupport::PinnedProcessors pinned(c.processors);
    if (!pinned.Pinned()) continue;  // a machine with fewer
    ShipLayer layer(ShipStore::Instance());
    EXPECT_EQ(layer.PaintBands(), c.paintThreads);
    EXPECT_EQ(layer.FillWorkers(), c.fillWorkers);
  }
}

// The hull band's walk into the kept picture goes on from the frame's beginning, on a thread of the
// layer's own, before the frame's draw asks for it: the layers below are drawn meanwhile.
TEST_F(ShipLayerTest, TheHullWalkOfABegunFrameGoesOnBeforeItsDraw) {
  const Viewport view = ViewAt(20000);
  for (int i = 0; i < 300; ++i) {
    ShipRecord& ship = AddShipAt(view, uint32_t(700 + i), (i * 37) % 400, (i * 53) % 300);
    ship.hdg = ship.cog = uint16_t((i * 4700) % 36000);
    ship.sog = uint16_t(300 + i);
  }
  ShipLayer fresh(ShipStore::Instance(), [] { return false; });
  Clear();
  fresh.Draw(canvas_, chart_, view);
  const std::vector<uint8_t> alone = Pixels();

  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable asked;
  bool elsewhere = false;
  ShipLayer layer(ShipStore::Instance(), [&] {
    if (std::this_thread::get_id() != caller) {
      std::lock_guard<std::mutex> lock(mutex);
      elsewhere = true;
      asked.notify_all();
    }
    return false;
  });
  layer.BeginFrame(view);
  {
    // Only a bound on a failure: the walk is met long before.
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(asked.wait_for(lock, std::chrono::seconds(60), [&] { return elsewhere; }));
  }
  Clear();
  layer.Draw(canvas_, chart_, view);
  EXPECT_TRUE(Pixels() == alone);
  EXPECT_EQ(layer.ShipsInLastFrame(), fresh.ShipsInLastFrame());
}

}  // namespace
}  // namespace Vantir
