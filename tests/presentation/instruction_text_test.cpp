// Both text forms of display instructions: the own form of the mark styles and the S-52 form of
// chart data, on hand-made statements and on instruction strings from real S-52 lookup tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "tests/support/instruction_fixture.h"

namespace Vantir {
namespace {

// Feeds instruction strings to the two parsers, the own form and the S-52 form, and checks the
// lists they build. Own and S52 parse into a new list against a library filled before the test;
// Types reduces the list to its kind ids, and As then gives typed access to one entry. A statement
// that cannot be read adds nothing and parsing goes on with the next, so bad input shows as a
// missing entry, not as an error. The forms share keywords but read transparency, text fields and
// quotes differently, which is why some strings go through both.
class InstructionTextTest : public ::testing::Test {
 protected:
  void SetUp() override { TestSupport::BuildInstructionLibrary(lib_); }

  InstructionList Own(std::string_view text) {
    // The parsers append to what they are given, so a new list keeps one call's result apart from
    // the next.
    InstructionList list;
    ParseInstructionText(text, &lib_, list);
    return list;
  }
  InstructionList S52(std::string_view text) {
    InstructionList list;
    ParseS52InstructionText(text, &lib_, list);
    return list;
  }
  static std::vector<int> Types(const InstructionList& list) {
    std::vector<int> t;
    for (const auto& i : list) t.push_back(i->type);
    return t;
  }
  int16_t C(const char* token) const { return lib_.ColourIndex(token); }

  PresentationLibrary lib_;
};

template <typename T>
const T& As(const std::unique_ptr<InstBS>& p) {
  // The cast is unchecked, so the entry's kind has to be known first; the tests compare Types or
  // the list size before they use it.
  return static_cast<const T&>(*p);
}

TEST_F(InstructionTextTest, OwnFormFillAndLine) {
  InstructionList list = Own("AC(CHYLW,64);LS(SOLD,1,CHGRF)");
  ASSERT_EQ(Types(list), (std::vector<int>{kInstAC, kInstLS}));
  EXPECT_EQ(As<InstAC>(list[0]).colour, C("CHYLW"));
  EXPECT_EQ(As<InstAC>(list[0]).alpha, 64);
  // SOLD is pattern 0, DASH 1 and DOTT 2, as the statements in this and a later test show.
  EXPECT_EQ(As<InstLS>(list[1]).pattern, 0);
  EXPECT_EQ(As<InstLS>(list[1]).width, 1);
  EXPECT_EQ(As<InstLS>(list[1]).colour, C("CHGRF"));

  // A space after the semicolon spoils the keyword of the next statement.
  EXPECT_EQ(Types(Own("AC(CHYLW,64); LS(SOLD,1,CHGRF)")), (std::vector<int>{kInstAC}));
  // The parser appends; it does not empty the list first.
  ParseInstructionText("LS(DASH,2,CHMGD)", &lib_, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(As<InstLS>(list[2]).pattern, 1);
}

TEST_F(InstructionTextTest, FillTransparencyDiffersBetweenForms) {
  struct Case {
    const char* text;
    int own, s52;
  };
  // The own form takes the number as the alpha itself and keeps its low eight bits, so 300 becomes
  // 300 - 256 = 44. The S-52 form takes it as steps of a quarter: 1, 2 and 3 give 192, 128 and 64,
  // while 0, 7 and 300 give the opaque 255. Without a number both forms are opaque.
  const Case cases[] = {{"AC(CHYLW,2)", 2, 128}, {"AC(CHYLW,7)", 7, 255}, {"AC(CHYLW,0)", 0, 255},
                        {"AC(CHYLW,1)", 1, 192}, {"AC(CHYLW,3)", 3, 64},  {"AC(CHYLW)", 255, 255},
                        {"AC(CHYLW,300)", 44, 255}};
  for (const Case& c : cases) {
    InstructionList own = Own(c.text), s52 = S52(c.text);
    ASSERT_EQ(own.size(), 1u) << c.text;
    ASSERT_EQ(s52.size(), 1u) << c.text;
    EXPECT_EQ(As<InstAC>(own[0]).alpha, c.own) << c.text;
    EXPECT_EQ(As<InstAC>(s52[0]).alpha, c.s52) << c.text;
  }
  EXPECT_TRUE(Own("AC(CHYLW,1,2)").empty());
  EXPECT_TRUE(S52("AC()").empty());
}

TEST_F(InstructionTextTest, SymbolStatements) {
  // The second argument decides the kind: a number gives SYD, a six-letter word SYA, and no
  // argument a plain SY. The last statement shows that a sign and an exponent still make a number.
  InstructionList list = Own("SY(LIGHTS11,135);SY(LIGHTS11,ORIENT);SY(LIGHTS11);SY(LIGHTS11,-1.5e-3)");
  ASSERT_EQ(Types(list), (std::vector<int>{kInstSYD, kInstSYA, kInstSY, kInstSYD}));
  EXPECT_FLOAT_EQ(As<InstSYD>(list[0]).rotation, 135.0f);
  EXPECT_EQ(As<InstSYA>(list[1]).rotationAttribute, "ORIENT");
  EXPECT_EQ(As<InstSY>(list[2]).symbol, lib_.SymbolIndex("LIGHTS11"));
  EXPECT_FLOAT_EQ(As<InstSYD>(list[3]).rotation, -0.0015f);
  // A seven-letter word, an unknown symbol, or three arguments: nothing.
  EXPECT_TRUE(Own("SY(LIGHTS11,ORIENTS)").empty());
  EXPECT_TRUE(Own("SY(NOSUCH01,135)").empty());
  EXPECT_TRUE(Own("SY(LIGHTS11,1,2)").empty());
  EXPECT_TRUE(Own("SY()").empty());
}

TEST_F(InstructionTextTest, LineFillAndProcedureStatements) {
  // Seven statements give four instructions. The unknown line style, the unknown pattern and the
  // incomplete procedure name drop out without stopping the statements after them, and the extra 9
  // in the AP does no harm.
  InstructionList list = Own("LS(DOTT,1,NOCOLR);LC(DWRTCL05);LC(NOSUCH);AP(TSSJCT02,9);AP(NOSUCH);CS(LIGHTS05);CS(LIGHT)");
  ASSERT_EQ(Types(list), (std::vector<int>{kInstLS, kInstLC, kInstAP, kInstCS}));
  EXPECT_EQ(As<InstLS>(list[0]).pattern, 2);
  EXPECT_EQ(As<InstLS>(list[0]).colour, -1);  // an unknown colour still gives the line
  EXPECT_EQ(As<InstLC>(list[1]).lineStyle, lib_.LinestyleIndex("DWRTCL05"));
  EXPECT_EQ(As<InstAP>(list[2]).areaPattern, lib_.PatternIndex("TSSJCT02"));
  EXPECT_EQ(As<InstCS>(list[3]).procedure, 7);
  EXPECT_EQ(Types(S52("CS(LIGHTS05)")), (std::vector<int>{kInstCS}));
  EXPECT_TRUE(Own("LS(SOLD,1)").empty());
}

TEST_F(InstructionTextTest, OwnFormTextDepthAndStyledLine) {
  // An own-form TX has thirteen pieces. A TE ends with the same twelve fields after its format,
  // and whatever stands between belongs to the attributes: the sixteen pieces here leave 16 - 1 -
  // 12 = 3.
  InstructionList list = Own(
      "TX('Pier 3',12,1,2,4,1,1,-2,3,1,CHYLW,CHBLK,26);"
      "TE('%s %4.1lf',OBJNAM,'x',VERCLR,9,2,1,1,0,0,0,0,0,CHRED,CHMGD,11);"
      "DP(DRVAL1);SL(3,CHGRF,BUTT,BEVEL);SL(2,CHGRF,ROUND,MITER)");
  ASSERT_EQ(Types(list), (std::vector<int>{kInstTX, kInstTE, kInstDP, kInstSL, kInstSL}));
  const auto& tx = As<InstTX>(list[0]);
  EXPECT_EQ(tx.text, "'Pier 3'");
  EXPECT_EQ(tx.pointSize, 12);
  EXPECT_EQ(tx.hJust, 1);
  EXPECT_EQ(tx.vJust, 2);
  EXPECT_EQ(tx.extraParam, 4);
  EXPECT_EQ(tx.fontStyle, 1);
  EXPECT_EQ(tx.wrap, 1);
  EXPECT_EQ(tx.xOffset, -2);
  EXPECT_EQ(tx.yOffset, 3);
  EXPECT_EQ(tx.halo, 1);
  EXPECT_EQ(tx.haloColour, C("CHYLW"));
  EXPECT_EQ(tx.colour, C("CHBLK"));
  EXPECT_EQ(tx.textGroup, 26);
  const auto& te = As<InstTE>(list[1]);
  EXPECT_EQ(te.text, "'%s %4.1lf'");
  // The own form keeps the quotes of 'x', which tell a constant from an attribute name.
  EXPECT_EQ(te.attributes, (std::vector<std::string>{"OBJNAM", "'x'", "VERCLR"}));
  EXPECT_EQ(te.pointSize, 9);
  EXPECT_EQ(te.halo, 0);
  EXPECT_EQ(te.haloColour, 0);  // no halo: the halo token is not read
  EXPECT_EQ(te.colour, C("CHMGD"));
  EXPECT_EQ(te.textGroup, 11);
  EXPECT_EQ(As<InstDP>(list[2]).depthAttribute, "DRVAL1");
  EXPECT_EQ(As<InstSL>(list[3]).width, 3);
  // BUTT is cap 1 and ROUND 0; BEVEL is join 2 and MITER 1.
  EXPECT_EQ(As<InstSL>(list[3]).cap, 1);
  EXPECT_EQ(As<InstSL>(list[3]).join, 2);
  EXPECT_EQ(As<InstSL>(list[4]).cap, 0);
  EXPECT_EQ(As<InstSL>(list[4]).join, 1);
  // Twelve or fourteen pieces are not a TX; thirteen are not a TE; DP and SL are not S-52 keywords.
  EXPECT_TRUE(Own("TX(A,1,2,3,4,5,6,7,8,9,CHBLK,11)").empty());
  // Thirteen pieces would leave a TE its format and twelve fields but no attribute.
  EXPECT_TRUE(Own("TE(A,1,2,3,4,5,6,7,8,9,X,CHBLK,11)").empty());
  EXPECT_TRUE(S52("DP(DRVAL1);SL(3,CHGRF,BUTT,BEVEL)").empty());
}

TEST_F(InstructionTextTest, S52TextRejoinsAQuotedStringWithACommaAndReadsChars) {
  // Splitting at commas breaks the quoted text in two and gives ten pieces instead of nine. Since
  // the first piece opens a quote and the second closes it, the two are joined again.
  const char* statement = "TX('Pier 3 , north',1,2,3,'16112',-1,2,CHBLK,21)";
  InstructionList list = S52(statement);
  ASSERT_EQ(list.size(), 1u);
  const auto& tx = As<InstTX>(list[0]);
  // The blanks around the comma are gone, because the trimmed pieces are joined with a bare comma.
  EXPECT_EQ(tx.text, "'Pier 3,north'");
  EXPECT_EQ(tx.hJust, 1);
  EXPECT_EQ(tx.vJust, 2);
  // The third number after the text controls wrapping: 3 turns it on, and the 2 in the next test
  // leaves it off.
  EXPECT_EQ(tx.wrap, 1);
  EXPECT_EQ(tx.fontStyle, 1);
  // '16112' is read by position: the last two digits are the size, 12, and the 6 in second place
  // gives font style 1, where a 5 gives 0.
  EXPECT_EQ(tx.pointSize, 12);
  EXPECT_EQ(tx.xOffset, -1);
  EXPECT_EQ(tx.yOffset, 2);
  EXPECT_EQ(tx.colour, C("CHBLK"));
  EXPECT_EQ(tx.textGroup, 21);
  EXPECT_EQ(tx.halo, 0);
  // The S-52 statement has no piece for the halo or this parameter, so both keep their defaults.
  EXPECT_EQ(tx.extraParam, 1);
  EXPECT_TRUE(Own(statement).empty());  // ten pieces are no own-form TX
  // A ten-piece TX whose first piece is not quoted, or whose run is not closed, adds nothing.
  EXPECT_TRUE(S52("TX(Pier,north,1,2,3,'16112',-1,2,CHBLK,21)").empty());
  EXPECT_TRUE(S52("TX('Pier,north,1,2,3,'16112',-1,2,CHBLK,21)").empty());
  // Only eight pieces: the text group is missing, and nothing is filled in for it.
  EXPECT_TRUE(S52("TX('a',1,2,3,'15110',0,0,CHBLK)").empty());
}

TEST_F(InstructionTextTest, S52LightDescriptionAndOutOfRangeJustification) {
  InstructionList list = S52("TX('LITDSN',3,2,2,'15110',2,0,CHBLK,23);TX(OBJNAM,7,0,3,'151',0,0,CHBLK,26)");
  // Both statements count, although the second has unusable justifications and a short character
  // string; such fields fall back one by one and do not cost the whole statement.
  ASSERT_EQ(list.size(), 2u);
  const auto& lit = As<InstTX>(list[0]);
  EXPECT_EQ(lit.text, "'LITDSN'");
  EXPECT_EQ(lit.hJust, 3);
  EXPECT_EQ(lit.vJust, 2);
  EXPECT_EQ(lit.wrap, 0);
  EXPECT_EQ(lit.fontStyle, 0);
  EXPECT_EQ(lit.pointSize, 10);
  EXPECT_EQ(lit.xOffset, 2);
  EXPECT_EQ(lit.yOffset, 0);
  EXPECT_EQ(lit.textGroup, 23);
  const auto& odd = As<InstTX>(list[1]);
  EXPECT_EQ(odd.hJust, 3);  // 7 and 0 are no justification: the defaults stay
  EXPECT_EQ(odd.vJust, 3);
  EXPECT_EQ(odd.pointSize, 10);  // CHARS of three characters: size 10, regular
  // The 3 behind the two bad justifications is still read.
  EXPECT_EQ(odd.wrap, 1);
}

TEST_F(InstructionTextTest, S52FormattedTextJoinsQuotedRuns) {
  InstructionList list = S52(
      "TE('%s, %s','OBJNAM,INFORM',3,1,2,'15110',1,-1,CHBLK,21);"
      "TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21);"
      "TE('depth %4.1lf',DRVAL1,'m',1,2,3,'26112',0,1,CHGRF,27)");
  ASSERT_EQ(list.size(), 3u);
  const auto& joined = As<InstTE>(list[0]);
  EXPECT_EQ(joined.text, "'%s,%s'");
  // The quoted run becomes one attribute with the comma inside it; it is not split into two names.
  EXPECT_EQ(joined.attributes, (std::vector<std::string>{"OBJNAM,INFORM"}));
  EXPECT_EQ(joined.hJust, 3);
  EXPECT_EQ(joined.vJust, 1);
  EXPECT_EQ(joined.yOffset, -1);
  EXPECT_EQ(joined.textGroup, 21);
  EXPECT_EQ(As<InstTE>(list[1]).attributes, (std::vector<std::string>{"OBJNAM"}));
  const auto& two = As<InstTE>(list[2]);
  // The quotes come off the constant 'm' here, unlike in the own form.
  EXPECT_EQ(two.attributes, (std::vector<std::string>{"DRVAL1", "m"}));
  EXPECT_EQ(two.wrap, 1);
  EXPECT_EQ(two.fontStyle, 1);
  EXPECT_EQ(two.pointSize, 12);
  EXPECT_EQ(two.colour, C("CHGRF"));
  // An unclosed run swallows every piece before the eight fields; when that leaves fewer than ten
  // pieces the statement adds nothing.
  InstructionList open = S52("TE('%s','OBJNAM,INFORM,X,3,1,2,'15110',1,-1,CHBLK,21)");
  // Twelve pieces come in. The run opened at 'OBJNAM takes INFORM and X with it and stops before
  // the last eight, so three pieces become one and ten remain, just enough for a TE.
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(As<InstTE>(open[0]).text, "'%s'");
  EXPECT_EQ(As<InstTE>(open[0]).attributes, (std::vector<std::string>{"OBJNAM,INFORM,X"}));
  EXPECT_EQ(As<InstTE>(open[0]).hJust, 3);
  // Here the format itself is left open and swallows both names: eleven pieces shrink to nine, one
  // too few.
  EXPECT_TRUE(S52("TE('%s %s,OBJNAM,INFORM,3,1,2,'15110',1,-1,CHBLK,21)").empty());
  // Nine pieces are too few for a TE.
  EXPECT_TRUE(S52("TE('%s',3,1,2,'15110',1,-1,CHBLK,21)").empty());
}

TEST_F(InstructionTextTest, RealLookupTableStrings) {
  // Instruction strings as they stand in the S-52 lookup tables.
  struct Case {
    const char* text;
    std::vector<int> types;
  };
  // The first string ends in a semicolon, which must not add an entry. The expected kinds are
  // listed in statement order, so one that is dropped or misread shows up.
  const Case cases[] = {
      {"AC(ADINF,3);TX(OBJNAM,1,2,3,'15110',0,0,CHBLK,50);LS(SOLD,2,NINFO);LS(SOLD,1,CHBLK);",
       {kInstAC, kInstTX, kInstLS, kInstLS}},
      {"LS(DASH,1,TRFCD);SY(RDOCAL02,ORIENT);TE('%s','OBJNAM',3,1,2,'15110',1,-1,CHBLK,21);"
       "TE('ch %s','COMCHA',3,1,2,'15110',1,1,CHBLK,11)",
       {kInstLS, kInstSYA, kInstTE, kInstTE}},
      {"LS(SOLD,5,CHGRD);SY(BRIDGE01);TE('clr cl %4.1lf','VERCCL',3,1,2,'15110',1,0,CHBLK,11);"
       "TE('clr op %4.1lf','VERCOP',3,1,2,'15110',1,1,CHBLK,11)",
       {kInstLS, kInstSY, kInstTE, kInstTE}},
      {"AP(TSSJCT02);SY(CTNARE51);TX(INFORM,1,1,2,'15110',0,-2,CHBLK,24);CS(RESTRN01)",
       {kInstAP, kInstSY, kInstTX, kInstCS}},
      {"AC(CHBRN);TX(OBJNAM,1,2,3,'16120',0,0,CHBLK,26);LS(SOLD,1,LANDF)", {kInstAC, kInstTX, kInstLS}},
      {"LC(DWRTCL05);TE('%03.0lf deg','ORIENT',3,1,2,'15110',1,-1,CHBLK,11)", {kInstLC, kInstTE}},
      {"AC(DEPDW);LS(SOLD,1,CHGRD);TX('10',2,2,3,'15110',3,2,CHBLK,30)", {kInstAC, kInstLS, kInstTX}},
      {"AC(CHBRN);LS(SOLD,4,CSTLN);TE('Prod %s','OBJNAM',3,1,2,'15110',1,-1,CHBLK,21)", {kInstAC, kInstLS, kInstTE}},
  };
  for (const Case& c : cases) EXPECT_EQ(Types(S52(c.text)), c.types) << c.text;

  InstructionList a = S52(cases[0].text);
  // ADINF has transparency 3, which the S-52 form turns into an alpha of 64.
  EXPECT_EQ(As<InstAC>(a[0]).alpha, 64);
  // An attribute name stays without quotes, while a literal keeps them, as 'LITDSN' does above;
  // this tells the two apart in the text field.
  EXPECT_EQ(As<InstTX>(a[1]).text, "OBJNAM");
  EXPECT_EQ(As<InstTX>(a[1]).textGroup, 50);
  EXPECT_EQ(As<InstLS>(a[2]).colour, C("NINFO"));
  EXPECT_EQ(As<InstLS>(a[2]).width, 2);

  InstructionList b = S52(cases[1].text);
  EXPECT_EQ(As<InstSYA>(b[1]).symbol, lib_.SymbolIndex("RDOCAL02"));
  EXPECT_EQ(As<InstTE>(b[3]).text, "'ch %s'");
  EXPECT_EQ(As<InstTE>(b[3]).attributes, (std::vector<std::string>{"COMCHA"}));
  EXPECT_EQ(As<InstTE>(b[3]).yOffset, 1);

  InstructionList e = S52(cases[4].text);
  EXPECT_EQ(As<InstTX>(e[1]).wrap, 1);
  EXPECT_EQ(As<InstTX>(e[1]).fontStyle, 1);
  // The size comes from the last two digits of '16120'.
  EXPECT_EQ(As<InstTX>(e[1]).pointSize, 20);
}

TEST_F(InstructionTextTest, EmptyAndSeparatorOnlyTextsAddNothing) {
  // The samples cover missing and unclosed brackets, an empty keyword, an unknown one and a known
  // one in lower case, since keywords are matched by case.
  for (const char* text : {"", ";", ";;;", "AC", "AC(", "()", "XX(CHBLK)", "ac(CHBLK)"}) {
    EXPECT_TRUE(Own(text).empty()) << text;
    EXPECT_TRUE(S52(text).empty()) << text;
  }
}

TEST_F(InstructionTextTest, ArbitraryBytesNeverUpsetTheParsers) {
  // A fixed seed gives the same byte strings on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::string alphabet = "TXESYLCAPDS(),;' 0123456789-+.eCHBLKLIGHTS11\t";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t n = rng() % 80;
    // Odd rounds draw from letters and signs of real statements, so the input gets past the
    // keyword check more often; even rounds use arbitrary bytes, zero and values above 127
    // included.
    for (size_t i = 0; i < n; ++i) text.push_back(round % 2 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng()));
    InstructionList list;
    ParseInstructionText(text, &lib_, list);
    ParseS52InstructionText(text, &lib_, list);
    // A null library is accepted input too. Nothing is compared in this test: returning from the
    // three calls is what it asks for, which tells most when run with memory checking on.
    ParseS52InstructionText(text, nullptr, list);
  }
}

TEST(IsNumberText, Cases) {
  // A sign may stand at the start or right after the e, and a lone sign counts as a number, but a
  // lone point does not. An exponent needs digits on both sides and takes no point, and a trailing
  // blank spoils the text.
  const std::pair<const char*, bool> cases[] = {
      {"135", true},  {"-1.5e-3", true}, {"-", true},    {"+", true},     {"1E+5", true}, {".5", true},
      {"1e", false},  {"e5", false},     {"1.2.3", false}, {".", false},  {"ORIENT", false},
      {"", false},    {"1e5.0", false},  {"1-2", false}, {"1e5e2", false}, {"12 ", false}};
  for (auto [text, want] : cases) EXPECT_EQ(IsNumberText(text), want) << text;
}

}  // namespace
}  // namespace Vantir
