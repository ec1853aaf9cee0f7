// The pilot-plan document: reading its JSON form and comparing items.
#include <gtest/gtest.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "net/pilot_plan.h"
#include "tests/support/allocation_meter.h"

namespace Vantir {
namespace {

using json = nlohmann::json;

TEST(PilotPlanSpace, ReadsADocumentWithAllFields) {
  const json doc = json::parse(R"({
    "formatVersion": "2.0", "spaceName": "港区", "lastTime": 1700000000123, "unknown": [1],
    "defaultColor": [255, 128, 0],
    "items": [
      {"mmsi": 413000001, "nameEN": "EAST STAR", "nameZH": "东星", "callSign": "BXYZ", "imo": 9123456,
       "country": "CN", "length": 199, "width": 32.5, "draft": 11.2, "planTime": 1700003600,
       "dynamic": "进港", "startPos": "锚地", "endPos": "3号泊位", "pilots": ["王", 7, "李"], "remarks": "r"},
      {"nameEN": "NO MMSI"},
      42,
      "text",
      {"mmsi": 413000001, "nameEN": "SAME MMSI"}
    ]})");
  PilotPlanSpace space;
  ASSERT_TRUE(space.FromJson(doc));
  EXPECT_EQ(space.formatVersion, "2.0");
  EXPECT_EQ(space.spaceName, "港区");
  EXPECT_EQ(space.lastTime, 1700000000123);
  EXPECT_EQ(space.defaultColor, Color::FromRgba(255, 128, 0, 255));
  ASSERT_EQ(space.items.size(), 3u);  // the number and the string are skipped
  const PilotItem& first = space.items[0];
  EXPECT_EQ(first.mmsi, 413000001);
  EXPECT_EQ(first.nameZH, "东星");
  EXPECT_EQ(first.imo, 9123456);
  EXPECT_FLOAT_EQ(first.length, 199.0f);
  EXPECT_FLOAT_EQ(first.width, 32.5f);
  EXPECT_EQ(first.planTime, 1700003600);
  EXPECT_EQ(first.endPos, "3号泊位");
  EXPECT_EQ(first.pilots, (std::vector<std::string>{"王", "李"}));
  EXPECT_EQ(space.items[1].mmsi, INT_MAX);
  EXPECT_EQ(space.items[1].nameEN, "NO MMSI");
  EXPECT_EQ(space.items[2].nameEN, "SAME MMSI");
  EXPECT_EQ(space.mmsis, (std::unordered_set<int32_t>{413000001, INT_MAX}));
}

TEST(PilotPlanSpace, FieldsOfTheWrongTypeKeepTheirDefaults) {
  const json doc = json::parse(R"({
    "formatVersion": 3, "spaceName": null, "lastTime": 1.5,
    "items": [{"mmsi": 413000001.5, "imo": "9123456", "length": "200", "planTime": 1e9,
               "pilots": "王", "nameEN": ["x"]},
              {"mmsi": 4294967296, "imo": -2147483649}]})");
  PilotPlanSpace space;
  ASSERT_TRUE(space.FromJson(doc));
  EXPECT_EQ(space.formatVersion, "1.1");
  EXPECT_EQ(space.spaceName, "");
  EXPECT_EQ(space.lastTime, 0);
  ASSERT_EQ(space.items.size(), 2u);
  const PilotItem& item = space.items[0];
  EXPECT_EQ(item.mmsi, INT_MAX);
  EXPECT_EQ(item.imo, INT_MAX);
  EXPECT_EQ(item.length, 0.0f);
  EXPECT_EQ(item.planTime, 0);
  EXPECT_TRUE(item.pilots.empty());
  EXPECT_EQ(item.nameEN, "");
  // Out of the int32 range: not an identifier, so no truncated number either.
  EXPECT_EQ(space.items[1].mmsi, INT_MAX);
  EXPECT_EQ(space.items[1].imo, INT_MAX);
}

// A dimension beyond the float range is absent: as infinity the item would never equal itself, and
// the pilot ship list would drop the operator's selection at every refresh.
TEST(PilotPlanSpace, DimensionsBeyondTheFloatRangeCountAsAbsent) {
  for (const char* value : {"1e39", "-1e39", "1.7e308", "3.4028236e38"}) {
    SCOPED_TRACE(value);
    const std::string text = std::string(R"({"items": [{"mmsi": 1, "length": )") + value + R"(, "width": )" + value +
                             R"(, "draft": )" + value + "}]}";
    PilotPlanSpace space;
    ASSERT_TRUE(space.FromJson(json::parse(text)));
    ASSERT_EQ(space.items.size(), 1u);
    const PilotItem& item = space.items[0];
    EXPECT_EQ(item.length, 0.0f);
    EXPECT_EQ(item.width, 0.0f);
    EXPECT_EQ(item.draft, 0.0f);
    EXPECT_FALSE(item.NotEquals(item));
  }
  PilotPlanSpace space;
  ASSERT_TRUE(space.FromJson(json::parse(R"({"items": [{"length": 3.4e38, "draft": -7.5}]})")));
  EXPECT_FLOAT_EQ(space.items[0].length, 3.4e38f);
  EXPECT_FLOAT_EQ(space.items[0].draft, -7.5f);
}

// An "items" element that holds no key of an item is no planned movement: a document of such
// elements (two or three bytes each) gives no items, where each would have cost an item of some four
// hundred bytes. An element with any key of an item stays an item, whatever the key's value.
TEST(PilotPlanSpace, ElementsWithoutAnItemKeyAreNoItems) {
  for (const char* element : {"{}", R"({"unknown":1})"}) {
    SCOPED_TRACE(element);
    std::string text = R"({"items": [)";
    while (text.size() < 100000) text += std::string(element) + ",";
    text += R"({"remarks": 5}]})";
    PilotPlanSpace space;
    ASSERT_TRUE(space.FromJson(json::parse(text)));
    ASSERT_EQ(space.items.size(), 1u);
    EXPECT_EQ(space.items[0].remarks, "");
    EXPECT_LE(space.items.capacity(), 1u);
    EXPECT_EQ(space.mmsis, (std::unordered_set<int32_t>{INT_MAX}));
  }
}

// A pilot's name is a string of 32 bytes for the three bytes of an empty one in the text ("",). A list
// grown by doubling held up to three times that while it moved, 32 bytes per byte of the list; room
// for exactly the names holds a third of it.
TEST(PilotPlanSpace, PilotNamesTakeRoomOnceEach) {
  ASSERT_TRUE(TestSupport::AllocationMeter::Available());
  std::string names = R"("")";
  for (int i = 0; i < 65536; ++i) names += R"(,"")";
  const json doc = json::parse(R"({"items": [{"pilots": [)" + names + "]}]}");
  PilotPlanSpace space;
  size_t peak = 0;
  {
    TestSupport::AllocationMeter meter;
    ASSERT_TRUE(space.FromJson(doc));
    peak = meter.PeakBytes();
  }
  ASSERT_EQ(space.items.size(), 1u);
  EXPECT_EQ(space.items[0].pilots.size(), 65537u);
  EXPECT_LE(peak, 12 * names.size());
}

TEST(PilotPlanSpace, DefaultColourNeedsThreeOrFourIntegers) {
  const std::vector<std::pair<const char*, Color>> cases = {
      {"[1, 2, 3]", Color::FromRgba(1, 2, 3, 255)},
      {"[1, 2, 3, 4]", Color::FromRgba(1, 2, 3, 4)},
      {"[257, -1, 512, 300]", Color::FromRgba(1, 255, 0, 44)},  // low 8 bits
      {"[1, 2]", Color::Zero()},
      {"[1, 2, 3, 4, 5]", Color::Zero()},
      {"[1, 2.5, 3]", Color::Zero()},
      {"[1, 2, 3, -4]", Color::Zero()},
      {"[1, 2, \"3\"]", Color::Zero()},
  };
  for (const auto& [text, expected] : cases) {
    PilotPlanSpace space;
    ASSERT_TRUE(space.FromJson(json::parse(std::string(R"({"defaultColor": )") + text + "}")));
    EXPECT_EQ(space.defaultColor, expected) << text;
  }
}

TEST(PilotPlanSpace, NonObjectsGiveTheEmptyDocument) {
  PilotPlanSpace space;
  space.spaceName = "old";
  space.items.emplace_back();
  EXPECT_FALSE(space.FromJson(json::parse("[1, 2]")));
  EXPECT_EQ(space.formatVersion, "1.1");
  EXPECT_EQ(space.spaceName, "");
  EXPECT_TRUE(space.items.empty());
  EXPECT_TRUE(space.mmsis.empty());

  PilotItem item;
  item.mmsi = 1;
  EXPECT_FALSE(item.FromJson(json("text")));
  EXPECT_EQ(item.mmsi, INT_MAX);
}

TEST(PilotItem, NotEqualsComparesEveryField) {
  PilotItem base;
  base.mmsi = 1;
  base.nameEN = "A";
  base.length = 100.0f;
  base.draft = 8.0f;
  base.pilots = {"p1", "p2"};
  EXPECT_FALSE(base.NotEquals(base));

  PilotItem tiny = base;
  tiny.length = 100.0f + 1e-7f;  // below float resolution at 100: compare the raw difference too
  tiny.width = 1e-7f;
  EXPECT_FALSE(base.NotEquals(tiny));

  std::vector<std::pair<const char*, PilotItem>> changed;
  auto variant = [&](const char* name, auto change) {
    PilotItem other = base;
    change(other);
    changed.emplace_back(name, other);
  };
  variant("draft by 0.5", [](PilotItem& i) { i.draft += 0.5f; });
  variant("width by 1e-5", [](PilotItem& i) { i.width = 1e-5f; });
  variant("pilot order", [](PilotItem& i) { std::swap(i.pilots[0], i.pilots[1]); });
  variant("one pilot fewer", [](PilotItem& i) { i.pilots.pop_back(); });
  variant("mmsi", [](PilotItem& i) { i.mmsi = 2; });
  variant("imo", [](PilotItem& i) { i.imo = 2; });
  variant("plan time", [](PilotItem& i) { i.planTime = 5; });
  variant("remarks", [](PilotItem& i) { i.remarks = "x"; });
  variant("end position", [](PilotItem& i) { i.endPos = "x"; });
  variant("call sign", [](PilotItem& i) { i.callSign = "x"; });
  for (const auto& [name, other] : changed) {
    EXPECT_TRUE(base.NotEquals(other)) << name;
    EXPECT_TRUE(other.NotEquals(base)) << name;
  }
}

}  // namespace
}  // namespace Vantir
