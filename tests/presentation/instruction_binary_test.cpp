// Stored form of display instructions and instruction lists: defaults, exact layouts, round trips
// of every kind, unknown names, and damaged or truncated bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/instruction_list.h"
#include "presentation/presentation_library.h"
#include "tests/support/instruction_fixture.h"

namespace Vantir {
namespace {

// Pins the stored bytes of display instructions from both directions: writers are compared with
// hand-built arrays, and readers are fed good, hand-written and damaged bytes. The fixture fills a
// library before a test runs, because colours, symbols, line styles and patterns are indexes in
// memory but names in the stored form, so writing and reading translate through it. EveryKind and
// Write supply the list and bytes that the round-trip, no-library and truncation tests start from.
// A stored list is a run of type id bytes with their bodies and no overall count, so a cut that
// falls exactly between two instructions still reads as a whole list.
class InstructionBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { TestSupport::BuildInstructionLibrary(lib_); }

  int16_t Colour(const char* t) const { return lib_.ColourIndex(t); }
  int16_t Symbol(const char* n) const { return lib_.SymbolIndex(n); }

  // One instruction of every kind with fields away from their defaults and names the library holds.
  InstructionList EveryKind() const {
    // The order matters, because tests pick entries by position: 0 is the TX, 1 the TE, 2 the SY,
    // 4 the SYD and 5 the LS. SYS, DIR and SEC are left out, since their fields are not stored and
    // could not come back.
    InstructionList list;
    auto tx = std::make_unique<InstTX>();
    tx->text = "'Harbour, north'";
    tx->pointSize = 12;
    tx->hJust = 1;
    tx->vJust = 2;
    tx->extraParam = 4;
    tx->fontStyle = 3;
    tx->wrap = 1;
    tx->xOffset = -2;
    tx->yOffset = 5;
    // The halo must be on here, or the halo colour would be neither written nor compared and the
    // round trip would not exercise it.
    tx->halo = 1;
    tx->haloColour = Colour("CHYLW");
    tx->colour = Colour("CHBLK");
    tx->textGroup = 26;
    list.push_back(std::move(tx));

    auto te = std::make_unique<InstTE>();
    te->text = "'clr %4.1lf / %s'";
    // A quoted constant stands between two attribute names, so the test also shows that the quotes
    // are stored as part of the string.
    te->attributes = {"VERCLR", "'m'", "OBJNAM"};
    te->pointSize = 9;
    te->colour = Colour("CHMGD");
    te->textGroup = 11;
    list.push_back(std::move(te));

    auto sy = std::make_unique<InstSY>();
    sy->symbol = Symbol("BRIDGE01");
    list.push_back(std::move(sy));
    auto sya = std::make_unique<InstSYA>();
    sya->symbol = Symbol("RDOCAL02");
    sya->rotationAttribute = "ORIENT";
    list.push_back(std::move(sya));
    auto syd = std::make_unique<InstSYD>();
    syd->symbol = Symbol("LIGHTS11");
    // 135.25 has an exact binary form, so a correct round trip gives back the same value and
    // Equals can hold.
    syd->rotation = 135.25f;
    list.push_back(std::move(syd));
    auto ls = std::make_unique<InstLS>();
    ls->pattern = 2;
    ls->width = 3;
    ls->colour = Colour("TRFCD");
    list.push_back(std::move(ls));
    auto lc = std::make_unique<InstLC>();
    lc->lineStyle = lib_.LinestyleIndex("NAVARE51");
    list.push_back(std::move(lc));
    auto ac = std::make_unique<InstAC>();
    ac->colour = Colour("DEPDW");
    ac->alpha = 64;
    list.push_back(std::move(ac));
    auto ap = std::make_unique<InstAP>();
    ap->areaPattern = lib_.PatternIndex("DIAMOND1");
    list.push_back(std::move(ap));
    auto cs = std::make_unique<InstCS>();
    cs->procedure = 28;
    list.push_back(std::move(cs));
    auto dp = std::make_unique<InstDP>();
    dp->depthAttribute = "DRVAL1";
    list.push_back(std::move(dp));
    auto sl = std::make_unique<InstSL>();
    sl->colour = Colour("CHGRF");
    sl->width = 4;
    sl->cap = 2;
    sl->join = 1;
    list.push_back(std::move(sl));
    return list;
  }

  std::vector<uint8_t> Write(const InstructionList& list) const {
    std::vector<uint8_t> bytes;
    WriteInstructionList(list, bytes, &lib_);
    return bytes;
  }

  PresentationLibrary lib_;
};

TEST_F(InstructionBinaryTest, FactoryMakesEachKindWithItsDefaults) {
  EXPECT_EQ(InstructionFactory::Create(0), nullptr);
  EXPECT_EQ(InstructionFactory::Create(16), nullptr);
  EXPECT_EQ(InstructionFactory::Create(255), nullptr);
  // Ids 1 to 15 are the kinds; 0, 16 and 255 above probe just outside that range and the top of
  // the byte.
  for (int id = 1; id <= 15; ++id) {
    auto inst = InstructionFactory::Create(static_cast<uint8_t>(id));
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(inst, nullptr) << id;
    EXPECT_EQ(inst->type, id);
  }
  auto tx = InstructionFactory::Create(kInstTX);
  const auto& t = static_cast<const InstTX&>(*tx);
  EXPECT_EQ(t.pointSize, 10);
  EXPECT_EQ(t.hJust, 3);
  EXPECT_EQ(t.vJust, 3);
  EXPECT_EQ(t.extraParam, 1);
  EXPECT_EQ(t.halo, 0);
  auto ls = InstructionFactory::Create(kInstLS);
  EXPECT_EQ(static_cast<const InstLS&>(*ls).pattern, 0);
  EXPECT_EQ(static_cast<const InstLS&>(*ls).width, 1);
  EXPECT_EQ(static_cast<const InstLS&>(*ls).colour, 0);
  auto sl = InstructionFactory::Create(kInstSL);
  EXPECT_EQ(static_cast<const InstSL&>(*sl).width, 1);
  EXPECT_EQ(static_cast<const InstSL&>(*sl).cap, 1);
  EXPECT_EQ(static_cast<const InstSL&>(*sl).join, 0);
  // The temporary pointer lives until the end of the full expression, so the object still exists
  // while alpha is read.
  EXPECT_EQ(static_cast<const InstAC&>(*InstructionFactory::Create(kInstAC)).alpha, 255);
}

TEST_F(InstructionBinaryTest, TextBodyLayoutCarriesTheHaloTokenOnlyWithHalo) {
  InstTX tx;
  tx.text = "AB";
  // Both numbers have bytes that differ from one another, so the byte order shows: 0x0102 must be
  // stored as 2, 1 and the text group 0x01020304 as 4, 3, 2, 1.
  tx.pointSize = 0x0102;
  tx.colour = Colour("CHBLK");
  tx.textGroup = 0x01020304;
  std::vector<uint8_t> plain;
  tx.WriteBinary(plain, &lib_);
  // Strings carry a two-byte length, low byte first. The text takes bytes 0 to 3, the point size 4
  // and 5, and the defaults 3, 3, 1 follow at 6 to 8. Four more zero fields lead to the halo byte
  // at 13; then come the colour token and the text group, 25 bytes in all.
  const std::vector<uint8_t> expectPlain = {2, 0, 'A', 'B', 0x02, 0x01, 3, 3, 1, 0, 0, 0, 0, 0,
                                            5, 0, 'C', 'H', 'B', 'L', 'K', 4, 3, 2, 1};
  EXPECT_EQ(plain, expectPlain);

  tx.halo = 1;
  tx.haloColour = Colour("CHYLW");
  std::vector<uint8_t> haloed;
  tx.WriteBinary(haloed, &lib_);
  std::vector<uint8_t> expectHalo = expectPlain;
  expectHalo[13] = 1;  // the halo byte
  const uint8_t haloToken[] = {5, 0, 'C', 'H', 'Y', 'L', 'W'};
  // Position 14 is straight after the halo byte, so the halo token comes before the text colour's
  // own token.
  expectHalo.insert(expectHalo.begin() + 14, std::begin(haloToken), std::end(haloToken));
  EXPECT_EQ(haloed, expectHalo);

  // A halo byte of 0 means no token follows, and the halo colour reads as 0.
  InstTX back;
  // Starts away from 0, so the 0 expected below can come only from the reader resetting the field.
  back.haloColour = 7;
  size_t pos = 0;
  ASSERT_TRUE(back.ReadBinary(plain.data(), plain.size(), pos, &lib_));
  // The position is passed in and moved on by the reader. It must end exactly behind the body,
  // because in a list the next type id is taken from there.
  EXPECT_EQ(pos, plain.size());
  EXPECT_EQ(back.haloColour, 0);
  EXPECT_EQ(back.colour, Colour("CHBLK"));
}

TEST_F(InstructionBinaryTest, EveryKindSurvivesAWriteReadRoundTrip) {
  InstructionList original = EveryKind();
  std::vector<uint8_t> bytes = Write(original);

  InstructionList back;
  back.push_back(std::make_unique<InstCS>());  // reading replaces what the list held
  ASSERT_TRUE(ReadInstructionList(back, bytes.data(), bytes.size(), &lib_));
  ASSERT_EQ(back.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) EXPECT_TRUE(original[i]->Equals(back[i].get())) << "kind " << int(original[i]->type);
  EXPECT_TRUE(InstructionListEquals(original, back));
  EXPECT_EQ(InstructionListHash(original), InstructionListHash(back));
  // Writing the list again catches a stored field that Equals and the hash might both pass over.
  EXPECT_EQ(Write(back), bytes);

  // The fields themselves, not only equality, come back.
  const auto& te = static_cast<const InstTE&>(*back[1]);
  EXPECT_EQ(te.text, "'clr %4.1lf / %s'");
  EXPECT_EQ(te.attributes, (std::vector<std::string>{"VERCLR", "'m'", "OBJNAM"}));
  EXPECT_FLOAT_EQ(static_cast<const InstSYD&>(*back[4]).rotation, 135.25f);
  EXPECT_EQ(static_cast<const InstTX&>(*back[0]).xOffset, -2);
}

TEST_F(InstructionBinaryTest, DrawingTimeKindsHaveEmptyBodiesAndReadBackAsDefaults) {
  InstructionList list;
  auto sys = std::make_unique<InstSYS>();
  // The fields of the three instructions are moved off their defaults to show that nothing but the
  // type id reaches the bytes.
  sys->symbols = {1, 2, 3};
  list.push_back(std::move(sys));
  auto dir = std::make_unique<InstDIR>();
  dir->orientation = 45;
  list.push_back(std::move(dir));
  auto sec = std::make_unique<InstSEC>();
  sec->arcRadius = 20;
  list.push_back(std::move(sec));
  std::vector<uint8_t> bytes = Write(list);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{kInstSYS, kInstDIR, kInstSEC}));

  InstructionList back;
  ASSERT_TRUE(ReadInstructionList(back, bytes.data(), bytes.size(), &lib_));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_TRUE(static_cast<const InstSYS&>(*back[0]).symbols.empty());
  // A fresh instruction from the factory stands for the defaults, so the orientation of 45 set
  // above must be gone.
  EXPECT_TRUE(back[1]->Equals(InstructionFactory::Create(kInstDIR).get()));
  EXPECT_TRUE(back[2]->Equals(InstructionFactory::Create(kInstSEC).get()));
}

TEST_F(InstructionBinaryTest, NamesTheLibraryLacksBecomeMinusOneAndStayThatWay) {
  // Written by hand: names that are not in the library, and empty names.
  std::vector<uint8_t> bytes = {kInstAC, 5, 0, 'X', 'X', 'X', 'X', 'X', 200,  // unknown colour
                                kInstSY, 0, 0,                                 // empty symbol name
                                kInstLC, 3, 0, 'N', 'O', 'P',                  // unknown line style
                                kInstAP, 3, 0, 'N', 'O', 'P'};                 // unknown pattern
  InstructionList list;
  // An unknown name does not fail the read. Its length still tells the reader how far to step, so
  // the alpha of 200 behind XXXXX lands in its field and the next type id is found.
  ASSERT_TRUE(ReadInstructionList(list, bytes.data(), bytes.size(), &lib_));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(static_cast<const InstAC&>(*list[0]).colour, -1);
  EXPECT_EQ(static_cast<const InstAC&>(*list[0]).alpha, 200);
  EXPECT_EQ(static_cast<const InstSY&>(*list[1]).symbol, -1);
  EXPECT_EQ(static_cast<const InstLC&>(*list[2]).lineStyle, -1);
  EXPECT_EQ(static_cast<const InstAP&>(*list[3]).areaPattern, -1);

  // -1 and indexes past the list are written as empty names and read back as -1.
  InstAC ac;
  ac.colour = -1;
  InstSY sy;
  sy.symbol = 999;
  std::vector<uint8_t> out;
  ac.WriteBinary(out, &lib_);
  sy.WriteBinary(out, &lib_);
  // The first two zeros are the length of the empty colour name, 255 is the default alpha, and the
  // last two zeros are the length of the empty symbol name.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 255, 0, 0}));
  size_t pos = 0;
  InstAC acBack;
  ASSERT_TRUE(acBack.ReadBinary(out.data(), out.size(), pos, &lib_));
  EXPECT_EQ(acBack.colour, -1);

  // Without a library every name is unknown.
  std::vector<uint8_t> good = Write(EveryKind());
  InstructionList noLib;
  // Reading succeeds without a library because the lengths are in the bytes themselves; what is
  // lost is the link from a name to an index.
  ASSERT_TRUE(ReadInstructionList(noLib, good.data(), good.size(), nullptr));
  EXPECT_EQ(static_cast<const InstSY&>(*noLib[2]).symbol, -1);
  EXPECT_EQ(static_cast<const InstLS&>(*noLib[5]).colour, -1);
}

TEST_F(InstructionBinaryTest, ReadingStopsAtATypeIdThatIsNotAKind) {
  std::vector<uint8_t> bytes = {kInstAC, 5, 0, 'C', 'H', 'Y', 'L', 'W', 64, 0, kInstCS, 7};
  InstructionList list;
  // The 0 after the AC is no kind. The CS behind it is well formed but is not reached, since
  // nothing in the bytes says where an unknown body would end.
  EXPECT_FALSE(ReadInstructionList(list, bytes.data(), bytes.size(), &lib_));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kInstAC);

  // Zero bytes empty the list; a lone 6 is a symbol sequence with no symbols.
  EXPECT_TRUE(ReadInstructionList(list, nullptr, 0, &lib_));
  // The list still held the AC from the failed read, so this shows that it is emptied, even with a
  // null pointer and length zero.
  EXPECT_TRUE(list.empty());
  const uint8_t six = kInstSYS;
  EXPECT_TRUE(ReadInstructionList(list, &six, 1, &lib_));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kInstSYS);
}

TEST_F(InstructionBinaryTest, TruncatedListsKeepOnlyTheWholeInstructionsBeforeTheCut) {
  InstructionList original = EveryKind();
  std::vector<uint8_t> bytes = Write(original);
  // Where each instruction ends in the stored bytes.
  std::vector<size_t> ends;
  {
    // Rebuilds the stream by hand as type id plus body, noting the size after each instruction.
    std::vector<uint8_t> partial;
    for (const auto& inst : original) {
      partial.push_back(inst->type);
      inst->WriteBinary(partial, &lib_);
      ends.push_back(partial.size());
    }
  }
  for (const std::vector<uint8_t>& cut : TestSupport::TruncatedForms(bytes)) {
    // A heap copy of exactly the cut length, so that any read past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[cut.size() + (cut.empty() ? 1 : 0)]);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!cut.empty()) std::memcpy(exact.get(), cut.data(), cut.size());
    InstructionList list;
    bool whole = ReadInstructionList(list, exact.get(), cut.size(), &lib_);
    // Counts the instructions that end at or before the cut. The TX takes 47 bytes with its type
    // id, so a cut at 46 leaves none, while cuts at 47 and 48 leave one.
    size_t complete = 0;
    while (complete < ends.size() && ends[complete] <= cut.size()) ++complete;
    ASSERT_EQ(list.size(), complete) << "cut at " << cut.size();
    // Success means the cut falls on an instruction boundary: 47 is whole, 48 is not. With no
    // complete instruction, only empty input counts as whole.
    EXPECT_EQ(whole, complete > 0 ? ends[complete - 1] == cut.size() : cut.empty()) << "cut at " << cut.size();
    for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(list[i]->Equals(original[i].get()));
  }
}

TEST_F(InstructionBinaryTest, DamagedCountsAndLengthsAreRefusedWithoutReadingOn) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;  // after the type id
    uint8_t type;
  };
  // A whole TX body: empty text, no halo, empty colour token, text group 0.
  std::vector<uint8_t> textHead = {0, 0, 10, 0, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> teHugeCount = textHead;
  // A TE body begins like a TX body and then has a two-byte attribute count. The count promises
  // far more than the bytes left, so the reader has to fail on the missing data.
  teHugeCount.insert(teHugeCount.end(), {0xFF, 0xFF, 2, 0, 'A'});  // 65535 attributes promised, 3 bytes given
  // The bodies break at different points: 0xFF, 0x7F is a text length of 32767 with two bytes
  // behind it, the SYD stops inside its rotation, and the CS has no body.
  const Case cases[] = {
      {"text length past the end", {0xFF, 0x7F, 'a', 'b'}, kInstTX},
      {"TE attribute count larger than the bytes", teHugeCount, kInstTE},
      {"symbol name past the end", {9, 0, 'L', 'I'}, kInstSY},
      {"SYD rotation cut short", {0, 0, 0x00, 0x00}, kInstSYD},
      {"SYA attribute cut short", {0, 0, 6, 0, 'O', 'R'}, kInstSYA},
      {"LS colour cut short", {0, 1, 5, 0, 'C'}, kInstLS},
      {"SL flags missing", {0, 0, 1}, kInstSL},
      {"CS without its id", {}, kInstCS},
      {"DP length past the end", {4, 0, 'D', 'R'}, kInstDP},
  };
  for (const Case& c : cases) {
    // A good CS goes first, so the test can tell refusing the damaged instruction from throwing
    // away the whole list.
    std::vector<uint8_t> bytes = {kInstCS, 3, c.type};
    bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    InstructionList list;
    EXPECT_FALSE(ReadInstructionList(list, exact.get(), bytes.size(), &lib_)) << c.what;
    ASSERT_EQ(list.size(), 1u) << c.what;  // the CS before the damage stays
    EXPECT_EQ(list[0]->type, kInstCS);
  }
}

}  // namespace
}  // namespace Vantir
