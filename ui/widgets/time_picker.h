// uiTimePicker: the date-time picker panels open to choose a point in time (the start or end of a
// replay or statistics period). A tab header shows the chosen date ("2026-12-10") and time
// ("08:30") as its two titles and switches between the date page (year, month and day wheels) and
// the time page (hour and minute wheels); cancel and OK buttons sit at the bottom. The titles are
// the picker's record of the choice: the wheels write into them and OK reads them back. The picker
// never closes itself; its owner does in picked / cancelled.
//
// Values the wheels cannot make (a title changed to something that does not read as a date or a
// time) are ignored: the picker keeps the last date and time that did read, so OK always hands a
// valid time. UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiScrollView;
class uiTabHeader;

// Appends the pieces of `text` between occurrences of `separator`, in order; with `trim` each piece
// loses leading and trailing whitespace, with `skipEmpty` empty pieces (after trimming) are left
// out. Returns how many were appended; an empty text or a 0 separator appends nothing.
int32_t SplitWideString(const std::u16string& text, std::vector<std::u16string>& pieces, char16_t separator,
                        bool trim, bool skipEmpty);

class uiTimePicker : public uiGroup {
 public:
  static constexpr int32_t kFirstColumnId = 100;   // year, or hour on the time page
  static constexpr int32_t kSecondColumnId = 101;  // month, date page only
  static constexpr int32_t kThirdColumnId = 102;   // day, or minute on the time page
  static constexpr int32_t kOkId = 105;
  static constexpr int32_t kCancelId = 106;

  explicit uiTimePicker(int32_t id = INT_MAX);
  ~uiTimePicker() override;

  std::function<void(Time)> picked;         // by OK, with the chosen time (seconds 0)
  std::function<void(int32_t)> cancelled;  // by cancel, with the picker's view id

  // Builds the children for `time` (an invalid time: now, by the window's clock). Call once, after
  // the picker is attached (the children join its pack). False when a child cannot be added.
  bool Build(Time time);
  // The time OK would hand over now.
  Time ChosenTime();

  uiTabHeader* Header() const { return header_; }
  uiScrollView* Column(int32_t index) const { return columns_[index]; }

 private:
  struct Fields {
    int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0;
  };

  uiScrollView* AddColumn(int32_t kind, int32_t id, float left, float right);
  bool AddButtons();
  void OnColumnChanged(bool dateColumn);
  void RewriteCurrentTitle();
  void SwitchPage(int32_t page);
  // Reads both titles into chosen_, each only when it reads as a valid date or time.
  void ReadTitles();

  uiTabHeader* header_ = nullptr;
  uiScrollView* columns_[3] = {};
  Fields chosen_;
};

}  // namespace Vantir
