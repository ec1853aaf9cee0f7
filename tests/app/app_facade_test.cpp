// The facade's texts, feed switches, target-store readouts and search.
#include <gtest/gtest.h>

#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "app/app_facade.h"
#include "net/ais_client.h"
#include "net/net_client_manager.h"

namespace Vantir {
namespace {

// Codes 9, 15 and -1 all give the same fallback text, so a code without a name of its own, even a
// negative one, still yields something to show.
TEST(FacadeTextTest, NavigationalStatusNames) {
  EXPECT_EQ(NavStatusName(0), "用主机航行");
  EXPECT_EQ(NavStatusName(8), "驶风航行");
  EXPECT_EQ(NavStatusName(15), "未知");
  EXPECT_EQ(NavStatusName(-1), "未知");
  EXPECT_EQ(NavStatusName(9), "未知");
}

TEST(FacadeTextTest, ShipTypeNames) {
  // Codes outside the named groups give an empty text, unlike the navigational status with its
  // fallback word. The list probes the edges: 19 is still blank while 20 has a name, and 99 is the
  // last named code before 100 goes blank.
  const std::pair<int, const char*> cases[] = {
      {5, ""},         {19, ""},          {20, "地效应船"}, {30, "渔船"},        {32, "拖船与拖带长度超过200m或宽度超过25m的船"},
      {37, "游艇"},    {38, ""},          {39, ""},         {45, "高速船"},      {52, "拖船"},
      {56, "备用-留待指配给本地船舶"},    {57, "备用-留待指配给本地船舶"},      {59, "符合18号决议(Mob-83)的船舶"},
      {60, "客船"},    {79, "货船"},      {80, "油船"},     {99, "其他类型船舶"}, {100, ""},     {255, ""}};
  // The code is narrowed to the function's byte argument, but the failure message streams the int,
  // which prints as a number and not as a character.
  for (const auto& [code, text] : cases) EXPECT_EQ(ShipTypeName(uint8_t(code)), text) << code;
}

TEST(FacadeTextTest, LatitudeAndLongitudeTexts) {
  EXPECT_EQ(FormatLatitude(31250000), "031°15.000N");
  EXPECT_EQ(FormatLatitude(-31250000), "031°15.000S");
  EXPECT_EQ(FormatLatitude(0x7FFFFFFF), "--.--");
  EXPECT_EQ(FormatLatitude(90000000), "090°0.000N");
  EXPECT_EQ(FormatLongitude(122500000), "122°30.000E");
  EXPECT_EQ(FormatLongitude(5100000), "5°6.000E");
  EXPECT_EQ(FormatLongitude(-180000000), "180°0.000W");
  EXPECT_EQ(FormatLongitude(0x7FFFFFFF), "--.--");
}

// The first argument is the present time, the second the time of the event. A time of zero or less
// counts as never, giving -1; a time ahead of the present is held at 0, so a negative result can
// only mean that there is no time.
TEST(FacadeTextTest, AgeSince) {
  EXPECT_EQ(AgeSince(1000, 0), -1);
  EXPECT_EQ(AgeSince(1000, -5), -1);
  EXPECT_EQ(AgeSince(1000, 2000), 0);
  EXPECT_EQ(AgeSince(1000, 400), 600);
}

TEST(FacadeFeedTest, ServerFeedRefusesBadEndpointsAndUnregisteredClientsReportNothing) {
  NetClientManager& manager = NetClientManager::Instance();
  // Ports just outside 1 to 65535, and a negative one, must leave the client unregistered, which
  // shows as State returning false.
  for (int port : {0, 65536, -1}) {
    RegisterServerFeed("127.0.0.1", port);
    int32_t state = 0;
    EXPECT_FALSE(manager.State(&AISClient::Instance(), &state)) << port;
  }
  RegisterServerFeed("", 4000);
  std::vector<int32_t> status;
  GetFeedStatus(true, &status);
  // Both values of the flag give two entries, and each is -1 while no client is registered, so
  // callers can index the result without checking its size.
  EXPECT_EQ(status, (std::vector<int32_t>{-1, -1}));
  GetFeedStatus(false, &status);
  EXPECT_EQ(status, (std::vector<int32_t>{-1, -1}));
}

class FacadeStoreTest : public ::testing::Test {
 protected:
  // The stores and the replay clock are process-wide and outlive the fixture, so whatever a test
  // leaves in them would reach the next one. The tests here count on starting with no focused
  // ship, no replay and no own position.
  void TearDown() override {
    ShipStore::Instance().Clear();
    {
      // The inner block releases the ship store's mutex before the own ship's is taken below, so
      // the two are not held together and no lock order between them arises.
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      ShipStore::Instance().SetFocused(int32_t(kNoMmsi));
    }
    TargetReplayClock().running.store(false);
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    OwnShip::Instance().record.lat = kNoPositionE6;
    OwnShip::Instance().record.lon = kNoPositionE6;
  }

  // Adds a ship and makes it the focused one under a single hold of the store's mutex. Length and
  // width are in tenths of a metre and draught in millimetres, as the readout test shows; the
  // remaining fields are fixed values which that test compares with.
  void AddFocusedShip(uint32_t mmsi, uint16_t length, uint16_t width, uint16_t draught) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(mmsi);
    ship->length = length;
    ship->width = width;
    ship->draught = draught;
    ship->imo_no = 9123456;
    ship->ship_type = 70;
    std::snprintf(ship->name, sizeof ship->name, "%s", "EASTERN STAR");
    std::snprintf(ship->call_sign, sizeof ship->call_sign, "%s", "BXYZ");
    std::snprintf(ship->destination, sizeof ship->destination, "%s", "DEMO PORT");
    // The four bytes are month, day, hour and minute, in this order.
    ship->eta[0] = 3;
    ship->eta[1] = 14;
    ship->eta[2] = 6;
    ship->eta[3] = 5;
    // The readout takes no ship number and works on the focused ship, so without this step there
    // would be nothing to read.
    store.SetFocused(int32_t(mmsi));
  }
};

TEST_F(FacadeStoreTest, StaticInfoLinesOfTheFocusedShip) {
  AddFocusedShip(412000001, 1234, 230, 8500);
  std::vector<std::string> lines;
  ASSERT_TRUE(ShipStaticInfoLines(&lines));
  // Callers pick the lines by position, so both the count and the order are part of the contract.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "412000001");
  // 1234 tenths of a metre give 123.4, while 230 tenths give 23 with no trailing zero. The draught
  // of 8500 mm becomes 8.5 m.
  EXPECT_EQ(lines[1], "123.4");
  EXPECT_EQ(lines[2], "23");
  EXPECT_EQ(lines[3], "8.5");
  EXPECT_EQ(lines[4], "9123456");
  EXPECT_EQ(lines[5], "货船");
  EXPECT_EQ(lines[6], "DEMO PORT");
  // Month and day are written without padding, hour and minute with two digits: 3, 14, 6, 5 gives
  // 3/14 06:05.
  EXPECT_EQ(lines[7], "3/14 06:05");
  EXPECT_EQ(lines[8], "EASTERN STAR");
  EXPECT_EQ(lines[9], "BXYZ");
  EXPECT_EQ(ShipNameById(412000001), "EASTERN STAR");
  EXPECT_EQ(ShipNameById(1), "");
  // An IMO number that is not known (AIS 0, or never received) is blank, not a number.
  for (const uint32_t unknown : {0u, 0x7FFFFFFFu}) {
    {
      // The lock covers only the change and ends with the block. A std::mutex cannot be taken
      // twice by one thread, so holding it across the readout would hang if the readout takes it
      // too.
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      ShipStore::Instance().FindOrAddShip(412000001)->imo_no = unknown;
    }
    ASSERT_TRUE(ShipStaticInfoLines(&lines));
    EXPECT_EQ(lines[4], "") << unknown;
  }
}

TEST_F(FacadeStoreTest, OwnShipReadoutsAreRefusedWhileTheOwnPositionIsInvalid) {
  // The outputs start filled, so finding them empty after a refusal proves that the call clears
  // them and does not merely return false.
  std::vector<int32_t> vector{1, 2, 3};
  std::vector<std::string> lines{"x"};
  // No focused ship, no replay.
  EXPECT_FALSE(OwnShipVector(&vector));
  EXPECT_TRUE(vector.empty());
  EXPECT_FALSE(ShipStaticInfoLines(&lines));
  EXPECT_TRUE(lines.empty());
  // A replay runs but the own ship has no valid position: still nothing, never stale values.
  TargetReplayClock().running.store(true);
  EXPECT_FALSE(OwnShipVector(&vector));
  EXPECT_TRUE(vector.empty());
  EXPECT_FALSE(ShipStaticInfoLines(&lines));
  // With a valid own position the replayed own ship answers.
  {
    // A running replay and a valid position are both needed; the steps above had first neither and
    // then only the replay.
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    OwnShip::Instance().record.lon = 124500000;
    OwnShip::Instance().record.lat = 29000000;
  }
  ASSERT_TRUE(OwnShipVector(&vector));
  ASSERT_EQ(vector.size(), 8u);
  // Entry 1 is the longitude and entry 2 the latitude, passed through unchanged in millionths of a
  // degree.
  EXPECT_EQ(vector[1], 124500000);
  EXPECT_EQ(vector[2], 29000000);
  std::vector<int32_t> gps;
  GpsVector(&gps);
  ASSERT_EQ(gps.size(), 8u);
}

// MeasureFromOwnShip works out and keeps a result for a screen point, and GetOwnShipMotion hands
// it out. A failed measurement must also drop the result kept before, or the readout would go on
// showing the answer of an older fix.
TEST_F(FacadeStoreTest, OwnShipMotionIsRefusedWithoutAFreshValidFixAndNeverStale) {
  std::vector<double> motion{1, 2, 3};
  EXPECT_FALSE(MeasureFromOwnShip(256, 256));
  EXPECT_FALSE(GetOwnShipMotion(&motion));
  EXPECT_TRUE(motion.empty());
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    OwnShip::Instance().record.lon = 124500000;
    OwnShip::Instance().record.lat = 29000000;
    // The fix must be fresh as well as valid, so it is stamped with the present time.
    OwnShip::Instance().record.pos_time = CurrentTime();
    OwnShip::Instance().record.sog = 0;
  }
  ASSERT_TRUE(MeasureFromOwnShip(256, 256));
  ASSERT_TRUE(GetOwnShipMotion(&motion));
  ASSERT_EQ(motion.size(), 6u);
  EXPECT_EQ(motion[5], double(0x7FFFFFFF));  // a stopped ship never closes the point
  // The fix becomes invalid: the next query and readout give nothing, not the old answer.
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    // Losing one of the two coordinates is enough to make the whole fix invalid; the longitude and
    // the time stay as they were.
    OwnShip::Instance().record.lat = kNoPositionE6;
  }
  EXPECT_FALSE(MeasureFromOwnShip(256, 256));
  EXPECT_FALSE(GetOwnShipMotion(&motion));
  EXPECT_TRUE(motion.empty());
}

TEST_F(FacadeStoreTest, GpsAgeIsMinusOneWithoutAValidPosition) {
  std::vector<int32_t> gps;
  GpsVector(&gps);
  ASSERT_EQ(gps.size(), 8u);
  // Entry 0 is the age of the fix. The vector keeps its eight entries even without a position, so
  // the -1 is the sign to look for.
  EXPECT_EQ(gps[0], -1);
}

TEST_F(FacadeStoreTest, SearchUpperCasesTheQueryAndFindsLocalShipsByPrefix) {
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Only the first name should match. ABD shares just two letters with the query, and XABC
    // contains it but does not begin with it.
    store.nameIndex.Insert("ABC MARU", 412000002);
    store.nameIndex.Insert("ABD", 412000003);
    store.nameIndex.Insert("XABC", 412000004);
  }
  std::vector<std::string> out;
  RunShipSearch("abc", &out);
  EXPECT_EQ(ShipSearchText(), "ABC");
  // Each hit is one text, the ship number and the name joined by a semicolon.
  EXPECT_EQ(out, (std::vector<std::string>{"412000002;ABC MARU"}));
  RunShipSearch("", &out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ShipSearchText(), "");
  // The name index belongs to the process-wide store; its entries are removed so that no later
  // search finds these three names.
  ShipStore::Instance().nameIndex.Clear();
}

// ShowFeedStatus(0) raises a flag that TakePositionServiceUpdate reads and lowers in one step, so
// one answer is reported once. The first expectation makes sure that no earlier test left the flag
// raised. The toast calls at the end have no expectations: returning at all is what they are
// tested for.
TEST(FacadeCallbackTest, SearchAnswerIsTakenOnceAndToastsNeedAWindow) {
  EXPECT_FALSE(TakePositionServiceUpdate());
  ShowFeedStatus(0);
  EXPECT_TRUE(TakePositionServiceUpdate());
  EXPECT_FALSE(TakePositionServiceUpdate());
  // No main window: nothing shown, nothing crashes.
  ShowFeedStatus(1);
  ShowFeedStatus(7);
  ShowChartDownloadProgress(3, 10);
  ShowChartDataStatus(true);
}

}  // namespace
}  // namespace Vantir
