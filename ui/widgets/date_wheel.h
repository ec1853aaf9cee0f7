// uiScrollView: one column of the date-time picker, a vertical wheel showing one calendar field
// (year, month, day, hour or minute) of a point in time: the selected value in a band across the
// middle with its unit, two neighbours above and two below, wrapping round at the ends of the
// field's range (a year column covers the loaded year +/- 10). The user turns it by dragging (the
// value jumps by whole rows), by clicking a neighbour row or with the mouse wheel. The column keeps
// its own copy of the whole date; the day column takes the length of its month from it.
//
// Values set from code (SetValue, SetTime, SetKind, SetKindAndDate) call nothing; each user change
// calls valueChanged once (a drag once per step and once at its end), a click on a row also
// clicked. UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/clock.h"
#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

// Calendar helpers of the picker: Gregorian leap years and month lengths (30 for a month outside
// 1..12).
bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);

class uiScrollView : public uiView {
 public:
  enum Kind : int32_t { kYear = 0, kMonth = 1, kDay = 2, kHour = 3, kMinute = 4 };

  explicit uiScrollView(int32_t kind, int32_t id = INT_MAX);
  ~uiScrollView() override;

  std::function<void(int32_t)> valueChanged;
  std::function<void()> clicked;

  int32_t GetValue() const { return value_; }
  // Sets the value and marks the column loaded, so the next draw does not reload it from the time.
  void SetValue(int32_t value);
  // The next draw reloads every field from the time.
  void SetTime(Time time);
  void SetKind(int32_t kind);
  // The kind, and the time becomes local midnight of year, month and the column's current day,
  // lowered to the month's last day when the month is shorter (the 31st in February gives the
  // 28th or 29th). The next draw reloads.
  void SetKindAndDate(int32_t kind, int32_t year, int32_t month);

  int32_t GetKind() const { return kind_; }
  Time GetTime() const { return time_; }
  bool IsLoaded() const { return loaded_; }
  const std::string& Unit() const { return unit_; }
  // The value shown `offset` rows below the band (negative: above), -2..2, wrapped as drawn.
  int32_t NeighbourValue(int32_t offset) const;
  // Loads the fields from the time now when the column is not loaded (the draw does it otherwise).
  void EnsureLoaded();

 private:
  void Draw(Canvas* canvas);
  void DrawRow(Canvas* canvas, int32_t offset, float fontMm, Color colour);
  void OnDrag(uint32_t phase, const uiDragData& data);
  void OnClick(float x, float y);
  void OnWheel(int16_t delta);
  void Load();
  // Brings the value back into the field's range.
  void Normalize();
  // The field of the column's kind takes the value and the time is rebuilt from the five fields.
  void WriteBack();
  void NotifyChanged();
  RectF BandRect() const;
  int32_t* Field(int32_t kind);

  int32_t kind_;
  int32_t value_ = 0;
  int32_t dragBase_ = 0;
  int32_t yearCentre_ = 0;
  float dragOffset_ = 0;
  bool loaded_ = false;
  bool dragging_ = false;
  std::string unit_;
  Time time_;
  int32_t year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0;
  bool leap_ = false;
  RectF rows_[4];  // one above, two above, one below, two below
};

}  // namespace Vantir
