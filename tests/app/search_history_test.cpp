// Ship search history: insertion rule, limit, stored form and damaged stored texts.
#include <gtest/gtest.h>

#include "app/search_history.h"

namespace Vantir {
namespace {

// Builds an item that the history accepts by default, so a test names only the fields it is about.
OP::SearchItem Ship(int32_t mmsi, const std::string& name, int32_t imo = 9000001, const std::string& call = "BXYZ") {
  OP::SearchItem item;
  item.mmsi = mmsi;
  item.name = name;
  item.imo = imo;
  item.callSign = call;
  return item;
}

// Reduces the history to its ship numbers, newest first, so order and content can be compared in
// one step.
std::vector<int32_t> Mmsis(const SearchHistory& h) {
  std::vector<int32_t> out;
  for (const auto& e : h) out.push_back(e.mmsi);
  return out;
}

TEST(SearchHistoryTest, RepeatedShipMovesToTheFrontAndRenamedShipIsKeptTwice) {
  SearchHistory h;
  EXPECT_TRUE(AddSearchHistory(h, Ship(1, "ALPHA")));
  EXPECT_TRUE(AddSearchHistory(h, Ship(2, "BRAVO")));
  EXPECT_TRUE(AddSearchHistory(h, Ship(3, "CHARLIE")));
  EXPECT_TRUE(AddSearchHistory(h, Ship(1, "ALPHA")));
  // Ship 1 was the oldest entry. Adding it again moves it to the front instead of storing it
  // twice.
  EXPECT_EQ(Mmsis(h), (std::vector<int32_t>{1, 3, 2}));

  EXPECT_TRUE(AddSearchHistory(h, Ship(2, "BRAVO II")));
  // An entry counts as the same only if the name matches as well as the number. BRAVO II therefore
  // goes in front as a new entry, and ship 2 stays at the back under its old name.
  EXPECT_EQ(Mmsis(h), (std::vector<int32_t>{2, 1, 3, 2}));
  EXPECT_EQ(h.back().name, "BRAVO");
}

// An item needs a name and a real ship number; INT_MAX stands for none, and a default item is
// refused too. The return value tells the caller that nothing was added.
TEST(SearchHistoryTest, InvalidItemsAreRefusedAndTheListStaysAsItWas) {
  SearchHistory h{Ship(7, "GOLF")};
  EXPECT_FALSE(AddSearchHistory(h, Ship(8, "")));
  EXPECT_FALSE(AddSearchHistory(h, Ship(INT_MAX, "NOBODY")));
  EXPECT_FALSE(AddSearchHistory(h, OP::SearchItem{}));
  EXPECT_EQ(Mmsis(h), (std::vector<int32_t>{7}));
}

TEST(SearchHistoryTest, TwentyFirstShipDropsTheOldest) {
  SearchHistory h;
  for (int i = 1; i <= 21; ++i) AddSearchHistory(h, Ship(i, "S" + std::to_string(i)));
  // The limit is 20, so the 21st ship pushes out number 1 and number 2 becomes the oldest.
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front().mmsi, 21);
  EXPECT_EQ(h.back().mmsi, 2);
  // A full list that already holds the ship: the ship moves, nothing else is lost.
  AddSearchHistory(h, Ship(10, "S10"));
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front().mmsi, 10);
  // The old place of ship 10 is given up before the limit is applied. Trimming first would have
  // cost ship 2 for nothing.
  EXPECT_EQ(h.back().mmsi, 2);
}

TEST(SearchHistoryTest, StoredFormIsCompactSortedUtf8AndLoadsBackInOrder) {
  SearchHistory h;
  AddSearchHistory(h, Ship(412000001, "远洋一号", 9123456, "BQAB"));
  AddSearchHistory(h, Ship(413000002, "HAI XUN", 0, ""));
  const std::string text = SearchHistoryToJson(h);
  // The newest entry comes first, the keys are in alphabetical order without spaces, and the
  // Chinese name stays as plain UTF-8. The call sign is stored under the key callsgn, which the
  // loader needs in that spelling.
  EXPECT_EQ(text,
            "[{\"callsgn\":\"\",\"imo\":0,\"mmsi\":413000002,\"name\":\"HAI XUN\"},"
            "{\"callsgn\":\"BQAB\",\"imo\":9123456,\"mmsi\":412000001,\"name\":\"远洋一号\"}]");

  // The history starts with another ship to show that loading replaces the content and does not
  // add to it.
  SearchHistory back{Ship(5, "OLD")};
  SearchHistoryFromJson(back, text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].mmsi, 413000002);
  EXPECT_EQ(back[1].name, "远洋一号");
  EXPECT_EQ(back[1].imo, 9123456);
  EXPECT_EQ(back[1].callSign, "BQAB");
}

TEST(SearchHistoryTest, BadNameBytesDoNotCostTheWholeHistory) {
  // The byte 0xff cannot occur in valid UTF-8, and a strict JSON writer would refuse the whole
  // text because of it. Both ships must still come back; what becomes of the bad name is left
  // open.
  SearchHistory h{Ship(1, "OK"), Ship(2, std::string("BAD\xff", 4))};
  const std::string text = SearchHistoryToJson(h);
  ASSERT_FALSE(text.empty());
  SearchHistory back;
  SearchHistoryFromJson(back, text);
  EXPECT_EQ(Mmsis(back), (std::vector<int32_t>{1, 2}));
}

TEST(SearchHistoryTest, DamagedStoredTextsGiveAnEmptyOrPartialHistory) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> mmsis;
  };
  const std::string good = "{\"callsgn\":\"A\",\"imo\":1,\"mmsi\":11,\"name\":\"N\"}";
  // A text that is not a JSON array gives an empty history, while a bad entry inside an array
  // costs only itself and ship 11 after it is kept. The number 4294967297 is 2^32 + 1 and would
  // turn into a believable 1 if it were cut to 32 bits, so the range has to be checked first.
  const Case cases[] = {
      {"empty", "", {}},
      {"not json", "[{\"mmsi\":", {}},
      {"object", good, {}},
      {"negative mmsi", "[{\"callsgn\":\"A\",\"imo\":1,\"mmsi\":-3,\"name\":\"N\"}," + good + "]", {11}},
      {"fraction", "[{\"callsgn\":\"A\",\"imo\":1.5,\"mmsi\":3,\"name\":\"N\"}," + good + "]", {11}},
      {"string mmsi", "[{\"callsgn\":\"A\",\"imo\":1,\"mmsi\":\"3\",\"name\":\"N\"}," + good + "]", {11}},
      {"beyond int32", "[{\"callsgn\":\"A\",\"imo\":1,\"mmsi\":4294967297,\"name\":\"N\"}," + good + "]", {11}},
      {"number name", "[{\"callsgn\":\"A\",\"imo\":1,\"mmsi\":3,\"name\":7}," + good + "]", {11}},
      {"missing callsgn", "[{\"imo\":1,\"mmsi\":3,\"name\":\"N\"}," + good + "]", {11}},
      {"not an object", "[5, null, \"x\"," + good + "]", {11}},
      {"duplicates", "[" + good + "," + good + "]", {11}},
  };
  for (const Case& c : cases) {
    // Ship 99 must be gone in each case, even when the text cannot be read at all.
    SearchHistory h{Ship(99, "KEEP?")};
    SearchHistoryFromJson(h, c.text);
    EXPECT_EQ(Mmsis(h), c.mmsis) << c.name;
  }
}

TEST(SearchHistoryTest, StoredListLongerThanTheLimitKeepsTheNewestTwenty) {
  std::string text = "[";
  for (int i = 1; i <= 25; ++i) {
    if (i > 1) text += ",";
    text += "{\"callsgn\":\"\",\"imo\":0,\"mmsi\":" + std::to_string(i) + ",\"name\":\"S\"}";
  }
  text += "]";
  SearchHistory h;
  SearchHistoryFromJson(h, text);
  ASSERT_EQ(h.size(), 20u);
  // The stored list is newest first, so the first 20 entries are kept in order and 21 to 25 are
  // dropped. Adding them one by one at the front would reverse the list and keep the wrong end.
  EXPECT_EQ(h.front().mmsi, 1);
  EXPECT_EQ(h.back().mmsi, 20);
}

}  // namespace
}  // namespace Vantir
