// Sounding digits, contour labels and sounding quality flags against the embedded library.
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;

// Checks how depths and contour values turn into lists of digit symbols, and how sounding
// attributes turn into swept and low-accuracy flags. The formatting calls fill a vector with
// symbol indexes, which Names maps back to symbol names through the process-wide library, so that
// library must be set when it runs. The index table and the safety depth are process-wide too. The
// last test swaps in a small library, and has to bring the full one back before it ends.
std::string Names(const std::vector<int16_t>& symbols) {
  std::string out;
  for (int16_t s : symbols) {
    if (!out.empty()) out += ",";
    out += ProcessPresentationLibrary()->SymbolName(s);
  }
  return out;
}

class SoundingDigitsTest : public CspTest::CspTestBase {};

// The digit before the last in a name is the set, which gives the position, and the last is the
// digit shown. So 12.3 becomes 1 from set 2, 2 from set 1 and 3 from set 5, while 35.7 loses its
// tenths and uses sets 1 and 0. Tenths are cut, not rounded: 0.96 shows 9 and 0.04 shows none.
// They still appear at 30.96 but not at 31.96. A depth of exactly 10 takes SOUNDS and 10.01 takes
// SOUNDG.
TEST_F(SoundingDigitsTest, DepthsPickSetAndDigitsPerRange) {
  struct Case {
    double depth;
    bool swept, low;
    const char* expected;
  } cases[] = {
      {5.4, false, false, "SOUNDS15,SOUNDS54"},
      {5.0, false, false, "SOUNDS15"},
      {0.96, false, false, "SOUNDS10,SOUNDS59"},
      {0.04, false, false, "SOUNDS10"},
      {10.0, false, false, "SOUNDS11,SOUNDS00"},
      {10.01, false, false, "SOUNDG11,SOUNDG00"},
      {12.3, false, false, "SOUNDG21,SOUNDG12,SOUNDG53"},
      {30.96, false, false, "SOUNDG23,SOUNDG10,SOUNDG59"},
      {31.96, false, false, "SOUNDG13,SOUNDG01"},
      {35.7, false, false, "SOUNDG13,SOUNDG05"},
      {123, false, false, "SOUNDG21,SOUNDG12,SOUNDG03"},
      {1234, false, false, "SOUNDG21,SOUNDG12,SOUNDG03,SOUNDG44"},
      {12345.6, false, false, "SOUNDG31,SOUNDG22,SOUNDG13,SOUNDG04,SOUNDG45"},
      {-1.5, false, false, "SOUNDSA1,SOUNDS11,SOUNDS55"},
      {25, true, true, "SOUNDGB1,SOUNDGC2,SOUNDG12,SOUNDG05"},
      {3, true, false, "SOUNDSB1,SOUNDS13"},
      {-0.5, false, true, "SOUNDSC2,SOUNDSA1,SOUNDS10,SOUNDS55"},
  };
  std::vector<int16_t> out;
  for (const Case& c : cases) {
    // The vector is reused without clearing, so the call must replace its contents rather than
    // append.
    FormatSoundingDigits(c.depth, c.swept, c.low, out);
    EXPECT_EQ(Names(out), c.expected) << c.depth;
  }
}

TEST_F(SoundingDigitsTest, SafetyDepthSwitchesSetsAndOddValuesGiveNothing) {
  // Moves the switch between the sets: 25 now takes SOUNDS, where the rows above give SOUNDG at
  // that depth.
  DisplaySettings::Instance().safetyDepth = 30.0;
  std::vector<int16_t> out;
  FormatSoundingDigits(25, false, false, out);
  EXPECT_EQ(Names(out), "SOUNDS12,SOUNDS05");
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    FormatSoundingDigits(bad, false, false, out);
    EXPECT_TRUE(out.empty());
  }
  // Far beyond any chart depth: still five digits, no overflow on the way.
  FormatSoundingDigits(1e300, false, false, out);
  EXPECT_EQ(out.size(), 5u);
}

// A tenths digit shifts the sets: 20 uses sets 2 and 1, 5.5 uses 0 and 6, and 15.5 uses 2, 1 and
// 5. At 99.9 the tenths are dropped without rounding up. Negative values, 100 and above, and NaN
// give an empty list.
TEST_F(SoundingDigitsTest, ContourLabels) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0, "SAFCON00"},          {5.5, "SAFCON05,SAFCON65"}, {20, "SAFCON22,SAFCON10"},
      {15.5, "SAFCON21,SAFCON15,SAFCON55"}, {99.9, "SAFCON29,SAFCON19"}, {100, ""},
      {-0.5, ""},               {150, ""},                  {std::nan(""), ""},
  };
  std::vector<int16_t> out;
  for (const Case& c : cases) {
    FormatContourLabelDigits(c.value, out);
    EXPECT_EQ(Names(out), c.expected) << c.value;
  }
}

TEST_F(SoundingDigitsTest, QualityFlagsFromAttributes) {
  struct Case {
    Attrs attrs;
    bool lowIn, swept, low;
  } cases[] = {
      {{{"TECSOU", "6"}}, false, true, false},
      {{{"TECSOU", "2,6"}}, false, true, false},
      {{{"QUASOU", "1"}, {"STATUS", "18"}}, false, false, true},
      {{{"QUASOU", "1"}}, false, false, false},
      {{{"QUASOU", "4"}}, false, false, true},
      {{{"QUASOU", "1"}}, true, false, true},
      {{}, false, false, false},
  };
  for (const Case& c : cases) {
    CspTest::LoadPoint(c.attrs);
    // Both flags start as the opposite of the expected result, so a flag that the call leaves
    // unwritten fails the check.
    bool swept = !c.swept, low = !c.low;
    SoundingQualityFlags(c.lowIn, &swept, &low);
    EXPECT_EQ(swept, c.swept);
    EXPECT_EQ(low, c.low);
  }
}

// Digit sets that a library does not hold whole give no digits rather than unrelated symbols.
TEST(SoundingDigitSets, IncompleteSetsGiveNoDigits) {
  auto small = std::make_unique<PresentationLibrary>();
  // The order of these calls sets the indexes: SOUNDS00 to SOUNDS09 get 0 to 9, the broken set
  // gets 10 to 19, and the SAFCON symbols get 20 to 25.
  auto add = [&small](const std::string& name) {
    auto s = std::make_unique<Symbol>();
    s->name = name;
    small->symbols.Append(std::move(s));
  };
  for (int d = 0; d <= 9; ++d) add("SOUNDS0" + std::to_string(d));  // whole set
  for (int d = 0; d <= 9; ++d) add("SOUNDS1" + std::to_string(d) + (d == 4 ? "X" : ""));  // a stranger inside
  for (int d = 0; d <= 5; ++d) add("SAFCON0" + std::to_string(d));  // ends early, at the library's end
  SetProcessPresentationLibrary(std::move(small));
  // The table holds indexes into the current library, so it must be built again after the library
  // is replaced.
  InitCspSymbolTable();
  const CspSymbolTable& t = CspSymbols();
  EXPECT_EQ(t.soundingShallow[0], 0);
  EXPECT_EQ(t.soundingShallow[1], -1);
  EXPECT_EQ(t.soundingShallow[2], -1);  // absent
  EXPECT_EQ(t.contourLabel[0], -1);
  // Starts with stale entries, so an empty result shows that the call cleared them.
  std::vector<int16_t> out{1, 2};
  FormatSoundingDigits(5.0, false, false, out);  // needs SOUNDS10
  EXPECT_TRUE(out.empty());
  FormatSoundingDigits(55.0, false, false, out);  // needs SOUNDS10 and SOUNDS00
  EXPECT_TRUE(out.empty());
  FormatContourLabelDigits(3.0, out);
  EXPECT_TRUE(out.empty());

  // The checks above do not end the test when they fail, so this restore is still reached and
  // later tests get the full library.
  SetProcessPresentationLibrary(nullptr);
  CspTest::EnsureEngine();
  EXPECT_GE(CspSymbols().soundingShallow[1], 0);
}

}  // namespace
}  // namespace Vantir
