// The time panel's drawing, the default period and the picking flow shared by its hosts.
#include "panels/time_panel.h"

#include <cstdio>
#include <utility>

#include "foundation/date_text.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/time_picker.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Draws a time panel as two lines of text, fills a pair of panels with a default period, and runs
// the date-time picker that changes one of them. SetText is the common way in: defaults and picks
// are formatted to text first, and TimeValue is read back from that text. OpenTimePicker places
// the picker and wires its handlers, which both bring the host's rows back and end in
// RemoveViewAtNextTick. That function marks the view in its properties, and the posted task
// deletes only a view that bears the mark.
constexpr Color kBase{75, 73, 59, 200};
constexpr Color kActiveOverlay{15, 134, 154, 232};  // hovered or pressed
constexpr Color kIdleOverlay{75, 73, 59, 232};
constexpr Color kCaptionColour{255, 255, 255, 232};
constexpr Color kTimeColour{200, 200, 200, 200};
constexpr float kCaptionScale = 0.7f;
constexpr float kTimeScale = 0.65f;
constexpr float kTextIndentMm = 1;
constexpr char kTimePanelFontName[] = "Consolas";
constexpr char kRemovalPending[] = "removalPending";

void DrawLine(Canvas* canvas, const std::string& text, const RectF& r, Color colour, float scale) {
  canvas->SetTextColor(colour);
  // The font follows the height of the line's rectangle, which is half the panel: at 40 pixels
  // each line gets 20, so the caption is 14 and the time 13 high.
  canvas->SetFont(kTimePanelFontName, scale * r.Height(), Canvas::FontStyle{});
  canvas->DrawAlignedText(text, r, Canvas::LabelStyle{.align = Canvas::TextAlign::kLeading,
                                                      .vAlign = Canvas::TextVAlign::kCentre});
}

// Today's `hour`:00:00 in local time, built from the calendar fields as text.
Time TodayAt(const DateParts& today, int32_t hour) {
  char text[64];
  // The fields are not zero-padded, giving for example "2024-3-5 8:00:00", so ParseDateTime has to
  // go on accepting single digits.
  std::snprintf(text, sizeof text, "%d-%d-%d %d:00:00", today.Year(), today.Month(), today.Day(), hour);
  return ParseDateTime(text);
}

}  // namespace

TimePanel::TimePanel(int32_t id) : uiView(id) {
  onDraw = [this](uiView*, Canvas* canvas) { Draw(canvas); };
}

TimePanel::~TimePanel() = default;

void TimePanel::SetText(const std::string& label, const std::string& text) {
  Label = label;
  TimeText = text;
  // The value is only as fine as the text: 14:37:25 shown as "14:37" is kept as 14:37:00.
  TimeValue = ParseDateTime(text);
}

void TimePanel::Draw(Canvas* canvas) const {
  const RectF r = GetFrameRect();
  canvas->SetFillColor(kBase);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  const int32_t state = GetPointerState();
  const bool active = state == uiWindow::kHover || state == uiWindow::kPressed;
  canvas->SetFillColor(active ? kActiveOverlay : kIdleOverlay);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);

  // Millimetres to pixels: at 0.25 mm a pixel the 1 mm indent is 4 pixels.
  const float indent = kTextIndentMm / GetPixelSizeMm();
  const float middle = (r.top + r.bottom) / 2;
  DrawLine(canvas, Label, RectF{r.left + indent, r.top, r.right, middle}, kCaptionColour, kCaptionScale);
  DrawLine(canvas, TimeText, RectF{r.left + indent, middle, r.right, r.bottom}, kTimeColour, kTimeScale);
}

std::string FormatPanelTime(Time t) {
  std::string text;
  t.Format(text, kTimePanelFormat, true);
  return text;
}

bool SetDefaultPeriod(TimePanel& start, TimePanel& end, Time now) {
  DateParts today;
  if (!now.ToLocal(today)) return false;
  Time endTime;
  Time startTime;
  // Noon itself counts as afternoon. At 12:30 the period is 08:00 to 15:00 today, so its end can
  // lie ahead of `now`.
  if (today.Hour() >= 12) {
    endTime = TodayAt(today, 15);
    startTime = endTime;
    startTime.SubtractSpan(TimeSpan::FromParts(0, 7, 0, 0));
  } else {
    endTime = TodayAt(today, 8);
    startTime = endTime;
    // At 09:10 on 5 March, 08:00 less 17 hours is 15:00 on 4 March. Subtracting a span crosses
    // month and year ends without any calendar arithmetic here.
    startTime.SubtractSpan(TimeSpan::FromParts(0, 17, 0, 0));
  }
  end.SetText(kEndTimeLabel, FormatPanelTime(endTime));
  start.SetText(kStartTimeLabel, FormatPanelTime(startTime));
  return true;
}

uiTimePicker* OpenTimePicker(const TimePickerHost& host, TimePanel* panel, const std::string& label, Time initial) {
  if (!host.pack || !panel) return nullptr;
  // Two views must not share the id, so the old picker goes at once. This therefore must not be
  // called from a handler of that old picker.
  host.pack->RemoveView(host.pickerId, true);
  auto* picker = new uiTimePicker(host.pickerId);
  picker->SetXAnchor1(PointAnchor(0, LayoutRef(panel, 0)));
  picker->SetXAnchor2(PointAnchor(1, LayoutRef(panel, 1)));
  picker->SetYAnchor1(PointAnchor(0, LayoutRef(panel, 1)));
  picker->SetYSize(SizeAnchor(LayoutLength::Mm(kTimePickerHeightMm)));
  if (!host.pack->AddView(picker)) return nullptr;
  if (!picker->Build(initial)) {
    // The picker has already joined the pack, so it is taken out through the pack.
    host.pack->RemoveView(host.pickerId, true);
    return nullptr;
  }
  host.pack->Layout();
  // The host is captured by value, so the caller's TimePickerHost may be a temporary. The panel is
  // a bare pointer and has to outlive the picker.
  picker->picked = [host, picker, panel, label](Time t) { OnTimeChosen(host, picker, panel, label, t); };
  picker->cancelled = [host, panel](int32_t id) { OnTimeCancelled(host, panel, id); };
  return picker;
}

void OnTimeChosen(const TimePickerHost& host, uiTimePicker* picker, TimePanel* panel, const std::string& label,
                  Time picked) {
  // The text is set before the rows return, so showRows already sees the new time. `host`, `panel`
  // and `label` come from the closure the picker holds, which is why the picker has to survive
  // this call.
  panel->SetText(label, FormatPanelTime(picked));
  if (host.showRows) host.showRows(panel);
  RemoveViewAtNextTick(picker, host.alive);
}

void OnTimeCancelled(const TimePickerHost& host, TimePanel* panel, int32_t pickerId) {
  if (host.showRows) host.showRows(panel);
  // Found by id rather than by pointer; with no pack or no such view there is nothing to remove.
  if (uiView* picker = host.pack ? host.pack->FindView(pickerId) : nullptr) RemoveViewAtNextTick(picker, host.alive);
}

void RemoveViewAtNextTick(uiView* view, std::weak_ptr<void> alive) {
  // A second request for the same view, such as a repeated click, posts no second removal.
  if (!view || IsRemovalPending(view)) return;
  view->properties[kRemovalPending] = true;
  uiPack* pack = view->GetPack();
  view->Hide(true);
  uiWindow* window = view->GetWindow();
  if (!pack || !window) return;
  const int32_t id = view->Id();
  // The task keeps the pack and id, not the view, which may be deleted before the tick.
  window->PostDelayed(
      [alive = std::move(alive), pack, id] {
        // Tested before `pack` is touched, because the pack goes with its host. An empty weak_ptr
        // also counts as expired, so a host that leaves `alive` unset gets its picker hidden but
        // not removed here.
        if (alive.expired()) return;
        const uiView* current = pack->FindView(id);
        // A new view under the same id (the host reopened its picker first) is not ours to remove.
        if (current && IsRemovalPending(current)) pack->RemoveView(id, true);
      },
      0);
}

bool IsRemovalPending(const uiView* view) {
  if (!view) return false;
  const auto it = view->properties.find(kRemovalPending);
  // A property of another type under this key counts as not pending and never reaches get<bool>().
  return it != view->properties.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace Vantir::UI
