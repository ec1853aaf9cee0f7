// The single-ship playback panel's views: the layout that Build creates and the speed picker.
#include <string>
#include <vector>

#include "panels/playback_readout.h"
#include "panels/ship_playback.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/paired_readout_view.h"
#include "ui/forms/selection_view.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

// Creates the panel's views and places them by anchors, mostly as a chain in which a view hangs
// from one made earlier, so changing a height moves what hangs below. Build makes them from the
// top down and lays the pack out once at the end. The views' callbacks capture the panel and pass
// straight to its On... methods, which later find the views again by id. The speed picker is not
// part of Build: it is added on demand and needs a layout of its own.
constexpr float kTimePanelHeightMm = 12;
constexpr float kShipPlaybackLayoutButtonWidthMm = 12;
constexpr float kShipPlaybackLayoutButtonHeightMm = 6;
constexpr float kSliderHeightMm = 17;
constexpr float kSwitchHeightMm = 6;
constexpr float kProgressHeightMm = 12;
constexpr float kReadoutHeightMm = 20;
constexpr float kSpeedPickerHeightMm = 45;
constexpr float kShipPlaybackLayoutButtonTextScale = 0.6f;

// SetPlayEnabled paints the re-enabled play button from a constant of its own with this same
// value. Change both together, or the button changes colour after its first use.
constexpr Color kShipPlaybackLayoutPlayBack{80, 193, 251, 255};
constexpr Color kShipPlaybackLayoutButtonText{255, 255, 255, 255};
constexpr Color kCaptionText{200, 200, 200, 200};
constexpr Color kCaptionBorder{192, 192, 192, 255};
constexpr Color kCaptionBack{192, 192, 192, 50};
constexpr Color kSpeedText{75, 73, 59, 200};
constexpr Color kSpeedBack{255, 255, 255, 255};

// Two lines, like the text ShowProgressTime puts in its place: the replay time above the end of
// the period.
constexpr char kStartProgress[] = "0:0:0\n0:0:0";
constexpr char kFollowLabel[] = "目标船锁定";
constexpr char kTrackLineLabel[] = "显示轨迹线";

// Anchor shorthands, lengths in millimetres.
PointAnchor At(float self, int32_t id, float fraction, float offsetMm = 0) {
  return PointAnchor(self, LayoutRef(id, fraction), LayoutLength::Mm(offsetMm));
}
// For a reference that was given no id, such as the separator in BuildReadout.
PointAnchor At(float self, uiView* view, float fraction, float offsetMm = 0) {
  return PointAnchor(self, LayoutRef(view, fraction), LayoutLength::Mm(offsetMm));
}
SizeAnchor Mm(float length) { return SizeAnchor(LayoutLength::Mm(length)); }

// Full width of the pack root, `insetMm` inside each edge.
void SpanRoot(uiView* v, float insetMm = 0) {
  v->SetXAnchor1(At(0, 0, 0, insetMm));
  v->SetXAnchor2(At(1, 0, 1, -insetMm));
}

void IgnoreDoubleClicks(uiView* v) {
  v->onDoubleClick = uiNoOpHandler<float, float>;
}

}  // namespace

// The order follows the anchors: the period hangs from the title, the buttons and slider from the
// end-time panel, the switches from the slider and the readout from the track-line switch.
void BkShipPlayback::Build() {
  BuildTitle();
  BuildPeriod();
  BuildButtons();
  BuildSwitches();
  BuildReadout();
  Pack().Layout();
}

void BkShipPlayback::BuildTitle() {
  AddClosableTitle(Pack(), kShipPlaybackTitle, [this] { OnClose(); });
}

void BkShipPlayback::BuildPeriod() {
  auto* start = new TimePanel(kStartTimeId);
  SpanRoot(start);
  start->SetYAnchor1(At(0, kFormTitleId, 1));
  start->SetYSize(Mm(kTimePanelHeightMm));
  auto* end = new TimePanel(kEndTimeId);
  SpanRoot(end);
  end->SetYAnchor1(At(0, kStartTimeId, 1, 1));
  end->SetYSize(Mm(kTimePanelHeightMm));
  SetDefaultPeriod(*start, *end, Time{NowSeconds()});
  start->onClick = [this](uiView*, float, float) { OnStartTimeClicked(); };
  end->onClick = [this](uiView*, float, float) { OnEndTimeClicked(); };
  Pack().AddView(start);
  Pack().AddView(end);

  auto* slider = new uiSliderView(kSliderId);
  SpanRoot(slider);
  // The slider hangs from the end-time panel, not from the buttons, so this offset has to clear
  // the button row by itself. That row ends at 2 + 6 = 8 mm; a taller one needs a larger offset
  // here.
  slider->SetYAnchor1(At(0, kEndTimeId, 1, 14));
  slider->SetYSize(Mm(kSliderHeightMm));
  slider->SetStepButtonsVisible(false);
  slider->SetScaleVisible(false);
  slider->SetValueTipVisible(false);
  slider->SetAccentColor(UiPalette::white);
  // Stays locked until OnTrackLoaded has a track whose end time is later than its start time.
  slider->SetAdjustable(false);
  // The two callbacks work as a pair during a replay: dragging holds the engine and shows the time
  // under the thumb, releasing seeks and lets the engine run on. Both take a percentage from 0 to
  // 100, not a fraction.
  slider->OnValueChanging = [this](float p) { OnSliderDragged(p); };
  slider->OnValueReleased = [this](float p) { OnSliderReleased(p); };
  Pack().AddView(slider);
}

// Only creates and styles the button. The caller still has to place it, set its click handler and
// add it to the pack.
TextView* BkShipPlayback::AddButton(int32_t id, const char* text) {
  auto* b = new TextView(id);
  b->Text = text;
  b->Bold = true;
  b->TextColor = kShipPlaybackLayoutButtonText;
  b->BackColor = kShipPlaybackLayoutPlayBack;
  b->HoverColor = ChromeColor::buttonHover;
  b->TextScale = kShipPlaybackLayoutButtonTextScale;
  b->SetYSize(Mm(kShipPlaybackLayoutButtonHeightMm));
  return b;
}

// The row grows from the left, in millimetres from the root's edge: play 1 to 13, stop 14 to 26,
// caption 27 to 39, speed 39 to 51. The last two touch, so they read as one field.
void BkShipPlayback::BuildButtons() {
  TextView* play = AddButton(kPlayId, "播放");
  play->SetXAnchor1(At(0, 0, 0, 1));
  play->SetXAnchor2(At(1, 0, 0, 1 + kShipPlaybackLayoutButtonWidthMm));
  play->SetYAnchor1(At(0, kEndTimeId, 1, 2));
  play->onClick = [this](uiView*, float, float) { OnPlayClicked(); };
  IgnoreDoubleClicks(play);
  play->onMove = uiNoOpHandler<float, float>;
  Pack().AddView(play);

  TextView* stop = AddButton(kStopId, "停止");
  stop->SetXAnchor1(At(0, kPlayId, 1, 1));
  stop->SetXSize(Mm(kShipPlaybackLayoutButtonWidthMm));
  stop->SetYAnchor1(At(0, kPlayId, 0));
  stop->SetYAnchor2(At(1, kPlayId, 1));
  stop->onClick = [this](uiView*, float, float) { OnStopClicked(); };
  Pack().AddView(stop);

  auto* caption = new TextView(kCaptionId);
  caption->Text = "倍速";
  caption->Bold = true;
  caption->TextColor = kCaptionText;
  caption->BorderColor = kCaptionBorder;
  caption->BackColor = kCaptionBack;
  caption->TextScale = kShipPlaybackLayoutButtonTextScale;
  caption->SetXAnchor1(At(0, kStopId, 1, 1));
  caption->SetXSize(Mm(kShipPlaybackLayoutButtonWidthMm));
  caption->SetYAnchor1(At(0, kStopId, 0));
  caption->SetYSize(Mm(kShipPlaybackLayoutButtonHeightMm));
  IgnoreDoubleClicks(caption);
  Pack().AddView(caption);

  auto* speed = new TextView(kSpeedId);
  // speed_ was taken from the engine at construction, so a new panel shows the speed already set
  // there. OnSpeedChosen later replaces this text with the chosen item's label.
  speed->Text = ReplaySpeedLabel(speed_);
  speed->Bold = true;
  speed->TextColor = kSpeedText;
  speed->BorderColor = kCaptionBorder;
  speed->BackColor = kSpeedBack;
  speed->TextScale = kShipPlaybackLayoutButtonTextScale;
  speed->SetXAnchor1(At(0, kCaptionId, 1));
  speed->SetXSize(Mm(kShipPlaybackLayoutButtonWidthMm));
  speed->SetYAnchor1(At(0.5f, kCaptionId, 0.5f));
  speed->SetYSize(Mm(kShipPlaybackLayoutButtonHeightMm));
  speed->onClick = [this](uiView*, float, float) { OnSpeedClicked(); };
  IgnoreDoubleClicks(speed);
  Pack().AddView(speed);

  auto* progress = new TextView(kProgressId);
  progress->Text = kStartProgress;
  progress->TextColor = UiPalette::white;
  progress->TextScale = 0.5f;
  progress->HAlign = 0;
  progress->SetXAnchor1(At(0, 0, 0, 2));
  progress->SetXAnchor2(At(1, 0, 1));
  progress->SetYAnchor1(At(0, kPlayId, 1, 1.5f));
  progress->SetYSize(Mm(kProgressHeightMm));
  Pack().AddView(progress);

  // Kept for SetPlayEnabled and ShowProgressTime, which test them for null because they are unset
  // until this point. The pack owns both views, so neither may be removed from it while the panel
  // lives.
  playButton_ = play;
  progressText_ = progress;
}

void BkShipPlayback::BuildSwitches() {
  auto* follow = new SwitchGroup(kFollowId);
  follow->SetXAnchor1(At(0, kSliderId, 0, 2));
  follow->SetXAnchor2(At(1, kSliderId, 0.6f));
  follow->SetYAnchor1(At(0, kSliderId, 1, 2));
  follow->SetYSize(Mm(kSwitchHeightMm));
  Pack().AddView(follow);
  follow->Build(kFollowLabel);
  // Set before OnToggled is attached, so the initial state cannot reach OnFollowToggled and change
  // the map's ship lock.
  follow->SetChecked(followShip_);
  follow->OnToggled = [this](bool on) { OnFollowToggled(on); };

  auto* line = new SwitchGroup(kTrackLineId);
  line->SetXAnchor1(At(0, kFollowId, 0));
  line->SetXAnchor2(At(1, kFollowId, 1));
  line->SetYAnchor1(At(0, kFollowId, 1, 2));
  line->SetYSize(Mm(kSwitchHeightMm));
  Pack().AddView(line);
  line->Build(kTrackLineLabel);
  line->SetChecked(showTrack_);
  line->OnToggled = [this](bool on) { OnTrackLineToggled(on); };
}

// The name, dimensions and paired views get no text here; the installed draw functions supply what
// they show. With this block the chain below the title adds up to 131 mm: 25 for the period, 31 to
// the slider's end, 16 for the switches and 59 here. kPanelHeightMm is 140, which leaves 9 mm for
// the title, so a new row needs that constant raised.
void BkShipPlayback::BuildReadout() {
  auto* separator = new TextView();
  SpanRoot(separator, 1);
  separator->SetYAnchor1(At(0, kTrackLineId, 1, 2));
  separator->SetYSize(Mm(1));
  InstallSeparatorDraw(separator);
  Pack().AddView(separator);

  auto* name = new TextView(kNameId);
  SpanRoot(name);
  name->SetYAnchor1(At(0, separator, 1, 2));
  name->SetYSize(Mm(6));
  name->FontName = "Consolas";
  name->Bold = true;
  name->TextScale = 0.8f;
  InstallShipNameDraw(name);
  Pack().AddView(name);

  auto* dimensions = new TextView(kDimensionsId);
  SpanRoot(dimensions, 1);
  dimensions->SetYAnchor1(At(0, kNameId, 1));
  dimensions->SetYSize(Mm(8));
  dimensions->FontName = "Consolas";
  dimensions->Bold = true;
  dimensions->TextScale = 0.7f;
  InstallDimensionsDraw(dimensions);
  Pack().AddView(dimensions);

  auto* heading = new ParallelView(0, kHeadingTurnId);
  SpanRoot(heading, 1);
  heading->SetYAnchor1(At(0, kDimensionsId, 1));
  heading->SetYSize(Mm(kReadoutHeightMm));
  InstallHeadingTurnDraw(heading);
  Pack().AddView(heading);

  auto* course = new ParallelView(1, kCourseSpeedId);
  SpanRoot(course, 1);
  course->SetYAnchor1(At(0, kHeadingTurnId, 1));
  course->SetYSize(Mm(kReadoutHeightMm));
  InstallCourseSpeedDraw(course);
  Pack().AddView(course);
}


void BkShipPlayback::OpenSpeedPicker() {
  if (uiView* open = Pack().FindView(kSpeedPickerId)) {
    // A picker that is really open stays as it is. One only waiting for its delayed removal is
    // taken out now, so that the new picker can use the same id.
    if (!IsRemovalPending(open)) return;
    Pack().RemoveView(kSpeedPickerId, true);  // closed but not yet removed: not ours to keep
  }
  auto* picker = new SelectionView(kSpeedPickerId);
  SpanRoot(picker);
  picker->SetYAnchor1(At(0, kSpeedId, 1));
  picker->SetYSize(Mm(kSpeedPickerHeightMm));
  if (!Pack().AddView(picker)) return;
  picker->Build();
  picker->SetItems(ReplaySpeedChoices());
  // Build's layout ran before this view existed, so the picker has no place until the pack is laid
  // out again.
  Pack().Layout();
  // Marks the current speed before OnChosen is attached, so this preselection cannot be taken for
  // the operator's choice.
  picker->SelectValue(speed_);
  picker->OnChosen = [this](uint32_t id, OP::SelectionItem item) { OnSpeedChosen(id, item); };
  picker->OnDismissed = [this](uint32_t id) { OnSpeedCancelled(id); };
}


}  // namespace Vantir::UI
