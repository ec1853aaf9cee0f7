// The main window while the AIS server's feed is lost and when it is back, on fake AIS servers the
// test silences, stops and lets answer again: the status bar's feed item shows the loss on the
// alert colour for as long as it lasts, a toast tells of the loss and of the return, a server that
// holds the connection but sends nothing, or nothing that makes a frame, counts as lost once it has
// owed a reply for the quiet time, and a ship's track is not drawn across the time it was not heard of.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ais/track_point.h"
#include "app/app_facade.h"
#include "app/feed_watch.h"
#include "app/status_captions.h"
#include "foundation/clock.h"
#include "foundation/task_manager.h"
#include "net/ais_client.h"
#include "net/net_cli.h"
#include "net/net_client_manager.h"
#include "net/net_clock.h"
#include "panels/feature_list.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/support/fake_ais_server.h"

namespace Vantir::ProgramTest {
namespace {

using TestSupport::AisRequest;
using TestSupport::WireShip;

constexpr int32_t kMmsi = 413000101;
constexpr double kFeedShipLat = 31.25;
// The ship's positions: two before the loss, two after it, all on one parallel.
constexpr double kLonA0 = 122.490, kLonA1 = 122.494, kLonB0 = 122.506, kLonB1 = 122.510;

int32_t FeedState() {
  std::vector<int32_t> status;
  GetFeedStatus(true, &status);
  return status.empty() ? -1 : status[0];
}

class ProgramFeedTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    server.SetResponder([this](const AisRequest& r) { return silent ? std::vector<uint8_t>{} : server.DefaultAnswer(r); });
    SetNetClockForTesting([this] { return int64_t(std::time(nullptr)) + shift.load(); });
    ProgramWindowTest::SetUp();
    if (HasFatalFailure()) return;
    double x = 0, y = 0;
    GetMercator().Forward(122.5, kFeedShipLat, &x, &y);
    MainChart().CenterOn(x, y, false);
    MainChart().SetScaleDenominator(20000);
    GetAppConfig().aisHost = "127.0.0.1";
    GetAppConfig().aisPort = server.port();
    GetAppConfig().ApplyAisEnabled();
    Tick();
    Paint();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    SetNetClockForTesting(nullptr);
    server.Stop();
  }

  // The server's ship: at `lon`, reported `age` seconds before each reply, not moving.
  void ShipAt(double lon, int64_t age) {
    WireShip s;
    s.mmsi = kMmsi;
    s.lon = int32_t(std::lround(lon * 1e6));
    s.lat = int32_t(std::lround(kFeedShipLat * 1e6));
    s.age = age;
    server.SetShips({s});
  }
  // The store's ship is at `lon` with `points` track points.
  bool StoreHas(double lon, size_t points) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* ship = ShipStore::Instance().FindShip(kMmsi);
    return ship && ship->lon == int32_t(std::lround(lon * 1e6)) &&
           (ship->track ? ship->track->Size() : 0) == points;
  }

  UI::ToolbarItem* FeedItem() {
    auto* bar = dynamic_cast<UI::ToolbarShelf*>(Root().FindView(kStatusBarId));
    return bar ? bar->ItemAt(int32_t(StatusItem::kFeedStatus)) : nullptr;
  }
  // Pixels of the feed item, on the window painted now, that are the interface's red.
  int FeedItemRedPixels() {
    Paint();
    UI::ToolbarItem* item = FeedItem();
    if (!item) return -1;
    const RectF r = item->View()->Frame();
    const PointF o = item->Pack().offset;
    int red = 0;
    for (int y = int(r.top + o.y); y < int(r.bottom + o.y); ++y)
      for (int x = int(r.left + o.x); x < int(r.right + o.x); ++x) {
        const Color c = PixelAt(x, y);
        red += c.r > 200 && c.g < 80 && c.b < 80;
      }
    return red;
  }
  // The feed item shows the loss on red, or is blank with no red (the window painted first: the
  // item takes its caption when it is drawn). `step` runs before each tick.
  bool StatusShowsLoss(const std::function<void()>& step = nullptr) {
    return TickUntilWith(step, [&] {
      const int red = FeedItemRedPixels();
      return FeedItem()->Caption() == kFeedNotConnectedText && red > 100;
    });
  }
  bool StatusShowsNothing() { return TickUntil([&] { return FeedItemRedPixels() == 0 && !ServerFeedDown(); }); }
  // The toast shows `text`, the window painted whenever it asks to be, as the host paints it (a
  // toast that must be read counts its time from its first paint, and holds the next one back).
  bool ToastSays(const std::string& text) {
    return TickUntil([&] {
      if (Root().TakeDirty()) Paint();
      return ShownToast() == text;
    });
  }
  // Silences the server and waits until a request it will not answer has reached it.
  void Silence() {
    const size_t asked = server.Requests().size();
    silent = true;
    ASSERT_TRUE(TickUntil([&] { return server.Requests().size() > asked; }));
  }
  // Moves the network clock past the quiet time of the reply owed now.
  void LetTheQuietTimePass() { shift += AISClient::kQuietSeconds + 1; }
  // Answers again, the request that was left unanswered first.
  void Answer() {
    silent = false;
    ASSERT_TRUE(server.Push(server.DefaultAnswer(AisRequest{3, {}})));
  }

  // Pixels within 3 px of the parallel at `lon` that differ from the water beside it: a track line
  // crossing there (a thin grey line over the water, a few steps from it in each channel).
  int TrackPixelsAt(double lon) {
    const PointF p = ScreenPoint(lon, kFeedShipLat);
    const Color water = PixelAt(int(p.x), int(p.y) - 40);
    int inked = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      const Color c = PixelAt(int(p.x), int(p.y) + dy);
      inked += std::abs(c.r - water.r) + std::abs(c.g - water.g) + std::abs(c.b - water.b) > 20;
    }
    return inked;
  }
  void PaintNextFrame() {
    MainChart().Invalidate(false);
    ASSERT_TRUE(TickUntil([] { return !MainChart().IsDirty(); }));
    Paint();
  }

  TestSupport::FakeAisServer server;
  std::atomic<bool> silent{false};
  std::atomic<int64_t> shift{0};
};

// Live, lost while the server holds the connection and says nothing, back when it answers: the
// operator is told both ways, the status item is red only while the feed is lost, and the ship's
// track is drawn before the loss and after it but not across it.
TEST_F(ProgramFeedTest, LossAndReturnAreToldAndTheTrackIsNotDrawnAcrossTheGap) {
  ShipAt(kLonA0, 100);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonA0, 0); }));
  ShipAt(kLonA1, 100);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonA1, 2); }));
  ASSERT_TRUE(StatusShowsNothing());
  Tick(kFeedWatchMs);  // the window has seen the feed live
  EXPECT_NE(ShownToast(), kFeedBackText) << "a feed live from the start has not come back";

  Silence();
  LetTheQuietTimePass();
  ASSERT_TRUE(StatusShowsLoss()) << "feed state " << FeedState();
  EXPECT_TRUE(ToastSays(kFeedLostText));
  EXPECT_EQ(FeedState(), NetCliState::Active) << "the connection itself stays open";
  Picture("program_feed_quiet");

  // Back with the ship reported where it is now, more than the track gap after its last report.
  ShipAt(kLonB0, 0);
  Answer();
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonB0, 3); }));
  ASSERT_TRUE(ToastSays(kFeedBackText));
  ASSERT_TRUE(StatusShowsNothing());
  ShipAt(kLonB1, 0);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonB1, 4); }));
  PaintNextFrame();
  Picture("program_feed_back_track");
  EXPECT_GE(TrackPixelsAt((kLonA0 + kLonA1) / 2), 1) << "the track before the loss";
  EXPECT_GE(TrackPixelsAt((kLonB0 + kLonB1) / 2), 1) << "the track after it";
  EXPECT_EQ(TrackPixelsAt((kLonA1 + kLonB0) / 2), 0) << "no line across the gap";
}

// A server that goes away is a loss at once, told while the client tries in vain to reconnect;
// the connection to the server that takes its place ends it.
TEST_F(ProgramFeedTest, ServerGoneIsToldAndSoIsTheConnectionBack) {
  ShipAt(kLonA0, 0);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonA0, 0); }));
  ASSERT_TRUE(StatusShowsNothing());
  Tick(kFeedWatchMs);

  server.Stop();
  ASSERT_TRUE(StatusShowsLoss()) << "feed state " << FeedState();
  EXPECT_TRUE(ToastSays(kFeedLostText));

  TestSupport::FakeAisServer next;
  ASSERT_TRUE(next.Start());
  GetAppConfig().aisPort = next.port();
  GetAppConfig().ApplyAisEnabled();
  shift += 6;  // the client tries again 5 s after its last attempt
  ASSERT_TRUE(TickUntil([] { return FeedState() == NetCliState::Active; }));
  EXPECT_TRUE(ToastSays(kFeedBackText));
  EXPECT_TRUE(StatusShowsNothing());
}

// The return is told whole even when a routine failure is toasted while the loss still holds the
// toast: with the services down the monitored areas' read fails at every poll, and its toast must
// not take the return's place before the operator has read it. The window's clock is held while
// the program's threads answer, so that both are asked before the loss has had its time.
TEST_F(ProgramFeedTest, TheReturnIsNotReplacedByAFailureToldWhileTheLossIsShown) {
  services.SetFault("/features/get", Vantir::Test::ServiceFault::WrongStatus);
  ShipAt(kLonA0, 0);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonA0, 0); }));
  ASSERT_TRUE(StatusShowsNothing());
  ASSERT_TRUE(HoldServerPoll({kFeaturesRequest}));
  Tick(kFeedWatchMs);

  Silence();
  LetTheQuietTimePass();
  ASSERT_TRUE(StatusShowsLoss()) << "feed state " << FeedState();
  ASSERT_TRUE(ToastSays(kFeedLostText));  // painted: its time runs from here

  const auto clockHeldUntil = [this](const std::function<bool()>& done) { return TickUntilWith(nullptr, done, 0); };
  Answer();
  ASSERT_TRUE(clockHeldUntil([] { return ServerFeedState() == ServerFeed::kLive; }));
  Tick(kFeedWatchMs);  // the watch looks, and asks for the return
  ASSERT_EQ(ShownToast(), kFeedLostText) << "the loss still has its time";

  // The areas' next poll, answered with a failure.
  const size_t reads = services.Requests("/features/get").size();
  ServerDataPoll::Instance().SetClock([at = NowSeconds() + kFeaturesInterval + 1] { return at; });
  ASSERT_TRUE(clockHeldUntil([&] {
    return services.Requests("/features/get").size() > reads &&
           !TaskManager::Instance().HasPending(kFeaturesRequest, false, 0);
  }));

  ASSERT_TRUE(TickUntil([&] {
    if (Root().TakeDirty()) Paint();
    return ShownToast() != kFeedLostText;
  }));
  EXPECT_EQ(ShownToast(), kFeedBackText);
  EXPECT_TRUE(ToastSays(UI::kAreaListFailedText)) << "the failure is told after it";
}

// A live server that starts answering with bytes that never make a frame, and keeps sending them: a
// loss once the reply has been owed for the quiet time, told and shown as a silent server's is.
TEST_F(ProgramFeedTest, BytesThatNeverMakeAFrameAreALoss) {
  ShipAt(kLonA0, 0);
  ASSERT_TRUE(TickUntil([&] { return StoreHas(kLonA0, 0); }));
  ASSERT_TRUE(StatusShowsNothing());
  Tick(kFeedWatchMs);

  // Pushes bytes and ticks until the client has read them: its last activity reaches the network
  // time they were sent at (it sends nothing meanwhile: the reply is owed).
  const auto trickle = [&](std::vector<uint8_t> bytes) {
    const int64_t sentAt = NetNowSeconds();
    if (!server.Push(bytes)) return false;
    return TickUntil([&] {
      int64_t last = 0;
      return NetClientManager::Instance().LastActivity(&AISClient::Instance(), &last) && last >= sentAt;
    });
  };
  Silence();
  shift += 1;  // after the request went
  // A frame of the largest length begins, and never ends.
  ASSERT_TRUE(trickle({0, 0, 0x80, 0, 3, 0, 0x55, 0x55, 0x55, 0x55}));
  LetTheQuietTimePass();
  ASSERT_TRUE(trickle(std::vector<uint8_t>(20, 0x55)));
  // The peer goes on sending while the window is looked at.
  int ticks = 0;
  const auto keepSending = [&] {
    if (++ticks % 20 == 0) server.Push(std::vector<uint8_t>(20, 0x55));
  };
  ASSERT_TRUE(StatusShowsLoss(keepSending)) << "feed state " << FeedState();
  EXPECT_TRUE(ToastSays(kFeedLostText));
  EXPECT_EQ(FeedState(), NetCliState::Active) << "the connection itself stays open";
}

// The same window on a server that is silent from the start: it answers nothing on the program's
// first connection, not even the hello.
class ProgramSilentFeedTest : public ProgramFeedTest {
 protected:
  ProgramSilentFeedTest() { silent = true; }
};

// A peer that takes the connection and never answers: lost once the hello's reply has been owed for
// the quiet time (nothing before), live again with its first bytes. It was never live before, so no
// toast tells of a loss or of a return; the status bar does. The window looks at the feed while the
// peer is connected and has said nothing yet: a connection alone is not a live feed.
TEST_F(ProgramSilentFeedTest, SilentPeerIsShownLostAndRecoversOnItsFirstData) {
  ASSERT_TRUE(TickUntil([&] { return FeedState() == NetCliState::Active && !server.Requests().empty(); }));
  ASSERT_TRUE(StatusShowsNothing()) << "connected, and not yet quiet for long";
  Tick(kFeedWatchMs);
  ASSERT_EQ(FeedState(), NetCliState::Active);
  ASSERT_FALSE(AISClient::Instance().Quiet()) << "the window looked before the quiet time";

  LetTheQuietTimePass();
  ASSERT_TRUE(StatusShowsLoss());
  Tick(kFeedWatchMs);
  EXPECT_NE(ShownToast(), kFeedLostText);

  silent = false;
  ASSERT_TRUE(server.Push(server.DefaultAnswer(AisRequest{100, {}})));
  EXPECT_TRUE(StatusShowsNothing());
  EXPECT_EQ(FeedState(), NetCliState::Active);
  Tick(kFeedWatchMs);
  EXPECT_NE(ShownToast(), kFeedBackText) << "no loss was told";
}

}  // namespace
}  // namespace Vantir::ProgramTest
