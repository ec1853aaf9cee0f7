// The own ship: where its position comes from and its record. This holds what the feeds write; the
// relative-motion queries and the own-ship layer build on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "ais/ship_record.h"

namespace Vantir {

class OwnShip {
 public:
  static OwnShip& Instance();

  // 0 none, 1 GPS sentences of the Wi-Fi feed, 3 own-ship AIS reports or the replayed ship.
  std::atomic<uint8_t> source{0};
  std::atomic<uint8_t> follow_mode{0};
  std::mutex mutex;  // guards record and last_name
  ShipRecord record;
  std::string last_name = "---";

  // The caller holds `mutex`.
  int32_t Mmsi() const;
  std::string Name();
};

}  // namespace Vantir
