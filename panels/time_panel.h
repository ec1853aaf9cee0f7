// UI::TimePanel: one end of a period of history in the side panels that work on a period (single-ship
// playback, region playback, region statistics): a caption ("开始时间" / "结束时间") over the date and
// time "%Y-%m-%d %H:%M". Also what every host of two time panels shares: the default period and the
// picking flow, in which a click on a time panel opens the toolkit's date-time picker below it and
// OK writes the picked minute back.
//
// UI thread only. A time panel is owned by its host's pack; the picker that OpenTimePicker opens
// joins the same pack. The picker's handlers never delete the picker they run in: they hide it and
// remove it at the window's next tick (RemoveViewAtNextTick).
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/clock.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiPack;
class uiTimePicker;

namespace UI {

inline constexpr char kStartTimeLabel[] = "开始时间";
inline constexpr char kEndTimeLabel[] = "结束时间";
// The form of TimeText; a picked time always has seconds 0.
inline constexpr char kTimePanelFormat[] = "%Y-%m-%d %H:%M";
// Height of a picker under a time panel.
inline constexpr float kTimePickerHeightMm = 60;

class TimePanel : public uiView {
 public:
  explicit TimePanel(int32_t id = INT_MAX);
  ~TimePanel() override;

  // Stores both texts and sets TimeValue to the local time the text reads as (parts missing from
  // the text count as 1970-01-01 00:00:00); a text that does not read still replaces the shown one.
  void SetText(const std::string& label, const std::string& text);
  Time GetTime() const { return TimeValue; }

  std::string Label;     // UTF-8 caption, upper half
  std::string TimeText;  // UTF-8 date and time, lower half
  Time TimeValue;        // not set (-1) before the first SetText

 private:
  void Draw(Canvas* canvas) const;
};

// The default period at `now`: from noon on today 08:00 to 15:00, before noon yesterday 15:00 to
// today 08:00 (local time). Sets the end panel first, then the start panel. False, touching
// neither, when the local calendar fields of `now` cannot be computed.
bool SetDefaultPeriod(TimePanel& start, TimePanel& end, Time now);

// A time formatted as a time panel shows it (empty when it cannot be converted).
std::string FormatPanelTime(Time t);

// What the picking flow needs of the host panel.
struct TimePickerHost {
  uiPack* pack = nullptr;     // the host's pack; the picker joins its root group
  int32_t pickerId = 0;       // the host's picker view id
  std::weak_ptr<void> alive;  // expires when the host is destroyed
  // Shows again the rows the host hid under the picker; called by both handlers with the time
  // panel the picker belonged to. May be empty.
  std::function<void(TimePanel*)> showRows;
};

// Opens the picker below `panel` at `initial`, first removing a picker the host still shows, and
// installs OnTimeChosen and OnTimeCancelled on it. `label` is the caption the panel keeps after a
// pick. Returns the picker, or null when it cannot be added or built.
uiTimePicker* OpenTimePicker(const TimePickerHost& host, TimePanel* panel, const std::string& label, Time initial);

// The picker's OK: the panel shows the picked minute under `label`, the host's rows come back and
// the picker goes at the next tick.
void OnTimeChosen(const TimePickerHost& host, uiTimePicker* picker, TimePanel* panel, const std::string& label,
                  Time picked);
// The picker's cancel: the host's rows come back and the picker with that id goes at the next tick;
// the panel keeps its text and value.
void OnTimeCancelled(const TimePickerHost& host, TimePanel* panel, int32_t pickerId);

// Hides the view at once and removes and deletes it from its pack at the first tick of its window,
// provided `alive` has not expired by then and the pack still holds the view under its id. This is
// how a picker or an option group closes from inside its own handler: deleting it there would free
// the handler that is running. Without a window the hidden view stays in its pack, which deletes
// it with itself or when the host replaces it.
void RemoveViewAtNextTick(uiView* view, std::weak_ptr<void> alive);
// Whether RemoveViewAtNextTick has been asked for the view.
bool IsRemovalPending(const uiView* view);

}  // namespace UI
}  // namespace Vantir
