// Process-wide ship settings.
#include "ais/ship_settings.h"

namespace Vantir {

ShipSettings& ShipSettings::Instance() {
  static ShipSettings settings;
  return settings;
}

}  // namespace Vantir
