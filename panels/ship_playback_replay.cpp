// The single-ship playback panel at work: loading the track, starting and stopping the replay,
// progress and seeking, following the replayed ship and the track line. Calls from the replay
// thread reach the panel through PostToPanel only.
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_record.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "app/map_view.h"
#include "foundation/finish_or_undo.h"
#include "panels/ship_playback.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/frame/tracking_layer.h"
#include "services/region_replay.h"
#include "services/track_layers.h"
#include "ui/forms/confirm_form.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/standard_toast.h"
#include "ui/widgets/switch_group.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

constexpr Color kShipPlaybackReplayPlayBack{80, 193, 251, 255};
constexpr Color kPlayDisabled{128, 128, 128, 200};
constexpr double kTrackMarginDegrees = 0.05;
constexpr double kTrackFill = 1.1;
constexpr char kProgressFormat[] = "%Y-%m-%d %H:%M:%S";

std::shared_ptr<OP::PlaybackLayer> FindPlaybackLayer() {
  return std::dynamic_pointer_cast<OP::PlaybackLayer>(
      MainChart().LayerList().FindById(TrackingLayer::kPlaybackLayerId));
}

std::string FormatProgress(int64_t second) {
  std::string text;
  Time{second}.Format(text, kProgressFormat, true);
  return text;
}

}  // namespace

BkShipPlayback::~BkShipPlayback() {
  // Only a replay of this panel's own is stopped: the engine may be another panel's by now.
  if (playing_ && !engine_.IsReplayStopped()) {
    engine_.StopReplay();
    StopPlayback(false);
  }
  receivers_.ReleaseAll();
  if (auto layer = FindPlaybackLayer()) layer->SetEnabled(false);
  alive_.reset();
}

// ---- receivers ----

void BkShipPlayback::ClaimReceivers() {
  static constexpr ReplaySlot kSlots[] = {ReplaySlot::kProgress, ReplaySlot::kMessage,   ReplaySlot::kFollow,
                                          ReplaySlot::kEnd,      ReplaySlot::kShipClick, ReplaySlot::kFollowRelease};
  bool all = true;
  for (ReplaySlot slot : kSlots) all = all && receivers_.Holds(slot);
  if (all) return;
  const std::shared_ptr<Link> link = link_;
  const std::weak_ptr<int> alive = alive_;
  BkShipPlayback* panel = this;
  receivers_.ClaimEnd([=] { PostToPanel(link, alive, panel, [](BkShipPlayback& p) { p.OnReplayEnd(); }); });
  receivers_.ClaimProgress([=](int64_t s) {
    PostToPanel(link, alive, panel, [s](BkShipPlayback& p) { p.OnReplaySecond(s); });
  });
  receivers_.ClaimMessage([link](const std::string& text) { ShowStandardToast(link->window.load(), text); });
  receivers_.ClaimShipClick([this](int32_t mmsi) { OnShipClicked(mmsi); });
  receivers_.ClaimFollowRelease([this] { OnFollowReleased(); });
  receivers_.ClaimFollow([=](double lon, double lat) {
    PostToPanel(link, alive, panel, [lon, lat](BkShipPlayback& p) { p.OnFollowPosition(lon, lat); });
  });
}

void BkShipPlayback::PostToPanel(const std::shared_ptr<Link>& link, const std::weak_ptr<int>& alive,
                                 BkShipPlayback* panel, std::function<void(BkShipPlayback&)> call) {
  uiWindow* window = link->window.load();
  if (!window) return;
  const uint32_t run = link->run.load();
  window->PostDelayed(
      [link, alive, panel, run, call = std::move(call)] {
        if (!alive.expired() && link->run.load() == run) call(*panel);
      },
      0);
}

void BkShipPlayback::Toast(const std::string& text) { ShowStandardToast(link_->window.load(), text); }

uiWindow* BkShipPlayback::NoteWindow() {
  uiWindow* window = GetShelf() ? GetShelf()->GetWindow() : nullptr;
  if (window) link_->window.store(window);
  return window;
}

void BkShipPlayback::OnShipClicked(int32_t mmsi) {
  if (engine_.IsReplayStopped()) shipMmsi_ = mmsi;
}

// ---- play and stop ----

void BkShipPlayback::SetPlayEnabled(bool enabled) {
  if (!playButton_) return;
  playButton_->enabled = enabled;
  playButton_->BackColor = enabled ? kShipPlaybackReplayPlayBack : kPlayDisabled;
  if (uiWindow* w = playButton_->GetWindow()) w->Invalidate();
}

void BkShipPlayback::OnPlayClicked() {
  NoteWindow();
  ClaimReceivers();
  if (shipMmsi_ == INT_MAX) shipMmsi_ = GetFocusedShip();
  if (shipMmsi_ == INT_MAX) {
    Toast(kNoShipChosen);
    return;
  }
  const bool reuse = loadedMmsi_ == shipMmsi_;
  SetPlayEnabled(false);
  if (reuse) {
    BeginPlayback(true);
    return;
  }
  const double start = double(static_cast<TimePanel*>(Pack().FindView(kStartTimeId))->GetTime().seconds);
  const double end = double(static_cast<TimePanel*>(Pack().FindView(kEndTimeId))->GetTime().seconds);
  Toast(kLoadingTrack);
  askedStart_ = start;
  askedEnd_ = end;
  if (!loader_.HasResultCallback()) {
    // An answer that cannot be taken ends the query as a failed one would, so that "播放" can be
    // pressed again.
    const auto endQuery = [this] {
      querying_ = false;
      if (!playing_) SetPlayEnabled(true);
    };
    loader_.SetResultCallback([this, endQuery](QueryTrackResult result, bool) {
      FinishOrUndo([&] { OnTrackLoaded(std::move(result)); }, endQuery);
    });
    loader_.SetFailureCallback([this, endQuery](bool) { FinishOrUndo([this] { OnTrackFailed(); }, endQuery); });
  }
  querying_ = true;
  loader_.RequestTrack(shipMmsi_, start, end, false);
}

void BkShipPlayback::OnTrackFailed() {
  if (!querying_) return;
  querying_ = false;
  Toast(kTrackLoadFailed);
  SetPlayEnabled(true);
}

void BkShipPlayback::OnTrackLoaded(QueryTrackResult result) {
  // An answer after "停止", or a second answer while the first one plays, starts nothing.
  if (!querying_ || playing_) return;
  if (result.code != 0) {
    OnTrackFailed();
    return;
  }
  querying_ = false;
  // Only the period asked for is played: a point the reply has from outside it would stretch the
  // replay's period and the chart's fit over times the operator did not choose.
  std::erase_if(result.points, [&](const HistoryPoint& p) { return !(p.time >= askedStart_ && p.time <= askedEnd_); });
  if (result.points.empty()) {
    SetPlayEnabled(true);
    ShowNoTrack();
    return;
  }
  int32_t minLon = result.points[0].lon, maxLon = minLon, minLat = result.points[0].lat, maxLat = minLat;
  for (const HistoryPoint& p : result.points) {
    minLon = std::min(minLon, p.lon);
    maxLon = std::max(maxLon, p.lon);
    minLat = std::min(minLat, p.lat);
    maxLat = std::max(maxLat, p.lat);
  }
  trackBounds_ = RectD{minLon / 1e6 - kTrackMarginDegrees, minLat / 1e6 - kTrackMarginDegrees,
                       maxLon / 1e6 + kTrackMarginDegrees, maxLat / 1e6 + kTrackMarginDegrees};
  if (auto* slider = static_cast<uiSliderView*>(Pack().FindView(kSliderId))) {
    slider->SetAdjustable(result.time2 > result.time1);
  }
  startTime_ = result.time1;
  endTime_ = result.time2;
  track_ = std::move(result.points);
  BeginPlayback(false);
}

void BkShipPlayback::ShowNoTrack() {
  uiWindow* window = NoteWindow();
  if (!window) return;
  auto* form = new ConfirmForm(true);
  form->SetTitle(kShipPlaybackTitle);
  form->SetMessage(kNoTrackData);
  std::weak_ptr<int> alive = alive_;
  form->OnOk = [this, alive] {
    if (!alive.expired()) SetPlayEnabled(true);
  };
  if (!window->PushForm(form, kDialogMaskColor, false)) delete form;
}

void BkShipPlayback::BeginPlayback(bool reuse) {
  if (track_.empty()) {
    ShowNoTrack();
    return;
  }
  startTime_ = track_.front().time;
  endTime_ = track_.back().time;
  Toast(kTrackReady);
  ClearTargets();
  SetServerFeedPaused(true);
  SetWifiFeedPaused(true);
  SaveChartView();
  ShowTrackLine(showTrack_);
  FitChartToTrack();
  playing_ = true;
  ++link_->run;
  if (reuse) {
    engine_.RefreshReplayStep();
  } else {
    engine_.LoadShipPlayback(shipMmsi_, startTime_, endTime_, track_);
  }
  engine_.StartReplay();
}

// The view is read and changed on this thread only, so it is read without waiting for the render
// thread (which only reads it).
void BkShipPlayback::SaveChartView() {
  const Viewport& viewport = MainChart().ViewportRef();
  const PointD centre = viewport.GetCenter(false);
  savedScale_ = viewport.ScaleDenominatorAt(centre.x, centre.y, GetMercator(), GetPixelSizeMm());
  GetMercator().Inverse(centre.x, centre.y, &savedCentre_.x, &savedCentre_.y);
}

void BkShipPlayback::FitChartToTrack() {
  double left, top, right, bottom;
  GetMercator().Forward(trackBounds_.left, trackBounds_.top, &left, &top);
  GetMercator().Forward(trackBounds_.right, trackBounds_.bottom, &right, &bottom);
  MainChart().FitMapRect(RectD{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)},
                         kTrackFill);
}

void BkShipPlayback::RestoreChartView() {
  // A view never remembered (or remembered without a usable scale) is left as it is.
  if (!(savedScale_ > 0) || !std::isfinite(savedScale_)) return;
  double x, y;
  GetMercator().Forward(savedCentre_.x, savedCentre_.y, &x, &y);
  MainChart().CenterOn(x, y, false);
  MainChart().SetScaleDenominatorAt(savedScale_, x, y, false);
}

void BkShipPlayback::OnStopClicked() {
  NoteWindow();
  querying_ = false;
  SetPlayEnabled(true);
  if (engine_.IsReplayStopped()) return;
  engine_.StopReplay();
  StopPlayback(false);
}

void BkShipPlayback::OnReplayEnd() {
  // The engine has parked its thread at the end of the period; stopping it here collects it.
  engine_.StopReplay();
  StopPlayback(true);
}

void BkShipPlayback::StopPlayback(bool ended) {
  playing_ = false;
  ++link_->run;
  Toast(ended ? kPlaybackEnded : kPlaybackStopping);
  SetPlayEnabled(true);
  {
    OwnShip& own = OwnShip::Instance();
    // The replayed ship is gone: the chart follows nothing any more (its follow step would turn
    // every rotation the operator makes back to north up).
    own.follow_mode.store(0);
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.Reset();
  }
  ClearTargets();
  SetServerFeedPaused(false);
  SetWifiFeedPaused(false);
  ShowTrackLine(false);
  if (auto* slider = static_cast<uiSliderView*>(Pack().FindView(kSliderId))) slider->SetValue(0);
  RestoreChartView();
  if (shipMmsi_ != INT_MAX) FocusShip(shipMmsi_);
  loadedMmsi_ = shipMmsi_;
}

// ---- progress and seeking ----

void BkShipPlayback::ShowProgressTime(int64_t second) {
  if (progressText_) progressText_->Text = FormatProgress(second) + "\n" + FormatProgress(int64_t(endTime_));
  if (uiWindow* w = NoteWindow()) w->Invalidate();
}

void BkShipPlayback::OnReplaySecond(int64_t second) {
  ShowProgressTime(second);
  if (dragging_) return;
  auto* slider = static_cast<uiSliderView*>(Pack().FindView(kSliderId));
  if (!slider) return;
  const double span = endTime_ - startTime_;
  // A period of no length has nothing to show between its ends.
  const double percent = span > 0 ? (double(second) - startTime_) * 100.0 / span : 0.0;
  slider->SetValue(float(std::clamp(percent, 0.0, 100.0)));
}

void BkShipPlayback::OnSliderDragged(float percent) {
  // Without a replay of this panel there is nothing to hold or seek: the engine would otherwise
  // write the replayed ship back into the own-ship record after the stop cleared it.
  if (!playing_) return;
  dragging_ = true;
  ShowProgressTime(int64_t(std::trunc(startTime_)) + int64_t(std::trunc(percent * (endTime_ - startTime_) / 100)));
  engine_.HoldReplay(true);
}

void BkShipPlayback::OnSliderReleased(float percent) {
  dragging_ = false;
  if (!playing_) {
    if (auto* slider = static_cast<uiSliderView*>(Pack().FindView(kSliderId))) slider->SetValue(0);
    return;
  }
  engine_.SeekReplay(percent);
  engine_.HoldReplay(false);
}

// ---- following and the track line ----

void BkShipPlayback::OnFollowToggled(bool on) {
  followShip_ = on;
  MapNavigation& nav = GetMapNavigation();
  nav.ownShipLock = on;
  if (!on) return;
  double x, y;
  int32_t lon, lat;
  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    x = own.record.x;
    y = own.record.y;
    lon = own.record.lon;
    lat = own.record.lat;
  }
  if (!IsValidPositionE6(lon, lat)) return;
  MainChart().CenterOn(x, y, false);
  MainChart().ViewportRef().MapToScreenD(x, y, &nav.ownShipAnchor.x, &nav.ownShipAnchor.y);
}

void BkShipPlayback::OnFollowPosition(double lon, double lat) {
  double x, y;
  GetMercator().Forward(lon, lat, &x, &y);
  MainChart().CenterOn(x, y, false);
  if (followShip_) {
    MapNavigation& nav = GetMapNavigation();
    MainChart().ViewportRef().MapToScreenD(x, y, &nav.ownShipAnchor.x, &nav.ownShipAnchor.y);
  }
}

void BkShipPlayback::OnFollowReleased() {
  if (auto* follow = static_cast<SwitchGroup*>(Pack().FindView(kFollowId))) follow->SetChecked(false);
}

void BkShipPlayback::OnTrackLineToggled(bool on) {
  showTrack_ = on;
  ShowTrackLine(on);
}

void BkShipPlayback::ShowTrackLine(bool show) {
  auto layer = FindPlaybackLayer();
  if (!layer) return;
  if (show) layer->SetTrack(track_);
  layer->SetEnabled(show);
  MainChart().Invalidate(false);
}

}  // namespace Vantir::UI
