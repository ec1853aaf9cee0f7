// The demo tile server's ship endpoints (see demo_ship_search.h).
#include "tools/demoservices/demo_ship_search.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <msgpack.hpp>

#include "ais/ship_cache_db.h"
#include "tools/fixtures/gzip_writer.h"
#include "tools/fixtures/tile_server_fixture.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

using nlohmann::json;

namespace {

// A decimal query value in [low, high], or `fallback` when absent or not such a number.
int64_t QueryNumber(const std::string& target, const char* key, int64_t low, int64_t high, int64_t fallback) {
  const std::string text = QueryValue(target, key);
  // At most 12 characters keep the number well inside long long, so strtoll cannot overflow here.
  if (text.empty() || text.size() > 12) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The end check rejects trailing characters, so "12x" gives the fallback. A number out of range
  // is not clamped to the nearer limit but gives the fallback too.
  if (*end != '\0' || value < low || value > high) return fallback;
  return value;
}

// Ids count from 1 in the order of traffic.Ships(), so a ship keeps its id from one block to the
// next only while that order stays the same.
ShipBlock AllShips(const DemoTraffic& traffic, int64_t version) {
  ShipBlock block;
  block.version = version;
  int32_t id = 1;
  for (const DemoShip& ship : traffic.Ships()) {
    CachedShip s;
    s.id = id++;
    s.mmsi = ship.mmsi;
    s.length = ship.length;
    s.width = ship.width;
    s.left = ship.left;
    s.trail = ship.trail;
    s.name = ship.name;
    s.call_sign = ship.callSign;
    s.imo_no = ship.imo;
    s.ship_type = ship.shipType;
    s.source = ship.classB ? 2 : 1;
    block.ships.push_back(std::move(s));
  }
  return block;
}

}  // namespace

json SearchRows(const DemoTraffic& traffic, int32_t kind, const std::string& keyword, int count) {
  json rows = json::array();
  const std::string wanted = UpperAscii(keyword);
  // An empty keyword would be found in every field, so it returns no rows instead of the first
  // `count` ships.
  if (wanted.empty()) return rows;
  for (const DemoShip& ship : traffic.Ships()) {
    if (int(rows.size()) >= count) break;
    std::string field;
    switch (kind) {
      case kSearchName: field = ship.name; break;
      case kSearchMmsi: field = std::to_string(ship.mmsi); break;
      case kSearchCallSign: field = ship.callSign; break;
      // A ship without an IMO number gets an empty field, which no keyword matches; otherwise a
      // search for "0" would find it.
      case kSearchImo: field = ship.imo > 0 ? std::to_string(ship.imo) : std::string(); break;
      default: return rows;
    }
    if (UpperAscii(field).find(wanted) == std::string::npos) continue;
    // Sizes are held in decimetres and cut to whole metres: 1234 becomes 123. The row number is
    // taken before the row is added, so it starts at 1.
    rows.push_back(json::array({int(rows.size()) + 1, ship.mmsi, ship.shipType, ship.length / 10, ship.width / 10,
                                ship.destination, ship.name, ship.callSign, ship.imo}));
  }
  return rows;
}

Test::FixtureReply AnswerShipData(const DemoTraffic& traffic, int64_t blockVersion, const Test::FixtureRequest& request,
                                  bool* handled) {
  const std::string path = RequestPath(request.target);
  *handled = request.method == "GET" && (path == "/query" || path == "/getblocklist" || path == "/getblock");
  // With `handled` false the caller ignores this reply and makes its own.
  if (!*handled) return DemoReply(404, std::string(), "text/plain");
  if (path == "/query") {
    const int64_t kind = QueryNumber(request.target, "t", 0, 3, -1);
    if (kind < 0) return JsonReply(400, json::array());
    // A count outside 1 to 200 falls back to 50, so c=500 gives at most 50 rows, not 200.
    const int count = int(QueryNumber(request.target, "c", 1, 200, 50));
    return JsonReply(200, SearchRows(traffic, int32_t(kind), QueryValue(request.target, "k"), count));
  }
  if (path == "/getblocklist") return JsonReply(200, json{{"blockVersions", json::array({blockVersion})}});
  // The one block: [version] alone when the program holds this version already.
  const int64_t number = QueryNumber(request.target, "b", 0, INT32_MAX, -1);
  // Block 0 is the only one; a request without "b" reads as -1 and gets the 404 as well.
  if (number != 0) return DemoReply(404, std::string(), "text/plain");
  std::string packed;
  // A missing "v" reads as -1. DemoServices passes its unsigned seed as the version, which is
  // never -1, so such a request gets the full block.
  if (QueryNumber(request.target, "v", -1, INT64_MAX / 2, -1) == blockVersion) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    pk.pack_array(1);
    pk.pack(blockVersion);
    packed.assign(buffer.data(), buffer.size());
  } else {
    packed = Test::PackShipBlock(AllShips(traffic, blockVersion));
  }
  // Both forms of the block, the bare version and the full one, are sent compressed.
  const std::vector<uint8_t> gz = TestSupport::Compress(packed);
  return DemoReply(200, std::string(gz.begin(), gz.end()), "application/octet-stream");
}

}  // namespace Vantir::Demo
