// The ship cache folder of the tests.
#include "tests/support/ship_cache_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "foundation/app_folder.h"

namespace Vantir::Test {

// Gives a test its own base folder, named by tag and process id, with CORVANE_BASE pointing at it
// and the given ships written to its cache as one block, and undoes all of that on destruction.
CachedShip CachedShipRow(int32_t id, int32_t mmsi, const std::string& name, const std::string& callSign,
                         uint8_t shipType) {
  CachedShip ship;
  ship.id = id;
  ship.mmsi = mmsi;
  ship.name = name;
  ship.call_sign = callSign;
  ship.ship_type = shipType;
  return ship;
}

ShipCacheFolder::ShipCacheFolder(const std::string& tag, const std::vector<CachedShip>& ships) {
  dir_ = std::filesystem::temp_directory_path() / ("corvane_" + tag + "_" + std::to_string(::getpid()));
  std::error_code error;
  // Anything left under the same name would otherwise carry its old contents into this run.
  std::filesystem::remove_all(dir_, error);
  std::filesystem::create_directories(dir_ / "Vantir.Corvane" / "data" / "cacheDb", error);
  ::setenv("CORVANE_BASE", dir_.string().c_str(), 1);
  InitAppFolder();
  ShipCacheDb cache;
  if (!cache.Open(ShipCachePath(), true)) return;
  ShipBlock block;
  block.version = 1;
  block.ships = ships;
  ready_ = cache.WriteBlock(block, 0);
}

ShipCacheFolder::~ShipCacheFolder() {
  ::unsetenv("CORVANE_BASE");
  // The variable is already unset here, so the program leaves the folder before it is deleted.
  InitAppFolder();
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}

}  // namespace Vantir::Test
