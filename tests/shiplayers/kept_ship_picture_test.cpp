// The hull band's kept picture: after a pan the layer draws only what the pan uncovered, and the
// picture is the one a new layer draws at the new view (within one step of an 8-bit composite).
// A change in the part taken over, an interrupted draw, or a view that is not a pure pan makes it
// draw everything again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "net/service_config.h"
#include "render/stamps/pixel_paths.h"
#include "render/thread/render_thread.h"
#include "tests/shiplayers/ship_layer_fixture.h"

namespace Vantir {
namespace {

constexpr double kScale = 20000;  // hulls with tracks, dots and labels

class KeptShipPictureTest : public ShipPictureTest {
 protected:
  void SetUp() override {
    ShipPictureTest::SetUp();
    ShipSettings::Instance().labelType = 1;
    view_ = ViewAt(kScale);
  }

  // An empty store and the replay clock running at kNow, as every case begins.
  static void ResetAtNow() {
    TargetTest::Reset();
    TargetReplayClock().second = kNow;
    TargetReplayClock().running = true;
  }

  static Viewport Panned(const Viewport& view, double dx, double dy) {
    Viewport v = view;
    v.offsetX += dx;
    v.offsetY += dy;
    return v;
  }

  // Moves a ship to point (sx, sy) of the first view, keeping all else.
  void MoveShip(uint32_t mmsi, double sx, double sy) {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(mmsi);
    view_.ScreenToMap(sx, sy, &ship->x, &ship->y);
  }

  // A ship at screen point (x, y) of the first view, under way, with a track of `points` points
  // `step` pixels apart behind it.
  ShipRecord& AddMovingShip(uint32_t mmsi, double x, double y, int points, PointI step, uint16_t hdg) {
    ShipRecord& ship = AddShipAt(view_, mmsi, x, y);
    ship.hdg = ship.cog = hdg;
    ship.sog = uint16_t(400 + mmsi % 7 * 150);
    ship.rot = int16_t((mmsi % 3 - 1) * 30);
    ship.length = uint16_t(900 + mmsi % 9 * 300);
    ship.width = uint16_t(ship.length / 6);
    ship.ship_type = uint8_t(60 + mmsi % 20);
    std::snprintf(ship.name, sizeof ship.name, "KEPT %u", mmsi);
    ship.track = std::make_unique<TrackPoints>();
    for (int k = points - 1; k >= 0; --k) {
      double mx, my;
      view_.ScreenToMap(x - step.x * k, y - step.y * k, &mx, &my);
      ship.track->Append(kNow - 20 * k, mx, my);
    }
    return ship;
  }

  // Ships spread over the screen and a little beyond it, their tracks crossing where the strips
  // uncovered by the pans begin, their labels near there too.
  void AddHarbour() {
    for (uint32_t i = 0; i < 60; ++i) {
      const double x = double(i * 67 % 440) - 20, y = double(i * 43 % 340) - 20;
      AddMovingShip(1000 + i, x, y, 8 + int(i % 5), PointI{int(i % 7) - 3 + 4, int(i % 5) - 2}, uint16_t(i * 3700 % 36000));
    }
    // Beyond the left edge, its marks all within what a pan of 100 px to the right uncovers.
    AddMovingShip(1600, -60, 150, 4, PointI{3, 0}, 27000);
    // Along the lines where the strips of 100 px pans begin.
    for (uint32_t i = 0; i < 6; ++i) {
      AddMovingShip(1100 + i, 98 + i % 3, 30 + 45 * i, 12, PointI{5, 1}, 9000);
      AddMovingShip(1200 + i, 302 - i % 3, 40 + 45 * i, 12, PointI{-5, 1}, 27000);
      AddMovingShip(1300 + i, 40 + 60 * i, 101 - i % 3, 12, PointI{1, 5}, 0);
      AddMovingShip(1400 + i, 50 + 60 * i, 199 + i % 3, 12, PointI{1, -5}, 18000);
    }
  }

  std::vector<uint8_t> Draw(ShipLayer& layer, const Viewport& view) {
    Clear();
    layer.Draw(canvas_, chart_, view);
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    return lock.data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(lock.data, lock.data + lock.size);
  }

  // What a layer that never drew before draws at `view`.
  std::vector<uint8_t> DrawFresh(const Viewport& view) {
    ShipLayer fresh(ShipStore::Instance(), [] { return false; });
    return Draw(fresh, view);
  }

  // The largest difference of one byte between the pictures, and where it is.
  static int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* at) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const int d = std::abs(int(a[i]) - int(b[i]));
      if (d > most) {
        most = d;
        *at = i;
      }
    }
    return most;
  }

  void ExpectSamePicture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& fresh, const char* what) {
    size_t at = 0;
    const int most = MaxDifference(got, fresh, &at);
    const int pixel = int(at / 4);
    EXPECT_LE(most, 1) << what << ": " << most << " apart at (" << pixel % kWidth << ", " << pixel / kWidth << ")";
    const auto tinted = std::count_if(fresh.begin(), fresh.end(), [](uint8_t v) { return v != 255; });
    EXPECT_GT(tinted, 1000) << what << ": ships drawn";
  }

  void Focus(int32_t mmsi) {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(mmsi);
  }

  Viewport view_;
};

// A layer that drew at one view and then at another gives what a new layer gives at the second,
// drawing only the uncovered strip after a pure pan of less than the screen (nothing at the same
// view) and everything else otherwise.
TEST_F(KeptShipPictureTest, PansGiveThePictureOfAFullDraw) {
  struct Case {
    const char* name;
    std::function<Viewport(const Viewport&)> next;
    bool partial;
  };
  const Case cases[] = {
      {"right", [](const Viewport& v) { return Panned(v, 100, 0); }, true},
      {"left", [](const Viewport& v) { return Panned(v, -100, 0); }, true},
      {"up", [](const Viewport& v) { return Panned(v, 0, -100); }, true},
      {"down", [](const Viewport& v) { return Panned(v, 0, 100); }, true},
      {"diagonal", [](const Viewport& v) { return Panned(v, 70, -50); }, true},
      {"one pixel", [](const Viewport& v) { return Panned(v, -1, 0); }, true},
      {"beyond the screen", [](const Viewport& v) { return Panned(v, 450, 0); }, false},
      {"none", [](const Viewport& v) { return v; }, true},
      {"half a pixel", [](const Viewport& v) { return Panned(v, 0, 0.5); }, false},
      {"zoom", [](const Viewport&) { return ViewAt(kScale * 0.8); }, false},
  };
  AddHarbour();
  Focus(1103);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShipLayer layer(ShipStore::Instance(), [] { return false; });
    Draw(layer, view_);
    const Viewport next = c.next(view_);
    const ShipLayer::KeptDraws before = layer.HullDraws();
    const std::vector<uint8_t> got = Draw(layer, next);
    EXPECT_EQ(layer.HullDraws().partial - before.partial, c.partial ? 1u : 0u);
    EXPECT_EQ(layer.HullDraws().full - before.full, c.partial ? 0u : 1u);
    ExpectSamePicture(got, DrawFresh(next), c.name);
    // And on from there: a pan back is a pan too.
    if (c.partial) {
      ExpectSamePicture(Draw(layer, view_), DrawFresh(view_), "back");
      EXPECT_EQ(layer.HullDraws().partial - before.partial, 2u);
    }
  }
}

// Ships that changed between two draws are drawn again where they were and where they are, within
// the part of the picture taken over after a pan, or within all of it at the same view (a refresh
// for the change); a change of a draw-wide value (a ship type hidden), or too many changes, make
// the layer draw everything. Either way the picture is a full draw's.
TEST_F(KeptShipPictureTest, ChangesBetweenDrawsAreDrawnAgainWhereTheyShow) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool partial;
  };
  // The pan is 100 px to the right: the strip is the left 100 px (and a few more). Ship 1010 is
  // at (210, 70) before the pan, in the part taken over; ship 1600 left of the first view.
  const Case cases[] = {
      {"nothing", [] {}, true},
      // The fill may lag its fade for at most two seconds of the target clock.
      {"two seconds later", [] { TargetReplayClock().second = kNow + 2; }, true},
      {"three seconds later", [] { TargetReplayClock().second = kNow + 3; }, false},
      {"a ship moved in the kept part", [&] { MoveShip(1010, 250, 150); }, true},
      {"a ship moved within the strip", [&] { MoveShip(1600, -50, 160); }, true},
      {"a ship gone from the kept part",
       [&] {
         std::lock_guard<std::mutex> lock(store.mutex);
         store.RemoveShip(1010);
       },
       true},
      {"a ship's colour rule changed",
       [&] {
         static ShipColourTable rules;
         rules.clear();
         rules[1010] = Color{0, 160, 0, 255};
         SetRuleColourTable(&rules);
       },
       true},
      {"a ship type hidden",
       [&] {
         std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
         ShipTypeStyleAt(uint8_t(60 + 1010 % 20)).visible = false;
       },
       false},
      {"the focus moved to the kept part", [&] { Focus(1010); }, true},
      {"every ship moved",
       [&] {
         for (uint32_t i = 0; i < 60; ++i) MoveShip(1000 + i, double(i * 67 % 440) - 17, double(i * 43 % 340) - 18);
       },
       false},
      {"a label renamed in the kept part",
       [&] {
         std::lock_guard<std::mutex> lock(store.mutex);
         std::snprintf(store.FindOrAddShip(1010)->name, sizeof(ShipRecord::name), "RENAMED");
       },
       true},
      // Far beyond the old view's ships, so that it was not drawn, and its long track reaches
      // across the strip into the kept part.
      {"a ship entering with a long track",
       [&] {
         AddMovingShip(1500, -150, 150, 40, PointI{-12, 0}, 27000);
       },
       true},
  };
  for (const double shift : {100.0, 0.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shift == 0 ? ", same view" : ", after a pan"));
      ResetAtNow();
      AddHarbour();
      SetRuleColourTable(nullptr);
      {
        std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
        ShipTypeStyles().clear();
      }
      ShipLayer layer(ShipStore::Instance(), [] { return false; });
      Draw(layer, view_);
      c.change();
      const Viewport next = Panned(view_, shift, 0);
      const ShipLayer::KeptDraws before = layer.HullDraws();
      const std::vector<uint8_t> got = Draw(layer, next);
      EXPECT_EQ(layer.HullDraws().partial - before.partial, c.partial ? 1u : 0u);
      ExpectSamePicture(got, DrawFresh(next), c.name);
    }
  }
  SetRuleColourTable(nullptr);
  std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
  ShipTypeStyles().clear();
}

// The upkeep cuts the oldest points of the tracks between draws, and no frame is drawn for that
// until a step of the fade has passed. A draw after a pan within KeptShipPicture::kMaxAge of the
// last full draw takes the part it keeps over as it was drawn, tracks cut since and all (the
// picture a new layer drew before the cuts), and draws the strip the pan uncovered as the ships
// are now, in one walk; a picture older than that is drawn whole again.
TEST_F(KeptShipPictureTest, TracksCutSinceTheLastFullDrawAreTakenOverWithinItsAge) {
  struct Case {
    const char* name;
    std::vector<uint32_t> cut;  // the ships whose first track point goes; none listed: all
    int64_t later;              // seconds of the clock between the two draws
    bool partial;
  };
  // Ships 1010 to 1012 lie in the part a pan of 100 px to the right takes over.
  const Case cases[] = {
      {"three tracks cut", {1010, 1011, 1012}, 0, true},
      {"every track cut", {}, 0, true},
      {"every track cut, the picture at its age", {}, KeptShipPicture::kMaxAge, true},
      {"every track cut, the picture too old", {}, KeptShipPicture::kMaxAge + 1, false},
  };
  // Columns left of kStrip are drawn again after the pan, those from kKept on taken over (the
  // strip reaches a few pixels beyond what the pan uncovered).
  constexpr int32_t kStrip = 100, kKept = 120;
  const auto differenceIn = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t x0,
                               int32_t x1) {
    int most = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; most < 256 && i < a.size(); ++i) {
      const int32_t x = int32_t(i / 4 % kWidth);
      if (x >= x0 && x < x1) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    }
    return most;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAtNow();
    AddHarbour();
    ShipLayer layer(ShipStore::Instance(), [] { return false; });
    Draw(layer, view_);
    TargetReplayClock().second += c.later;
    const Viewport next = Panned(view_, 100, 0);
    const std::vector<uint8_t> uncut = DrawFresh(next);
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      for (const auto& ship : store.Ships()) {
        if (!c.cut.empty() && std::find(c.cut.begin(), c.cut.end(), ship->mmsi) == c.cut.end()) continue;
        // The points are 20 s apart, the last at kNow: all but the first are young enough.
        ASSERT_TRUE(ship->track && ship->track->Size() >= 2);
        const size_t points = ship->track->Size();
        ship->track->TrimByAge(kNow, int32_t(20 * (points - 1) - 1));
        ASSERT_EQ(ship->track->Size(), points - 1);
      }
    }
    const std::vector<uint8_t> cut = DrawFresh(next);
    // The cuts show in the part taken over, and with every track cut in the strip too.
    ASSERT_GT(differenceIn(uncut, cut, kKept, kWidth), 1);
    if (c.cut.empty()) {
      ASSERT_GT(differenceIn(uncut, cut, 0, kStrip), 1);
    }
    const ShipLayer::KeptDraws before = layer.HullDraws();
    const std::vector<uint8_t> got = Draw(layer, next);
    EXPECT_EQ(layer.HullDraws().partial - before.partial, c.partial ? 1u : 0u);
    EXPECT_EQ(layer.HullDraws().full - before.full, c.partial ? 0u : 1u);
    EXPECT_EQ(layer.HullDraws().walkedAgain, before.walkedAgain) << "the ships were walked twice";
    EXPECT_LE(differenceIn(got, cut, 0, kStrip), 1) << "the strip shows the ships as they are";
    EXPECT_LE(differenceIn(got, c.partial ? uncut : cut, kKept, kWidth), 1);
  }
}

// The store changing while a draw after a pan is under way. A ship that changes again after the
// walk copied it, before the places of changed ships are drawn again, makes the layer draw
// everything, so that the picture is a full draw's of the store as it then is. Ships added past
// the store's end while the walk goes are drawn by it or not, as it meets them; either way the next
// draw, after a pan back, is a full draw's.
TEST_F(KeptShipPictureTest, TheStoreChangingDuringADrawLeavesNothingStale) {
  struct Case {
    const char* name;
    std::function<void()> during;
    bool drawnWhole;  // the draw itself gives up the kept picture
  };
  const Case cases[] = {
      {"the moved ship moves again", [&] { MoveShip(1010, 120, 250); }, true},
      {"ships added past the end",
       [&] {
         for (uint32_t i = 0; i < 600; ++i) AddShip(9000 + i, kLon + 20, kLat);
         AddMovingShip(9700, 200, 150, 6, PointI{3, 1}, 9000);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAtNow();
    // Ships off the screen first, so that the walk goes over several runs before the harbour's.
    for (uint32_t i = 0; i < 700; ++i) AddShip(5000 + i, kLon + 20, kLat);
    AddHarbour();
    bool armed = false, done = false;
    ShipLayer layer(ShipStore::Instance(), [&] {
      if (armed && !done) {
        done = true;
        c.during();
      }
      return false;
    });
    Draw(layer, view_);
    // A change in the kept part, to be drawn again after the walk.
    MoveShip(1010, 250, 150);
    armed = true;
    const Viewport next = Panned(view_, 100, 0);
    const ShipLayer::KeptDraws before = layer.HullDraws();
    const std::vector<uint8_t> got = Draw(layer, next);
    EXPECT_TRUE(done);
    EXPECT_EQ(layer.HullDraws().full - before.full, c.drawnWhole ? 1u : 0u);
    if (c.drawnWhole) ExpectSamePicture(got, DrawFresh(next), c.name);
    ExpectSamePicture(Draw(layer, view_), DrawFresh(view_), "after a pan back");
  }
}

// The same ships give the same picture, byte for byte, whichever vector path paints the stamps
// and lays the kept picture over the frame (scalar, 128-bit and, where the processor has it,
// 256-bit): a draw at a view and one after a pan.
TEST_F(KeptShipPictureTest, EveryPixelPathDrawsTheSamePicture) {
  AddHarbour();
  Focus(1103);
  std::vector<uint8_t> widest[2];
  for (const PixelPath path : {PixelPath::kVector256, PixelPath::kVector128, PixelPath::kScalar}) {
    if (path > WidestPixelPath()) continue;
    SCOPED_TRACE(int(path));
    LimitPixelPath(path);
    ShipLayer layer(ShipStore::Instance(), [] { return false; });
    const std::vector<uint8_t> drawn[2] = {Draw(layer, view_), Draw(layer, Panned(view_, 70, -50))};
    for (int k = 0; k < 2; ++k) {
      if (widest[k].empty()) {
        widest[k] = drawn[k];
      } else {
        EXPECT_TRUE(drawn[k] == widest[k]) << (k == 0 ? "the view" : "after the pan");
      }
    }
  }
  LimitPixelPath(PixelPath::kVector256);
  EXPECT_GT(std::count_if(widest[1].begin(), widest[1].end(), [](uint8_t v) { return v != 255; }), 1000);
}

// A draw stopped half way (the view moved on during a drag) leaves the picture kept before it: the
// next draw starts from that one, moved by the whole pan since, and gives a full draw's picture,
// whether the stopped draw was one after a pan or one of everything, and wherever it stopped.
TEST_F(KeptShipPictureTest, AnInterruptedDrawLeavesThePictureBeforeIt) {
  struct Case {
    const char* name;
    std::function<Viewport(const Viewport&)> stopped;
    int checks;  // interrupt tests before the stop
  };
  const Case cases[] = {
      {"a pan stopped early", [](const Viewport& v) { return Panned(v, 100, 0); }, 40},
      {"a pan stopped late", [](const Viewport& v) { return Panned(v, 100, 0); }, 150},
      {"a zoom stopped", [](const Viewport&) { return ViewAt(kScale * 0.8); }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAtNow();
    // Ships off the screen first, so that the walk goes over several runs before the harbour's.
    for (uint32_t i = 0; i < 700; ++i) AddShip(5000 + i, kLon + 20, kLat);
    AddHarbour();
    int checks = 0;
    bool stopEarly = false;
    ShipLayer layer(ShipStore::Instance(), [&] { return stopEarly && ++checks > c.checks; });
    Draw(layer, view_);
    stopEarly = true;
    Draw(layer, c.stopped(view_));
    EXPECT_GT(checks, c.checks);
    stopEarly = false;
    const ShipLayer::KeptDraws before = layer.HullDraws();
    const Viewport next = Panned(view_, 170, -30);
    const std::vector<uint8_t> got = Draw(layer, next);
    EXPECT_EQ(layer.HullDraws().partial, before.partial + 1);
    EXPECT_EQ(layer.HullDraws().full, before.full);
    ExpectSamePicture(got, DrawFresh(next), "after the stopped draw");
  }
}

// The frame log's word for how a draw went: from the kept picture, or of every ship and why.
TEST_F(KeptShipPictureTest, EachDrawSaysForTheFrameLogHowItStarted) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<Viewport(const Viewport&)> next;
    const char* drawn;
  };
  const auto pan = [](const Viewport& v) { return Panned(v, 100, 0); };
  const Case cases[] = {
      {"a pan", [] {}, pan, "kept"},
      {"a pan after the picture's age", [] { TargetReplayClock().second = kNow + KeptShipPicture::kMaxAge + 1; }, pan,
       "whole-old"},
      {"a pan after a reply moved the tracks on",
       [&] {
         std::lock_guard<std::mutex> lock(store.mutex);
         for (const auto& ship : store.Ships()) ship->track->Append(kNow + 1, ship->x, ship->y + 1);
       },
       pan, "whole-moved"},
      {"a zoom", [] {}, [](const Viewport&) { return ViewAt(kScale * 0.8); }, "whole-view"},
      {"heading lines switched off", [] { ShipSettings::Instance().headLine = false; }, pan, "whole-look"},
      {"every ship moved",
       [&] {
         for (uint32_t i = 0; i < 60; ++i) MoveShip(1000 + i, double(i * 67 % 440) - 17, double(i * 43 % 340) - 18);
       },
       pan, "again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAtNow();
    ShipSettings::Instance().headLine = true;
    AddHarbour();
    ShipLayer layer(ShipStore::Instance(), [] { return false; });
    Draw(layer, view_);
    EXPECT_STREQ(layer.HowDrawn(), "whole");
    c.change();
    Draw(layer, c.next(view_));
    EXPECT_STREQ(layer.HowDrawn(), c.drawn);
  }
  ShipSettings::Instance().headLine = true;
}

// A frame that must walk every ship (nothing kept to start from) is cut short by a move of the view,
// as every step of a drag cuts the frame before: the walk its beginning handed to the layer's own
// thread goes on, and the next frame's draw keeps its picture and draws only the strip the move
// uncovered, rather than walking every ship again. A pause of the render thread still stops it.
TEST_F(KeptShipPictureTest, AWalkOfEveryShipGoesOnThroughAPanAndTheNextFrameStartsFromIt) {
  struct Case {
    const char* name;
    bool paused;    // a pause of the render thread is asked for besides
    bool partial;   // the second frame's draw starts from the walk's picture
    const char* drawn;
  };
  const Case cases[] = {
      {"a move of the view", false, true, "kept"},
      {"a pause", true, false, "whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAtNow();
    AddHarbour();
    const Viewport next = Panned(view_, 60, 0);
    const std::vector<uint8_t> fresh = DrawFresh(next);
    // The render thread's own interrupt test, as the program's layer has it.
    ShipLayer layer(ShipStore::Instance());
    RenderSignals& signals = RenderThread::Signals();
    RenderThread::EnterRenderMode();
    if (c.paused) {
      std::lock_guard<std::mutex> lock(signals.pauseMutex);
      signals.pauseState = 1;
    }
    // The view moves while the first frame is under way: its walk meets the wake from its start.
    RenderThread::Wake();
    layer.BeginFrame(view_);
    layer.BeginFrame(next);
    layer.ChangedSinceLastFrame();  // waits for the walk to end
    {
      std::lock_guard<std::mutex> lock(signals.pauseMutex);
      signals.pauseState = 0;
    }
    RenderThread::LeaveRenderMode();
    signals.wakeRequested = false;
    const std::vector<uint8_t> got = Draw(layer, next);
    EXPECT_EQ(layer.HullDraws().full, 1u);
    EXPECT_EQ(layer.HullDraws().partial, c.partial ? 1u : 0u);
    EXPECT_STREQ(layer.HowDrawn(), c.drawn);
    ExpectSamePicture(got, fresh, c.name);
  }
}

// The lists of a draw's ships hold room for about the ships drawn: after a crowded view, a view
// of a few ships does not keep the room of the crowd.
TEST_F(KeptShipPictureTest, KeptShipListsFollowTheShipsDrawn) {
  constexpr uint32_t kCrowd = 3000;
  for (uint32_t i = 0; i < kCrowd; ++i) AddShip(20000 + i, kLon + (double(i % 60) - 30) * 2e-4, kLat + (double(i / 60) - 25) * 2e-4);
  ShipLayer layer(ShipStore::Instance(), [] { return false; });
  Draw(layer, view_);
  Draw(layer, Panned(view_, 100, 0));
  EXPECT_GE(layer.KeptShipsBytes(), kCrowd * sizeof(KeptShip));
  store.Clear();
  AddHarbour();
  for (int k = 0; k < 2; ++k) Draw(layer, Panned(view_, 100 * k, 0));
  // The harbour's 70 or so ships, an eighth more and a little, in each of the two lists.
  EXPECT_LE(layer.KeptShipsBytes(), 2 * 160 * sizeof(KeptShip));
  ExpectSamePicture(Draw(layer, Panned(view_, 100, -40)), DrawFresh(Panned(view_, 100, -40)), "after the crowd");
}

}  // namespace
}  // namespace Vantir
