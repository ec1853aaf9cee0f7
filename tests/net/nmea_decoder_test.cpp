// NMEA AIS and GPS decoding: sentence checks, fragment assembly, field units, text clean-up, and the
// shared corpus of real sentences against their expected decodes.
#include "net/nmea_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/nmea_writer.h"

namespace Vantir {
namespace {

using TestSupport::AisBitWriter;
using TestSupport::AisSentence;
using TestSupport::AisSentences;
using TestSupport::GpsSentence;

// The result says which record of the context was filled, if any. The context also keeps a first
// fragment between calls, so with a shared context the order of the calls matters.
int Parse(AisDecodeContext& c, const std::string& s) { return ParseAisSentence(c, int(s.size()), s.c_str()); }

TEST(NmeaAisSentence, ChecksumLengthAndFrameChecks) {
  TestSupport::PositionFields f;
  f.mmsi = 412345678;
  const std::string good = AisSentences(TestSupport::PositionMessage(f))[0];
  AisDecodeContext c;
  EXPECT_EQ(Parse(c, good), kAisPosition);
  EXPECT_EQ(c.position.other, 1);
  EXPECT_EQ(c.position.mmsi, 412345678);

  std::string badSum = good;
  const size_t star = badSum.find('*');
  badSum[star + 2] = badSum[star + 2] == '0' ? '1' : '0';
  EXPECT_EQ(Parse(c, badSum), kAisNone);

  const std::string vdo = AisSentences(TestSupport::PositionMessage(f), 0, 1, "AIVDO")[0];
  ASSERT_EQ(Parse(c, vdo), kAisPosition);
  // The field tells the two sentence kinds apart: 1 for AIVDM above, 0 for AIVDO.
  EXPECT_EQ(c.position.other, 0);

  // The 85-character line is one over the longest accepted length. The second argument of
  // AisSentence is the number of fill bits, for which 5 is the highest accepted.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"18 characters", std::string("!AIVDM,1,1,,A,1,0*") + "00"},
      {"85 characters", good.substr(0, good.size() - 2) + std::string(85 - (good.size() - 2), 'x')},
      {"not VDM", "!AIVDX" + good.substr(6)},
      {"three fragments", "!AIVDM,3" + good.substr(8)},
      {"fragment number above count", "!AIVDM,1,2" + good.substr(10)},
      {"two-digit sequence id", AisSentence("1", 0, 1, 1, 12)},
      {"payload character out of range", AisSentence("1X", 0)},
      {"fill bits above 5", AisSentence("15", 6)},
  };
  for (const Case& k : cases) EXPECT_EQ(Parse(c, k.text), kAisNone) << k.what;
  EXPECT_EQ(ParseAisSentence(c, 30, nullptr), kAisNone);
}

TEST(NmeaAisSentence, PositionUnitsAndNotAvailableValues) {
  TestSupport::PositionFields f;
  f.type = 3;
  f.mmsi = 1;
  f.navStatus = 5;
  f.rot = -127;
  f.sogTenths = 1023;
  f.accuracy = 1;
  // Angles go in as ten-thousandths of a minute, 600000 to a degree, and come out in millionths of
  // a degree: 181 * 600000 gives 181000000.
  f.lonE4Min = 181 * 600000;  // not-available longitude
  f.latE4Min = -(31 * 600000 + 10 * 10000 + 5000);  // 31 deg 10.5 min S
  f.cogTenths = 3600;
  f.heading = 511;
  f.second = 33;
  AisDecodeContext c;
  ASSERT_EQ(Parse(c, AisSentences(TestSupport::PositionMessage(f))[0]), kAisPosition);
  EXPECT_EQ(c.position.navStatus, 5);
  // The not-available speed is converted like any other rather than zeroed: 1023 tenths of a knot
  // * 926 / 18 = 52627.7, rounded to 52628 mm/s. Course and heading likewise keep 360.0 and 511
  // degrees, in hundredths.
  EXPECT_EQ(c.position.sog, 52628);
  EXPECT_EQ(c.position.lon, 181000000);
  EXPECT_EQ(c.position.lat, -31175000);
  EXPECT_EQ(c.position.cog, 36000);
  EXPECT_EQ(c.position.hdg, 51100);
  EXPECT_EQ(c.position.second, 33);
  EXPECT_EQ(c.position.accuracy, 1);
  EXPECT_EQ(c.position.rot, -1200);  // 127^2 / 22.401289 * 100 / 60 = 1200.0
  // -128 is the AIS value for no turn information and must read as 0, not as the square of 128
  // scaled.
  f.rot = -128;
  ASSERT_EQ(Parse(c, AisSentences(TestSupport::PositionMessage(f))[0]), kAisPosition);
  EXPECT_EQ(c.position.rot, 0);

  // A position report with a wrong bit count is refused.
  AisBitWriter longer = TestSupport::PositionMessage(f);
  // One payload character more, 174 bits instead of 168, with the rest of the message unchanged.
  longer.Put(0, 6);
  EXPECT_EQ(Parse(c, AisSentences(longer)[0]), kAisNone);
}

TEST(NmeaAisSentence, TwoFragmentStaticVoyage) {
  TestSupport::StaticFields s;
  s.mmsi = 413000001;
  s.imo = 9134270;
  s.callSign = "BPAB";
  s.name = "HAI  YANG  1";
  s.destination = "SHANGHAI";
  s.shipType = 70;
  // Metres in, tenths of a metre out: length 100 + 20 gives 1200, width 5 + 15 gives 200, left is
  // the port distance and trail the stern distance. Draught goes from tenths of a metre to
  // millimetres, 85 to 8500.
  s.toBow = 100, s.toStern = 20, s.toPort = 5, s.toStarboard = 15;
  s.draughtTenths = 85;
  s.month = 12, s.day = 24, s.hour = 8, s.minute = 30;
  const AisBitWriter msg = TestSupport::StaticVoyageMessage(s);
  ASSERT_EQ(msg.BitCount(), 424);
  const auto parts = AisSentences(msg, 336, 3);
  AisDecodeContext c;

  // The first fragment alone already gives a decode. The destination starts at bit 302 and is cut
  // off at 336, so it stays empty, and dte, at bit 422, holds 1 until the second fragment brings
  // the real bit. Draught ends before bit 302 and is complete.
  ASSERT_EQ(Parse(c, parts[0]), kAisStaticFirst);
  EXPECT_STREQ(c.staticVoyage.destination, "");
  EXPECT_EQ(c.staticVoyage.dte, 1);
  EXPECT_EQ(c.staticVoyage.draught, 8500);
  ASSERT_EQ(Parse(c, parts[1]), kAisStaticVoyage);
  const AisStaticVoyage& r = c.staticVoyage;
  EXPECT_EQ(r.mmsi, 413000001);
  EXPECT_EQ(r.imo, 9134270);
  EXPECT_STREQ(r.callSign, "BPAB");
  EXPECT_STREQ(r.name, "HAI YANG 1");
  EXPECT_STREQ(r.destination, "SHANGHAI");
  EXPECT_EQ(r.length, 1200);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.trail, 200);
  EXPECT_EQ(r.etaMonth, 12);
  EXPECT_EQ(r.etaMinute, 30);
  EXPECT_EQ(r.dte, 0);

  // The second fragment alone (state cleared after the join) is refused.
  EXPECT_EQ(Parse(c, parts[1]), kAisNone);
  // Out of order: second then first gives only the first-fragment decode.
  EXPECT_EQ(Parse(c, parts[0]), kAisStaticFirst);
  // A second fragment with another sequence id is refused and clears the stored first fragment.
  const auto other = AisSentences(msg, 336, 4);
  EXPECT_EQ(Parse(c, other[1]), kAisNone);
  EXPECT_EQ(Parse(c, parts[1]), kAisNone);
  // An interleaved first fragment of another message replaces the stored one.
  EXPECT_EQ(Parse(c, parts[0]), kAisStaticFirst);
  // The context holds one first fragment: id 4 overwrites id 3, so the second fragment of id 3 no
  // longer finds its partner.
  EXPECT_EQ(Parse(c, other[0]), kAisStaticFirst);
  EXPECT_EQ(Parse(c, parts[1]), kAisNone);
}

// Armours bits [from, from + count) as one fragment with its fill bits set to ones rather than zeros:
// the decoder must drop them, not join them into the message.
std::string FragmentWithDirtyFill(const AisBitWriter& msg, int from, int count, int number, int seq) {
  int fill = 0;
  std::string payload = TestSupport::ArmourBits(msg, from, count, &fill);
  int v = payload.back() - 48;
  // Undoes the armour, which leaves a gap of eight codes: 48 to 87 stand for the values 0 to 39,
  // and 96 to 119 for 40 to 63. Code 96 gives 48 above, less 8 is 40.
  if (v > 40) v -= 8;
  // Sets just the padding bits: with fill 2, 44 becomes 47, which goes back as code 103. With fill
  // 0 the mask is 0 and the character stays as it was.
  v |= (1 << fill) - 1;
  payload.back() = char(v < 40 ? v + 48 : v + 56);
  return AisSentence(payload, fill, 2, number, seq);
}

TEST(NmeaAisSentence, TwoFragmentsJoinAtAnySplitPoint) {
  TestSupport::StaticFields s;
  s.mmsi = 413000002;
  s.imo = 9999999;
  s.callSign = "BQRS";
  s.name = "ZHE HAI 501";
  s.destination = "NINGBO ZHOUSHAN";
  s.shipType = 80;
  s.toBow = 200, s.toStern = 45, s.toPort = 20, s.toStarboard = 12;
  s.draughtTenths = 123;
  s.month = 6, s.day = 1, s.hour = 23, s.minute = 59;
  const AisBitWriter msg = TestSupport::StaticVoyageMessage(s);
  // Splits on and off the 64-bit and 6-bit boundaries, down to the shortest first fragment that
  // leaves a second of at most 62 characters.
  for (int split : {52, 64, 127, 128, 169, 256, 301, 320, 336, 371, 372}) {
    AisDecodeContext c;
    Parse(c, FragmentWithDirtyFill(msg, 0, split, 1, 5));
    ASSERT_EQ(Parse(c, FragmentWithDirtyFill(msg, split, 424 - split, 2, 5)), kAisStaticVoyage)
        << "split at " << split;
    // The splits cut through different fields: 52 falls in the IMO number, 128 in the name, 256 in
    // the ship's dimensions, 301 just before the last bit of the draught and 336 in the
    // destination. A join that lost or shifted bits would spoil what follows the cut.
    const AisStaticVoyage& r = c.staticVoyage;
    EXPECT_EQ(r.mmsi, 413000002) << split;
    EXPECT_EQ(r.imo, 9999999) << split;
    EXPECT_STREQ(r.callSign, "BQRS") << split;
    EXPECT_STREQ(r.name, "ZHE HAI 501") << split;
    EXPECT_EQ(r.shipType, 80) << split;
    EXPECT_EQ(r.length, 2450) << split;
    EXPECT_EQ(r.width, 320) << split;
    EXPECT_EQ(r.etaMinute, 59) << split;
    EXPECT_EQ(r.draught, 12300) << split;
    EXPECT_STREQ(r.destination, "NINGBO ZHOUSHAN") << split;
    EXPECT_EQ(r.dte, 0) << split;
  }
}

// Receivers send a class B extended report (312 bits, 52 characters) in one sentence; a few split it
// in two. Both forms give the same report.
TEST(NmeaAisSentence, ClassBExtendedInOneSentenceOrTwoFragments) {
  // Fields go in transmission order, with the type number first. The widths come to 143 bits
  // before the name, 120 for the name and 49 after it, 312 in all.
  AisBitWriter w;
  w.Put(19, 6).Put(0, 2).Put(367059850, 30).Put(0, 8).Put(87, 10).Put(0, 1);
  w.PutSigned(-53286235, 28).PutSigned(17726217, 27).Put(3359, 12).Put(511, 9).Put(46, 6).Put(0, 4);
  w.PutText("CAPT.J.RIMES", 20).Put(70, 8).Put(5, 9).Put(21, 9).Put(4, 6).Put(4, 6).Put(1, 4);
  w.Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 4);
  ASSERT_EQ(w.BitCount(), 312);
  const std::vector<std::string> single = AisSentences(w);
  ASSERT_EQ(single.size(), 1u);
  const std::vector<std::string> split = AisSentences(w, 168, 2);
  for (const auto& sentences : {single, split}) {
    SCOPED_TRACE(sentences[0]);
    AisDecodeContext c;
    // Unlike the static voyage message, a first fragment of this type yields nothing by itself;
    // the report comes with the last sentence.
    for (size_t i = 0; i + 1 < sentences.size(); ++i) EXPECT_EQ(Parse(c, sentences[i]), kAisNone);
    ASSERT_EQ(Parse(c, sentences.back()), kAisClassBExtended);
    const AisClassBExtended& r = c.classBExtended;
    EXPECT_EQ(r.mmsi, 367059850);
    EXPECT_EQ(r.other, 1);
    EXPECT_STREQ(r.name, "CAPTJRIMES");
    EXPECT_EQ(r.shipType, 70);
    EXPECT_EQ(r.length, 260);
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(r.trail, 210);
    EXPECT_EQ(r.sog, 4476);
    EXPECT_EQ(r.cog, 33590);
    EXPECT_EQ(r.hdg, 51100);
    EXPECT_EQ(r.lon, -88810392);
    EXPECT_EQ(r.lat, 29543695);
    EXPECT_EQ(r.epfd, 1);
  }
  // A single sentence a few bits short or long is not a type 19.
  for (int bits : {306, 318}) {
    AisBitWriter other;
    // 306 and 318 bits are 51 and 53 whole characters, one either side of the right 52. Bits past
    // the 312 of w are zeros.
    for (int i = 0; i < bits; ++i) other.Put(i < 312 ? w.Bits()[size_t(i)] : 0, 1);
    AisDecodeContext c;
    EXPECT_EQ(Parse(c, AisSentences(other)[0]), kAisNone) << bits;
  }
}

TEST(NmeaAisSentence, StaticPartBNeedsItsBitCount) {
  AisBitWriter w;
  // The 2-bit value 1 after the MMSI marks part B.
  w.Put(24, 6).Put(0, 2).Put(271041815, 30).Put(1, 2).Put(60, 8).PutText("", 7).PutText("tc6163", 7);
  w.Put(0, 9).Put(15, 9).Put(0, 6).Put(5, 6).Put(0, 6);
  ASSERT_EQ(w.BitCount(), 168);
  AisDecodeContext c;
  ASSERT_EQ(Parse(c, AisSentences(w)[0]), kAisStaticPartB);
  EXPECT_EQ(c.staticB.length, 150);
  // Copies the first 160 bits unchanged, so the length is what gets it refused.
  AisBitWriter shorter;
  for (int i = 0; i < 160; ++i) shorter.Put(w.Bits()[i], 1);
  EXPECT_EQ(Parse(c, AisSentences(shorter)[0]), kAisNone);
}

TEST(NmeaAisText, CleanUp) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  MSC@@@@", "MSC"},
      {"A-B", "AB"},
      {"HAI  YANG  1  ", "HAI YANG 1"},
      {"@ABC", ""},
      {"X.Y@Z", "XY"},
      {"", ""},
  };
  for (const Case& k : cases) {
    char buffer[32];
    std::memset(buffer, 'q', sizeof buffer);
    std::strcpy(buffer, k.in);
    const size_t former = std::strlen(k.in);
    CleanAisText(buffer);
    EXPECT_STREQ(buffer, k.out) << k.in;
    // Clean-up must zero the rest of the former text, not just end it earlier: the 9 characters of
    // the MSC case shrink to 3, and bytes 3 to 8 must all be 0.
    for (size_t i = std::strlen(k.out); i < former; ++i) EXPECT_EQ(buffer[i], '\0') << k.in;
  }
}

TEST(NmeaGps, RmcGgaVtgRotHdt) {
  GpsContext g;
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPRMC,120000,A,3110.5000,N,12130.2500,E,10.5,45.0,121226,,").c_str(), 77),
            kGpsRmc);
  // Degrees and minutes are joined: 31 + 10.5 / 60 = 31.175, and 121 + 30.25 / 60 = 121.504167, in
  // millionths. The 10.5 knots come to 5401.7, kept as 5402 mm/s.
  EXPECT_EQ(g.lat, 31175000);
  EXPECT_EQ(g.lon, 121504167);
  EXPECT_EQ(g.speed, 5402);
  EXPECT_EQ(g.course, 4500);
  EXPECT_EQ(g.status, 'A');
  // Taken from the caller's third argument, not from the time inside the sentence.
  EXPECT_EQ(g.fixTime, 77);
  EXPECT_STREQ(g.talker, "GP");

  // South and west turn the values negative. The empty speed field has to read as 0 rather than
  // leave the 5402 of the sentence before.
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPRMC,120000,A,3110.5000,S,00130.2500,W,,,121226,,").c_str(), 78), kGpsRmc);
  EXPECT_EQ(g.lat, -31175000);
  EXPECT_EQ(g.lon, -1504167);
  EXPECT_EQ(g.speed, 0);

  // A malformed latitude (three digits before the point) fails with the status left 'V'.
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPRMC,120000,A,310.5000,N,12130.2500,E,1,1,,,").c_str(), 79), kGpsNone);
  EXPECT_EQ(g.status, 'V');
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPRMC,120000,V,3110.5000,N,12130.2500,E,1,1,,,").c_str(), 79), kGpsNone);

  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPGGA,120000,3110.5000,N,12130.2500,E,0,08,0.9,10,M,,M,,").c_str(), 80),
            kGpsNone);
  EXPECT_EQ(g.status, 'V');
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPGGA,120000,3110.5000,N,12130.2500,E,1,08,10.55,10,M,,M,,").c_str(), 81),
            kGpsGga);
  EXPECT_EQ(g.status, 'A');
  EXPECT_EQ(g.satellites, 8);
  EXPECT_EQ(g.hdop, 106);

  // The speed is first brought to hundredths of a knot: 1.004 counts as 1.00 and gives 514.
  // Converted directly it would be 516.5.
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPVTG,90.25,T,,M,1.004,N,,K").c_str(), 82), kGpsVtg);
  EXPECT_EQ(g.course, 9025);
  EXPECT_EQ(g.speed, 514);  // 100 hundredths of a knot

  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("HEROT,-3.5,A").c_str(), 83), kGpsRot);
  EXPECT_EQ(g.rateStatus, 'A');
  EXPECT_FLOAT_EQ(g.rate, -3.5f);
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("HEROT,-3.5,V").c_str(), 84), kGpsNone);
  EXPECT_EQ(g.rateStatus, 'V');
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("HEHDT,271.5,T").c_str(), 85), kGpsHdt);
  EXPECT_FLOAT_EQ(g.heading, 271.5f);

  std::string bad = GpsSentence("HEHDT,271.5,T");
  bad[bad.find('*') + 1] ^= 1;
  EXPECT_EQ(ParseGpsSentence(g, bad.c_str(), 86), kGpsNone);
  EXPECT_EQ(ParseGpsSentence(g, nullptr, 86), kGpsNone);
  EXPECT_EQ(ParseGpsSentence(g, "$GPRMC*00", 86), kGpsNone);
  // A huge speed saturates.
  EXPECT_EQ(ParseGpsSentence(g, GpsSentence("GPVTG,0,T,,M,9999.99,N,,K").c_str(), 87), kGpsVtg);
  // 9999.99 knots is over 5 million mm/s, so the 16-bit field holds its top value instead of
  // wrapping.
  EXPECT_EQ(g.speed, 0xFFFF);
}

// HDOP is kept in tenths in 16 bits: a value beyond 6553.5 must not wrap round to a small one (6553.6
// to 6563.6 would read as 0.0 to 10.0, a precise fix), and a field that does not read is no small
// value either. The satellite count is kept in 8 bits the same way.
TEST(NmeaGps, GgaHdopAndSatellitesStayWithinTheirFields) {
  // Rounding goes by half a tenth: 1.04 gives 10 and 1.05 gives 11. 6553.5 is the last value that
  // fits; larger ones, and text that is not a plain unsigned number, give 65535, which reads as
  // the worst precision.
  const struct {
    const char* hdop;
    uint16_t tenths;
  } cases[] = {
      {"0.9", 9},          {"1.0", 10},         {"1.04", 10},        {"1.05", 11},
      {"10", 100},         {"10.0", 100},       {"10.05", 101},      {"99.9", 999},
      {".5", 5},           {"6553.4", 65534},   {"6553.5", 65535},   {"6553.6", 65535},
      {"6560.0", 65535},   {"6563.6", 65535},   {"6563.7", 65535},   {"9999.9", 65535},
      {"123456789.0", 65535}, {"99999999999999999999", 65535},      {"1a.0", 65535},
      {"-1.0", 65535},     {".", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hdop);
    GpsContext g;
    const std::string body = std::string("GPGGA,120000,3110.5000,N,12130.2500,E,1,08,") + c.hdop + ",10,M,,M,,";
    ASSERT_EQ(ParseGpsSentence(g, GpsSentence(body).c_str(), 1), kGpsGga);
    EXPECT_EQ(g.hdop, c.tenths);
  }

  // 255 is the ceiling. Cut to 8 bits instead, 256 would read as 0 and 999 as 231.
  for (const auto& [count, held] : std::vector<std::pair<const char*, int>>{{"12", 12}, {"255", 255}, {"256", 255}, {"999", 255}}) {
    SCOPED_TRACE(count);
    GpsContext g;
    const std::string body = std::string("GPGGA,120000,3110.5000,N,12130.2500,E,1,") + count + ",1.0,10,M,,M,,";
    ASSERT_EQ(ParseGpsSentence(g, GpsSentence(body).c_str(), 1), kGpsGga);
    EXPECT_EQ(g.satellites, held);
  }
}

// ---------------------------------------------------------------------------------------------------
// The corpus of real sentences.

std::string DataPath(const char* name) {
  const char* env = std::getenv("CORVANE_SOURCE_DIR");
  std::string root = env && *env ? env : "";
  if (root.empty()) {  // run outside CTest: the data sits beside this file
    root = __FILE__;
    // Drops the file name and goes up two levels, from tests/net to the source root. The compiler
    // may record a relative path, in which case this depends on the working directory.
    root = root.substr(0, root.rfind('/')) + "/../..";
  }
  return root + "/tests/data/ais/" + name;
}

// Expected text after clean-up: letters, digits and single inner spaces.
std::string Cleaned(const std::string& s) {
  // A separate statement of the clean-up rule, so the decoder is not checked against its own code.
  std::string out;
  bool space = false;
  for (char ch : s) {
    if (ch == '@') break;
    if (ch == ' ') {
      // A space is just remembered and written before the next letter or digit. Leading and
      // trailing spaces therefore vanish and runs become one; punctuation is skipped without
      // cancelling it, so "A -B" gives "A B".
      space = !out.empty();
    } else if (std::isalnum(static_cast<unsigned char>(ch))) {
      if (space) out += ' ';
      space = false;
      out += ch;
    }
  }
  return out;
}

int32_t E6(double degrees) { return int32_t(std::llround(degrees * 1e6)); }
uint16_t SpeedMm(double knots) { return uint16_t((std::llround(knots * 10) * 926 + 9) / 18); }

TEST(NmeaAisCorpus, DecodesMatchTheExpectedValues) {
  std::ifstream sentences(DataPath("sample.aivdm"));
  std::ifstream expected(DataPath("sample.aivdm.js.chk"));
  ASSERT_TRUE(sentences.is_open());
  ASSERT_TRUE(expected.is_open());
  std::vector<nlohmann::json> wanted;
  for (std::string line; std::getline(expected, line);)
    if (!line.empty()) wanted.push_back(nlohmann::json::parse(line));
  std::vector<bool> used(wanted.size(), false);

  // Finds the expected decode for a message and marks it used. Part is -1 for ordinary messages,
  // which take an object once, so repeated reports from one ship pair up in file order. For type
  // 24, part 0 looks for a ship name and part 1 for a call sign, and both may claim the same
  // object.
  auto claim = [&](int type, int32_t mmsi, int part) -> const nlohmann::json* {
    for (size_t i = 0; i < wanted.size(); ++i) {
      const auto& w = wanted[i];
      if (w["type"].get<int>() != type || w["mmsi"].get<int64_t>() != mmsi) continue;
      // The expected decodes merge the two parts of a type 24 into one object.
      if (part < 0 && used[i]) continue;
      if (part >= 0 && !w.contains(part == 0 ? "shipname" : "callsign")) continue;
      used[i] = true;
      return &w;
    }
    return nullptr;
  };

  // One context for the whole file, so that a first fragment is still there when a later line
  // brings the second.
  AisDecodeContext c;
  int decoded = 0, ignored = 0;
  for (std::string line; std::getline(sentences, line);) {
    if (line.empty() || line[0] != '!') continue;
    const int kind = Parse(c, line);
    if (kind == kAisNone) {
      ++ignored;
      continue;
    }
    if (kind == kAisStaticFirst || kind == kAisAidFirst) continue;
    ++decoded;
    SCOPED_TRACE(line);
    if (kind == kAisPosition) {
      const AisPositionReport& r = c.position;
      // The message type is read from the sentence itself: in !AIVDM,1,1,,A,1... index 14 is the
      // first payload character, and for these reports that character is the type number.
      const int type = line.size() > 14 ? (line[14] == '1' ? 1 : line[14] == '2' ? 2 : 3) : 0;
      const nlohmann::json* w = claim(type, r.mmsi, -1);
      ASSERT_NE(w, nullptr) << r.mmsi;
      EXPECT_NEAR(r.lon, E6((*w)["lon"].get<double>()), 1);
      EXPECT_NEAR(r.lat, E6((*w)["lat"].get<double>()), 1);
      EXPECT_EQ(r.sog, SpeedMm((*w)["speed"].get<double>()));
      EXPECT_EQ(r.cog, std::llround((*w)["course"].get<double>() * 100));
      EXPECT_EQ(r.hdg, (*w)["heading"].get<int>() * 100);
      EXPECT_EQ(r.navStatus, (*w)["status"].get<int>());
    } else if (kind == kAisStaticVoyage) {
      const AisStaticVoyage& r = c.staticVoyage;
      const nlohmann::json* w = claim(5, r.mmsi, -1);
      ASSERT_NE(w, nullptr) << r.mmsi;
      EXPECT_EQ(r.name, Cleaned((*w)["shipname"].get<std::string>()));
      EXPECT_EQ(r.callSign, Cleaned((*w)["callsign"].get<std::string>()));
      EXPECT_EQ(r.shipType, (*w)["shiptype"].get<int>());
      EXPECT_EQ(r.imo, (*w)["imo"].get<int>());
      EXPECT_EQ(r.length, ((*w)["to_bow"].get<int>() + (*w)["to_stern"].get<int>()) * 10);
      EXPECT_EQ(r.width, ((*w)["to_port"].get<int>() + (*w)["to_starboard"].get<int>()) * 10);
      EXPECT_EQ(r.left, (*w)["to_port"].get<int>() * 10);
      EXPECT_EQ(r.trail, (*w)["to_stern"].get<int>() * 10);
      EXPECT_EQ(r.draught, std::llround((*w)["draught"].get<double>() * 1000));
      // Compared without Cleaned: just the trailing spaces are trimmed on both sides, so inner
      // spaces and punctuation must match as they stand.
      std::string dest = (*w)["destination"].get<std::string>();
      while (!dest.empty() && dest.back() == ' ') dest.pop_back();
      std::string ours = r.destination;
      while (!ours.empty() && ours.back() == ' ') ours.pop_back();
      EXPECT_EQ(ours, dest);
    } else if (kind == kAisClassBPosition || kind == kAisClassBExtended) {
      const bool ext = kind == kAisClassBExtended;
      const int32_t mmsi = ext ? c.classBExtended.mmsi : c.classB.mmsi;
      const nlohmann::json* w = claim(ext ? 19 : 18, mmsi, -1);
      ASSERT_NE(w, nullptr) << mmsi;
      const int32_t lon = ext ? c.classBExtended.lon : c.classB.lon;
      const int32_t lat = ext ? c.classBExtended.lat : c.classB.lat;
      EXPECT_NEAR(lon, E6((*w)["lon"].get<double>()), 1);
      EXPECT_NEAR(lat, E6((*w)["lat"].get<double>()), 1);
      EXPECT_EQ(ext ? c.classBExtended.sog : c.classB.sog, SpeedMm((*w)["speed"].get<double>()));
      EXPECT_EQ(ext ? c.classBExtended.cog : c.classB.cog, std::llround((*w)["course"].get<double>() * 100));
      EXPECT_EQ(ext ? c.classBExtended.hdg : c.classB.hdg, (*w)["heading"].get<int>() * 100);
      if (ext) {
        EXPECT_EQ(c.classBExtended.name, Cleaned((*w)["shipname"].get<std::string>()));
        EXPECT_EQ(c.classBExtended.shipType, (*w)["shiptype"].get<int>());
        EXPECT_EQ(c.classBExtended.length, ((*w)["to_bow"].get<int>() + (*w)["to_stern"].get<int>()) * 10);
      }
    } else if (kind == kAisStaticPartA) {
      // The expected decodes leave out a part whose other half never came.
      const nlohmann::json* w = claim(24, c.staticA.mmsi, 0);
      if (w == nullptr) continue;
      EXPECT_EQ(c.staticA.name, Cleaned((*w)["shipname"].get<std::string>()));
    } else if (kind == kAisStaticPartB) {
      const AisStaticPartB& r = c.staticB;
      const nlohmann::json* w = claim(24, r.mmsi, 1);
      if (w == nullptr) continue;
      EXPECT_EQ(r.callSign, Cleaned((*w)["callsign"].get<std::string>()));
      EXPECT_EQ(r.shipType, (*w)["shiptype"].get<int>());
      EXPECT_EQ(r.length, ((*w)["to_bow"].get<int>() + (*w)["to_stern"].get<int>()) * 10);
      EXPECT_EQ(r.width, ((*w)["to_port"].get<int>() + (*w)["to_starboard"].get<int>()) * 10);
    } else if (kind == kAisAid) {
      const AisAidReport& r = c.aid;
      const nlohmann::json* w = claim(21, r.mmsi, -1);
      ASSERT_NE(w, nullptr) << r.mmsi;
      EXPECT_NEAR(r.lon, E6((*w)["lon"].get<double>()), 1);
      EXPECT_NEAR(r.lat, E6((*w)["lat"].get<double>()), 1);
      EXPECT_EQ(r.aidType, (*w)["aid_type"].get<int>());
      EXPECT_EQ(std::string(r.name) + r.nameExtension, Cleaned((*w)["name"].get<std::string>()));
      EXPECT_EQ(r.length, ((*w)["to_bow"].get<int>() + (*w)["to_stern"].get<int>()) * 10);
    }
  }
  // Guards against an empty or shortened sample, with which the loop would pass without comparing
  // anything.
  EXPECT_GE(decoded, 17);
  EXPECT_GT(ignored, 40);

  // Every expected message of a handled type was decoded, except those the sentence rules refuse:
  // a type 5 of 436 bits (twice, the second behind an interleaved
  // first fragment); a type 21 line longer than 84 characters; a type 1 with 5 fill bits (163 bits).
  const std::set<int> handled = {1, 2, 3, 5, 18, 19, 21, 24};
  std::vector<std::string> missing;
  for (size_t i = 0; i < wanted.size(); ++i)
    if (!used[i] && handled.count(wanted[i]["type"].get<int>()))
      missing.push_back(std::to_string(wanted[i]["type"].get<int>()) + ":" +
                        std::to_string(wanted[i]["mmsi"].get<int64_t>()));
  std::string list;
  for (auto& m : missing) list += m + " ";
  // Follows the order of the expected file, with a space after each entry, including the last. A
  // message that starts to decode drops out of the list and fails this check too.
  EXPECT_EQ(list, "5:271010059 5:271010059 21:4000003 1:244740981 ");
}

}  // namespace
}  // namespace Vantir
