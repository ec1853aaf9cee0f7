// A test fixture that starts each test with an empty process-wide target store, own ship and
// replay clock.
#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "chartdata/mercator.h"

namespace Vantir {

class TargetTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    ShipStore& store = ShipStore::Instance();
    store.Clear();
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      store.nameIndex.Clear();
    }
    OwnShip& own = OwnShip::Instance();
    own.source = 0;
    {
      std::lock_guard<std::mutex> lock(own.mutex);
      own.record.Reset();
      own.last_name = "---";
      own.motion = MotionSnapshot{};
    }
    TargetReplayClock().running = false;
    ShipSettings& s = ShipSettings::Instance();
    s.shipExpiry = 1200;
    s.trackRecordTime = 180;
    s.atonExpiry = 7200;
  }

  ShipStore& store = ShipStore::Instance();
  Mercator projection;
};

}  // namespace Vantir
