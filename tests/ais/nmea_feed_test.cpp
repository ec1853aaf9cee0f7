// The Wi-Fi feed's sentences applied to other ships, aids to navigation and the own ship.
#include "ais/nmea_feed.h"

#include <gtest/gtest.h>

#include "net/nmea_decoder.h"
#include "tests/ais/target_fixture.h"
#include "tests/support/nmea_writer.h"

namespace Vantir {
namespace {

using namespace TestSupport;

class NmeaFeedTest : public TargetTest {
 protected:
  void Apply(const std::string& line) { ApplyNmeaSentence(line.data(), int(line.size()), projection); }
};

PositionFields At(int32_t mmsi, double lonDeg, double latDeg) {
  PositionFields f;
  f.mmsi = mmsi;
  f.lonE4Min = int32_t(lonDeg * 600000);
  f.latE4Min = int32_t(latDeg * 600000);
  f.sogTenths = 100;
  f.cogTenths = 900;
  f.heading = 91;
  f.navStatus = 5;
  f.accuracy = 1;
  return f;
}

TEST_F(NmeaFeedTest, VdmUpdatesTheStoreAndVdoTheOwnShip) {
  Apply(AisSentences(PositionMessage(At(412000001, 121.5, 31.25)))[0]);
  Apply(AisSentences(PositionMessage(At(412000001, 121.5, 31.25)), 0, 1, "AIVDO")[0]);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* r = store.FindShip(412000001);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lon, 121500000);
    EXPECT_EQ(r->lat, 31250000);
    EXPECT_EQ(r->navi_stat, 5);
    EXPECT_EQ(r->hdg, 9100);
    EXPECT_EQ(r->source, 0x11);
    EXPECT_NE(store.FindPosition(412000001), nullptr);
  }
  OwnShip& own = OwnShip::Instance();
  EXPECT_EQ(own.source, 3);
  std::lock_guard<std::mutex> lock(own.mutex);
  EXPECT_EQ(own.record.mmsi, 412000001u);
  EXPECT_EQ(own.record.lon, 121500000);
  EXPECT_EQ(own.record.track, nullptr);
  EXPECT_EQ(own.Mmsi(), 412000001);
}

// Each kind of report reaches the one who redraws it: another ship's the store's change count (the
// chart's ship layer), the own ship's own AIS report or GPS fix its report count (the paint).
TEST_F(NmeaFeedTest, EveryReportIsCountedWhereItsRedrawLooks) {
  OwnShip& own = OwnShip::Instance();
  uint64_t changes = store.Changes(), reports = own.reports.load();
  Apply(AisSentences(PositionMessage(At(412000001, 121.5, 31.25)))[0]);
  EXPECT_GT(store.Changes(), changes);
  EXPECT_EQ(own.reports.load(), reports);
  changes = store.Changes();
  Apply(AisSentences(PositionMessage(At(412000002, 121.5, 31.25)), 0, 1, "AIVDO")[0]);
  EXPECT_EQ(own.reports.load(), reports + 1);
  Apply(GpsSentence("GPRMC,120000,A,3110.5000,N,12130.2500,E,10.5,45.0,121226,,"));
  EXPECT_EQ(own.reports.load(), reports + 2);
  EXPECT_EQ(store.Changes(), changes);
  // A fix without a valid position is no report.
  Apply(GpsSentence("GPRMC,120001,V,,,,,,,121226,,"));
  EXPECT_EQ(own.reports.load(), reports + 2);
}

TEST_F(NmeaFeedTest, NotAvailablePositionsLeaveTheShipAlone) {
  Apply(AisSentences(PositionMessage(At(5, 121.5, 31.25)))[0]);
  PositionFields na = At(5, 181, 91);
  Apply(AisSentences(PositionMessage(na))[0]);
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindShip(5)->lon, 121500000);
}

TEST_F(NmeaFeedTest, StaticVoyageFromTwoFragments) {
  StaticFields s;
  s.mmsi = 6;
  s.name = "ALPHA";
  s.callSign = "ab12";
  s.destination = "DALIAN";
  s.toBow = 50, s.toStern = 10;
  const auto parts = AisSentences(StaticVoyageMessage(s), 336, 2);
  Apply(parts[0]);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_STREQ(store.FindShip(6)->name, "ALPHA");
    EXPECT_STREQ(store.FindShip(6)->destination, "");  // the first fragment carries none
  }
  Apply(parts[1]);
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_STREQ(store.FindShip(6)->destination, "DALIAN");
  EXPECT_EQ(store.FindShip(6)->length, 600);
  std::vector<uint32_t> hits;
  store.nameIndex.FindByPrefix("ALP", 0, &hits, nullptr);
  EXPECT_EQ(hits, std::vector<uint32_t>{6});
}

TEST_F(NmeaFeedTest, GpsFixesReapplyTheLastPositionAndKeepTheHeading) {
  OwnShip& own = OwnShip::Instance();
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.hdg = 12300;
  }
  Apply(GpsSentence("GPRMC,120000,A,3110.5000,N,12130.2500,E,10.5,45.0,121226,,"));
  EXPECT_EQ(own.source, 1);
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    EXPECT_EQ(own.record.lat, 31175000);
    EXPECT_EQ(own.record.sog, 5402);
    EXPECT_EQ(own.record.hdg, 12300);
    EXPECT_EQ(own.record.source, 0x21);
    EXPECT_EQ(own.record.epfd, 1);
    own.record.pos_time = 5;  // so that the re-application is visible
  }
  Apply(GpsSentence("HEHDT,271.5,T"));
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    EXPECT_GT(own.record.pos_time, 5);
    EXPECT_EQ(own.record.hdg, 12300);
  }
  Apply(GpsSentence("GPGGA,120000,3110.5000,N,12130.2500,E,1,08,10.5,10,M,,M,,"));
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    EXPECT_EQ(own.record.accuracy, 0);
  }
  Apply(GpsSentence("GPGGA,120000,3110.5000,N,12130.2500,E,1,08,1.0,10,M,,M,,"));
  std::lock_guard<std::mutex> lock(own.mutex);
  EXPECT_EQ(own.record.accuracy, 1);
}

// The own ship's fix counts as accurate only with an HDOP of 10.0 or less. An HDOP too large for
// its field (6553.6 to 6563.6 once wrapped round to 0.0 to 10.0) or one that does not read is a fix
// of no known precision, never a precise one.
TEST_F(NmeaFeedTest, OnlyASmallHdopMakesTheOwnFixAccurate) {
  const struct {
    const char* hdop;
    uint8_t accuracy;
  } cases[] = {
      {"0.5", 1},    {"10.0", 1},   {"10.05", 0},  {"10.5", 0},   {"6553.5", 0}, {"6553.6", 0},
      {"6558.0", 0}, {"6563.6", 0}, {"6563.7", 0}, {"9999.9", 0}, {"x", 0},
  };
  OwnShip& own = OwnShip::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hdop);
    {
      std::lock_guard<std::mutex> lock(own.mutex);
      own.record.accuracy = 1 - c.accuracy;
    }
    Apply(GpsSentence(std::string("GPGGA,120000,3110.5000,N,12130.2500,E,1,08,") + c.hdop + ",10,M,,M,,"));
    std::lock_guard<std::mutex> lock(own.mutex);
    EXPECT_EQ(own.record.accuracy, c.accuracy);
  }
}

}  // namespace
}  // namespace Vantir
