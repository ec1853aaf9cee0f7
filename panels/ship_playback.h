// UI::BkShipPlayback: the side panel "历史回放" that replays the recorded track of one ship. The
// operator picks a period with two time panels and presses "播放": the panel asks the history service
// for the track of the ship last clicked on the chart (or the focused ship), pauses the live feeds,
// remembers the chart view, fits the chart to the track and hands the track to the replay engine,
// which writes the replayed ship into the own-ship record one history second per 1000 / speed ms.
// The panel shows the replay time, seeks with its slider, sets the speed (1x .. 64x), keeps the
// ship at its place on the screen ("目标船锁定") and shows or hides the track line ("显示轨迹线");
// its lower block is the playback ship readout. "停止" or the end of the period resumes the feeds
// and restores the chart view.
//
// Threads: everything here runs on the user-interface thread. The replay engine calls the progress
// and end receivers on its replay thread: those only post a call to the window's delayed calls,
// which runs on the user-interface thread and reaches the panel only while it is alive (a liveness
// token). The panel fills each shared receiver slot only when it is empty and releases only the
// slots it holds.
//
// Ownership: the block is the shelf's (or its opener's until it is put into a shelf); its views
// belong to its pack. Destroying the panel stops a replay it runs.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "panels/time_panel.h"
#include "services/history_records.h"
#include "services/playback_loader.h"
#include "services/replay_receivers.h"
#include "ui/lists/selection_list.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {

class RegionReplay;
class uiSliderView;
class uiWindow;

namespace UI {

class TextView;

inline constexpr int32_t kShipPlaybackBlockType = 21;
inline constexpr char kShipPlaybackTitle[] = "历史回放";

// The panel's texts to the operator.
inline constexpr char kNoShipChosen[] = "没有选择船舶";
inline constexpr char kLoadingTrack[] = "读取船舶轨迹数据，请稍后";
inline constexpr char kTrackLoadFailed[] = "读取船舶轨迹数据失败";
inline constexpr char kNoTrackData[] = "没有查询到轨迹数据!";
inline constexpr char kTrackReady[] = "轨迹数据读取完毕，准备回放";
inline constexpr char kPlaybackEnded[] = "回放结束";
inline constexpr char kPlaybackStopping[] = "正在停止播放，请稍后";

class BkShipPlayback : public uiBlock {
 public:
  // View ids of the panel's pack.
  enum ViewId : int32_t {
    kPlayId = 207,
    kCaptionId = 208,
    kSpeedId = 209,
    kProgressId = 210,
    kSliderId = 211,
    kStopId = 212,
    kStartTimeId = 213,
    kEndTimeId = 214,
    kFollowId = 215,
    kTrackLineId = 216,
    kNameId = 217,
    kDimensionsId = 218,
    kHeadingTurnId = 220,
    kCourseSpeedId = 221,
    kSpeedPickerId = 222,
    kTimePickerId = 223,
  };
  // The rows hidden under a picker (ShowControls).
  enum ControlRows : int32_t { kEndPickerRows = 0, kStartPickerRows = 1, kSpeedPickerRows = 3 };

  // Claims the empty receiver slots. `engine` is the process-wide replay engine unless given.
  explicit BkShipPlayback(RegionReplay* engine = nullptr);
  // Stops a replay this panel runs, releases its receivers and switches the track line off.
  ~BkShipPlayback() override;

  int32_t TypeId() const override { return kShipPlaybackBlockType; }
  float Height() const override;

  // Creates the views, sets the default period and wires the handlers; once, before the block goes
  // into a shelf.
  void Build();

  void ShowControls(int32_t kind, bool show);
  void OpenSpeedPicker();
  void BeginPlayback(bool reuse);
  void StopPlayback(bool ended);
  void ShowNoTrack();
  void ShowProgressTime(int64_t second);
  void ShowTrackLine(bool show);

  // The dimensions of the own-ship record as the readout shows them.
  static std::string DimensionsText();

  // State, for the openers and tests.
  int32_t ShipMmsi() const { return shipMmsi_; }
  int32_t LoadedMmsi() const { return loadedMmsi_; }
  float Speed() const { return speed_; }
  bool IsDragging() const { return dragging_; }
  bool FollowShip() const { return followShip_; }
  bool ShowTrack() const { return showTrack_; }
  bool IsPlaying() const { return playing_; }
  double StartTime() const { return startTime_; }
  double EndTime() const { return endTime_; }
  RectD TrackBounds() const { return trackBounds_; }
  double SavedScale() const { return savedScale_; }
  PointD SavedCentre() const { return savedCentre_; }
  const std::vector<HistoryPoint>& Track() const { return track_; }
  const ReplayReceiverOwner& Receivers() const { return receivers_; }

 private:
  // ---- building (ship_playback.cpp) ----
  void BuildTitle();
  void BuildPeriod();
  void BuildButtons();
  void BuildSwitches();
  void BuildReadout();
  TextView* AddButton(int32_t id, const char* text);
  TimePickerHost PickerHost();
  void OnStartTimeClicked();
  void OnEndTimeClicked();
  void OnSpeedClicked();
  void OnSpeedChosen(uint32_t viewId, const OP::SelectionItem& item);
  void OnSpeedCancelled(uint32_t viewId);
  void OnClose();

  // ---- playing (ship_playback_replay.cpp) ----
  // Fills the receiver slots that are free and not yet this panel's. Run at construction, at every
  // paint and at "播放": a panel made while another still held the slots takes them once it is gone.
  void ClaimReceivers();
  void OnPlayClicked();
  void OnTrackLoaded(QueryTrackResult result);
  void OnTrackFailed();
  void OnStopClicked();
  void OnReplaySecond(int64_t second);
  void OnReplayEnd();
  void OnFollowToggled(bool on);
  void OnFollowPosition(double lon, double lat);
  void OnFollowReleased();
  void OnTrackLineToggled(bool on);
  void OnSliderDragged(float percent);
  void OnSliderReleased(float percent);
  void OnShipClicked(int32_t mmsi);
  void SetPlayEnabled(bool enabled);
  void SaveChartView();
  void RestoreChartView();
  void FitChartToTrack();
  void Toast(const std::string& text);
  // The window of the shelf, remembered for the calls from other threads.
  uiWindow* NoteWindow();

  // What the receivers keep of the panel. They may run on the replay thread, even while the panel
  // is being destroyed, so they hold this (shared) and the liveness token (weak), never members.
  struct Link {
    std::atomic<uiWindow*> window{nullptr};
    std::atomic<uint32_t> run{0};  // counts the panel's starts and stops: stale reports are dropped
  };
  // Runs `call` on the user-interface thread at the window's next tick, while the panel lives and
  // has not started or stopped a replay since. Any thread; dropped while no window is known.
  static void PostToPanel(const std::shared_ptr<Link>& link, const std::weak_ptr<int>& alive, BkShipPlayback* panel,
                          std::function<void(BkShipPlayback&)> call);

  RegionReplay& engine_;
  TextView* playButton_ = nullptr;    // view 207
  TextView* progressText_ = nullptr;  // view 210
  double startTime_ = -1;
  double endTime_ = -1;
  float speed_;
  bool dragging_ = false;
  OP::PlaybackLoader loader_;
  RectD trackBounds_{};
  int32_t shipMmsi_ = INT_MAX;
  bool followShip_ = false;
  bool showTrack_ = true;
  std::vector<HistoryPoint> track_;
  double savedScale_ = 0;
  PointD savedCentre_{};
  int32_t loadedMmsi_ = INT_MAX;
  double askedStart_ = 0, askedEnd_ = 0;  // the period of the last track query

  bool playing_ = false;   // this panel started the replay that runs
  bool querying_ = false;  // a track query is on its way and its answer is still wanted
  std::shared_ptr<Link> link_ = std::make_shared<Link>();
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  ReplayReceiverOwner receivers_;
};

// A new, built playback panel: what the toolbar's entry and the ship information form's "历史轨迹"
// put into the side shelf.
uiBlock* MakeShipPlayback();

}  // namespace UI
}  // namespace Vantir
