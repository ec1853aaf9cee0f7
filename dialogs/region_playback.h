// UI::BkRegionPlayback: the side panel "区域回放" (block type 24). The operator sets a period,
// chooses the area (the selected monitored area's bounds, or a region drawn on the chart) and
// presses "播放": the live feeds pause, the target store empties and the replay engine refills it
// with the recorded traffic of the area, one history second per step at the chosen speed. While it
// runs the panel shows the replay time, seeks by its slider, changes the speed through an option
// group, and "停止" (or the end of the period, or closing the panel) brings the live view back.
//
// Threads: the panel lives on the user-interface thread. The engine reports progress and the end
// on its replay thread; the panel's receivers hand those to the window's delayed calls, which run
// them on the user-interface thread only while the panel exists and the replay they belong to is
// the one shown. Receivers are claimed through a ReplayReceiverOwner: only free slots are taken,
// and only the panel's own are released. The shelf owns the block, the block's pack its views.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "services/replay_receivers.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {

class uiSliderView;
class uiWindow;

namespace OP {
struct SelectionItem;
}

namespace UI {

class TextView;
class TimePanel;

// View ids in the block's pack.
inline constexpr int32_t kRpStartTimeId = 213;
inline constexpr int32_t kRpEndTimeId = 214;
inline constexpr int32_t kRpSliderId = 211;
inline constexpr int32_t kRpPlayId = 207;
inline constexpr int32_t kRpStopId = 212;
inline constexpr int32_t kRpSpeedCaptionId = 208;
inline constexpr int32_t kRpSpeedValueId = 209;
inline constexpr int32_t kRpProgressId = 210;
inline constexpr int32_t kRpAreaSwitchId = 216;
inline constexpr int32_t kRpDrawRegionId = 215;
inline constexpr int32_t kRpSpeedPickerId = 217;
inline constexpr int32_t kRpTimePickerId = 218;

inline constexpr char kRegionPlaybackTitle[] = "区域回放";
inline constexpr char kLoadingRegionText[] = "读取区域船舶数据，请稍后";
inline constexpr char kPlaybackEndedText[] = "回放结束";
inline constexpr char kStoppingPlaybackText[] = "正在停止播放，请稍后";
inline constexpr char kNoProgressText[] = "0:0:0 / 0:0:0";

class BkRegionPlayback : public uiBlock {
 public:
  BkRegionPlayback();
  // Stops the panel's replay (the live view comes back), frees the receivers it holds, ends the
  // custom-area mode and clears the query rectangle.
  ~BkRegionPlayback() override;

  int32_t TypeId() const override { return 24; }
  // 100 mm at the display pixel size.
  float Height() const override;

  // Creates the views; once, right after construction.
  void Build();

  void ShowProgressTime(int64_t second);
  void ShowControls(int32_t kind, bool show);
  void OpenSpeedPicker();
  void CloseSpeedPicker();
  void BeginPlayback();
  void StopPlayback(bool ended);
  void SetAreaControlsEnabled(bool enabled);

  // State, for tests.
  double StartTime() const { return startTime_; }
  double EndTime() const { return endTime_; }
  float Speed() const { return speed_; }
  bool IsPlaying() const { return playing_; }
  TextView* PlayButton() const { return playButton_; }
  TextView* ProgressText() const { return progressText_; }

 private:
  // The replay thread's way to the panel: delayed calls on the panel's window while both exist.
  class Link;

  void BuildTimeRows();
  void BuildControls();
  void BuildSlider();
  void ClaimReceivers();
  uiWindow* ShelfWindow() const;
  void Toast(const std::string& text);

  void OpenTimePicker(TimePanel* panel, const std::string& label);
  void OnPlay();
  void OnStop();
  // Stops this panel's replay, if it runs one, and brings the live view back.
  void StopIfPlaying();
  // The replay area into the query rectangle; false (with its toast) when there is none.
  bool TakeReplayArea();
  void OnSpeedChosen(const OP::SelectionItem& item);
  void CloseSpeedPickerLater();
  void OnReplaySecond(uint64_t play, int64_t second);
  void OnReplayEnded(uint64_t play);
  void SetPlayEnabled(bool enabled);

  TextView* playButton_ = nullptr;
  TextView* progressText_ = nullptr;
  uiSliderView* slider_ = nullptr;
  double startTime_ = -1;
  double endTime_ = -1;
  // The replay engine outlives every panel and keeps the speed last chosen in either playback
  // panel, so the panel starts from (and shows) the engine's speed.
  float speed_ = 1;
  std::atomic<bool> dragging_{false};
  bool playing_ = false;
  std::atomic<uint64_t> play_{0};  // number of the replay started last
  std::shared_ptr<Link> link_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  ReplayReceiverOwner receivers_;
};

}  // namespace UI
}  // namespace Vantir
