// The record list's index: after any mix of additions and removals every key finds its own record,
// removed keys find nothing, and the list holds exactly the live records, compared with a plain
// map; keys at the ends of their range included, tables wrapped round and grown. A walk in steps,
// with records removed and added between them, meets every record that stays once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "ais/record_list.h"
#include "ais/record_walk.h"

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

// A walk over the list in steps of places, taken out of order as the ship layer's workers may take
// them, with removals (and additions) between the steps: every record present from the walk's start
// to its end is met exactly once, and no record is met twice. Removals move the last record into
// the gap, so they carry records both behind the walk and ahead of it.
TEST(RecordWalkTest, EveryRecordThatStaysIsMetOnceWhateverIsRemovedBetweenSteps) {
  struct Case {
    const char* name;
    int removalsPerStep, additionsPerStep;
    bool shuffledSteps;
  };
  const Case cases[] = {
      {"few removals, steps in order", 2, 0, false},
      {"many removals, steps in order", 40, 0, false},
      {"removals and additions, steps out of order", 25, 10, true},
      {"the list emptied and refilled half way", 0, 0, true},
  };
  constexpr size_t kRecords = 1500, kStep = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(seed);
      RecordList<int32_t, Item<int32_t>> list;
      int32_t nextKey = 0;
      for (size_t i = 0; i < kRecords; ++i) list.FindOrAdd(nextKey++);
      std::map<int32_t, int> met;
      std::map<int32_t, bool> stayed;  // present at the start, and still so
      for (const auto& record : list.Records()) stayed[record->mmsi] = true;
      std::mt19937 rng(seed);
      // Steps 0..n-1, in order or in pairs swapped (a light run filled before the one ahead of it).
      std::vector<size_t> steps;
      for (size_t n = 0; n < (kRecords + kStep - 1) / kStep; ++n) steps.push_back(n);
      if (c.shuffledSteps) {
        for (size_t n = 0; n + 1 < steps.size(); n += 2)
          if (rng() % 2) std::swap(steps[n], steps[n + 1]);
      }
      RecordWalk<int32_t, Item<int32_t>> walk;
      walk.Open(list, kStep);
      for (size_t taken = 0; taken < steps.size(); ++taken) {
        const size_t step = steps[taken];
        walk.BeginStep([&](size_t place) { ++met[list.Records()[place]->mmsi]; });
        for (size_t i = step * kStep; i < std::min(list.Size(), (step + 1) * kStep); ++i) {
          const int32_t key = list.Records()[i]->mmsi;
          if (!walk.Met(key)) ++met[key];
        }
        walk.EndStep(step);
        // Between steps: records removed anywhere, some added at the end.
        for (int r = 0; r < c.removalsPerStep && list.Size() > 0; ++r) {
          const int32_t key = list.Records()[rng() % list.Size()]->mmsi;
          list.Remove(key);
          stayed.erase(key);
        }
        for (int a = 0; a < c.additionsPerStep; ++a) list.FindOrAdd(nextKey++);
        if (c.removalsPerStep == 0 && taken == steps.size() / 2) {
          list.Clear();
          stayed.clear();
          for (size_t i = 0; i < kRecords; ++i) list.FindOrAdd(nextKey++);
        }
      }
      walk.Close();
      for (const auto& [key, times] : met) EXPECT_EQ(times, 1) << "record " << key << " met more than once";
      for (const auto& [key, present] : stayed) EXPECT_EQ(met.count(key), 1u) << "record " << key << " never met";
    }
  }
}

// The log of removals is kept only while a walk is open, and what an open walk has not read yet is
// never dropped by another walk closing.
TEST(RecordWalkTest, TheRemovalLogLastsWhileAWalkIsOpen) {
  RecordList<int32_t, Item<int32_t>> list;
  for (int32_t key = 0; key < 10; ++key) list.FindOrAdd(key);
  const auto count = [&](uint64_t from) {
    size_t n = 0;
    list.RemovalsSince(from, [&](const auto&) { ++n; });
    return n;
  };
  list.Remove(3);  // no walk open: not logged
  const uint64_t first = list.OpenLog();
  list.Remove(4);
  const uint64_t second = list.OpenLog();
  list.Remove(7);  // the last record: nothing moves
  list.CloseLog();
  list.Remove(0);
  EXPECT_EQ(count(first), 3u);
  EXPECT_EQ(count(second), 2u);
  size_t moved = 0;
  list.RemovalsSince(first, [&](const auto& removal) {
    if (removal.moved != removal.removed) {
      ++moved;
      EXPECT_EQ(list.PlaceOf(removal.moved), removal.at) << "still where the removal put it";
    }
  });
  EXPECT_EQ(moved, 2u);
  list.CloseLog();
  const uint64_t third = list.OpenLog();
  EXPECT_EQ(count(third), 0u);
  list.CloseLog();
}

}  // namespace
}  // namespace Vantir
