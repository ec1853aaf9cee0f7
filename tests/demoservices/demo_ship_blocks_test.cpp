// The demo tile server's static-data blocks, read with the program's block reader: one block of
// every simulated ship, [version] alone when the program holds that version, no other block.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ais/ship_cache_db.h"
#include "foundation/gzip.h"
#include "tests/demoservices/demo_http.h"
#include "tools/demoservices/demo_services.h"

namespace Vantir::Demo {
namespace {

TEST(DemoShipBlocks, OneBlockHoldsEveryShip) {
  constexpr uint32_t kSeed = 11;
  DemoServices services(kSeed, int64_t(std::time(nullptr)), 1);
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  std::vector<DemoShip> ships;
  // Copies the ships out inside the callback, so the checks below compare against a list of their
  // own rather than a reference into the traffic.
  services.ais().WithTraffic([&](DemoTraffic& traffic) { ships = traffic.Ships(); });

  const HttpResult list = Exchange(services.webPort(), HttpGet, "/getblocklist");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(nlohmann::json::parse(list.body)["blockVersions"].size(), 1u);
  // Fetches, unzips and decodes one block; false if any of the three fails. The `n > 0` test comes
  // before the cast, since a negative count would turn into a huge size.
  const auto block = [&](const std::string& path, ShipBlock* out) {
    const HttpResult got = Exchange(services.webPort(), HttpGet, path);
    std::vector<uint8_t> raw;
    const int32_t n = GunzipBuffer(reinterpret_cast<const uint8_t*>(got.body.data()), int32_t(got.body.size()), raw);
    return got.status == 200 && n > 0 && ReadShipBlock(raw.data(), size_t(n), *out);
  };
  ShipBlock all, same;
  // Version -1 differs from the served version, the seed 11, so the full block comes back.
  ASSERT_TRUE(block("/getblock?b=0&v=-1", &all));
  EXPECT_EQ(all.version, int64_t(kSeed));
  ASSERT_EQ(all.ships.size(), ships.size());
  // Samples ships 0, 13, 26 and so on; comparing equal indexes also pins the block to the
  // traffic's order.
  for (size_t i = 0; i < ships.size(); i += 13) {
    EXPECT_EQ(all.ships[i].mmsi, ships[i].mmsi);
    EXPECT_EQ(all.ships[i].name, ships[i].name);
    EXPECT_EQ(all.ships[i].call_sign, ships[i].callSign);
    EXPECT_EQ(all.ships[i].length, ships[i].length);
    EXPECT_EQ(all.ships[i].ship_type, ships[i].shipType);
  }
  // Asking with v=11 still gives a readable block, but one with a version and no ships.
  ASSERT_TRUE(block("/getblock?b=0&v=" + std::to_string(kSeed), &same)) << "[version]: nothing new";
  EXPECT_EQ(same.version, int64_t(kSeed));
  EXPECT_TRUE(same.ships.empty());
  EXPECT_EQ(Exchange(services.webPort(), HttpGet, "/getblock?b=1&v=-1").status, 404);
  // A block number that doesn't parse must not fall back to block 0.
  EXPECT_EQ(Exchange(services.webPort(), HttpGet, "/getblock?b=x&v=-1").status, 404);
}

}  // namespace
}  // namespace Vantir::Demo
