// The single-ship playback panel: construction, the rows hidden under a picker, the pickers'
// handlers, closing and the factory. The views are made in ship_playback_layout.cpp; what happens
// when it plays is in ship_playback_replay.cpp.
#include "panels/ship_playback.h"

#include "panels/playback_readout.h"
#include "render/canvas/display_units.h"
#include "services/region_replay.h"
#include "ui/widgets/form_text_view.h"
#include "ui/forms/side_panel.h"
#include "ui/lists/ui_info_block.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Builds the panel's shell and handles its pickers. A click hides the rows a picker will cover,
// and the picker's way out, through showRows or one of the speed handlers, shows the same set
// again, so both sides must pass ShowControls the same kind. Work left for a later tick takes
// alive_ along, because the panel may be gone by then.
constexpr float kPanelHeightMm = 140;

}  // namespace

// engine_ is declared before speed_ and receivers_, which both read it while being initialised. It
// is a reference, so the engine must outlive the panel.
BkShipPlayback::BkShipPlayback(RegionReplay* engine)
    : engine_(engine ? *engine : RegionReplay::Instance()),
      speed_(engine_.Speed()),
      receivers_(&engine_) {
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) {
    ClaimReceivers();
    DrawSidePanelBackground(this, canvas);
  };
  ClaimReceivers();
}

// Converted at each call: with pixels of 0.25 mm, 140 / 0.25 gives 560.
float BkShipPlayback::Height() const { return kPanelHeightMm / GetPixelSizeMm(); }

// The start picker covers eleven rows, the end picker ten and the speed picker the six from the
// slider down. An unknown kind changes nothing, and ids not in the pack are skipped.
void BkShipPlayback::ShowControls(int32_t kind, bool show) {
  static const std::vector<int32_t> kEndRows = {kPlayId,    kStopId,   kCaptionId,      kSpeedId,    kSliderId,
                                                kProgressId, kFollowId, kTrackLineId, kNameId, kDimensionsId};
  static const std::vector<int32_t> kSpeedRows = {kSliderId,   kProgressId, kFollowId,
                                                  kTrackLineId, kNameId,     kDimensionsId};
  std::vector<int32_t> rows;
  if (kind == kStartPickerRows) {
    rows = kEndRows;
    rows.insert(rows.begin(), kEndTimeId);
  } else if (kind == kEndPickerRows) {
    rows = kEndRows;
  } else if (kind == kSpeedPickerRows) {
    rows = kSpeedRows;
  }
  for (int32_t id : rows) {
    uiView* v = Pack().FindView(id);
    if (!v) continue;
    if (show) {
      v->Show(true);
    } else {
      v->Hide(false);
    }
  }
}

TimePickerHost BkShipPlayback::PickerHost() {
  TimePickerHost host;
  host.pack = &Pack();
  host.pickerId = kTimePickerId;
  host.alive = alive_;
  host.showRows = [this](TimePanel* panel) {
    ShowControls(panel->Id() == kStartTimeId ? kStartPickerRows : kEndPickerRows, true);
  };
  return host;
}

void BkShipPlayback::OnStartTimeClicked() {
  auto* panel = static_cast<TimePanel*>(Pack().FindView(kStartTimeId));
  OpenTimePicker(PickerHost(), panel, kStartTimeLabel, panel->GetTime());
  ShowControls(kStartPickerRows, false);
  // OnPlayClicked returns early without a ship, so INT_MAX never matches there; while it stands,
  // "播放" queries the track again instead of reusing the loaded one.
  loadedMmsi_ = INT_MAX;
}

void BkShipPlayback::OnEndTimeClicked() {
  auto* panel = static_cast<TimePanel*>(Pack().FindView(kEndTimeId));
  ShowControls(kEndPickerRows, false);
  OpenTimePicker(PickerHost(), panel, kEndTimeLabel, panel->GetTime());
  loadedMmsi_ = INT_MAX;
}

void BkShipPlayback::OnSpeedClicked() {
  ShowControls(kSpeedPickerRows, false);
  OpenSpeedPicker();
}

void BkShipPlayback::OnSpeedChosen(uint32_t viewId, const OP::SelectionItem& item) {
  // "确定" with nothing selected hands an empty item: that is no choice, never a speed of 0.
  if (!(item.Value > 0) || item.Label.empty()) {
    OnSpeedCancelled(viewId);
    return;
  }
  if (auto* speed = static_cast<TextView*>(Pack().FindView(kSpeedId))) speed->Text = item.Label;
  speed_ = item.Value;
  engine_.SetReplaySpeed(speed_);
  ShowControls(kSpeedPickerRows, true);
  // The picker is still running its own OnChosen here, so it is removed a tick later;
  // OpenSpeedPicker allows for a picker in that state.
  RemoveViewAtNextTick(Pack().FindView(int32_t(viewId)), alive_);
}

void BkShipPlayback::OnSpeedCancelled(uint32_t viewId) {
  ShowControls(kSpeedPickerRows, true);
  RemoveViewAtNextTick(Pack().FindView(int32_t(viewId)), alive_);
}

void BkShipPlayback::OnClose() {
  // The shelf deletes this panel: not from inside the close button's own handler.
  ReshowInfoBlockLater(this, alive_);
}

std::string BkShipPlayback::DimensionsText() { return OwnShipDimensionsText(); }

uiBlock* MakeShipPlayback() {
  auto* panel = new BkShipPlayback();
  panel->Build();
  return panel;
}

}  // namespace Vantir::UI
