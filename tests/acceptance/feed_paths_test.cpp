// The AIS feed lost and restored, in a program start of its own: the demo's AIS server stops for
// longer than the track gap (its ships sail on meanwhile, as a real server's would) and starts again
// on its port. The operator is told of the loss and of the return where he looks, and no ship's
// track is drawn across the time nothing was heard of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "ais/ship_store.h"
#include "ais/track_point.h"
#include "app/app_facade.h"
#include "app/feed_watch.h"
#include "app/root_parts.h"
#include "app/screenshot.h"
#include "app/status_captions.h"
#include "dialogs/settings_page.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/toolbar_shelf.h"
#include "foundation/clock.h"
#include "foundation/shape.h"
#include "render/canvas/display_units.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/thread/engine_lock.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::Acceptance {
namespace {

using Demo::kHarbourLat;
using Demo::kHarbourLon;

// Whether a followed ship's gap can be looked at depends on where the ships stand: one that sails a
// lane close behind others has its gap under their tracks and hulls. Where the ships of a lane stand
// relative to each other follows the traffic's clock, which by default is the time since yesterday
// afternoon; the suite starts the traffic at a clock of its own instead, the same at every hour of
// the day, at which ships lead their lanes in view for minutes either side of it. The ships are held
// until the chart is shown, so that however long the program takes to start, they sail from there.
class FeedPaths : public OperatorTest {
 public:
  static constexpr int64_t kTrafficClock = 34 * 3600 + 17 * 60;
  static void SetUpTestSuite() { StartSession(SessionTraffic{kTrafficClock, true}); }
};

// The status bar's feed item: its caption, and its pixels on the screen in the interface's red.
struct FeedItemLook {
  std::string caption;
  int red = 0;
};
FeedItemLook FeedItem() {
  auto* bar = dynamic_cast<UI::ToolbarShelf*>(OperatorTest::Session().Root().FindView(kStatusBarId));
  UI::ToolbarItem* item = bar ? bar->ItemAt(int32_t(StatusItem::kFeedStatus)) : nullptr;
  if (!item) return {};
  const RectF r = item->View()->Frame();
  const PointF o = item->Pack().offset;
  const RectI area = ToRectI(RectF{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y});
  const int red = OperatorTest::Session().Grab(area).Count(area, [](Color c) { return c.r > 200 && c.g < 80 && c.b < 80; });
  return FeedItemLook{item->Caption(), red};
}

struct Followed {
  uint32_t mmsi = 0;
  TrackPoint last;  // the last point heard before the loss
};

// The last track point of a ship; false without a track.
bool LastTrackPoint(uint32_t mmsi, TrackPoint* out) {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
  if (!ship || !ship->track || ship->track->Size() == 0) return false;
  *out = (*ship->track)[ship->track->Size() - 1];
  return true;
}

// The first track point of a ship later than `time`; false when none.
bool FirstTrackPointAfter(uint32_t mmsi, int64_t time, TrackPoint* out) {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
  if (!ship || !ship->track) return false;
  for (size_t i = 0; i < ship->track->Size(); ++i)
    if ((*ship->track)[i].time > time) {
      *out = (*ship->track)[i];
      return true;
    }
  return false;
}

// A point of the ship's track before `time`, at least 30 pixels on the screen from `end`; false when
// the track has none.
bool TrackStretchBefore(uint32_t mmsi, int64_t time, PointF end, PointF* start) {
  std::vector<TrackPoint> points;
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
    if (!ship || !ship->track) return false;
    for (size_t i = 0; i < ship->track->Size(); ++i) points.push_back((*ship->track)[i]);
  }
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    if (it->time >= time) continue;
    const PointF p = OperatorTest::ScreenPointOfMap(it->x, it->y);
    if (std::hypot(p.x - end.x, p.y - end.y) >= 30) {
      *start = p;
      return true;
    }
  }
  return false;
}

// Of eleven places along the segment a-b, away from its ends, how many differ between the pictures.
int ChangedAlong(const ScreenImage& x, const ScreenImage& y, PointF a, PointF b) {
  int changed = 0;
  for (int i = 2; i <= 12; ++i) {
    const float t = float(i) / 14;
    changed += ChangedNear(x, y, PointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 1) ? 1 : 0;
  }
  return changed;
}

// Whether another ship's drawing, or its track, comes within `radius` pixels of the segment a-b:
// it may cover the segment in both pictures. At this scale a ship is drawn as its hull, a hundred
// pixels and more long, with a heading line from the hull's middle to the hull's length and a
// centimetre beyond it; wherever along the hull its position lies, that is within the line along its
// heading from a hull's length astern of the position to twice a hull's length and the centimetre
// ahead of it.
bool OthersNear(uint32_t mmsi, PointF a, PointF b, float radius) {
  const Viewport view = MainChart().SyncViewport();
  auto screen = [&](double x, double y) {
    double sx = 0, sy = 0;
    view.MapToScreenD(x, y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  };
  auto whole = [](PointF p) { return PointI{int32_t(std::lround(p.x)), int32_t(std::lround(p.y))}; };
  const PointI from = whole(a), to = whole(b);
  auto near = [&](PointF p) { return PointSegmentDistance(whole(p), from, to) < radius; };
  const double ahead = 10 / GetPixelSizeMm();
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  for (const auto& ship : ShipStore::Instance().Ships()) {
    if (ship->mmsi == mmsi || !ship->HasPosition()) continue;
    // The hull's length on the screen, along the heading: metres on the ground are 1/cos(latitude)
    // map metres.
    const PointF at = screen(ship->x, ship->y);
    const uint16_t direction = ship->hdg <= 35900 ? ship->hdg : ship->cog <= 35900 ? ship->cog : 0;
    const double angle = direction / 100.0 * std::numbers::pi / 180;
    const double mapLength = ship->length / 10.0 / std::cos(ship->lat / 1e6 * std::numbers::pi / 180);
    const PointF bow = screen(ship->x + std::sin(angle) * mapLength, ship->y + std::cos(angle) * mapLength);
    const double dx = bow.x - at.x, dy = bow.y - at.y, length = std::hypot(dx, dy);
    const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    // Looked at every few pixels, closer than the radius allows a line to slip between.
    for (double d = -length; d <= 2 * length + ahead; d += radius / 3)
      if (near(PointF{float(at.x + ux * d), float(at.y + uy * d)})) return true;
    if (ship->track)
      for (size_t i = 0; i < ship->track->Size(); ++i)
        if (near(screen((*ship->track)[i].x, (*ship->track)[i].y))) return true;
  }
  return false;
}

TEST_F(FeedPaths, LossAndReturnAreShownAndNoTrackIsDrawnAcrossTheGap) {
  ShowChartAt(kHarbourLon + 0.04, kHarbourLat, 8000);
  Demo::DemoAisServer& server = Session().Services().ais();
  server.Hold(false);
  // Moving ships in view, none other within 40 pixels, with a track 30 pixels long on the screen.
  std::vector<Followed> followed;
  ASSERT_TRUE(PumpUntil(
      [&] {
        followed.clear();
        const std::vector<ShipOnScreen> ships = ShipsWithin(RectF{100, 100, 1500, 950});
        for (const ShipOnScreen& s : ships) {
          bool alone = true;
          for (const ShipOnScreen& o : ships)
            alone = alone && (o.mmsi == s.mmsi || std::hypot(o.at.x - s.at.x, o.at.y - s.at.y) > 40);
          Followed f{s.mmsi, {}};
          std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
          const ShipRecord* ship = ShipStore::Instance().FindShip(s.mmsi);
          if (!alone || !ship || ship->sog <= 2500 || ship->sog >= 52577 || !ship->track || ship->track->Size() < 2)
            continue;
          const TrackPoint first = (*ship->track)[0], last = (*ship->track)[ship->track->Size() - 1];
          const PointF a = ScreenPointOfMap(first.x, first.y), b = ScreenPointOfMap(last.x, last.y);
          if (std::hypot(a.x - b.x, a.y - b.y) >= 32) followed.push_back(f);
        }
        return followed.size() >= 4 && !ServerFeedDown() && FeedItem().red == 0;
      },
      "moving ships with tracks, and the feed live"));

  // The server goes away: the loss is told and shown on the status bar in red.
  const uint16_t port = server.port();
  const auto stopped = std::chrono::steady_clock::now();
  server.Stop();
  ASSERT_TRUE(PumpUntil([] { return ShownToast() == kFeedLostText; }, "the loss told"));
  ASSERT_TRUE(PumpUntil(
      [] {
        const FeedItemLook item = FeedItem();
        return item.caption == kFeedNotConnectedText && item.red > 100;
      },
      "the loss shown in red on the status bar"));

  // The loss lasts until every followed ship was last heard of longer ago than the track gap. A
  // point's time is its report's, up to 8 s before it was heard (the demo's report ages), and so is
  // the time of the first point after the loss.
  for (Followed& f : followed) ASSERT_TRUE(LastTrackPoint(f.mmsi, &f.last));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Followed& f : followed)
          if (NowSeconds() - f.last.time <= kTrackGapSeconds + 9) return false;
        return true;
      },
      "the loss longer than the track gap"));

  // Back on its port, its ships where they have sailed meanwhile.
  server.Advance(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count());
  ASSERT_TRUE(server.Start(port));
  ASSERT_TRUE(PumpUntil([] { return ShownToast() == kFeedBackText; }, "the return told"));
  ASSERT_TRUE(PumpUntil([] { return !ServerFeedDown() && FeedItem().red == 0; }, "the status bar clear again"));

  // Each followed ship is heard of again.
  std::vector<TrackPoint> heardAgain(followed.size());
  for (size_t i = 0; i < followed.size(); ++i) {
    const Followed& f = followed[i];
    ASSERT_TRUE(PumpUntil([&] { return FirstTrackPointAfter(f.mmsi, f.last.time, &heardAgain[i]); },
                          "the ship " + std::to_string(f.mmsi) + " heard of again"));
    EXPECT_GT(heardAgain[i].time - f.last.time, kTrackGapSeconds);
  }

  // The tracks are told apart from everything else on the chart by switching them off: what the
  // switch takes away along a gap is a line drawn across it. The course vectors are switched off
  // first: they run along the lanes, over the gaps of the ships behind, and their dashes would
  // hide much of a line across a gap.
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(AwaitPanel(UI::kSettingsBlock, "the settings panel"));
  ASSERT_NE(settings, nullptr);
  ClickSettingsRow(settings, "船舶设置");
  ClickSettingsRow(settings, "显示矢量线");

  // From here on the ships stand still, so that what two pictures of the chart differ in is what
  // the track switch took away, not a label or heading line that sailed meanwhile; the gaps are
  // chosen on the ships as the pictures show them.
  ShipsLetGo letGo;
  ASSERT_TRUE(HoldShipsStill());

  // A gap is the segment from a ship's last point before the loss to its first after it, looked at
  // where no other ship, its heading line or its track lies over it or over the stretch before it.
  struct Gap {
    uint32_t mmsi;
    PointF a, b;         // the gap's ends on the screen
    PointF trackA, trackB;  // a stretch of its track before the loss
  };
  std::vector<Gap> gaps;
  for (size_t i = 0; i < followed.size(); ++i) {
    const Followed& f = followed[i];
    Gap g{f.mmsi, ScreenPointOfMap(f.last.x, f.last.y), ScreenPointOfMap(heardAgain[i].x, heardAgain[i].y), {}, {}};
    if (!TrackStretchBefore(f.mmsi, f.last.time, g.a, &g.trackA)) continue;
    g.trackB = g.a;
    const RectF inView{20, 40, 1580, 1040};
    if (std::hypot(g.a.x - g.b.x, g.a.y - g.b.y) < 40 || !Inside(inView, g.a) || !Inside(inView, g.b) ||
        !Inside(inView, g.trackA) || OthersNear(f.mmsi, g.trackA, g.b, 12))
      continue;
    gaps.push_back(g);
  }
  ASSERT_FALSE(gaps.empty())
      << "no gap could be looked at: every followed ship's gap lies under another ship or its track";

  // The switch takes away the stretches before the gaps.
  const ScreenImage tracksOn = Session().GrabAll();
  ClickSettingsRow(settings, "显示轨迹线");
  ScreenImage tracksOff;
  ASSERT_TRUE(PumpUntil(
      [&] {
        tracksOff = Session().GrabAll();
        for (const Gap& g : gaps)
          if (ChangedAlong(tracksOn, tracksOff, g.trackA, g.trackB) < 6) return false;
        return true;
      },
      "the tracks switched off"));
  for (const Gap& g : gaps)
    EXPECT_LT(ChangedAlong(tracksOn, tracksOff, g.a, g.b), 4)
        << "a track line drawn across the gap of " << g.mmsi << " from " << Describe({g.a}) << " to " << Describe({g.b});
  ClickSettingsRow(settings, "显示轨迹线");
  ClickSettingsRow(settings, "显示矢量线");
}

}  // namespace
}  // namespace Vantir::Acceptance
