// The record list's index: after any mix of additions and removals every key finds its own record,
// removed keys find nothing, and the list holds exactly the live records, compared with a plain
// map; keys at the ends of their range included, tables wrapped round and grown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "ais/record_list.h"

namespace Vantir {
namespace {

template <typename Key>
struct Item {
  Key mmsi{};
  int payload = 0;
};

template <typename Key>
void ExpectSameAs(const RecordList<Key, Item<Key>>& list, const std::map<Key, int>& live,
                  const std::vector<Key>& keys) {
  ASSERT_EQ(list.Size(), live.size());
  for (Key key : keys) {
    const Item<Key>* found = list.Find(key);
    const auto it = live.find(key);
    if (it == live.end()) {
      EXPECT_EQ(found, nullptr) << key;
    } else {
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(found->mmsi, key);
      EXPECT_EQ(found->payload, it->second) << key;
    }
  }
  std::map<Key, int> listed;
  for (const auto& record : list.Records()) listed[record->mmsi] = record->payload;
  EXPECT_EQ(listed, live);
}

template <typename Key>
void RunMixedOperations(const std::vector<Key>& keys, uint32_t seed) {
  RecordList<Key, Item<Key>> list;
  std::map<Key, int> live;
  std::mt19937 rng(seed);
  for (int op = 0; op < 20000; ++op) {
    const Key key = keys[rng() % keys.size()];
    if (rng() % 3 == 0) {
      EXPECT_EQ(list.Remove(key), live.erase(key) == 1) << key;
    } else {
      Item<Key>* item = list.FindOrAdd(key);
      ASSERT_NE(item, nullptr);
      if (live.count(key) == 0) {
        EXPECT_EQ(item->payload, 0) << "a new record starts at its defaults";
        item->payload = op + 1;
        live[key] = op + 1;
      }
    }
    if (op % 997 == 0) ExpectSameAs(list, live, keys);
  }
  ExpectSameAs(list, live, keys);
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Find(keys[0]), nullptr);
  list.FindOrAdd(keys[0])->payload = 7;
  EXPECT_EQ(list.Find(keys[0])->payload, 7);
}

TEST(RecordListTest, MixedAdditionsAndRemovalsMatchAMap) {
  // Few keys: the table stays small and its runs wrap round its end.
  std::vector<int32_t> few = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                              412000001, 412000002, 412000017, 413000001};
  RunMixedOperations(few, 1);
  // Many keys in runs, as MMSIs come: the table grows while records come and go.
  std::vector<uint32_t> many;
  for (uint32_t i = 0; i < 3000; ++i) many.push_back(412000000u + i);
  for (uint32_t i = 0; i < 300; ++i) many.push_back(0xFFFFFFFFu - i * 16);
  RunMixedOperations(many, 2);
}

TEST(RecordListTest, RemovalKeepsEveryOtherRecordReachable) {
  // Fill, then remove every record in an order unrelated to the insertion order, checking all the
  // rest after each removal (each removal shifts entries of its run back).
  RecordList<int32_t, Item<int32_t>> list;
  std::map<int32_t, int> live;
  std::vector<int32_t> keys;
  for (int32_t i = 0; i < 200; ++i) keys.push_back(i * 7919);
  for (int32_t key : keys) {
    list.FindOrAdd(key)->payload = key + 1;
    live[key] = key + 1;
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
  for (int32_t key : keys) {
    ASSERT_TRUE(list.Remove(key));
    live.erase(key);
    EXPECT_FALSE(list.Remove(key));
    ExpectSameAs(list, live, keys);
  }
}

}  // namespace
}  // namespace Vantir
