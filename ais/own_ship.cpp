// The own ship.
#include "ais/own_ship.h"

namespace Vantir {

OwnShip& OwnShip::Instance() {
  static OwnShip* own = new OwnShip();  // lives until process exit
  return *own;
}

int32_t OwnShip::Mmsi() const { return source.load() == 3 && record.mmsi != 0 ? int32_t(record.mmsi) : 0; }

std::string OwnShip::Name() {
  if (source.load() == 3 && record.name[0] != '\0') last_name = record.GetName();
  return last_name;
}

}  // namespace Vantir
