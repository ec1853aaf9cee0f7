// Rule matches, ship groups and tidal currents: the parsers' tolerance of odd members, and the
// tidal-current snapshot shared with a reader thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/polled_tables.h"

namespace Vantir {
namespace {

TEST(RuleMatchesParse, SkipsBadMembersAndEmptyRules) {
  ParseRuleMatches(Json::parse(R"([{"id":3,"ships":[{"mmsi":412000001},{"mmsi":"412"},7,{}]},{"id":4,"ships":[]},)"
                     R"({"id":-1,"ships":[{"mmsi":1}]},{"id":5,"ships":{"mmsi":1}},{"id":6,"ships":[{"mmsi":1e30}]}])"));
  ASSERT_EQ(RuleMatches().size(), 1u);
  EXPECT_EQ(RuleMatches()[3], (std::vector<int32_t>{412000001}));

  ParseRuleMatches(Json::parse(R"({"id":3,"ships":[{"mmsi":1}]})"));
  EXPECT_TRUE(RuleMatches().empty());
}

TEST(ShipGroupsParse, ColoursMembersAndSkippedGroups) {
  struct Case {
    const char* text;
    Color expected;
  };
  const Case colours[] = {
      {"ff0000", Color{255, 0, 0, 255}}, {"ff00", Color{0, 0, 0, 0}},     {"#ff0000", Color{15, 240, 0, 255}},
      {"FF8000", Color{255, 128, 0, 255}}, {"zz0000", Color{0, 0, 0, 255}}, {"", Color{0, 0, 0, 0}},
  };
  for (const Case& c : colours) EXPECT_EQ(ParseGroupColour(c.text), c.expected) << c.text;

  ParseShipGroups(Json::parse(R"([{"group":"Tugs","color":"00ff00","data":[{"mmsi":1,"name":"A"},{"mmsi":2},{"mmsi":-3,"name":"C"}]},)"
                    R"({"group":"NoData","color":"00ff00"},{"group":"Empty","color":"0000ff","data":[]},)"
                    R"({"group":5,"color":"00ff00","data":[]},"x"])"));
  auto& groups = ShipGroupList();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].group, "Tugs");
  EXPECT_EQ(groups[0].color, (Color{0, 255, 0, 255}));
  ASSERT_EQ(groups[0].ships.size(), 1u);
  EXPECT_EQ(groups[0].ships[0].Name, "A");
  EXPECT_EQ(groups[1].group, "Empty");
  EXPECT_TRUE(groups[1].ships.empty());
}

TEST(TidalCurrentsParse, TimeAndSamples) {
  ParseTidalCurrents(Json::parse(R"({"time":"2026-12-10 17:00","data":[{"lon":121,"lat":31.5,"cv":1.5,"cd":90},)"
                       R"({"lon":121,"lat":31.5,"cv":1.5},{"lon":"121","lat":31,"cv":1,"cd":1},3]})"));
  auto grid = TidalCurrents();
  EXPECT_EQ(grid->time, "2026-12-10 17:00");
  ASSERT_EQ(grid->samples.size(), 1u);
  EXPECT_DOUBLE_EQ(grid->samples[0].cd, 90);

  // Without "time": the grid is emptied and the old time text stays.
  ParseTidalCurrents(Json::parse(R"({"data":[{"lon":1,"lat":1,"cv":1,"cd":1}]})"));
  EXPECT_EQ(TidalCurrents()->time, "2026-12-10 17:00");
  EXPECT_TRUE(TidalCurrents()->samples.empty());
  // The snapshot taken before stays whole.
  EXPECT_EQ(grid->samples.size(), 1u);

  ParseTidalCurrents(Json::parse("[1]"));
  EXPECT_TRUE(TidalCurrents()->samples.empty());
}

// The grids go on being published until the reader has read two of them, however late it is run.
TEST(TidalCurrentsSnapshot, ReaderNeverSeesAHalfBuiltGrid) {
  SetTidalCurrents(nullptr);  // an empty grid with no time to start from
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      auto grid = TidalCurrents();
      if (grid->time.empty()) continue;
      // Every published grid holds as many samples as its time text says.
      if (std::to_string(grid->samples.size()) != grid->time) ++bad;
      ++reads;
    }
  });
  for (int round = 0; round < 120 || reads.load() < 2; ++round) {
    const int n = round % 120;
    Json data = Json::array();
    for (int i = 0; i < n; ++i) data.push_back({{"lon", i}, {"lat", 1}, {"cv", 1}, {"cd", 1}});
    ParseTidalCurrents(Json{{"time", std::to_string(n)}, {"data", data}});
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace Vantir
