// Equality, hashing, copying and drawing order of display instructions and instruction lists.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/instruction_list.h"

namespace Vantir {
namespace {

// Checks how instructions behave in memory, with plain numbers for colours and symbols and no
// library. Equality and hashing are tested side by side, because instructions that compare equal
// must also hash alike; HashOf mixes one instruction into a seed of 0 so that two results can be
// compared directly. Later tests build on Equals: copies are altered to show that the source stays
// as it was, and the sorted list is checked against a copy taken before sorting. Tables of inputs
// and results cover ranks, reversed angles and procedure names.
uint64_t HashOf(const InstBS& inst) {
  uint64_t seed = 0;
  inst.HashCombine(seed);
  return seed;
}

TEST(InstructionCompare, HaloColourCountsOnlyWithHalo) {
  InstTX a, b;
  a.text = b.text = "OBJNAM";
  // The halo colours differ while the halo is off. The hash has to ignore them just as Equals
  // does, or equal instructions would land in different hash buckets.
  a.haloColour = 3;
  b.haloColour = 9;
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(HashOf(a), HashOf(b));
  // Switching the halo on makes the same 3 and 9 count, with nothing else changed.
  a.halo = b.halo = 1;
  EXPECT_FALSE(a.Equals(&b));
  EXPECT_NE(HashOf(a), HashOf(b));
  // Every other text field takes part.
  InstTX c = a, d = a;
  d.extraParam = 2;
  EXPECT_FALSE(c.Equals(&d));
  // Starting again from a keeps the difference down to one field, so a failure points at that
  // field.
  d = a;
  d.yOffset = -1;
  EXPECT_FALSE(c.Equals(&d));
  d = a;
  d.textGroup = 99;
  EXPECT_FALSE(c.Equals(&d));
}

TEST(InstructionCompare, FloatsCompareAsValues) {
  InstSYD pos, neg;
  pos.rotation = 0.0f;
  // The two zeros compare equal but differ in their sign bit, so a hash taken over the raw bits
  // would break the match with Equals.
  neg.rotation = -0.0f;
  EXPECT_TRUE(pos.Equals(&neg));
  EXPECT_EQ(HashOf(pos), HashOf(neg));
  InstSYD nan1, nan2;
  nan1.rotation = nan2.rotation = std::nanf("");
  // NaN is unequal to itself, so two instructions that both hold it differ; a comparison of raw
  // bytes would call them equal.
  EXPECT_FALSE(nan1.Equals(&nan2));
  InstDIR d1, d2;
  d1.orientation = -0.0f;
  EXPECT_TRUE(d1.Equals(&d2));
  EXPECT_EQ(HashOf(d1), HashOf(d2));
}

TEST(InstructionCompare, KindsNeverEqualEachOther) {
  InstSY sy;
  InstLC lc;
  InstAP ap;
  // All three hold the same number, so the kind is what must keep them apart, in the hash as well.
  sy.symbol = lc.lineStyle = ap.areaPattern = 4;
  EXPECT_FALSE(sy.Equals(&lc));
  EXPECT_FALSE(lc.Equals(&ap));
  EXPECT_FALSE(sy.Equals(nullptr));
  EXPECT_NE(HashOf(sy), HashOf(lc));
  InstTX tx;
  InstTE te;
  EXPECT_FALSE(tx.Equals(&te));
  // Asked from both sides because a TE is also a TX in the type hierarchy: a comparison that
  // looked only at the shared text fields would accept the pair.
  EXPECT_FALSE(te.Equals(&tx));
  InstSYA sya;
  sya.symbol = 4;
  EXPECT_FALSE(sy.Equals(&sya));
}

TEST(InstructionCompare, AttributeListsCompareInOrder) {
  InstTE a, b;
  a.attributes = {"VERCLR", "OBJNAM"};
  b.attributes = {"OBJNAM", "VERCLR"};
  EXPECT_FALSE(a.Equals(&b));
  EXPECT_NE(HashOf(a), HashOf(b));
  b.attributes = a.attributes;
  EXPECT_TRUE(a.Equals(&b));
  // Now a is a strict prefix of b, so the length has to be compared as well as the shared entries.
  b.attributes.push_back("X");
  EXPECT_FALSE(a.Equals(&b));
  InstSYS s1, s2;
  s1.symbols = {1, 2};
  s2.symbols = {1, 2, 3};
  EXPECT_FALSE(s1.Equals(&s2));
}

TEST(InstructionCompare, HashFollowsTheFnvMixingAndIsStableAcrossRuns) {
  // Reference values worked out by hand from the FNV-1a and seed-mixing rules.
  InstCS cs;
  cs.procedure = 7;
  // A fixed value pins the mixing itself; a change to the constants or to the order in which
  // fields are mixed shows here even if equal instructions still hash alike.
  EXPECT_EQ(HashOf(cs), 0x1b4f7de45fac10daull);
  InstructionList list;
  auto ac = std::make_unique<InstAC>();
  ac->colour = 2;
  ac->alpha = 64;
  list.push_back(std::move(ac));
  list.push_back(cs.Clone());
  EXPECT_EQ(InstructionListHash(list), 0xd3261b9cdc1c2616ull);
  EXPECT_EQ(InstructionListHash(InstructionList{}), 0u);
}

TEST(InstructionCompare, ListsEqualByPositionAndCopiesAreDeep) {
  InstructionList a, b;
  EXPECT_TRUE(InstructionListEquals(a, b));
  auto ls = std::make_unique<InstLS>();
  ls->colour = 5;
  a.push_back(std::move(ls));
  a.push_back(std::make_unique<InstAC>());
  b.push_back(std::make_unique<InstAC>());
  b.push_back(a[0]->Clone());
  EXPECT_FALSE(InstructionListEquals(a, b));  // same instructions, other order

  InstructionList copy = CopyInstructionList(a);
  ASSERT_TRUE(InstructionListEquals(a, copy));
  EXPECT_NE(copy[0].get(), a[0].get());
  // Changing the copy and then reading the source proves that they share no instruction.
  static_cast<InstLS&>(*copy[0]).colour = 6;
  EXPECT_EQ(static_cast<const InstLS&>(*a[0]).colour, 5);
  EXPECT_FALSE(InstructionListEquals(a, copy));

  // Cloning a TX copies the halo colour even when no halo is on.
  InstTX tx;
  tx.haloColour = 8;
  // Equals ignores this field while the halo is off, so a clone that lost it would still compare
  // equal; the field has to be read directly.
  EXPECT_EQ(static_cast<const InstTX&>(*tx.Clone()).haloColour, 8);

  ClearInstructionList(copy);
  EXPECT_TRUE(copy.empty());
  DestroyInstructionList(a);
  EXPECT_TRUE(a.empty());
  // Destroying gives up the storage too, where clearing is asked only to leave the list empty.
  EXPECT_EQ(a.capacity(), 0u);
}

TEST(InstructionCompare, DrawingOrderRanks) {
  const std::pair<uint8_t, int> ranks[] = {
      {0, 0},  {16, 0},  {kInstAC, 1},  {kInstAP, 1},  {kInstLS, 2},  {kInstLC, 2},  {kInstSL, 2},
      {kInstSY, 3}, {kInstSYA, 3}, {kInstSYD, 3}, {kInstSYS, 3}, {kInstDIR, 3}, {kInstSEC, 3},
      {kInstDP, 3}, {kInstTX, 4}, {kInstTE, 4}, {kInstCS, 5}};
  for (auto [type, rank] : ranks) EXPECT_EQ(DrawingOrderRank(type), rank) << int(type);
  EXPECT_EQ(DrawingOrderRank(static_cast<const InstBS*>(nullptr)), 0);
}

TEST(InstructionCompare, SortByDrawingOrderPutsFillsFirstAndProcedureCallsLast) {
  InstructionList list;
  list.push_back(std::make_unique<InstTX>());
  list.push_back(std::make_unique<InstAC>());
  list.push_back(std::make_unique<InstCS>());
  list.push_back(std::make_unique<InstLS>());
  list.push_back(std::make_unique<InstSY>());
  SortByDrawingOrder(list);
  std::vector<int> types;
  for (const auto& inst : list) types.push_back(inst->type);
  EXPECT_EQ(types, (std::vector<int>{kInstAC, kInstLS, kInstSY, kInstTX, kInstCS}));
}

TEST(InstructionCompare, SortByDrawingOrderIsStableWithinARank) {
  // Long enough that a plain introsort no longer falls back to insertion sort; every instruction
  // carries its original position in a field, so reordering within a rank shows.
  const uint8_t kinds[] = {kInstTX, kInstLS, kInstAC, kInstCS, kInstLC, kInstAP, kInstSY,
                           kInstSL, kInstTE, kInstDP, kInstSYD, kInstAC, kInstLS};
  InstructionList list;
  std::vector<std::pair<int, int>> original;  // (rank, position)
  for (int i = 0; i < 200; ++i) {
    // The i / 5 term shifts the walk through the 13 kinds so it does not simply repeat: i = 1
    // picks index 7, and i = 5 picks (35 + 1) % 13 = 10.
    uint8_t kind = kinds[(i * 7 + i / 5) % std::size(kinds)];
    auto inst = InstructionFactory::Create(kind);
    switch (kind) {
      case kInstTX:
      case kInstTE: static_cast<InstTX&>(*inst).textGroup = i; break;
      case kInstLS: static_cast<InstLS&>(*inst).colour = static_cast<int16_t>(i); break;
      case kInstAC: static_cast<InstAC&>(*inst).colour = static_cast<int16_t>(i); break;
      // Positions stay below 200, so they fit the one-byte procedure field without wrapping.
      case kInstCS: static_cast<InstCS&>(*inst).procedure = static_cast<uint8_t>(i); break;
      case kInstLC: static_cast<InstLC&>(*inst).lineStyle = static_cast<int16_t>(i); break;
      case kInstAP: static_cast<InstAP&>(*inst).areaPattern = static_cast<int16_t>(i); break;
      case kInstSY:
      case kInstSYD: static_cast<InstSY&>(*inst).symbol = static_cast<int16_t>(i); break;
      case kInstSL: static_cast<InstSL&>(*inst).colour = static_cast<int16_t>(i); break;
      case kInstDP: static_cast<InstDP&>(*inst).depthAttribute = std::to_string(i); break;
    }
    original.emplace_back(DrawingOrderRank(kind), i);
    list.push_back(std::move(inst));
  }
  // Sorting rearranges the list, so a deep copy is kept whose index is still the original
  // position.
  InstructionList reference = CopyInstructionList(list);
  SortByDrawingOrder(list);

  // Expected: for each rank in turn, that rank's instructions in their original order.
  size_t at = 0;
  for (int rank = 0; rank <= 5; ++rank) {
    for (const auto& [r, position] : original) {
      if (r != rank) continue;
      ASSERT_LT(at, list.size());
      EXPECT_TRUE(list[at]->Equals(reference[position].get())) << "place " << at << " should hold " << position;
      ++at;
    }
  }
  // The walk must use up the whole list; an instruction left over would mean a rank outside 0 to
  // 5.
  EXPECT_EQ(at, list.size());
}

TEST(InstructionCompare, ReverseDegrees) {
  // The results fit rounding first and reversing afterwards: 0.5 becomes 1 and gives 359, while
  // 359.6 becomes 360 and gives 0. Reversing first would turn 0.5 into 359.5, which rounds to 360
  // and so to 0.
  const std::pair<double, int> cases[] = {{0, 0},     {90, 270},   {-90, 90},  {359.6, 0}, {720, 0},
                                          {0.5, 359}, {359.4, 1},  {-0.4, 0},  {180, 180}};
  for (auto [in, out] : cases) EXPECT_EQ(ReverseDegrees(in), out) << in;
  // NaN needs its own answer, since converting it to an integer is undefined.
  EXPECT_EQ(ReverseDegrees(std::nan("")), 0);
}

TEST(InstructionCompare, ProcedureNames) {
  // Trailing digits are optional, as CLRLIN shows, but a shortened name or lower case gives 0.
  // That 0 means no procedure, and its name is empty.
  EXPECT_EQ(ProcedureIdOf("LIGHTS05"), 7);
  EXPECT_EQ(ProcedureIdOf("LIGHT"), 0);
  EXPECT_EQ(ProcedureIdOf("CLRLIN"), 1);
  EXPECT_EQ(ProcedureIdOf("WRECKS02"), 28);
  EXPECT_EQ(ProcedureIdOf("lights05"), 0);
  EXPECT_EQ(ProcedureName(19), "SLCONS");
  EXPECT_EQ(ProcedureName(0), "");
  EXPECT_EQ(ProcedureName(29), "");
}

}  // namespace
}  // namespace Vantir
