// The followed ships: the process-wide list of ship references (TargetShip) that the operator
// follows, in the order they were followed, and its stored form under the setting "ShipFocus": one
// MessagePack array of [MMSI, name] pairs, the MMSI as an unsigned integer in its shortest form and
// the name as a UTF-8 string.
//
// The list is read from the configuration the shell loaded at start-up on its first use. The ship
// information form and the followed-ships panel change it and then call SaveShipFocus.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/polled_tables.h"

namespace Vantir {

// The followed ships; on first use decoded from the stored "ShipFocus" (empty when it is missing or
// damaged).
std::vector<TargetShip>& FollowedShips();

// Whether some entry of FollowedShips has the MMSI.
bool IsFollowed(int32_t mmsi);

// The "ShipFocus" bytes of a list (an empty list is the one-byte empty array).
std::vector<uint8_t> PackShipFocus(const std::vector<TargetShip>& ships);
// Reads "ShipFocus" bytes; false, with `ships` untouched, when they are not exactly one array of
// [integer MMSI, text name] pairs.
bool UnpackShipFocus(const uint8_t* data, size_t size, std::vector<TargetShip>& ships);

// Writes FollowedShips under "ShipFocus" when the configuration store is open; nothing otherwise.
// False when nothing was written.
bool SaveShipFocus();

}  // namespace Vantir
