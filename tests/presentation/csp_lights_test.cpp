// Lights: flares, sectors, direction lines and texts, and the light description.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "presentation/csp_drawer.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;
using CspTest::Describe;

// Tests what a light feature turns into: flares, sector arcs, direction lines and texts from
// ApplyLights, and the description string from FormatLightDescription. Both read the current
// point, so each case loads its attributes first. Other lights at the same position come in as
// extra data holding pairs of sector limits, where 1.7e308 stands for a missing limit. The last
// test runs both under a decimal-comma locale and expects unchanged text.
std::vector<uint8_t> OtherLights(std::vector<std::pair<double, double>> pairs) {
  ExtraPairList e;
  e.pairs = std::move(pairs);
  return CspTest::ExtraBytes(e);
}

class LightsTest : public CspTest::CspTestBase {};

// The numbers are vertical justification and the x and y offsets. This placement goes with sector
// limits that coincide, the next with ordinary flares, and the third with a light that has to
// share its position.
constexpr const char* kT1 = "TX('LITDSN',3,0,0,CHBLK,DEPMD)";
constexpr const char* kT2 = "TX('LITDSN',2,2,0,CHBLK,DEPMD)";
constexpr const char* kT3 = "TX('LITDSN',1,2,-1,CHBLK,DEPMD)";

TEST_F(LightsTest, LightProcedureOutputs) {
  // Copied into strings so that the table can join them to literals with +.
  const std::string t1 = kT1, t2 = kT2, t3 = kT3;
  struct Case {
    const char* name;
    Attrs attrs;
    // A white flare turns from 135 to 45 when a sectorless light shares its position, while a red
    // one stays at 135. For sectors, the arc radius is 25 instead of 20 if another pair encloses
    // this one: 300 to 30 runs to 390 and so encloses 350 to 370.
    std::vector<std::pair<double, double>> others;  // empty: no extra
    // An end below its start gets 360 added, so 350 to 10 becomes 350 to 370, and -30 to 30
    // becomes 330 to 390. The range is 9 unless VALNMR gives one.
    std::string expected;
  } cases[] = {
      {"white alone", {{"COLOUR", "1"}}, {}, "SYD(LIGHTS13,135);" + t2},
      {"white with a sectorless light", {{"COLOUR", "1"}}, {{1.7e308, 1.7e308}}, "SYD(LIGHTS13,45);" + t3},
      {"red with a sectorless light", {{"COLOUR", "3"}}, {{1.7e308, 1.7e308}}, "SYD(LIGHTS11,135);" + t2},
      {"white and red", {{"COLOUR", "1,3"}}, {}, "SYD(LIGHTS11,135);" + t2},
      {"green", {{"COLOUR", "4"}}, {}, "SYD(LIGHTS12,135);" + t2},
      {"no colour", {}, {}, "SYD(LITDEF11,135);" + t2},
      {"coinciding limits", {{"COLOUR", "4"}, {"SECTR1", "0"}, {"SECTR2", "360"}}, {}, "SYD(LIGHTS12,135);" + t1},
      {"sector through north", {{"COLOUR", "3"}, {"SECTR1", "350"}, {"SECTR2", "10"}}, {}, "SEC(9,350,370,20,LITRD)"},
      {"negative limit", {{"COLOUR", "4"}, {"SECTR1", "-30"}, {"SECTR2", "30"}, {"VALNMR", "12"}}, {},
       "SEC(12,330,390,20,LITGN)"},
      {"sector inside a wider one", {{"COLOUR", "1"}, {"SECTR1", "90"}, {"SECTR2", "120"}}, {{80, 200}},
       "SEC(9,90,120,25,LITYW)"},
      {"sector around a narrower one", {{"COLOUR", "1"}, {"SECTR1", "90"}, {"SECTR2", "120"}}, {{100, 110}},
       "SEC(9,90,120,20,LITYW)"},
      {"wider pair wrapping north", {{"COLOUR", "1"}, {"SECTR1", "350"}, {"SECTR2", "10"}}, {{300, 30}},
       "SEC(9,350,370,25,LITYW)"},
      {"red sector hidden by visibility", {{"COLOUR", "3"}, {"LITVIS", "7"}, {"SECTR1", "10"}, {"SECTR2", "20"}},
       {}, "SEC(9,10,20,20,CHBLK)"},
      {"sector without colour", {{"SECTR1", "10"}, {"SECTR2", "20"}}, {}, "SEC(9,10,20,20,CHMGD)"},
      {"one limit only", {{"COLOUR", "1"}, {"SECTR1", "10"}, {"SECTR2", ""}}, {}, "SYD(LIGHTS13,135);" + t2},
      {"directional", {{"COLOUR", "1"}, {"CATLIT", "1"}, {"ORIENT", "45"}}, {},
       "DIR(9,45);SYA(LIGHTS13,ORIENT);TE('%03.0lf deg',3,3,1,CHBLK,DEPMD);" + t2},
      {"directional among others", {{"COLOUR", "1"}, {"CATLIT", "16"}, {"ORIENT", "45"}}, {{1.7e308, 5}},
       "DIR(9,45);SYA(LIGHTS13,ORIENT);TE('%03.0lf deg',3,3,1,CHBLK,DEPMD);" + t3},
      {"directional without orientation", {{"COLOUR", "1"}, {"CATLIT", "1"}}, {}, "SY(QUESMRK1);" + t2},
      {"floodlight", {{"COLOUR", "1"}, {"CATLIT", "8"}, {"SECTR1", "1"}, {"SECTR2", "2"}}, {}, "SY(LIGHTS82)"},
      {"spotlight", {{"CATLIT", "11"}}, {}, "SY(LIGHTS82)"},
      {"strip light", {{"CATLIT", "9"}}, {}, "SY(LIGHTS81)"},
  };
  for (const Case& c : cases) {
    // No pairs means no extra data at all, not extra data with an empty list.
    CspTest::LoadPoint(c.attrs, c.others.empty() ? std::vector<uint8_t>{} : OtherLights(c.others));
    CspDrawer drawer;
    InstructionList out;
    drawer.ApplyLights(out);
    EXPECT_EQ(Describe(out), c.expected) << c.name;
  }
}

TEST_F(LightsTest, LightTextMakers) {
  auto tx = MakeLightTX("'LITDSN'", 2, 2, 0, "DEPMD", "CHBLK");
  ASSERT_TRUE(tx);
  // Describe does not print these fields, so they are checked on the instruction.
  EXPECT_EQ(tx->pointSize, 10);
  EXPECT_EQ(tx->hJust, 3);
  EXPECT_EQ(tx->textGroup, 23);
  EXPECT_EQ(tx->wrap, 0);
  EXPECT_EQ(tx->halo, 1);
  EXPECT_EQ(MakeLightTX("x", 1, 0, 0, "", "CHBLK")->halo, 0);
  // An unknown halo colour only drops the halo, whereas an unknown text colour, as in the next
  // check, gives no instruction at all.
  EXPECT_EQ(MakeLightTX("x", 1, 0, 0, "NOSUCH", "CHBLK")->halo, 0);
  EXPECT_EQ(MakeLightTX("x", 1, 0, 0, "DEPMD", "NOSUCH"), nullptr);
  auto te = MakeLightTE("'%03.0lf deg'", {"ORIENT"}, "DEPMD", "CHBLK");
  ASSERT_TRUE(te);
  EXPECT_EQ(te->wrap, 1);
  EXPECT_EQ(te->attributes, std::vector<std::string>{"ORIENT"});
  EXPECT_EQ(MakeLightTE("x", {}, "", "NOSUCH"), nullptr);
}

TEST_F(LightsTest, Descriptions) {
  const Attrs full = {{"LITCHR", "2"}, {"SIGGRP", "(3)"}, {"COLOUR", "3"},
                      {"SIGPER", "10"}, {"HEIGHT", "15"},  {"VALNMR", "12"}};
  // Works on a copy, so each case adds its attributes to the same full light.
  auto with = [&full](Attrs more) {
    Attrs a = full;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  struct Case {
    Attrs attrs;
    // Two-part characters share out the groups: (2)(1) on 14 gives Fl(2)+LFl(1), and an empty
    // group prints nothing. Elsewhere a third group is dropped. Height 12.25 must give 12.3, where
    // printf's half-to-even rounding would give 12.2, and 1e12 stops at the int32 maximum.
    const char* expected;
  } cases[] = {
      {full, "Fl(3)R 10s15m12M"},
      {with({{"CATLIT", "1"}}), "Dir Fl(3)R 10s15m12M"},
      {with({{"CATLIT", "6"}}), "Aero Fl(3)R 10s15m12M"},
      {with({{"STATUS", "11"}}), "Fl(3)R 10s15m12M (exting)"},
      {with({{"STATUS", "2/8"}}), "Fl(3)R 10s15m12M (occas) (priv)"},
      {{{"LITCHR", "2"}, {"SIGPER", "2.5"}}, "Fl 2.5s"},
      {{{"LITCHR", "14"}}, "Fl+LFl"},
      {{{"LITCHR", "14"}, {"SIGGRP", "(2)(1)"}}, "Fl(2)+LFl(1)"},
      {{{"LITCHR", "14"}, {"SIGGRP", "(2)()"}}, "Fl(2)+LFl"},
      {{{"LITCHR", "25"}, {"SIGGRP", "()(1)"}}, "Q+LFl(1)"},
      {{{"LITCHR", "2"}, {"SIGGRP", "()"}}, "Fl"},
      {{{"LITCHR", "2"}, {"SIGGRP", "(2)(1)(3)"}}, "Fl(2)(1)"},
      {{{"LITCHR", "2"}, {"SIGGRP", "(2+1)x"}}, "Fl(2+1)"},
      {{{"LITCHR", "99"}, {"SIGGRP", "(4)"}}, "(4)"},
      {{{"COLOUR", "1,3,4,6,11"}}, "WRGY"},
      {{{"COLOUR", "6/1"}}, "YW"},
      {{{"VALNMR", "0"}}, ""},
      {{{"HEIGHT", "12.25"}}, "12.3m"},
      {{{"HEIGHT", "1e12"}}, "2147483647m"},
      {{{"VALNMR", "7"}, {"STATUS", "7"}}, "7M (temp)"},
  };
  // Reused across the cases, so the formatter has to replace old content; the case expecting an
  // empty text would show a leftover.
  std::string text;
  for (const Case& c : cases) {
    CspTest::LoadPoint(c.attrs);
    FormatLightDescription(&text);
    EXPECT_EQ(text, c.expected);
  }
}

// Switches LC_NUMERIC to a locale with a decimal comma; when none is installed, builds one into a
// temporary folder with localedef. False when neither works.
bool UseDecimalCommaLocale() {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  const std::string dir = (std::filesystem::temp_directory_path() / "csp_test_locales").string();
  std::filesystem::create_directories(dir);
  // The output name is a path, so localedef writes the locale into this folder and not into the
  // system's store, which could need more rights.
  const std::string command = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// The description is chart text: a locale with a decimal comma must not change it.
TEST_F(LightsTest, DescriptionIgnoresProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string the pointer refers to.
  const std::string saved = previous ? previous : "C";
  if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be made";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  // The comma in the height is deliberate: reading must stop there and give 12m, while a reader
  // that followed the locale would see 12.5.
  CspTest::LoadPoint({{"SIGPER", "2.5"}, {"HEIGHT", "12,5"}, {"SECTR1", "10.5"}, {"SECTR2", "20"}, {"COLOUR", "1"}});
  std::string text;
  FormatLightDescription(&text);
  CspDrawer drawer;
  InstructionList out;
  drawer.ApplyLights(out);
  // Restored before the checks, because Describe formats with %g and would otherwise print 10,5,
  // and so that later tests don't inherit the locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(probe, "2,5");  // the locale really was active
  EXPECT_EQ(text, "W 2.5s12m");
  EXPECT_EQ(Describe(out), "SEC(9,10.5,20,20,LITYW)");
}

}  // namespace
}  // namespace Vantir
