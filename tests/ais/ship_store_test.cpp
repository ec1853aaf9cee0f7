// The target store: find-or-add, removal keeping order and the name index, clearing, prefix search.
#include "ais/ship_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

using ShipStoreTest = TargetTest;

TEST_F(ShipStoreTest, FindOrAddCreatesDefaultsOnceAndRefusesTheNotAvailableMmsi) {
  std::lock_guard<std::mutex> lock(store.mutex);
  // kNoMmsi means that no MMSI is available, so it must not become a key: all three kinds of
  // target give null for it and add nothing.
  EXPECT_EQ(store.FindOrAddShip(kNoMmsi), nullptr);
  EXPECT_EQ(store.FindOrAddAtoN(int32_t(kNoMmsi)), nullptr);
  EXPECT_EQ(store.FindOrAddPosition(int32_t(kNoMmsi)), nullptr);
  EXPECT_TRUE(store.Ships().empty());
  ShipRecord* a = store.FindOrAddShip(100);
  ASSERT_NE(a, nullptr);
  // A second call returns the same record, so a caller does not lose what was already filled in.
  EXPECT_EQ(store.FindOrAddShip(100), a);
  EXPECT_EQ(a->mmsi, 100u);
  // A new record holds "not available" values instead of zeros, because zero latitude and
  // longitude are a real place.
  EXPECT_EQ(a->lat, kNoPositionE6);
  EXPECT_EQ(a->lon, kNoPositionE6);
  EXPECT_EQ(a->imo_no, 0x7FFFFFFFu);
  EXPECT_EQ(a->x, kNoMapCoordinate);
  EXPECT_EQ(a->navi_stat, 15);
  EXPECT_EQ(a->track, nullptr);
  EXPECT_STREQ(a->name, "");
  ShipPosition* p = store.FindOrAddPosition(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->time, 0);
  EXPECT_EQ(p->y, kNoMapCoordinate);
  // A plain find gives null for an unknown MMSI and, unlike FindOrAddShip, is not a way to create
  // it.
  EXPECT_EQ(store.FindShip(101), nullptr);
}

TEST_F(ShipStoreTest, RemovalMovesTheLastRecordIntoThePlaceAndKeepsOtherNameIndexEntries) {
  std::lock_guard<std::mutex> lock(store.mutex);
  for (uint32_t m : {1u, 2u, 3u, 4u}) store.FindOrAddShip(m);
  // The name is set in the record and entered in the index separately; the test keeps the two in
  // step by hand.
  std::strcpy(store.FindShip(2)->name, "TWIN");
  std::strcpy(store.FindShip(3)->name, "TWIN");
  store.nameIndex.Insert("TWIN", 2);
  store.nameIndex.Insert("TWIN", 3);
  store.nameIndex.Insert("TWIN", 3);  // a pair is held once
  EXPECT_EQ(store.nameIndex.Size(), 2u);
  EXPECT_TRUE(store.RemoveShip(2));
  EXPECT_FALSE(store.RemoveShip(2));
  ASSERT_EQ(store.Ships().size(), 3u);
  // From 1, 2, 3, 4 the removal of 2 puts 4 in its place and gives 1, 4, 3. Positions in the list
  // therefore do not survive a removal.
  EXPECT_EQ(store.Ships()[0]->mmsi, 1u);
  EXPECT_EQ(store.Ships()[1]->mmsi, 4u);
  EXPECT_EQ(store.Ships()[2]->mmsi, 3u);
  std::vector<uint32_t> found;
  // Both ships had the same name; only the pair of the removed ship may go, so the search still
  // finds 3.
  store.nameIndex.FindByPrefix("TW", 0, &found, nullptr);
  EXPECT_EQ(found, std::vector<uint32_t>{3});
  // The moved record is still found by its MMSI, and removing it and the last one leaves the first.
  EXPECT_EQ(store.FindShip(4), store.Ships()[1].get());
  EXPECT_TRUE(store.RemoveShip(3));
  EXPECT_TRUE(store.RemoveShip(4));
  ASSERT_EQ(store.Ships().size(), 1u);
  EXPECT_EQ(store.FindShip(1), store.Ships()[0].get());
  EXPECT_FALSE(store.RemoveAtoN(5));
  EXPECT_FALSE(store.RemovePosition(5));
}

TEST_F(ShipStoreTest, ClearEmptiesEverythingButTheNameIndex) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(7);
    store.FindOrAddAtoN(8);
    store.FindOrAddPosition(9);
    store.positionCells[1] = 2;
    store.recordCells[1] = 2;
    // The focus is set as well, since Clear must drop it along with the record it points to.
    store.SetFocused(7);
    store.nameIndex.Insert("SEEN", 7);
  }
  store.Clear();
  EXPECT_EQ(store.SelectedShipId(), int32_t(kNoMmsi));
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_TRUE(store.Ships().empty() && store.FindShip(7) == nullptr);
  EXPECT_TRUE(store.AtoNs().empty() && store.FindAtoN(8) == nullptr);
  EXPECT_TRUE(store.Positions().empty() && store.FindPosition(9) == nullptr);
  EXPECT_TRUE(store.positionCells.empty() && store.recordCells.empty());
  std::vector<std::string> names;
  // The name outlives its ship, so an MMSI found through the index may have no record in the
  // store.
  store.nameIndex.FindByPrefix("SE", 0, nullptr, &names);
  EXPECT_EQ(names, std::vector<std::string>{"SEEN"});
}

TEST(ShipNameIndex, PrefixSearch) {
  ShipNameIndex index;
  // The names go in out of order, and the search returns them sorted.
  index.Insert("ABE", 3);
  index.Insert("ABC", 1);
  index.Insert("ABD", 2);
  index.Insert("AC", 4);
  // An empty name is not held: after five insertions the size at the end is 4.
  index.Insert("", 5);
  std::vector<uint32_t> mmsis;
  std::vector<std::string> names;
  // Three names begin with "AB"; the limit of 2 keeps the first two in order, ABC and ABD.
  index.FindByPrefix("AB", 2, &mmsis, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"ABC", "ABD"}));
  EXPECT_EQ(mmsis, (std::vector<uint32_t>{1, 2}));
  mmsis.clear();
  // An empty prefix finds nothing, rather than matching all names.
  index.FindByPrefix("", 0, &mmsis, nullptr);
  EXPECT_TRUE(mmsis.empty());
  index.FindByPrefix("ab", 0, &mmsis, nullptr);
  EXPECT_TRUE(mmsis.empty());
  // A limit of 0 means no limit, so all four names are found. Either output may be null when it is
  // not wanted.
  index.FindByPrefix("A", 0, &mmsis, nullptr);
  EXPECT_EQ(mmsis.size(), 4u);
  // Erasing needs both the name and its MMSI to match, which protects another ship of the same
  // name.
  index.Erase("ABD", 9);  // wrong MMSI: nothing
  EXPECT_EQ(index.Size(), 4u);
}

}  // namespace
}  // namespace Vantir
