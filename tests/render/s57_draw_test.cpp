// The S-52 pass collector: date limits (with a recurring period across the year end), the display
// filter, clearing, draw item order and the symbol count of placed-symbol items.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/style_record.h"
#include "render/s52/draw_items.h"
#include "render/s52/s57_draw.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/s57_codes.h"

namespace Vantir {
namespace {

// Builds noon UTC of a calendar day. timegm reads the fields as UTC whatever the machine's zone,
// and noon keeps the date the same even if the time is later split in a zone up to 11 hours away.
// tm counts years from 1900 and months from 0, so Utc(2026, 12, 12) sets tm_year 126 and tm_mon
// 11.
std::time_t Utc(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  return timegm(&t);
}

using TestSupport::AttributeCode;

class DateLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TestSupport::EnsureChartEngine()); }
  // Encodes the attributes as record bytes and loads them into FeatureRecord::Current(), the
  // shared record, so each call replaces what the previous one loaded. An empty attribute list
  // gives a feature without date limits.
  bool Hidden(const TestSupport::Attributes& attributes, std::time_t when) {
    const std::vector<uint8_t> bytes = TestSupport::FeatureRecordBytes(attributes);
    EXPECT_TRUE(FeatureRecord::Current().LoadBytes(bytes.data(), bytes.size()));
    return DateLimitsHide(FeatureRecord::Current(), when);
  }
};

// Missing parts come back as 0: "--0715" has no year, "--07" neither year nor day. The row
// "20x60715" pins that a stray character in the year is not refused: the year part "20x6" reads as
// 20, while month and day still come from their own places.
TEST(S57Date, ParsesFullMonthDayAndMonthForms) {
  struct Case {
    const char* text;
    bool ok;
    S57Date date;
  } cases[] = {
      {"20260715", true, {2026, 7, 15}}, {"--0715", true, {0, 7, 15}}, {"--07", true, {0, 7, 0}},
      {"2026", false, {}},              {"", false, {}},               {"2026071", false, {}},
      {"20x60715", true, {20, 7, 15}},  {"07-15", false, {}},
  };
  for (const Case& c : cases) {
    // Starts from 9s so that a part the parser leaves unwritten shows up: "--07" must store 0 for
    // both year and day.
    S57Date d{9, 9, 9};
    EXPECT_EQ(ParseS57Date(c.text, &d), c.ok) << c.text;
    // After a refused text only the return value counts; what the date then holds is left open.
    if (c.ok) {
      EXPECT_EQ(d.year, c.date.year) << c.text;
      EXPECT_EQ(d.month, c.date.month) << c.text;
      EXPECT_EQ(d.day, c.date.day) << c.text;
    }
  }
}

TEST_F(DateLimitsTest, BoundsAgainstTheReferenceDay) {
  const std::time_t today = Utc(2026, 12, 12);
  struct Case {
    const char* attribute;
    const char* value;
    bool hidden;
  } cases[] = {
      {"DATSTA", "20261213", true},  // starts tomorrow
      {"DATSTA", "20261212", false},
      {"DATEND", "20261212", false},  // the end day itself still shows
      {"DATEND", "20261211", true},
      {"PERSTA", "--12", false},  // the current month without a day
      {"PEREND", "--1211", true},  // yesterday's day of this month
      {"PEREND", "--12", false},
      {"DATEND", "2026", false},  // does not parse: takes no part
  };
  // Each row sets a single limit, so the other end of the range is open and cannot influence the
  // result.
  for (const Case& c : cases) {
    EXPECT_EQ(Hidden({{AttributeCode(c.attribute), c.value}}, today), c.hidden) << c.attribute << " " << c.value;
  }
  EXPECT_FALSE(Hidden({}, today));
}

// The start, 1 November, falls later in the year than the end, 1 March, so the two limits cannot
// be tested separately: 10 February lies before the start and 12 December after the end, yet both
// are in season. Only 2 March to 31 October is hidden, and both end days still show.
TEST_F(DateLimitsTest, RecurringPeriodAcrossTheYearEndShowsInItsSeason) {
  const TestSupport::Attributes winter = {{AttributeCode("PERSTA"), "--1101"}, {AttributeCode("PEREND"), "--0301"}};
  EXPECT_FALSE(Hidden(winter, Utc(2026, 12, 12)));
  EXPECT_FALSE(Hidden(winter, Utc(2027, 2, 10)));
  EXPECT_FALSE(Hidden(winter, Utc(2027, 3, 1)));
  EXPECT_FALSE(Hidden(winter, Utc(2026, 11, 1)));
  EXPECT_TRUE(Hidden(winter, Utc(2027, 3, 2)));
  EXPECT_TRUE(Hidden(winter, Utc(2026, 6, 15)));
  EXPECT_TRUE(Hidden(winter, Utc(2026, 10, 31)));
  // A period within the year keeps the plain rule.
  const TestSupport::Attributes summer = {{AttributeCode("PERSTA"), "--0401"}, {AttributeCode("PEREND"), "--0930"}};
  EXPECT_TRUE(Hidden(summer, Utc(2026, 12, 12)));
  EXPECT_FALSE(Hidden(summer, Utc(2026, 6, 15)));
}

TEST_F(DateLimitsTest, DrawerLoadsTheRecordOnceAndHidesWhatDoesNotRead) {
  S57Draw drawer;
  bool loaded = false;
  // With no cell the record cannot be read; the feature then counts as hidden, and the flag stays
  // false so that the caller does not take the current record for this feature's.
  EXPECT_TRUE(drawer.IsDateHidden(100, loaded));  // no cell to read from
  EXPECT_FALSE(loaded);
  // An already loaded feature is judged from the current record, with the display date.
  DisplaySettings& s = DisplaySettings::Instance();
  const int64_t saved = s.displayDate;
  const std::vector<uint8_t> bytes = TestSupport::FeatureRecordBytes({{AttributeCode("DATEND"), "20200101"}});
  ASSERT_TRUE(FeatureRecord::Current().LoadBytes(bytes.data(), bytes.size()));
  // Setting the flag by hand stands for an earlier successful load. The drawer still has no cell,
  // so a second attempt to read would hide the feature in both checks below.
  loaded = true;
  s.displayDate = Utc(2019, 6, 1);
  EXPECT_FALSE(drawer.IsDateHidden(100, loaded));
  s.displayDate = Utc(2021, 6, 1);
  EXPECT_TRUE(drawer.IsDateHidden(100, loaded));
  // The settings are a single shared instance, so the date must go back for the tests that follow.
  s.displayDate = saved;
}

TEST(S57DrawFilter, ScaleCategoryAndViewingGroup) {
  DisplaySettings& s = DisplaySettings::Instance();
  const uint8_t savedMode = s.categoryMode;
  const auto savedGroups = s.viewingGroups;
  S57Draw drawer;
  IndexRecord record;
  StyleRecord style;
  style.displayCategory = 1;
  style.viewingGroup = 27000;
  struct Case {
    int32_t scamin;
    double scale;
    bool shown;
  } scales[] = {{-1, 1000, false}, {0, 1e9, true}, {50000, 50000.5, true}, {50000, 50002, false}, {50000, 100, true}};
  // A minimum of 0 sets no limit and -1 hides the feature. The limit has a little slack: against
  // 50000, a scale of 50000.5 still shows and 50002 does not.
  for (const Case& c : scales) {
    record.scaleMinimum = c.scamin;
    drawer.scaleDenominator = c.scale;
    EXPECT_EQ(drawer.IsStyleDisplayed(record, style), c.shown) << c.scamin << " at " << c.scale;
  }
  // Takes the scale limit out of play, so that the remaining checks depend on category and group
  // alone.
  record.scaleMinimum = 0;
  struct Category {
    uint8_t mode, category;
    bool shown;
  } categories[] = {{1, 1, true}, {1, 2, false}, {2, 2, true}, {2, 3, false}, {2, 4, true}, {3, 3, true}};
  // Not a plain comparison of category with mode: mode 2 shows categories 2 and 4 but hides 3.
  for (const Category& c : categories) {
    s.categoryMode = c.mode;
    style.displayCategory = c.category;
    EXPECT_EQ(drawer.IsStyleDisplayed(record, style), c.shown) << int(c.mode) << "/" << int(c.category);
  }
  // The style keeps category 3 from the last row, which mode 3 shows, so only the viewing group
  // can hide it now.
  s.categoryMode = 3;
  s.viewingGroups[27000] = false;
  EXPECT_FALSE(drawer.IsStyleDisplayed(record, style));
  s.viewingGroups[27000] = true;
  EXPECT_TRUE(drawer.IsStyleDisplayed(record, style));
  s.viewingGroups.erase(27000);
  EXPECT_TRUE(drawer.IsStyleDisplayed(record, style));  // an unlisted group is on
  s.categoryMode = savedMode;
  s.viewingGroups = savedGroups;
}

// Counts its destructions, to see who owns what.
class CountedInstruction : public InstSY {
 public:
  // The counter belongs to the test and must outlive every instruction that points to it.
  explicit CountedInstruction(int* destroyed) : destroyed_(destroyed) {}
  ~CountedInstruction() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Three counted instructions have three owners: the style, an area item that took its list by
// move, and the drawer's interned lists. Clear may destroy the last two only.
TEST(S57DrawItems, ClearDestroysOwnedInstructionsOnly) {
  int destroyed = 0;
  StyleRecord style;
  style.instructions.push_back(std::make_unique<CountedInstruction>(&destroyed));
  IndexRecord record;
  record.primitive = 3;
  S57Draw drawer;
  InstructionList made;
  made.push_back(std::make_unique<CountedInstruction>(&destroyed));
  drawer.areaItems.push_back(std::make_unique<DrawItemA>(64, 32, std::move(made), 3));
  drawer.areaItems.push_back(std::make_unique<DrawItemL>(&record, &style));
  // Passes the address of the style's own list, so the drawer only borrows it and must not free
  // it.
  drawer.AddFeature(4096, 16, false, false, 3, &style.instructions, 99);
  InstructionList interned;
  interned.push_back(std::make_unique<CountedInstruction>(&destroyed));
  drawer.InternInstructionList(std::make_unique<InstructionList>(std::move(interned)));
  // The cell lives on the stack: Clear may drop the pointer but must not delete the object.
  VTCFile cell;
  drawer.currentCell = &cell;
  drawer.Clear();
  EXPECT_EQ(destroyed, 2);  // the procedure's list and the interned one, not the style's
  EXPECT_TRUE(drawer.areaItems.empty());
  EXPECT_TRUE(drawer.Edges().empty());
  EXPECT_EQ(drawer.SharedListCount(), 0u);
  EXPECT_EQ(drawer.currentCell, nullptr);
  EXPECT_EQ(style.instructions.size(), 1u);
}

TEST(DrawOrder, ItemsByPriorityThenKindKeepingCollectionOrder) {
  StyleRecord p5, p2;
  p5.displayPriority = 5;
  p2.displayPriority = 2;
  IndexRecord records[3];
  DrawItemList list;
  list.push_back(std::make_unique<DrawItemSYS>(1, 1, std::vector<int16_t>{7}, 5));
  list.push_back(std::make_unique<DrawItemL>(&records[0], &p5));
  list.push_back(std::make_unique<DrawItemP>(0, 0, InstructionList{}, 2));
  list.push_back(std::make_unique<DrawItemL>(&records[1], &p5));
  list.push_back(std::make_unique<DrawItemL>(&records[2], &p2));
  list.push_back(std::make_unique<DrawItemSYSA>(1, 1, std::vector<uint32_t>{1}, 5));
  list.push_back(std::make_unique<DrawItemA>(0, 0, InstructionList{}, 5));
  SortDrawItems(list);
  std::vector<std::pair<int, int>> order;
  for (const auto& item : list) order.push_back({item->Priority(), item->Kind()});
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2, 0}, {2, 2}, {5, 0}, {5, 0}, {5, 1}, {5, 3}, {5, 4}}));
  // The two line items tie on priority and kind, so only their records reveal whether the sort
  // kept the order in which they were added.
  EXPECT_EQ(static_cast<DrawItemL&>(*list[2]).record, &records[0]);
  EXPECT_EQ(static_cast<DrawItemL&>(*list[3]).record, &records[1]);
}

// Priority outranks the key: c comes first with priority 2 despite its key 5000. Among the rest,
// 900 precedes 1200, and b and d, equal in both, keep their input order.
TEST(DrawOrder, EdgesByPriorityThenFeatureKey) {
  EdgeEntry a{100, 8, 1200, false, false, 3, nullptr};
  EdgeEntry b{200, 8, 900, false, false, 3, nullptr};
  EdgeEntry c{300, 8, 5000, false, false, 2, nullptr};
  EdgeEntry d{400, 8, 900, false, false, 3, nullptr};
  std::vector<const EdgeEntry*> entries{&a, &b, &c, &d};
  SortEdgeEntries(entries);
  EXPECT_EQ(entries, (std::vector<const EdgeEntry*>{&c, &b, &d, &a}));
}

TEST(DrawItems, PlacedSymbolsNeverExceedWhatTheCountHolds) {
  DrawItemList list;
  AppendSymbolItems(list, 3, 4, {}, 5);
  EXPECT_TRUE(list.empty());
  // One item counts at most 65535 symbols, so 70000 become two items of 65535 and 4465.
  std::vector<int16_t> many(70000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = int16_t(i % 300);
  AppendSymbolItems(list, 3, 4, many, 5);
  ASSERT_EQ(list.size(), 2u);
  const auto& first = static_cast<const DrawItemSYS&>(*list[0]);
  const auto& second = static_cast<const DrawItemSYS&>(*list[1]);
  EXPECT_EQ(first.Count(), 65535);
  EXPECT_EQ(second.Count(), 70000 - 65535);
  // The second item must go on where the first ended: many[65535] is 65535 % 300 = 135, whereas
  // starting over would give 0.
  EXPECT_EQ(second.symbols.front(), many[65535]);
  // Destroys the items, so first and second must not be used from here on.
  list.clear();
  // One element over the limit leaves an item of exactly one. The angle 300 does not fit in a
  // byte, so a packing that cut it to 8 bits would fail the check below.
  AppendTurnedSymbolItems(list, 0, 0, std::vector<uint32_t>(65536, DrawItemSYSA::Element(12, 300)), 1);
  ASSERT_EQ(list.size(), 2u);
  const auto& turned = static_cast<const DrawItemSYSA&>(*list[1]);
  EXPECT_EQ(turned.Count(), 1);
  EXPECT_EQ(DrawItemSYSA::SymbolOf(turned.elements[0]), 12);
  EXPECT_EQ(DrawItemSYSA::AngleOf(turned.elements[0]), 300);
}

}  // namespace
}  // namespace Vantir
