// The single-ship playback panel in a side shelf of a root window, driven with real clicks and
// drags against a replay engine whose step clock the test moves, with the history service played
// by the services fixture: choosing the ship, loading, playing, holding by dragging, seeking, speed,
// the track line and following, stopping and replaying the stored track, the end of the period,
// failed and empty loads, and closing while playing.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "app/map_view.h"
#include "app/root_handlers.h"
#include "net/ais_client.h"
#include "panels/ship_playback.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/frame/tracking_layer.h"
#include "services/region_replay.h"
#include "services/replay_receivers.h"
#include "services/track_layers.h"
#include "tests/services/services_test_env.h"
#include "tools/fixtures/history_writer.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/forms/confirm_form.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/selection_view.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/time_picker.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {
namespace {

namespace vt = ::Vantir::Test;
using UI::BkShipPlayback;

constexpr int32_t kShip = 412000001;
// Tests count their track times and expected stamps in whole seconds from this instant, so kT0 + 1
// is the first second after the default track starts.
constexpr int64_t kT0 = 1700000000;

// Positions are stored as whole millionths of a degree, truncated by the cast: 121.5 becomes
// 121500000, the value the own-ship check expects later. Speed, course and heading are the same
// for each point, so tests can tell points apart by place and time alone.
HistoryPoint Point(double lon, double lat, int64_t time) {
  HistoryPoint p;
  p.lon = int32_t(lon * 1e6);
  p.lat = int32_t(lat * 1e6);
  p.sog = 5144;
  p.cog = 4500;
  p.hdg = 4500;
  p.time = double(time);
  return p;
}

// The playback layer of the main chart, added once for the whole program.
std::shared_ptr<OP::PlaybackLayer> TrackLine() {
  // The cast gives null both when no layer has this id and when the layer found is of another
  // type; in either case a new layer is added. Since the main chart outlives a single test, the
  // layer does too, and its state must be reset before each use.
  auto found = std::dynamic_pointer_cast<OP::PlaybackLayer>(
      MainChart().LayerList().FindById(TrackingLayer::kPlaybackLayerId));
  if (found) return found;
  auto layer = std::make_shared<OP::PlaybackLayer>();
  MainChart().LayerList().Add(layer);
  return layer;
}

// Time moves here only when a test moves it: Tick advances the window, stepMs_ together with
// ClockAdvanced advances the replay engine, and PumpUntil runs the finishing steps of background
// tasks. The chart, ship store, own-ship record and root hooks are shared by the whole program, so
// SetUp and TearDown both put shared state back.
class ShipPlaybackTest : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.Start());
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    window.Root()->SetFrame(RectF{0, 0, 1000, 800});
    SetToastWindow(&window);
    ShipStore::Instance().Clear();
    // INT_MAX stands for no ship, both as the focused ship here and as the panel's LoadedMmsi when
    // no track is held.
    FocusShip(INT_MAX);
    ResetOwnShip();
    env_.fixture.SetHandler("/replay", [](const vt::FixtureRequest& r) {
      vt::PackedValue v;
      vt::FixtureReply reply;
      // A request of six values is answered with records for the period named in items 4 and 5, so
      // the reply fits whatever period the engine asks for. A body that does not unpack to six
      // values gets the default reply.
      if (vt::UnpackForTest(r.body, &v) && v.items.size() == 6) {
        const int64_t start = int64_t(v.items[4].number), end = int64_t(v.items[5].number);
        reply.body = vt::PackReplayReply(0, double(start), double(end), vt::MakeFleetRecords(3, start, end));
      }
      return reply;
    });
    env_.fixture.SetHandler("/ships", [](const vt::FixtureRequest&) {
      vt::FixtureReply reply;
      reply.body = vt::PackShipsReply(0, {});
      return reply;
    });
    // The default track lasts exactly 100 seconds, so one second of replay is one unit on the
    // slider, whose range is 0 to 100. Tests that count points or check bounds rely on these three
    // points.
    SetTrack({Point(121.5, 31.2, kT0), Point(121.55, 31.3, kT0 + 50), Point(121.6, 31.25, kT0 + 100)});

    MainChart().SetSize(1000, 800);
    double x, y;
    GetMercator().Forward(122.0, 30.0, &x, &y);
    // The chart starts well away from the track, 0.45 degrees east and 1.25 degrees south of its
    // middle, so that both the move to the track and the return on stop show up in the checks.
    MainChart().CenterOn(x, y, false);
    MainChart().SetScaleDenominator(200000);
    layer_ = TrackLine();
    // The layer may still be enabled from an earlier test, which would make the checks that
    // playing enables it pass for nothing.
    layer_->SetEnabled(false);
    GetMapNavigation() = MapNavigation{};

    engine_ = std::make_unique<RegionReplay>();
    // The engine reads stepMs_ through this fixture. That member is declared after engine_ and
    // would be destroyed first, so TearDown destroys the engine explicitly while the clock still
    // exists.
    engine_->SetStepClock([this] { return stepMs_.load(); });
    shelf_ = Add<uiShelf>(RectF{0, 0, 400, 800}, nullptr, 201);
    ASSERT_EQ(window.Layout(), 0);
  }

  // The order matters: panels hold a raw pointer to the engine and must go before it, and the
  // engine is destroyed only after the replay is stopped and pending tasks have been pumped.
  void TearDown() override {
    window.RemoveView(0, true);  // the shelf and its panels
    DropInfoBlock();
    engine_->StopReplay();
    // A test may leave a request held at the service; without this its task could not finish and
    // the wait for an idle task manager below would not be met.
    env_.fixture.ReleaseStalls();
    ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    engine_.reset();
    // The toast code was given the address of this fixture's window, which dies with the fixture.
    SetToastWindow(nullptr);
    ShipStore::Instance().Clear();
    FocusShip(INT_MAX);
    ResetOwnShip();
    TargetReplayClock().running.store(false);
    GetMapNavigation() = MapNavigation{};
    DisconnectServerFeed();
  }

  // The follow mode is atomic and is set without the lock; the record is guarded by the mutex and
  // must be reset under it.
  static void ResetOwnShip() {
    OwnShip& own = OwnShip::Instance();
    own.follow_mode.store(0);
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.Reset();
  }

  // The reply's start and end come from the first and last points in the order given, so callers
  // list points by time; with no points both are kT0. A code other than 0 makes the service report
  // an error, as the failed-load test does with 3.
  void SetTrack(const std::vector<HistoryPoint>& points, int32_t code = 0) {
    const double t1 = points.empty() ? double(kT0) : points.front().time;
    const double t2 = points.empty() ? double(kT0) : points.back().time;
    env_.fixture.SetBody(vt::ServicesFixture::kTrackPath, vt::PackTrackReply(code, t1, t2, points));
  }

  // Build must come first, since the time panels whose text is set next are looked up in the built
  // pack. Once shown, the panel belongs to the shelf, and panel_ is only a borrowed pointer that
  // must be cleared when the shelf deletes it.
  BkShipPlayback* Open() {
    panel_ = new BkShipPlayback(engine_.get());
    panel_->Build();
    // The period asked for holds the fixture's tracks: from a minute before kT0 to an hour after.
    View<UI::TimePanel>(BkShipPlayback::kStartTimeId)
        ->SetText(UI::kStartTimeLabel, UI::FormatPanelTime(Time{kT0 - 60}));
    View<UI::TimePanel>(BkShipPlayback::kEndTimeId)->SetText(UI::kEndTimeLabel, UI::FormatPanelTime(Time{kT0 + 3600}));
    ShowInfoBlock(shelf_, panel_, 9);
    Paint();
    return panel_;
  }

  // The pixels are thrown away; painting is done for its effect on the views. One such effect is
  // tested at the end: a panel claims receiver slots that have become free when it is painted.
  void Paint() {
    CanvasImage img(1000, 800);
    window.Paint(&img.canvas);
  }
  // Pumps the task manager's finishing steps and the window's ticks until `done` holds.
  bool PumpUntil(const std::function<bool()>& done) {
    // The window is ticked before each check of the condition. The condition may run many times,
    // so one that moves the replay clock moves it again on each try.
    return ServicesTestEnv::PumpUntil([&] {
      Tick();
      return done();
    });
  }

  // The cast is unchecked: the caller must name the type the id really has. The result is null
  // when the pack holds no such view, which is how tests see that a picker has closed.
  template <typename V = uiView>
  V* View(int32_t id) {
    return static_cast<V*>(panel_->Pack().FindView(id));
  }
  // The window point at the fraction (fx, fy) of the panel's view `id`.
  PointF PointIn(int32_t id, float fx = 0.5f, float fy = 0.5f) {
    // Frames are relative to the pack, so the pack's offset is added to reach window coordinates.
    // With an offset of 10, a view 200 wide at left 20 and fx 0.1, x is 10 + 20 + 20 = 50.
    const RectF f = View(id)->Frame();
    const PointF o = panel_->Pack().offset;
    return PointF{o.x + f.left + fx * f.Width(), o.y + f.top + fy * f.Height()};
  }
  void ClickView(int32_t id, float fx = 0.5f, float fy = 0.5f) {
    const PointF p = PointIn(id, fx, fy);
    Click(p.x, p.y);
    Tick(600);
    Paint();
  }
  // For views reached through another view, such as a picker's OK button, instead of by id. The
  // view's frame must be in the pack's coordinates, as it is for the ones passed here.
  PointF Centre(uiView* v) {
    const RectF f = v->Frame();
    const PointF o = panel_->Pack().offset;
    return PointF{o.x + (f.left + f.right) / 2, o.y + (f.top + f.bottom) / 2};
  }
  void Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name, 1000, 800));
  }
  std::string ToastText() {
    return UiTest::ShownToastText(window);
  }
  UI::TextView* PlayButton() { return View<UI::TextView>(BkShipPlayback::kPlayId); }
  std::string Progress() { return View<UI::TextView>(BkShipPlayback::kProgressId)->Text; }
  size_t TrackRequests() { return env_.fixture.Requests(vt::ServicesFixture::kTrackPath).size(); }
  // The text is always 19 characters, year first and zero padded, so comparing two stamps as
  // strings orders them by time. That is why tests can cut the progress text at 19 characters and
  // compare it with < and >.
  static std::string Stamp(int64_t s) {
    std::string text;
    Time{s}.Format(text, "%Y-%m-%d %H:%M:%S", true);
    return text;
  }
  int32_t OwnShipLon() {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    return OwnShip::Instance().record.lon;
  }

  // Plays the fixture's track for the focused ship and waits until the replay shows its first second.
  void PlayFocusedShip() {
    FocusShip(kShip);
    ClickView(BkShipPlayback::kPlayId);
    // The progress text holds the current second and the end on two lines; rfind with position 0
    // tests only that it begins with the stamp. A failed ASSERT returns from this helper alone,
    // and the calling test goes on.
    ASSERT_TRUE(PumpUntil([&] { return Progress().rfind(Stamp(kT0), 0) == 0; }));
  }
  // Lets the replay clock move by one step and waits until the panel shows `second`.
  void StepTo(int64_t second) {
    // The clock is raised before the engine is told, so that it reads the new time when it looks.
    // One call is worth one step, so `second` must be the one right after the second shown.
    stepMs_ += engine_->StepMilliseconds();
    engine_->ClockAdvanced();
    ASSERT_TRUE(PumpUntil([&] { return Progress().rfind(Stamp(second), 0) == 0; })) << Progress();
  }

  ServicesTestEnv env_;
  std::unique_ptr<RegionReplay> engine_;
  std::atomic<int64_t> stepMs_{0};
  std::shared_ptr<OP::PlaybackLayer> layer_;
  uiShelf* shelf_ = nullptr;
  BkShipPlayback* panel_ = nullptr;
};

TEST_F(ShipPlaybackTest, WithoutAShipNothingStarts) {
  Open();
  EXPECT_EQ(Progress(), "0:0:0\n0:0:0");
  EXPECT_EQ(View<UI::TextView>(BkShipPlayback::kSpeedId)->Text, "1x");
  ClickView(BkShipPlayback::kPlayId);
  EXPECT_EQ(ToastText(), UI::kNoShipChosen);
  EXPECT_TRUE(PlayButton()->enabled);
  // The missing ship is noticed before a query is sent: no request leaves and the play button
  // never stays disabled.
  EXPECT_EQ(TrackRequests(), 0u);
  EXPECT_TRUE(engine_->IsReplayStopped());
  Picture("ship_playback_idle");
}

TEST_F(ShipPlaybackTest, LoadsPlaysStopsAndReplaysTheStoredTrack) {
  RegisterServerFeed("127.0.0.1", 9);  // registered only: the network thread does not run here
  Open();
  // Kept to check that stopping brings the chart back to this centre and scale. The scale is
  // measured at the centre because on a Mercator map it changes with latitude.
  const Viewport before = MainChart().SyncViewport();
  const double scaleBefore = before.ScaleDenominatorAt(before.GetCenter(false).x, before.GetCenter(false).y,
                                                      GetMercator(), GetPixelSizeMm());
  FocusShip(kShip);
  ClickView(BkShipPlayback::kPlayId);
  // The button is disabled within the click itself, before the reply arrives, which keeps a second
  // click from starting another load.
  EXPECT_FALSE(PlayButton()->enabled);
  EXPECT_EQ(PlayButton()->BackColor, (Color{128, 128, 128, 200}));
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsReplayStopped(); }));

  // The request named the ship and the period of the two time panels.
  ASSERT_EQ(TrackRequests(), 1u);
  vt::PackedValue sent;
  ASSERT_TRUE(vt::UnpackForTest(env_.fixture.Requests(vt::ServicesFixture::kTrackPath)[0].body, &sent));
  EXPECT_EQ(sent.items[0].text, std::to_string(kShip));
  EXPECT_EQ(sent.items[1].number, double(View<UI::TimePanel>(BkShipPlayback::kStartTimeId)->GetTime().seconds));
  EXPECT_EQ(sent.items[2].number, double(View<UI::TimePanel>(BkShipPlayback::kEndTimeId)->GetTime().seconds));

  // The track spans 121.5 to 121.6 in longitude and 31.2 to 31.3 in latitude; the panel widens
  // that by 0.05 degrees on each side. Note that top holds the smaller latitude, 31.15, and bottom
  // the larger.
  EXPECT_NEAR(panel_->TrackBounds().left, 121.45, 1e-9);
  EXPECT_NEAR(panel_->TrackBounds().right, 121.65, 1e-9);
  EXPECT_NEAR(panel_->TrackBounds().top, 31.15, 1e-9);
  EXPECT_NEAR(panel_->TrackBounds().bottom, 31.35, 1e-9);
  EXPECT_EQ(panel_->StartTime(), double(kT0));
  EXPECT_EQ(panel_->EndTime(), double(kT0 + 100));
  EXPECT_NEAR(panel_->SavedScale(), scaleBefore, scaleBefore * 1e-6);
  EXPECT_TRUE(layer_->IsEnabled());
  EXPECT_EQ(layer_->PointCount(), 3u);
  // The live feed is paused while a replay runs and goes on after the stop, which is checked
  // below.
  EXPECT_TRUE(AISClient::Instance().paused);
  // The chart shows the track: its middle is near the middle of the view.
  {
    double cx, cy, lon, lat;
    const PointD c = MainChart().SyncViewport().GetCenter(false);
    cx = c.x;
    cy = c.y;
    GetMercator().Inverse(cx, cy, &lon, &lat);
    EXPECT_NEAR(lon, 121.55, 0.06);
    EXPECT_NEAR(lat, 31.25, 0.06);
  }

  ASSERT_TRUE(PumpUntil([&] { return Progress().rfind(Stamp(kT0), 0) == 0; }));
  EXPECT_EQ(Progress(), Stamp(kT0) + "\n" + Stamp(kT0 + 100));
  EXPECT_EQ(OwnShipLon(), 121500000);  // the replayed ship is in the own-ship record
  EXPECT_EQ(OwnShip::Instance().follow_mode.load(), 1);  // and the chart follows it
  StepTo(kT0 + 1);
  // One second of a period of 100 seconds is one percent.
  EXPECT_FLOAT_EQ(View<uiSliderView>(BkShipPlayback::kSliderId)->GetValue(), 1.0f);
  Picture("ship_playback_playing");

  ClickView(BkShipPlayback::kStopId);
  EXPECT_TRUE(engine_->IsReplayStopped());
  EXPECT_TRUE(PlayButton()->enabled);
  EXPECT_EQ(PlayButton()->BackColor, (Color{80, 193, 251, 255}));
  EXPECT_EQ(ToastText(), UI::kPlaybackStopping);
  // Latitude 0 is passed so that the longitude decides: stopping must have cleared the replayed
  // position from the own-ship record.
  EXPECT_FALSE(IsValidPositionE6(OwnShipLon(), 0));
  // Following ends with it: the chart's follow step would turn every rotation back to north up.
  EXPECT_EQ(OwnShip::Instance().follow_mode.load(), 0);
  EXPECT_FALSE(layer_->IsEnabled());
  EXPECT_EQ(View<uiSliderView>(BkShipPlayback::kSliderId)->GetValue(), 0.0f);
  // Stopping keeps the chosen ship and the loaded track. The next play depends on both to start
  // without a query.
  EXPECT_EQ(GetFocusedShip(), kShip);
  EXPECT_EQ(panel_->LoadedMmsi(), kShip);
  const Viewport after = MainChart().SyncViewport();
  EXPECT_NEAR(after.GetCenter(false).x, before.GetCenter(false).x, 1.0);
  EXPECT_NEAR(after.GetCenter(false).y, before.GetCenter(false).y, 1.0);
  EXPECT_NEAR(after.ScaleDenominatorAt(after.GetCenter(false).x, after.GetCenter(false).y, GetMercator(),
                                       GetPixelSizeMm()),
              scaleBefore, scaleBefore * 0.01);
  EXPECT_FALSE(AISClient::Instance().paused);

  // The same ship again: the stored track, no new query.
  ClickView(BkShipPlayback::kPlayId);
  // No pumping is needed between the click and these checks: with a stored track the replay starts
  // inside the click.
  EXPECT_EQ(ToastText(), UI::kTrackReady);
  EXPECT_FALSE(engine_->IsReplayStopped());
  EXPECT_EQ(TrackRequests(), 1u);
  ClickView(BkShipPlayback::kStopId);

  // A click on a time panel (even one that is cancelled) asks for a new query.
  ClickView(BkShipPlayback::kStartTimeId);
  ASSERT_NE(View(BkShipPlayback::kTimePickerId), nullptr);
  EXPECT_EQ(View(BkShipPlayback::kEndTimeId)->visibility, uiView::kHidden);
  const RectF picker = View(BkShipPlayback::kTimePickerId)->Frame();
  const PointF o = panel_->Pack().offset;
  // The point lies in the left half of the picker, 10 pixels above its bottom edge, where the
  // cancel button is.
  Click(o.x + picker.left + picker.Width() / 4, o.y + picker.bottom - 10);  // "取消"
  Tick();
  Paint();
  EXPECT_EQ(View(BkShipPlayback::kTimePickerId), nullptr);
  EXPECT_EQ(View(BkShipPlayback::kEndTimeId)->visibility, uiView::kShown);
  // INT_MAX marks the stored track as no longer usable, so the next play must query again even
  // though the ship and the period are unchanged.
  EXPECT_EQ(panel_->LoadedMmsi(), INT_MAX);
  ClickView(BkShipPlayback::kPlayId);
  EXPECT_EQ(ToastText(), UI::kLoadingTrack);
  ASSERT_TRUE(PumpUntil([&] { return TrackRequests() == 2u && !engine_->IsReplayStopped(); }));
}

TEST_F(ShipPlaybackTest, DraggingHoldsTheReplayAndReleasingSeeks) {
  Open();
  PlayFocusedShip();
  uiSliderView* slider = View<uiSliderView>(BkShipPlayback::kSliderId);
  const PointF from = PointIn(BkShipPlayback::kSliderId, 0.1f, 0.5f);
  const float half = PointIn(BkShipPlayback::kSliderId, 0.5f, 0.5f).x;
  // Press on the track near its start and drag to the middle.
  window.OnDown(from.x, from.y);
  for (int i = 1; i <= 10; ++i) {
    window.OnMove(from.x + (half - from.x) * i / 10, from.y);
    Tick();
  }
  ASSERT_TRUE(panel_->IsDragging());
  const float p = slider->GetValue();
  // The range is wide on purpose: the exact value depends on the slider's own geometry, so the
  // test reads it and derives the expected seconds from it.
  EXPECT_GT(p, 20.0f);
  EXPECT_LT(p, 80.0f);
  // The slider's percentage times the period of 100 seconds, divided by 100, cut to a whole
  // second: a value of 49.6 gives kT0 + 49.
  const int64_t shown = kT0 + int64_t(p * 100 / 100);
  EXPECT_EQ(Progress(), Stamp(shown) + "\n" + Stamp(kT0 + 100));

  // Held: the step under way may end, but no further second is applied, and nothing the replay
  // reports moves the slider or the progress text.
  const int64_t held = engine_->CurrentSecond();
  // Each round offers the engine five more seconds of clock and then ticks the window 20 times, so
  // a replay that was not held would have both the time to advance and the chance to report it.
  for (int round = 0; round < 3; ++round) {
    stepMs_ += 5000;
    engine_->ClockAdvanced();
    for (int i = 0; i < 20; ++i) Tick();
  }
  EXPECT_LE(engine_->CurrentSecond(), held + 1);
  EXPECT_FLOAT_EQ(slider->GetValue(), p);
  EXPECT_EQ(Progress(), Stamp(shown) + "\n" + Stamp(kT0 + 100));

  window.OnUp(half, from.y);
  Tick();
  EXPECT_FALSE(panel_->IsDragging());
  EXPECT_EQ(engine_->CurrentSecond(), kT0 + int64_t(p * 100 / 100));
  // Resumed: the replay goes on from the sought second.
  const int64_t sought = engine_->CurrentSecond();
  ASSERT_TRUE(PumpUntil([&] {
    // The clock is moved inside the condition because the number of steps needed before the panel
    // shows a later second is not known beforehand.
    stepMs_ += engine_->StepMilliseconds();
    engine_->ClockAdvanced();
    return Progress().substr(0, 19) > Stamp(sought);
  }));
  // The second shown must also be less than 30 seconds past the sought one, so the replay went on
  // from there and did not jump far ahead.
  EXPECT_LT(Progress().substr(0, 19), Stamp(sought + 30));
}

TEST_F(ShipPlaybackTest, TheSpeedPickerSetsTheEnginesSpeedAndAnEmptyPickIsNoChoice) {
  // Set before the panel is made, since the panel takes its first speed text from the engine.
  engine_->SetReplaySpeed(3);  // a speed the picker does not offer
  Open();
  EXPECT_EQ(View<UI::TextView>(BkShipPlayback::kSpeedId)->Text, "3x");  // the engine's speed

  ClickView(BkShipPlayback::kSpeedId);
  auto* picker = View<UI::SelectionView>(BkShipPlayback::kSpeedPickerId);
  ASSERT_NE(picker, nullptr);
  // The current speed matches no entry, so nothing is selected. Confirming with -1 must not be
  // used as an index into the choices.
  EXPECT_EQ(picker->ListView->Model().Selected, -1);
  for (int32_t id : {BkShipPlayback::kSliderId, BkShipPlayback::kProgressId, BkShipPlayback::kFollowId})
    EXPECT_EQ(View(id)->visibility, uiView::kHidden) << id;
  EXPECT_EQ(View(BkShipPlayback::kPlayId)->visibility, uiView::kShown);
  Picture("ship_playback_speed");
  // "确定" with nothing selected: dismissed, the speed stays.
  const PointF ok = Centre(picker->OkView);
  Click(ok.x, ok.y);
  Tick();
  EXPECT_EQ(engine_->Speed(), 3.0f);
  EXPECT_EQ(View<UI::TextView>(BkShipPlayback::kSpeedId)->Text, "3x");
  EXPECT_EQ(View(BkShipPlayback::kSpeedPickerId), nullptr);
  EXPECT_EQ(View(BkShipPlayback::kSliderId)->visibility, uiView::kShown);

  // "8x" then "确定".
  ClickView(BkShipPlayback::kSpeedId);
  picker = View<UI::SelectionView>(BkShipPlayback::kSpeedPickerId);
  ASSERT_NE(picker, nullptr);
  // The choice is set in the list's model instead of by clicking a row; index 3 is the 8x entry,
  // as the label checks below confirm.
  picker->ListView->Model().Selected = 3;
  const PointF ok2 = Centre(picker->OkView);
  Click(ok2.x, ok2.y);
  // The speed is applied within the click, so it is checked before the tick; the picker's removal
  // is checked only after one.
  EXPECT_EQ(View<UI::TextView>(BkShipPlayback::kSpeedId)->Text, "8x");
  EXPECT_EQ(engine_->Speed(), 8.0f);
  EXPECT_EQ(panel_->Speed(), 8.0f);
  Tick();
  EXPECT_EQ(View(BkShipPlayback::kSpeedPickerId), nullptr);

  // Reopened, it shows 8 as the current choice.
  ClickView(BkShipPlayback::kSpeedId);
  picker = View<UI::SelectionView>(BkShipPlayback::kSpeedPickerId);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ListView->Model().GetSelectedItem().Label, "8x");
}

TEST_F(ShipPlaybackTest, TheReplayEndsAtTheEndOfThePeriod) {
  // The period is two seconds long, so the test can reach its end in two steps.
  SetTrack({Point(121.5, 31.2, kT0), Point(121.5001, 31.2001, kT0 + 2)});
  Open();
  PlayFocusedShip();
  StepTo(kT0 + 1);
  StepTo(kT0 + 2);
  // Showing the last second does not end the replay yet; one more step past it brings the end
  // message.
  stepMs_ += engine_->StepMilliseconds();
  engine_->ClockAdvanced();
  ASSERT_TRUE(PumpUntil([&] { return ToastText() == UI::kPlaybackEnded; }));
  EXPECT_TRUE(engine_->IsReplayStopped());
  EXPECT_TRUE(PlayButton()->enabled);
  EXPECT_FALSE(layer_->IsEnabled());
  EXPECT_EQ(panel_->LoadedMmsi(), kShip);
}

// A track reply with points from outside the period asked for (a damaged time stamp, or a service
// that answers more than it was asked): only the points of the period are played and drawn, and the
// replay's period ends where the one asked for does.
TEST_F(ShipPlaybackTest, OnlyThePointsOfThePeriodAskedForArePlayed) {
  // With the period asked for running from kT0 - 60 to kT0 + 3600, the first point is 30 days too
  // early and the last about eleven days too late, which leaves the three in the middle.
  SetTrack({Point(125.0, 35.0, kT0 - 30 * 86400), Point(121.5, 31.2, kT0), Point(121.55, 31.3, kT0 + 50),
            Point(121.6, 31.25, kT0 + 100), Point(118.0, 28.0, kT0 + 1000000)});
  Open();
  FocusShip(kShip);
  ClickView(BkShipPlayback::kPlayId);
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsReplayStopped(); }));
  EXPECT_EQ(panel_->Track().size(), 3u);
  EXPECT_EQ(panel_->StartTime(), double(kT0));
  EXPECT_EQ(panel_->EndTime(), double(kT0 + 100));
  // The engine ends at the last point kept, kT0 + 100, neither at the stray later point nor at the
  // requested kT0 + 3600.
  EXPECT_EQ(engine_->EndSecond(), kT0 + 100);
  EXPECT_EQ(layer_->PointCount(), 3u);
  EXPECT_NEAR(panel_->TrackBounds().left, 121.45, 1e-9);
  EXPECT_NEAR(panel_->TrackBounds().right, 121.65, 1e-9);
  ASSERT_TRUE(PumpUntil([&] { return Progress() == Stamp(kT0) + "\n" + Stamp(kT0 + 100); })) << Progress();
}

TEST_F(ShipPlaybackTest, FailedAndEmptyLoadsSaySoAndEnablePlayAgain) {
  Open();
  FocusShip(kShip);
  // A null toast means the toast is not checked; `form` says whether a confirm form must have
  // appeared. Failed loads give a toast, while loads that succeed without a usable point give the
  // form.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* toast;
    bool form;
  };
  const Case cases[] = {
      {"service error", [this] { SetTrack({Point(121.5, 31.2, kT0)}, 3); }, UI::kTrackLoadFailed, false},
      {"connection reset",
       [this] { env_.fixture.SetFault(vt::ServicesFixture::kTrackPath, vt::ServiceFault::Reset); },
       UI::kTrackLoadFailed, false},
      {"damaged body",
       [this] { env_.fixture.SetFault(vt::ServicesFixture::kTrackPath, vt::ServiceFault::DamagedBody); },
       UI::kTrackLoadFailed, false},
      {"no points", [this] { SetTrack({}); }, nullptr, true},
      {"no points in the period asked for", [this] { SetTrack({Point(121.5, 31.2, kT0 + 1000000)}); }, nullptr,
       true},
  };
  for (const Case& c : cases) {
    // Both the body and the fault are put back first, because each case changes only one of them
    // and would otherwise inherit the other from the case before.
    SetTrack({Point(121.5, 31.2, kT0)});
    env_.fixture.SetFault(vt::ServicesFixture::kTrackPath, vt::ServiceFault::None);
    c.arrange();
    const size_t before = TrackRequests();
    ClickView(BkShipPlayback::kPlayId);
    ASSERT_FALSE(PlayButton()->enabled) << c.name;
    // The button is enabled again only once the load is over, so it serves as the signal that the
    // failure has been handled.
    ASSERT_TRUE(PumpUntil([&] { return PlayButton()->enabled; })) << c.name;
    // Only growth is asked for, so a load that sends its request more than once passes too.
    EXPECT_GT(TrackRequests(), before) << c.name;
    EXPECT_TRUE(engine_->IsReplayStopped()) << c.name;
    if (c.toast) {
      EXPECT_EQ(ToastText(), c.toast) << c.name;
    }
    auto* form = dynamic_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId));
    EXPECT_EQ(form != nullptr, c.form) << c.name;
    // A form left open would be found again in the next case and make its check meaningless.
    if (form) window.PopForm();
  }
}

TEST_F(ShipPlaybackTest, AnAnswerAfterStopStartsNothing) {
  Open();
  FocusShip(kShip);
  env_.fixture.SetFault(vt::ServicesFixture::kTrackPath, vt::ServiceFault::Stall);
  ClickView(BkShipPlayback::kPlayId);
  // Waiting until the service holds the request makes sure the stop comes while the load is really
  // under way.
  ASSERT_TRUE(PumpUntil([&] { return env_.fixture.StalledCount(vt::ServicesFixture::kTrackPath) == 1; }));
  ClickView(BkShipPlayback::kStopId);
  EXPECT_TRUE(PlayButton()->enabled);
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  // An idle task manager does not show that calls queued for the window have run, so a few ticks
  // give a late answer the chance to do harm before the checks.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_TRUE(engine_->IsReplayStopped());
  EXPECT_FALSE(panel_->IsPlaying());
  EXPECT_TRUE(panel_->Track().empty());
}

TEST_F(ShipPlaybackTest, AStopWithoutARememberedViewLeavesTheChartAlone) {
  Open();
  GetRootHandlerHooks().shipPicked(kShip);
  const PointD centre = MainChart().SyncViewport().GetCenter(false);
  panel_->StopPlayback(false);
  // A saved scale of 0 means no view was remembered. Restoring from it would move the chart to a
  // meaningless place, so the stop must leave centre and scale alone.
  EXPECT_EQ(panel_->SavedScale(), 0.0);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).x, centre.x, 1e-6);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).y, centre.y, 1e-6);
  EXPECT_EQ(GetFocusedShip(), kShip);
}

TEST_F(ShipPlaybackTest, ShipClicksChooseTheShipOnlyWhileNoReplayRuns) {
  Open();
  auto& hooks = GetRootHandlerHooks();
  ASSERT_TRUE(hooks.shipPicked);
  hooks.shipPicked(kShip);
  EXPECT_EQ(panel_->ShipMmsi(), kShip);
  ClickView(BkShipPlayback::kPlayId);
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsReplayStopped(); }));
  // The pick is ignored while the replay runs, so the panel's ship stays the one being played;
  // after the stop the same pick is accepted.
  hooks.shipPicked(kShip + 1);
  EXPECT_EQ(panel_->ShipMmsi(), kShip);
  ClickView(BkShipPlayback::kStopId);
  hooks.shipPicked(kShip + 1);
  EXPECT_EQ(panel_->ShipMmsi(), kShip + 1);
}

TEST_F(ShipPlaybackTest, TrackLineAndFollowSwitches) {
  Open();
  PlayFocusedShip();
  auto* line = View<UI::SwitchGroup>(BkShipPlayback::kTrackLineId);
  auto* follow = View<UI::SwitchGroup>(BkShipPlayback::kFollowId);
  auto clickSwitch = [&](UI::SwitchGroup* g) {
    const RectF s = g->Switch->Frame();
    const PointF o = panel_->Pack().offset;
    Click(o.x + (s.left + s.right) / 2, o.y + (s.top + s.bottom) / 2);
    Tick(600);
  };
  // The track line starts switched on, so the first click hides it. Hiding also empties the layer,
  // and the second click fills it again from the panel's stored track.
  clickSwitch(line);
  EXPECT_FALSE(panel_->ShowTrack());
  EXPECT_FALSE(layer_->IsEnabled());
  EXPECT_EQ(layer_->PointCount(), 0u);
  clickSwitch(line);
  EXPECT_TRUE(layer_->IsEnabled());
  EXPECT_EQ(layer_->PointCount(), 3u);

  clickSwitch(follow);
  EXPECT_TRUE(panel_->FollowShip());
  EXPECT_TRUE(GetMapNavigation().ownShipLock);
  // The chart is centred on the replayed ship, which is where the anchor is.
  const PointD anchor = GetMapNavigation().ownShipAnchor;
  const RectI screen = MainChart().SyncViewport().GetScreenRect();
  // The anchor is in screen pixels; the tolerance of 1.5 leaves room for rounding to whole pixels.
  EXPECT_NEAR(anchor.x, (screen.left + screen.right) / 2.0, 1.5);
  EXPECT_NEAR(anchor.y, (screen.top + screen.bottom) / 2.0, 1.5);

  // The shell releases the lock: the switch goes off, the panel's choice stays.
  ASSERT_TRUE(GetRootHandlerHooks().ownShipLockReleased);
  GetRootHandlerHooks().ownShipLockReleased();
  EXPECT_FALSE(follow->IsOn);
  EXPECT_TRUE(panel_->FollowShip());

  // Stopped, the line can be shown again with the stored track.
  ClickView(BkShipPlayback::kStopId);
  EXPECT_FALSE(layer_->IsEnabled());
  // Stopping disabled the layer but left the switch on. The first click therefore turns it off,
  // and the second turns it on and draws the three stored points again.
  clickSwitch(line);
  clickSwitch(line);
  EXPECT_TRUE(layer_->IsEnabled());
  EXPECT_EQ(layer_->PointCount(), 3u);
}

TEST_F(ShipPlaybackTest, APeriodOfNoLengthNeitherDividesByZeroNorSlides) {
  // A single point makes start and end equal, so the slider's percentage would divide by a period
  // of zero seconds; the value must stay 0.
  SetTrack({Point(121.5, 31.2, kT0)});
  Open();
  PlayFocusedShip();
  uiSliderView* slider = View<uiSliderView>(BkShipPlayback::kSliderId);
  EXPECT_EQ(slider->GetValue(), 0.0f);
  EXPECT_EQ(panel_->StartTime(), panel_->EndTime());
  // Not adjustable: a drag does nothing.
  const PointF p = PointIn(BkShipPlayback::kSliderId);
  window.OnDown(p.x, p.y);
  for (int i = 1; i <= 5; ++i) {
    window.OnMove(p.x + 20 * i, p.y);
    Tick();
  }
  window.OnUp(p.x + 100, p.y);
  EXPECT_FALSE(panel_->IsDragging());
  EXPECT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(ShipPlaybackTest, ClosingWhilePlayingStopsTheReplayAndDropsLateCalls) {
  Open();
  PlayFocusedShip();
  ASSERT_TRUE(IsReplaySlotTaken(ReplaySlot::kProgress));
  // Reports already queued for the panel when it goes.
  stepMs_ += engine_->StepMilliseconds();
  engine_->ClockAdvanced();
  // This is the environment's own pump, not the fixture's, so the window is not ticked by it while
  // the engine moves on to the next second.
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->CurrentSecond() > kT0; }));
  ClickView(UI::kFormTitleCloseId);
  EXPECT_EQ(shelf_->GetModel()->IndexOfType(UI::kShipPlaybackBlockType), -1);
  // Closing has deleted the panel; helpers that go through panel_ must not be used until Open
  // makes a new one.
  panel_ = nullptr;
  EXPECT_TRUE(engine_->IsReplayStopped());
  for (ReplaySlot s : {ReplaySlot::kProgress, ReplaySlot::kMessage, ReplaySlot::kFollow, ReplaySlot::kEnd,
                       ReplaySlot::kShipClick, ReplaySlot::kFollowRelease})
    EXPECT_FALSE(IsReplaySlotTaken(s));
  for (int i = 0; i < 10; ++i) Tick();

  // A track reply on its way when the panel goes reaches nobody.
  Open();
  FocusShip(kShip);
  env_.fixture.SetFault(vt::ServicesFixture::kTrackPath, vt::ServiceFault::Stall);
  ClickView(BkShipPlayback::kPlayId);
  ASSERT_TRUE(PumpUntil([&] { return env_.fixture.StalledCount(vt::ServicesFixture::kTrackPath) == 1; }));
  // This deletes the panel while its request is still held, so the reply released below finds its
  // receiver gone.
  ReshowInfoBlock(shelf_);
  panel_ = nullptr;
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_TRUE(engine_->IsReplayStopped());
}

TEST_F(ShipPlaybackTest, APanelReleasesOnlyTheReceiversItHolds) {
  Open();
  BkShipPlayback* first = panel_;
  ASSERT_TRUE(first->Receivers().Holds(ReplaySlot::kProgress));
  // The opener makes the next panel before the shelf deletes the one shown.
  auto* second = new BkShipPlayback(engine_.get());
  // Slots go to whoever claims them first, so a panel made while another is shown goes without the
  // ones that panel holds.
  EXPECT_FALSE(second->Receivers().Holds(ReplaySlot::kProgress));
  ReshowInfoBlock(shelf_);  // deletes the first
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kProgress));
  auto* third = new BkShipPlayback(engine_.get());
  EXPECT_TRUE(third->Receivers().Holds(ReplaySlot::kProgress));
  // The second panel never held the progress slot, so deleting it must not clear receivers the
  // third has claimed. Neither of them was given to the shelf, so the test deletes both itself.
  delete second;
  EXPECT_TRUE(third->Receivers().Holds(ReplaySlot::kShipClick));
  EXPECT_TRUE(GetRootHandlerHooks().shipPicked);
  delete third;
  EXPECT_FALSE(GetRootHandlerHooks().shipPicked);
  panel_ = nullptr;
}

TEST_F(ShipPlaybackTest, APanelMadeWhileAnotherHeldTheSlotsTakesThemOnceFree) {
  auto other = std::make_unique<ReplayReceiverOwner>(engine_.get());  // another playback panel's
  ASSERT_TRUE(other->ClaimProgress([](int64_t) {}));
  ASSERT_TRUE(other->ClaimShipClick([](int32_t) {}));
  Open();
  EXPECT_FALSE(panel_->Receivers().Holds(ReplaySlot::kProgress));
  // Slots are claimed one by one: those held elsewhere are missed, but a free one such as the end
  // slot is taken at once.
  EXPECT_TRUE(panel_->Receivers().Holds(ReplaySlot::kEnd));
  other.reset();  // the shelf deleted the panel shown before
  // The freed slots are claimed during painting; without this paint the panel would still have no
  // progress receiver and the ship pick below would not reach it.
  Paint();
  EXPECT_TRUE(panel_->Receivers().Holds(ReplaySlot::kProgress));
  GetRootHandlerHooks().shipPicked(kShip);
  EXPECT_EQ(panel_->ShipMmsi(), kShip);
  ClickView(BkShipPlayback::kPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress().rfind(Stamp(kT0), 0) == 0; }));
}

}  // namespace
}  // namespace Vantir::UiTest
