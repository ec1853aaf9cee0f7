// Whether the ship layer has to be drawn again at a refresh time: after a change of the store, the
// focus, the colour tables or the switches, and after one step of the fade; not while nothing it
// draws has changed (reads, a track cut by age alone, less than a fade step of time).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ais/ship_colour_tables.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "tests/shiplayers/ship_layer_fixture.h"

namespace Vantir {
namespace {

class ShipRedrawTest : public ShipPictureTest {
 protected:
  void SetUp() override {
    ShipPictureTest::SetUp();
    view_ = ViewAt(20000);
    ShipRecord& moving = AddShipAt(view_, 412000001, 200, 150);
    moving.sog = 3000;
    moving.track = std::make_unique<TrackPoints>();
    for (int k = 0; k < 5; ++k) moving.track->Append(kNow - 100 + 20 * k, moving.x - 40.0 * (5 - k), moving.y);
    AddShipAt(view_, 412000002, 100, 100);
  }
  void Draw() { layer_.Draw(canvas_, chart_, view_); }
  void Write(const std::function<void(ShipRecord&)>& change) {
    std::lock_guard<std::mutex> lock(store.mutex);
    change(*store.FindOrAddShip(412000001));
  }

  Viewport view_;
  ShipLayer layer_{ShipStore::Instance()};
};

TEST_F(ShipRedrawTest, AChangeOfWhatTheShipsLookLikeAsksForOneFrame) {
  EXPECT_TRUE(layer_.ChangedSinceLastFrame());  // nothing drawn yet
  Draw();
  EXPECT_EQ(layer_.ShipsInLastFrame(), 2);
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  ShipSettings& settings = ShipSettings::Instance();
  const Case cases[] = {
      {"a reply written into a record", [&] { Write([](ShipRecord& ship) { ship.hdg = 4500; }); }},
      {"a ship added", [&] { AddShipAt(view_, 412000003, 300, 200); }},
      {"a ship removed",
       [&] {
         std::lock_guard<std::mutex> lock(store.mutex);
         store.RemoveShip(412000003);
       }},
      {"the focus",
       [&] {
         std::lock_guard<std::mutex> lock(store.mutex);
         store.SetFocused(412000002);
       }},
      {"a colour table with other colours", [] { NoteShipColourTablesChanged(); }},
      {"the heading-line switch", [&] { settings.headLine = !settings.headLine.load(); }},
      {"the label switch", [&] { settings.labelType = 2; }},
      {"the fade period", [&] { settings.shipExpiry = 600; }},
      {"one step of the fade (600 s / 160)", [] { TargetReplayClock().second += 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(layer_.ChangedSinceLastFrame());
    Draw();
    EXPECT_FALSE(layer_.ChangedSinceLastFrame());
  }
}

TEST_F(ShipRedrawTest, NothingItDrawsChangedAsksForNoFrame) {
  Draw();
  {
    // Reads, and the focus set to the ship that has it.
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_NE(store.FindShip(412000001), nullptr);
    store.SetFocused(store.Focused());
  }
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());
  // The past track cut by age alone waits for the fade's step, as the fills do.
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindShip(412000001)->track->TrimByAge(kNow, 50);
  }
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());
  // Less than one step of the fade (1200 s / 160 = 7 s) is no step.
  TargetReplayClock().second += 6;
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());
  TargetReplayClock().second += 1;
  EXPECT_TRUE(layer_.ChangedSinceLastFrame());
  // A clock set back (a replay started) is a change too.
  Draw();
  TargetReplayClock().second -= 1;
  EXPECT_TRUE(layer_.ChangedSinceLastFrame());
}

TEST_F(ShipRedrawTest, WithoutAShipOnTheFrameTimeChangesNothing) {
  // The ships lie beyond the view: nothing on the frame fades.
  view_ = ViewAt(20000, kLon + 1, kLat);
  Draw();
  EXPECT_EQ(layer_.ShipsInLastFrame(), 0);
  TargetReplayClock().second += 3600;
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());
  // Compact positions (beyond 1:1,000,000) do not fade.
  view_ = ViewAt(2000000);
  AddPosition(412000009, kLon, kLat);
  Draw();
  EXPECT_EQ(layer_.ShipsInLastFrame(), 1);
  TargetReplayClock().second += 3600;
  EXPECT_FALSE(layer_.ChangedSinceLastFrame());
}

}  // namespace
}  // namespace Vantir
