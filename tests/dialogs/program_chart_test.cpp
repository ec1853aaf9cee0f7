// The main window's chart as the operator sees and moves it: the north arrow and the scale bar in
// sight between the toolbar and the status bar, the wheel zooming about the pointer, and a drag
// with the left button moving the chart with the pointer, and the ships' picture kept from the last
// frame moved with it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "ais/ship_record.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "render/canvas/display_units.h"
#include "services/alert_rule.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "shiplayers/ship_layer.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/support/host_mouse.h"

namespace Vantir::ProgramTest {
namespace {

// The first and last rows in [top, bottom) of the columns [left, right) whose pixels differ from
// `background`; -1 when none does.
struct InkRows {
  int first = -1, last = -1;
};

class ProgramChartTest : public ProgramWindowTest {
 protected:
  InkRows Ink(int left, int right, int top, int bottom, Color background) {
    InkRows rows;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        if (PixelAt(x, y) == background) continue;
        if (rows.first < 0) rows.first = y;
        rows.last = y;
      }
    return rows;
  }
  // A turn of the wheel as the platform reports it at client pixel (x, y): whole notches and the
  // precise amount (a fine wheel's part of a notch has no whole notch).
  void Wheel(int x, int y, int notches, float precise) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.preciseY = precise;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    dialog->HostWindow().HandleEvent(e);
  }
  void Mouse(Uint32 type, int x, int y) { SendLeftButton(dialog->HostWindow(), type, x, y); }
  // Ships written as the feed leaves them, but at times of the held target clock `now` (PutShip
  // stamps the wall clock's), MMSIs 412100000 on, spread over `view`: each with a track of eight
  // points 6 px and 20 s apart, the last at the ship.
  static void PutTrackedShips(const Viewport& view, uint32_t count, int64_t now) {
    for (uint32_t i = 0; i < count; ++i) PutTrackedShip(view, 412100000 + i, TrackedShipAt(i), now);
  }
  // One of them, at screen point `at` of `view`.
  static void PutTrackedShip(const Viewport& view, uint32_t mmsi, PointF at, int64_t now) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(mmsi);
    ASSERT_NE(ship, nullptr);
    double lon, lat;
    view.ScreenToMap(at.x, at.y, &ship->x, &ship->y);
    GetMercator().Inverse(ship->x, ship->y, &lon, &lat);
    ship->lon = int32_t(std::lround(lon * 1e6));
    ship->lat = int32_t(std::lround(lat * 1e6));
    ship->pos_time = now;
    ship->hdg = ship->cog = 9000;
    ship->sog = 3000;
    ship->length = 1200;
    ship->width = 200;
    ship->track = std::make_unique<TrackPoints>();
    for (int k = 7; k >= 0; --k) {
      double mx, my;
      view.ScreenToMap(at.x - 6 * k, at.y, &mx, &my);
      ship->track->Append(now - 20 * k, mx, my);
    }
    store.NoteChanged();
  }
  // The target clock held at `now` until the guard goes, so that nothing ages while a test goes,
  // however slowly.
  struct HeldTargetClock {
    ~HeldTargetClock() { TargetReplayClock().running = false; }
  };
  [[nodiscard]] static HeldTargetClock HoldTargetClock(int64_t now) {
    TargetReplayClock().second = now;
    TargetReplayClock().running = true;
    return {};
  }
  // The chart at 1:30,000 (hulls, tracks and their dots), once its frame is drawn.
  bool AtApproachScale() {
    MainChart().SetScaleDenominator(30000);
    return TickUntil([] { return MainChart().FrameComplete(); });
  }
  // The main ship layer, once a frame with at least `ships` ships has been drawn since the store
  // was written; null when none comes.
  ShipLayer* FrameWithShips(uint32_t ships) {
    MainChart().RequestLayerLook();
    ShipLayer* layer = MainShipLayer();
    if (layer == nullptr ||
        !TickUntil([&] { return MainChart().FrameComplete() && layer->ShipsInLastFrame() >= ships; }))
      return nullptr;
    return layer;
  }
  // A drag of 60 px to the right from the chart's middle, as the platform sends it: the release
  // comes once the drag's frame is drawn.
  void DragRight60() {
    Mouse(SDL_MOUSEMOTION, 900, 500);
    Mouse(SDL_MOUSEBUTTONDOWN, 900, 500);
    Mouse(SDL_MOUSEMOTION, 960, 500);
    ASSERT_TRUE(TickUntil([] { return MainChart().FrameComplete(); }));
    Mouse(SDL_MOUSEBUTTONUP, 960, 500);
  }
  // Where PutTrackedShips puts ship i on the screen.
  static PointF TrackedShipAt(uint32_t i) { return PointF{float(200 + (i * 97) % 1400), float(150 + (i * 61) % 700)}; }
  ShipLayer* MainShipLayer() {
    for (int32_t i = 0; i < MainChart().LayerList().Count(); ++i) {
      if (auto* layer = dynamic_cast<ShipLayer*>(MainChart().LayerList().At(i).get())) return layer;
    }
    return nullptr;
  }
  double Scale() { return MainChart().SyncViewport().scale; }
  RectF FrameOf(int32_t id) {
    const uiView* v = Root().FindView(id);
    EXPECT_NE(v, nullptr) << id;
    return v ? v->GetFrameRect() : RectF{};
  }
};

TEST_F(ProgramChartTest, NorthArrowAndScaleBarStayClearOfTheToolbarAndTheStatusBar) {
  Paint();
  Picture("program_chart_furniture");
  const float mm = 1.0f / GetPixelSizeMm();
  const int toolbarBottom = int(std::ceil(FrameOf(kMainToolbarId).bottom));
  const int statusTop = int(std::floor(FrameOf(kStatusBarId).top));
  // The chart holds no cells here: away from the furniture it is one colour.
  const Color background = PixelAt(int(60 * mm), toolbarBottom + int(20 * mm));

  // The arrow's pivot is 12 mm from the left; its ink starts below the toolbar, with chart between.
  const InkRows arrow = Ink(int(6 * mm), int(18 * mm), toolbarBottom, toolbarBottom + int(30 * mm), background);
  ASSERT_GE(arrow.first, 0) << "no north arrow";
  EXPECT_GT(arrow.first, toolbarBottom + 1) << "the arrow runs under the toolbar";

  // The bar stands 3 mm from the left; its ink ends above the status bar, with chart between.
  const InkRows bar = Ink(int(2 * mm), int(4 * mm), statusTop - int(60 * mm), statusTop, background);
  ASSERT_GE(bar.first, 0) << "no scale bar";
  EXPECT_LT(bar.last, statusTop - 1) << "the bar runs under the status bar";
}

TEST_F(ProgramChartTest, EveryNotchOfTheWheelCountsHoweverItArrives) {
  const double in = double(1.2f), out = double(0.9f);
  struct Step {
    const char* what;
    int events, notches;
    float precise;
    double factor;  // of the scale, after all the events
  };
  const Step steps[] = {
      {"25 notches in one report", 1, 25, 25, std::pow(in, 25)},
      {"25 notches one by one", 25, -1, -1, std::pow(out, 25)},
      {"four quarters of a notch", 4, 0, 0.25f, in},
      {"a sideways turn", 1, 0, 0, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const double before = Scale();
    for (int i = 0; i < step.events; ++i) Wheel(960, 540, step.notches, step.precise);
    EXPECT_NEAR(Scale() / before / step.factor, 1, 1e-4);
  }
}

TEST_F(ProgramChartTest, WheelZoomKeepsThePlaceUnderThePointerWithTheInterfaceZoomed) {
  // At an interface zoom of 1.25 the pointer's window position falls between whole pixels.
  dialog->HostWindow().SetZoom(1.25f);
  Tick();
  Paint();
  const float x = 701 / 1.25f, y = 503 / 1.25f;
  double x0, y0, x1, y1;
  MainChart().SyncViewport().ScreenToMap(x, y, &x0, &y0);
  for (int i = 0; i < 25; ++i) Wheel(701, 503, 1, 1);
  MainChart().SyncViewport().ScreenToMap(x, y, &x1, &y1);
  const double metresPerPixel = 1 / Scale();
  EXPECT_NEAR(x1, x0, metresPerPixel);
  EXPECT_NEAR(y1, y0, metresPerPixel);
}

// Press, two moves and a release where the last move ended, each its own event: the chart follows
// the pointer, and the release changes nothing, so it neither cuts short the frame of the last move
// nor asks for another of the same view.
TEST_F(ProgramChartTest, ADragMovesTheChartWithThePointerAndItsReleaseAsksForNoFrame) {
  ASSERT_TRUE(TickUntil([] { return MainChart().FrameComplete(); }));
  double x0, y0;
  MainChart().SyncViewport().ScreenToMap(900, 500, &x0, &y0);
  Mouse(SDL_MOUSEMOTION, 900, 500);
  Mouse(SDL_MOUSEBUTTONDOWN, 900, 500);
  Mouse(SDL_MOUSEMOTION, 960, 520);
  Mouse(SDL_MOUSEMOTION, 1000, 530);
  // The pan's frame drawn and shown: the chart at the pointer is the one it was pressed on.
  ASSERT_TRUE(TickUntil([] { return MainChart().FrameComplete(); }));
  double x1, y1;
  MainChart().SyncViewport().ScreenToMap(1000, 530, &x1, &y1);
  const double metresPerPixel = 1 / Scale();
  EXPECT_NEAR(x1, x0, metresPerPixel * 1e-3);
  EXPECT_NEAR(y1, y0, metresPerPixel * 1e-3);
  const uint64_t changes = MainChart().ChangeCount();
  Mouse(SDL_MOUSEBUTTONUP, 1000, 530);
  EXPECT_EQ(MainChart().ChangeCount(), changes) << "the release changed the view";
  EXPECT_TRUE(MainChart().FrameComplete()) << "the release asked for a frame";
  double x2, y2;
  MainChart().SyncViewport().ScreenToMap(1000, 530, &x2, &y2);
  EXPECT_EQ(x2, x1);
  EXPECT_EQ(y2, y1);
}

// Ships under way with their past tracks at approach scale. The upkeep cuts the oldest point of
// every track every few seconds, and no frame is drawn for that; a drag right after still moves
// the ships' picture kept from the last frame and draws only the strip it uncovered.
TEST_F(ProgramChartTest, ADragAfterTheTracksLostTheirOldestPointsDrawsOnlyTheUncoveredStrip) {
  constexpr int64_t kNow = 1800000000;
  const HeldTargetClock held = HoldTargetClock(kNow);
  ASSERT_TRUE(AtApproachScale());
  constexpr uint32_t kShips = 150;
  PutTrackedShips(MainChart().SyncViewport(), kShips, kNow);
  ShipLayer* layer = FrameWithShips(kShips);
  ASSERT_NE(layer, nullptr);
  {
    // What a pass of the upkeep does to every track under way: its oldest point goes.
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const auto& ship : store.Ships()) {
      ASSERT_TRUE(ship->track && ship->track->Size() == 8);
      ship->track->TrimByAge(kNow, 20 * 7 - 1);
      ASSERT_EQ(ship->track->Size(), 7u);
    }
  }
  const ShipLayer::KeptDraws before = layer->HullDraws();
  DragRight60();
  const ShipLayer::KeptDraws after = layer->HullDraws();
  EXPECT_EQ(after.partial - before.partial, 1u) << "the drag's frame did not start from the kept picture";
  EXPECT_EQ(after.full, before.full) << "the drag's frame drew every ship again";
  EXPECT_EQ(after.walkedAgain, before.walkedAgain);
  EXPECT_GE(layer->ShipsInLastFrame(), kShips);
}

// A drag that brings a ship into view from beyond the chart's edge: the frame starts from the kept
// picture and draws the ship in the uncovered strip with its whole track.
TEST_F(ProgramChartTest, ADragDrawsTheTrackOfAShipItBringsIntoView) {
  constexpr int64_t kNow = 1800000000;
  const HeldTargetClock held = HoldTargetClock(kNow);
  ASSERT_TRUE(AtApproachScale());
  const Viewport view = MainChart().SyncViewport();
  constexpr uint32_t kShips = 60;
  PutTrackedShips(view, kShips, kNow);
  // 20 px beyond the left edge, its track (running left from it) further out.
  const PointF entering{float(view.screenX) - 20, 620};
  PutTrackedShip(view, 412199999, entering, kNow);
  ShipLayer* layer = FrameWithShips(kShips);
  ASSERT_NE(layer, nullptr);
  const ShipLayer::KeptDraws before = layer->HullDraws();
  DragRight60();
  EXPECT_EQ(layer->HullDraws().partial - before.partial, 1u) << "the drag's frame did not start from the kept picture";
  EXPECT_EQ(layer->HullDraws().full, before.full);
  Paint();
  // The track's points, now 60 px further right: each a dot unlike the chart 6 px above and below.
  int dots = 0;
  for (int k = 1; k <= 6; ++k) {
    const int x = int(entering.x) + 60 - 6 * k, y = int(entering.y);
    dots += PixelAt(x, y) != PixelAt(x, y - 6) && PixelAt(x, y) != PixelAt(x, y + 6);
  }
  EXPECT_GE(dots, 5) << "the entering ship's track is missing";
}

// A rule-match reply that recolours one ship at the view as it was: the chart's next frame draws
// that ship in its new colour, starts from the ships' picture kept from the frame before and
// leaves every other ship's pixels as they were.
TEST_F(ProgramChartTest, ARuleRecolouringOneShipRedrawsOnlyWhereItIs) {
  constexpr int64_t kNow = 1800000000;
  const HeldTargetClock held = HoldTargetClock(kNow);
  // No read of the rule matches replaces the one written here.
  ASSERT_TRUE(HoldServerPoll({kRulesRequest, kRuleMatchesRequest, kShipGroupsRequest}));
  static constexpr int32_t kRule = 7;
  ASSERT_TRUE(AtApproachScale());
  constexpr uint32_t kShips = 40;
  PutTrackedShips(MainChart().SyncViewport(), kShips, kNow);
  ShipLayer* layer = FrameWithShips(kShips);
  ASSERT_NE(layer, nullptr);
  Paint();
  // The pixels around ship i (its hull and the end of its track).
  const auto around = [this](uint32_t i) {
    const PointF at = TrackedShipAt(i);
    std::vector<Color> pixels;
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -12; dx <= 8; ++dx) pixels.push_back(PixelAt(int(at.x) + dx, int(at.y) + dy));
    return pixels;
  };
  const auto changed = [](const std::vector<Color>& a, const std::vector<Color>& b) {
    int n = 0;
    for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
    return n;
  };
  std::vector<std::vector<Color>> before;
  for (uint32_t i = 0; i < kShips; ++i) before.push_back(around(i));

  // What the rule-match reply's handling does: the rule and its match in the polled tables, then
  // the tables rebuilt, which asks for the frame.
  auto rule = std::make_shared<Rule>();
  rule->id = kRule;
  rule->color = Color{0, 160, 0, 255};
  rule->priority = 1;
  RulesById()[kRule] = rule;
  RuleMatches()[kRule] = {int32_t(412100000)};
  const ShipLayer::KeptDraws drawsBefore = layer->HullDraws();
  ASSERT_TRUE(UpdateRuleTables(kRuleMatchesRequest)) << "the match changed no ship's colour";
  ASSERT_TRUE(TickUntil([] { return MainChart().FrameComplete(); }));
  Paint();
  const ShipLayer::KeptDraws drawsAfter = layer->HullDraws();
  EXPECT_EQ(drawsAfter.partial - drawsBefore.partial, 1u) << "the frame did not start from the kept picture";
  EXPECT_EQ(drawsAfter.full, drawsBefore.full) << "the frame drew every ship again";
  EXPECT_EQ(drawsAfter.walkedAgain, drawsBefore.walkedAgain);
  EXPECT_GT(changed(before[0], around(0)), 10) << "the recoloured ship looks as before";
  // Its track is drawn again with it: a dot of the rule's green at each of its points.
  for (int k = 1; k <= 6; ++k) {
    const Color dot = PixelAt(int(TrackedShipAt(0).x) - 6 * k, int(TrackedShipAt(0).y));
    EXPECT_TRUE(dot.g > dot.r + 60 && dot.g > dot.b + 60)
        << "track point " << k << ": " << int(dot.r) << "," << int(dot.g) << "," << int(dot.b);
  }
  // The others, away from the recoloured ship's marks, are as they were.
  const PointF first = TrackedShipAt(0);
  for (uint32_t i = 1; i < kShips; ++i) {
    const PointF at = TrackedShipAt(i);
    if (std::fabs(at.x - first.x) < 80 && std::fabs(at.y - first.y) < 40) continue;
    EXPECT_EQ(changed(before[i], around(i)), 0) << "ship " << i << " was drawn otherwise";
  }
}

}  // namespace
}  // namespace Vantir::ProgramTest
