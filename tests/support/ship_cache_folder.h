// A base folder of its own holding a ship static-data cache ("cacheDb/cache.db" under its data
// folder) with the ships a test gives, for the tests of what reads the cache. While it lives,
// CORVANE_BASE names it and the program's folders are its; afterwards they are the program's own
// again and the folder is gone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ais/ship_cache_db.h"

namespace Vantir::Test {

// One cache row: the server's record id, MMSI, name, call sign and AIS ship type.
CachedShip CachedShipRow(int32_t id, int32_t mmsi, const std::string& name, const std::string& callSign = "",
                         uint8_t shipType = 0);

class ShipCacheFolder {
 public:
  // `tag` tells the folders of different tests apart.
  ShipCacheFolder(const std::string& tag, const std::vector<CachedShip>& ships);
  ~ShipCacheFolder();
  ShipCacheFolder(const ShipCacheFolder&) = delete;
  ShipCacheFolder& operator=(const ShipCacheFolder&) = delete;

  // Whether the cache was written.
  bool Ready() const { return ready_; }

 private:
  std::filesystem::path dir_;
  bool ready_ = false;
};

}  // namespace Vantir::Test
