// The region playback panel: layout, time and speed picking, area choice, the replay's control and
// the hand-over of the replay thread's reports to the user-interface thread.
#include "dialogs/region_playback.h"

#include <utility>
#include <vector>

#include "app/app_facade.h"
#include "dialogs/region_area.h"
#include "dialogs/region_panel_rows.h"
#include "foundation/clock.h"
#include "foundation/date_text.h"
#include "panels/time_panel.h"
#include "render/canvas/display_units.h"
#include "services/region_replay.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/selection_view.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr float kRegionPlaybackHeightMm = 100;
constexpr float kPlaybackButtonMm = 6;
constexpr float kPlaybackButtonWidthMm = 12;
constexpr float kSliderMm = 17;
constexpr float kSpeedPickerMm = 45;
constexpr const char* kPlayText = "播放";
constexpr const char* kStopText = "停止";
constexpr const char* kSpeedCaption = "倍速";
constexpr Color kPlayBack{80, 193, 251, 255};
constexpr Color kPlayDisabledBack{128, 128, 128, 200};

// Picker kinds of ShowControls.
constexpr int32_t kPlaybackStartPicker = 1;
constexpr int32_t kPlaybackEndPicker = 2;
constexpr int32_t kSpeedPicker = 3;

void GivePlayLook(TextView* v) {
  v->Bold = true;
  v->TextColor = Color{255, 255, 255, 255};
  v->BackColor = kPlayBack;
  v->HoverColor = Color{0, 162, 232, 200};
  v->TextScale = 0.6f;
}

void SetVisible(uiView* v, bool show) {
  if (!v) return;
  if (show) {
    v->Show(true);
  } else {
    v->Hide(false);
  }
}

}  // namespace

// The panel and its window as the replay thread may reach them. Detach (user-interface thread)
// cuts the link before the panel goes; a call posted earlier then finds no panel and does nothing.
class BkRegionPlayback::Link : public std::enable_shared_from_this<Link> {
 public:
  explicit Link(BkRegionPlayback* panel) : panel_(panel) {}

  void SetWindow(uiWindow* window) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
  }
  void Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    panel_ = nullptr;
    window_ = nullptr;
  }
  // Any thread: runs `call` with the panel on the user-interface thread at the window's next tick.
  void Post(std::function<void(BkRegionPlayback&)> call) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!panel_ || !window_) return;
    std::shared_ptr<Link> self = shared_from_this();
    window_->PostDelayed(
        [self, call = std::move(call)] {
          BkRegionPlayback* panel = self->Panel();
          if (panel) call(*panel);
        },
        0);
  }
  // Any thread: the standard toast on the panel's window.
  void Toast(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (panel_ && window_) ShowStandardToast(window_, text);
  }

 private:
  BkRegionPlayback* Panel() {
    std::lock_guard<std::mutex> lock(mutex_);
    return panel_;
  }

  std::mutex mutex_;
  BkRegionPlayback* panel_;
  uiWindow* window_ = nullptr;
};

BkRegionPlayback::BkRegionPlayback() : speed_(RegionReplay::Instance().Speed()), link_(std::make_shared<Link>(this)) {
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) {
    // The first paint in a window tells the link where the replay's reports go. A panel built
    // while the one it replaces still held the receivers takes them once they are free.
    link_->SetWindow(ShelfWindow());
    ClaimReceivers();
    DrawSidePanelBackground(this, canvas);
  };
  ClaimReceivers();
}

BkRegionPlayback::~BkRegionPlayback() {
  CustomAreaMode() = false;
  link_->Detach();
  StopIfPlaying();
  receivers_.ReleaseAll();
  SetQueryRect(RectD{});
}

float BkRegionPlayback::Height() const { return kRegionPlaybackHeightMm / GetPixelSizeMm(); }

// Takes each receiver that is free; those held (by this panel or another) stay as they are.
void BkRegionPlayback::ClaimReceivers() {
  std::shared_ptr<Link> link = link_;
  // The replay thread reads the play number when it reports, so that a report of a replay that
  // has been stopped (or replaced) meanwhile is recognised on the user-interface thread.
  receivers_.ClaimProgress([this, link](int64_t second) {
    const uint64_t play = play_.load();
    link->Post([play, second](BkRegionPlayback& panel) { panel.OnReplaySecond(play, second); });
  });
  receivers_.ClaimMessage([link](const std::string& text) { link->Toast(text); });
  receivers_.ClaimShipClick([](int32_t) {});
  receivers_.ClaimEnd([this, link] {
    const uint64_t play = play_.load();
    link->Post([play](BkRegionPlayback& panel) { panel.OnReplayEnded(play); });
  });
}

uiWindow* BkRegionPlayback::ShelfWindow() const {
  uiShelf* shelf = GetShelf();
  return shelf ? shelf->GetWindow() : nullptr;
}

void BkRegionPlayback::Toast(const std::string& text) { ShowStandardToast(ShelfWindow(), text); }

// ---- building ----

void BkRegionPlayback::Build() {
  SetQueryRect(RectD{});
  AddClosableTitle(Pack(), kRegionPlaybackTitle, [this] {
    // Stopped here, while the shelf and its window still exist to show "正在停止播放，请稍后".
    StopIfPlaying();
    ReshowInfoBlockLater(this, alive_);
  });
  BuildTimeRows();
  BuildSlider();
  BuildControls();
  AddAreaRow(Pack(), kRpSliderId, kRpAreaSwitchId, kRpDrawRegionId);
}

void BkRegionPlayback::BuildTimeRows() {
  TimePanel* start = nullptr;
  TimePanel* end = nullptr;
  AddPeriodRows(Pack(), kRpStartTimeId, kRpEndTimeId, &start, &end);
  start->onClick = [this, start](uiView*, float, float) {
    OpenTimePicker(start, kStartTimeLabel);
    ShowControls(kPlaybackStartPicker, false);
  };
  end->onClick = [this, end](uiView*, float, float) {
    ShowControls(kPlaybackEndPicker, false);
    OpenTimePicker(end, kEndTimeLabel);
  };
}

void BkRegionPlayback::BuildSlider() {
  slider_ = new uiSliderView(kRpSliderId);
  SpanRoot(slider_);
  slider_->SetYAnchor1(AnchorAt(kRpEndTimeId, 1, 8));
  slider_->SetYSize(SizeMm(kSliderMm));
  Pack().AddView(slider_);
  slider_->SetRange(0, 100);
  slider_->SetStepButtonsVisible(false);
  slider_->SetScaleVisible(false);
  slider_->SetValueTipVisible(false);
  slider_->SetAccentColor(UiPalette::white);
  slider_->SetAdjustable(false);
  slider_->OnValueChanging = [this](float v) {
    dragging_ = true;
    const int64_t second = int64_t(startTime_) + int64_t(v * (endTime_ - startTime_) / 100);
    ShowProgressTime(second);
    RegionReplay::Instance().HoldReplay(true);
  };
  slider_->OnValueReleased = [this](float v) {
    dragging_ = false;
    RegionReplay::Instance().SeekReplay(v);
    RegionReplay::Instance().HoldReplay(false);
  };
}

void BkRegionPlayback::BuildControls() {
  auto add = [this](int32_t id, const std::string& text) {
    auto* v = new TextView(id);
    v->Text = text;
    v->SetYSize(SizeMm(kPlaybackButtonMm));
    Pack().AddView(v);
    return v;
  };
  playButton_ = add(kRpPlayId, kPlayText);
  GivePlayLook(playButton_);
  playButton_->SetXAnchor1(AnchorAt(0, 0, 1));
  playButton_->SetXAnchor2(AnchorAt(0, 0, kPlaybackButtonWidthMm, 1));
  playButton_->SetYAnchor1(AnchorAt(kRpEndTimeId, 1, 2));
  playButton_->onClick = [this](uiView*, float, float) { OnPlay(); };
  playButton_->onDoubleClick = [](uiView*, float, float) {};
  playButton_->onMove = [](uiView*, float, float) {};

  TextView* stop = add(kRpStopId, kStopText);
  GivePlayLook(stop);
  stop->SetXAnchor1(AnchorAt(kRpPlayId, 1, 1));
  stop->SetXSize(SizeMm(kPlaybackButtonWidthMm));
  stop->SetYAnchor1(AnchorAt(kRpPlayId, 0));
  stop->SetYAnchor2(AnchorAt(kRpPlayId, 1, 0, 1));
  stop->onClick = [this](uiView*, float, float) { OnStop(); };

  TextView* caption = add(kRpSpeedCaptionId, kSpeedCaption);
  caption->Bold = true;
  caption->TextColor = Color{200, 200, 200, 200};
  caption->BorderColor = Color{192, 192, 192, 255};
  caption->BackColor = Color{192, 192, 192, 50};
  caption->TextScale = 0.6f;
  caption->SetXAnchor1(AnchorAt(kRpStopId, 1, 1));
  caption->SetXSize(SizeMm(kPlaybackButtonWidthMm));
  caption->SetYAnchor1(AnchorAt(kRpStopId, 0));
  caption->onDoubleClick = [](uiView*, float, float) {};

  TextView* value = add(kRpSpeedValueId, ReplaySpeedLabel(speed_));
  value->Bold = true;
  value->TextColor = Color{75, 73, 59, 200};
  value->BorderColor = Color{192, 192, 192, 255};
  value->BackColor = Color{255, 255, 255, 255};
  value->TextScale = 0.6f;
  value->SetXAnchor1(AnchorAt(kRpSpeedCaptionId, 1));
  value->SetXSize(SizeMm(kPlaybackButtonWidthMm));
  value->SetYAnchor1(AnchorAt(kRpSpeedCaptionId, 0.5f, 0, 0.5f));
  value->onDoubleClick = [](uiView*, float, float) {};
  value->onClick = [this](uiView*, float, float) {
    ShowControls(kSpeedPicker, false);
    OpenSpeedPicker();
  };

  progressText_ = add(kRpProgressId, kNoProgressText);
  progressText_->TextColor = UiPalette::white;
  progressText_->TextScale = 0.5f;
  progressText_->HAlign = 0;
  progressText_->SetXAnchor1(AnchorAt(0, 0, 2));
  progressText_->SetXAnchor2(AnchorAt(0, 1, 0, 1));
  progressText_->SetYAnchor1(AnchorAt(kRpPlayId, 1, 1.5f));
}

// ---- pickers ----

void BkRegionPlayback::OpenTimePicker(TimePanel* panel, const std::string& label) {
  TimePickerHost host;
  host.pack = &Pack();
  host.pickerId = kRpTimePickerId;
  host.alive = alive_;
  host.showRows = [this](TimePanel*) { ShowControls(kPlaybackStartPicker, true); };
  // The wheels start at the time the panel shows, so that 确定 without a turn keeps it.
  UI::OpenTimePicker(host, panel, label, panel->GetTime());
}

void BkRegionPlayback::ShowControls(int32_t kind, bool show) {
  if (kind == kPlaybackStartPicker) SetVisible(Pack().FindView(kRpEndTimeId), show);
  if (kind == kPlaybackStartPicker || kind == kPlaybackEndPicker) {
    for (int32_t id : {kRpPlayId, kRpStopId, kRpSpeedCaptionId, kRpSpeedValueId}) SetVisible(Pack().FindView(id), show);
  }
  for (int32_t id : {kRpSliderId, kRpProgressId, kRpAreaSwitchId}) SetVisible(Pack().FindView(id), show);
  ShowDrawButtonUnderPicker(Pack(), kRpDrawRegionId, show);
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

void BkRegionPlayback::OpenSpeedPicker() {
  if (Pack().FindView(kRpSpeedPickerId)) return;
  auto* picker = new SelectionView(kRpSpeedPickerId);
  SpanRoot(picker);
  picker->SetYAnchor1(AnchorAt(kRpSpeedValueId, 1));
  picker->SetYSize(SizeMm(kSpeedPickerMm));
  Pack().AddView(picker);
  picker->Build();
  picker->SetItems(ReplaySpeedChoices());
  Pack().Layout();
  picker->SelectValue(speed_);
  picker->OnChosen = [this](uint32_t, OP::SelectionItem item) { OnSpeedChosen(item); };
  picker->OnDismissed = [this](uint32_t) { CloseSpeedPickerLater(); };
}

void BkRegionPlayback::OnSpeedChosen(const OP::SelectionItem& item) {
  // "确定" with nothing selected hands over the empty item: that is no speed, only a dismissal.
  if (item.Label.empty() || !(item.Value > 0)) {
    CloseSpeedPickerLater();
    return;
  }
  if (auto* value = static_cast<TextView*>(Pack().FindView(kRpSpeedValueId))) value->Text = item.Label;
  speed_ = item.Value;
  RegionReplay::Instance().SetReplaySpeed(speed_);
  CloseSpeedPickerLater();
}

// From the option group's own handlers: it goes at the next tick, not under its running handler.
void BkRegionPlayback::CloseSpeedPickerLater() {
  ShowControls(kSpeedPicker, true);
  if (uiView* picker = Pack().FindView(kRpSpeedPickerId)) RemoveViewAtNextTick(picker, alive_);
}

void BkRegionPlayback::CloseSpeedPicker() {
  if (!Pack().FindView(kRpSpeedPickerId)) return;
  Pack().RemoveView(kRpSpeedPickerId, true);
  ShowControls(kSpeedPicker, true);
  Pack().Layout();
}

// ---- playing ----

bool BkRegionPlayback::TakeReplayArea() {
  if (CustomAreaMode()) {
    // A drawn region that was never finished (or was cleared) is no area to replay.
    if (!QueryRect().IsAllZero()) return true;
    Toast(kNoAreaChosenText);
    return false;
  }
  SetQueryRect(RectD{});
  RectD bounds;
  const AreaChoice choice = SelectedAreaBounds(&bounds);
  if (choice != AreaChoice::kOk) {
    Toast(AreaChoiceMessage(choice));
    return false;
  }
  SetQueryRect(bounds);
  return true;
}

void BkRegionPlayback::OnPlay() {
  CloseSpeedPicker();
  uiWindow* window = ShelfWindow();
  if (!window) return;
  if (!TakeReplayArea()) return;
  const Time start = static_cast<TimePanel*>(Pack().FindView(kRpStartTimeId))->GetTime();
  const Time end = static_cast<TimePanel*>(Pack().FindView(kRpEndTimeId))->GetTime();
  if (start > end) {
    Toast(kInvertedPeriodText);
    return;
  }
  link_->SetWindow(window);
  SetPlayEnabled(false);
  Toast(kLoadingRegionText);
  SetAreaControlsEnabled(false);
  startTime_ = double(start.seconds);
  endTime_ = double(end.seconds);
  slider_->SetAdjustable(start < end);
  BeginPlayback();
}

void BkRegionPlayback::BeginPlayback() {
  ClearTargets();
  SetServerFeedPaused(true);
  SetWifiFeedPaused(true);
  ++play_;
  playing_ = true;
  const RectD r = QueryRect();
  RegionReplay& engine = RegionReplay::Instance();
  engine.SetReplayPeriod(startTime_, endTime_, ReplayArea{r.left, r.top, r.right, r.bottom});
  engine.StartReplay();
}

void BkRegionPlayback::OnStop() {
  CloseSpeedPicker();
  SetPlayEnabled(true);
  if (RegionReplay::Instance().IsReplayStopped()) return;
  RegionReplay::Instance().StopReplay();
  StopPlayback(false);
}

void BkRegionPlayback::StopIfPlaying() {
  if (!playing_) return;
  if (!RegionReplay::Instance().IsReplayStopped()) RegionReplay::Instance().StopReplay();
  StopPlayback(false);
}

void BkRegionPlayback::StopPlayback(bool ended) {
  Toast(ended ? kPlaybackEndedText : kStoppingPlaybackText);
  ++play_;  // reports of the replay that ends here are stale from now on
  playing_ = false;
  SetPlayEnabled(true);
  ClearTargets();
  SetServerFeedPaused(false);
  SetWifiFeedPaused(false);
  slider_->SetAdjustable(false);
  SetAreaControlsEnabled(true);
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

void BkRegionPlayback::SetAreaControlsEnabled(bool enabled) {
  SetAreaRowEnabled(Pack(), kRpAreaSwitchId, kRpDrawRegionId, enabled);
}

void BkRegionPlayback::SetPlayEnabled(bool enabled) {
  playButton_->enabled = enabled;
  playButton_->BackColor = enabled ? kPlayBack : kPlayDisabledBack;
}

// ---- the replay's reports, on the user-interface thread ----

void BkRegionPlayback::OnReplaySecond(uint64_t play, int64_t second) {
  if (play != play_.load() || !playing_) return;
  ShowProgressTime(second);
  const double span = endTime_ - startTime_;
  if (!dragging_ && span > 0) slider_->SetValue(float((double(second) - startTime_) * 100.0 / span));
}

void BkRegionPlayback::OnReplayEnded(uint64_t play) {
  if (play != play_.load() || !playing_) return;
  StopPlayback(true);
}

void BkRegionPlayback::ShowProgressTime(int64_t second) {
  if (!progressText_) return;
  progressText_->Text = FormatDateTime(double(second)) + " / " + FormatDateTime(endTime_);
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

}  // namespace Vantir::UI
