// The demo tile server's ship endpoints: the object search ("/query"), which looks the simulated ships
// up by name, MMSI, call sign or IMO number, and the ship static-data blocks ("/getblocklist",
// "/getblock") that the program keeps in its local cache, one block holding every simulated ship.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "tools/fixtures/http_fixture_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

// Query kinds: what a keyword is looked for in.
enum SearchKind : int32_t { kSearchName = 0, kSearchMmsi = 1, kSearchCallSign = 2, kSearchImo = 3 };

// The rows of a search: at most `count` ships whose field of the kind contains the keyword (letters
// compared without case), each row [row, MMSI, ship type, length m, beam m, destination, name, call
// sign, IMO].
nlohmann::json SearchRows(const DemoTraffic& traffic, int32_t kind, const std::string& keyword, int count);

// GET "/query?t=&k=&c=", "/getblocklist" and "/getblock?b=&v="; the block's version is `blockVersion`.
// `handled` is false for any other request. The traffic's lock is held by the caller.
Test::FixtureReply AnswerShipData(const DemoTraffic& traffic, int64_t blockVersion, const Test::FixtureRequest& request,
                                  bool* handled);

}  // namespace Vantir::Demo
