// The date wheel column: loading the fields, wrapping and normalising values, drawing the band
// and its rows, and the drag, click and wheel handlers.
#include "ui/widgets/date_wheel.h"

#include <cmath>
#include <cstdio>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// Shows one field of a date and time as a vertical wheel and lets the user turn it. The time is
// split into fields lazily: setters clear loaded_, and the next draw or input loads the fields and
// value_. Input then changes value_, brings it into range, writes it back into its field and
// time_, and reports it; a drag writes back only when it ends. Drawing also records the rectangles
// of the four neighbour rows, which clicks are tested against.
constexpr Color kWheelBackground{75, 73, 59, 200};
constexpr Color kBandLine{200, 200, 200, 200};
constexpr Color kSelected{235, 139, 0, 255};
constexpr Color kNeighbour{128, 128, 128, 200};
constexpr float kBandHalfMm = 4;
constexpr float kBandLineMm = 0.5f;
constexpr float kSelectedFontMm = 5.6f;
constexpr float kNearFontMm = 4.8f;
constexpr float kFarFontMm = 4.0f;
constexpr float kUnitFontMm = 4.0f;
constexpr float kWheelUnitGapMm = 0.5f;
constexpr int32_t kYearSpan = 10;  // a year column covers its centre +/- 10

const char* UnitOf(int32_t kind) {
  static const char* const kUnits[] = {"年", "月", "日", "时", "分"};
  return kind >= 0 && kind < 5 ? kUnits[kind] : "";
}

// v into lo..lo+n-1, for any v.
int32_t Wrap(int32_t v, int32_t lo, int32_t n) {
  // The remainder takes the sign of v - lo, so a negative one is moved up by n. With lo 2015 and n
  // 21, 2014 gives -1, then 20, and wraps to 2035; 2036 wraps to 2015.
  const int32_t r = (v - lo) % n;
  return lo + (r < 0 ? r + n : r);
}

// A month or day: 1..n, with a multiple of n above the range becoming 1 (the drag base follows).
int32_t NormalizeOneBased(int32_t v, int32_t n, int32_t* dragBase) {
  if (v > n) {
    const int32_t r = v % n;
    if (r != 0) return r;
    *dragBase = 1;
    return 1;
  }
  // For n = 12, 0 and -12 give 12 and -1 gives 11; without the test for 0, -12 would be handled as
  // a remainder of 0 plus 12 only by chance of the range being one-based.
  if (v <= 0) return v % n == 0 ? n : v % n + n;
  return v;
}

// An hour or minute: 0..n-1.
int32_t NormalizeZeroBased(int32_t v, int32_t n) {
  if (v >= n) return v % n;
  // The test for 0 keeps exact multiples in range: for n = 60, -1 gives 59, but -60 must give 0,
  // not 60.
  if (v <= 0) return v % n == 0 ? 0 : v % n + n;
  return v;
}

std::string ValueText(int32_t kind, int32_t v) {
  // Room for any int32_t: at most 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, kind == uiScrollView::kYear ? "%04d" : "%02d", v);
  return text;
}

}  // namespace

bool IsLeapYear(int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int32_t DaysInMonth(int32_t year, int32_t month) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      // A month outside 1..12 still gets a nonzero length, so the remainder in Wrap never divides
      // by 0.
      return 30;
  }
}

uiScrollView::uiScrollView(int32_t kind, int32_t id) : uiView(id), kind_(kind), time_{NowSeconds()} {
  // The handlers capture nothing and cast the view they are handed, so they are valid only on a
  // uiScrollView.
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiScrollView*>(v)->Draw(canvas); };
  onDrag = [](uiView* v, uint32_t phase, const uiDragData& d) { static_cast<uiScrollView*>(v)->OnDrag(phase, d); };
  onClick = [](uiView* v, float x, float y) { static_cast<uiScrollView*>(v)->OnClick(x, y); };
  onWheel = [](uiView* v, float, float, int16_t delta) { static_cast<uiScrollView*>(v)->OnWheel(delta); };
  onDoubleClick = [](uiView*, float, float) {};
}

uiScrollView::~uiScrollView() = default;

// ---- state ----

void uiScrollView::SetValue(int32_t value) {
  value_ = value;
  loaded_ = true;
}

void uiScrollView::SetTime(Time time) {
  time_ = time;
  loaded_ = false;
}

void uiScrollView::SetKind(int32_t kind) {
  kind_ = kind;
  // time_ stays, so the next load takes value_ from the new field of the same time.
  loaded_ = false;
  unit_ = UnitOf(kind);
}

void uiScrollView::SetKindAndDate(int32_t kind, int32_t year, int32_t month) {
  // In a loaded day column value_ is the latest day; during a drag day_ still holds the one from
  // before it.
  int32_t day = kind_ == kDay && loaded_ ? value_ : day_;
  if (!loaded_) {
    DateParts parts;
    if (time_.ToLocal(parts)) day = parts.Day();
  }
  // Keeps the day within the new month: the 31st moved to February 2024 becomes the 29th.
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  if (day < 1) day = 1;
  kind_ = kind;
  time_ = Time::FromDate(year, month, day, -1);
  loaded_ = false;
  unit_ = UnitOf(kind);
}

void uiScrollView::EnsureLoaded() {
  if (!loaded_) Load();
}

void uiScrollView::Load() {
  loaded_ = true;
  DateParts parts;
  // A time that cannot be turned into local parts is replaced by the present for the fields; time_
  // itself is left until the next WriteBack.
  if (!time_.ToLocal(parts)) Time{NowSeconds()}.ToLocal(parts);
  year_ = parts.Year();
  month_ = parts.Month();
  day_ = parts.Day();
  hour_ = parts.Hour();
  minute_ = parts.Minute();
  leap_ = IsLeapYear(year_);
  value_ = *Field(kind_);
  dragBase_ = value_;
  // Normalize and WriteBack leave the centre alone, so turning the wheel does not shift the range:
  // loaded at 2025, it stays 2015 to 2035 until the next load.
  yearCentre_ = year_;
  unit_ = UnitOf(kind_);
}

// Returning a pointer lets Load read and WriteBack store through one mapping. Any kind not named
// here is treated as the minute.
int32_t* uiScrollView::Field(int32_t kind) {
  switch (kind) {
    case kYear:
      return &year_;
    case kMonth:
      return &month_;
    case kDay:
      return &day_;
    case kHour:
      return &hour_;
    default:
      return &minute_;
  }
}

// Wraps a copy, leaving value_ as it is: a minute column at 59 shows 0 and 1 below it.
int32_t uiScrollView::NeighbourValue(int32_t offset) const {
  const int32_t v = value_ + offset;
  switch (kind_) {
    case kYear:
      return Wrap(v, yearCentre_ - kYearSpan, 2 * kYearSpan + 1);
    case kMonth:
      return Wrap(v, 1, 12);
    case kDay:
      return Wrap(v, 1, month_ == 2 ? (leap_ ? 29 : 28) : DaysInMonth(year_, month_));
    case kHour:
      return Wrap(v, 0, 24);
    default:
      return Wrap(v, 0, 60);
  }
}

void uiScrollView::Normalize() {
  switch (kind_) {
    case kYear:
      value_ = Wrap(value_, yearCentre_ - kYearSpan, 2 * kYearSpan + 1);
      break;
    case kMonth:
      value_ = NormalizeOneBased(value_, 12, &dragBase_);
      break;
    case kDay:
      // Without a real month there is no length to wrap the day by, so it stays as it is.
      if (month_ < 1 || month_ > 12) break;
      value_ = NormalizeOneBased(value_, month_ == 2 ? (leap_ ? 29 : 28) : DaysInMonth(year_, month_), &dragBase_);
      break;
    case kHour:
      value_ = NormalizeZeroBased(value_, 24);
      break;
    default:
      value_ = NormalizeZeroBased(value_, 60);
      break;
  }
}

void uiScrollView::WriteBack() {
  *Field(kind_) = value_;
  // loaded_ stays set, so the fields and value_ remain the current state and are not read again
  // from the new time.
  time_ = Time::FromDateTime(year_, month_, day_, hour_, minute_, 0, -1);
}

void uiScrollView::NotifyChanged() {
  if (valueChanged) valueChanged(value_);
}

// ---- drawing ----

RectF uiScrollView::BandRect() const {
  const RectF f = Frame();
  const float cy = (f.top + f.bottom) / 2;
  return RectF{f.left, cy - MmToPixels(kBandHalfMm), f.right, cy + MmToPixels(kBandHalfMm)};
}

void uiScrollView::Draw(Canvas* canvas) {
  const RectF f = Frame();
  canvas->SetFillColor(kWheelBackground);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
  const RectF band = BandRect();
  canvas->SetStrokeColor(kBandLine);
  canvas->SetStrokeWidth(MmToPixels(kBandLineMm));
  canvas->DrawLine(f.left, band.top, f.right, band.top);
  canvas->DrawLine(f.left, band.bottom, f.right, band.bottom);
  // Must come before any text: value_, unit_ and the neighbours' month lengths are filled in by
  // the load.
  EnsureLoaded();

  const std::string selected = ValueText(kind_, value_);
  canvas->SetFont("Consolas", MmToPixels(kSelectedFontMm));
  canvas->SetTextColor(kSelected);
  // Measured while the large font is still set; the unit's position below depends on this width.
  const float width = canvas->MeasureText(0, 0, selected).Width();
  const Canvas::LabelStyle centred{.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre};
  canvas->DrawAlignedText(selected, band, centred);

  DrawRow(canvas, -1, kNearFontMm, kNeighbour);
  DrawRow(canvas, -2, kFarFontMm, kNeighbour);
  DrawRow(canvas, 1, kNearFontMm, kNeighbour);
  DrawRow(canvas, 2, kFarFontMm, kNeighbour);

  RectF unitBox = band;
  // Starts the unit just right of the centred value: in a band from 0 to 100 with text 30 wide and
  // a gap of 2, at 50 + 15 + 2 = 67.
  unitBox.left = (band.left + band.right) / 2 + width / 2 + MmToPixels(kWheelUnitGapMm);
  canvas->SetFont("Consolas", MmToPixels(kUnitFontMm));
  canvas->SetTextColor(kSelected);
  canvas->DrawAlignedText(unit_, unitBox, {.vAlign = Canvas::TextVAlign::kCentre});
}

void uiScrollView::DrawRow(Canvas* canvas, int32_t offset, float fontMm, Color colour) {
  RectF r = BandRect();
  r.Offset(0, offset * r.Height());
  // Offsets -1, -2, 1, 2 go to slots 0, 1, 2, 3; kRowSteps in OnClick must keep the same order.
  rows_[(offset > 0 ? 2 : 0) + std::abs(offset) - 1] = r;
  canvas->SetFont("Consolas", MmToPixels(fontMm));
  canvas->SetTextColor(colour);
  canvas->DrawAlignedText(ValueText(kind_, NeighbourValue(offset)), r,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

// ---- input ----

void uiScrollView::OnDrag(uint32_t phase, const uiDragData& data) {
  EnsureLoaded();
  if (phase == kPhaseBegin) {
    dragging_ = true;
    dragOffset_ = 0;
    dragBase_ = value_;
    return;
  }
  if (phase == kPhaseChange) {
    dragOffset_ = data.current.y - data.start.y;
    const float bandHeight = 2 * MmToPixels(kBandHalfMm);
    const float distance = std::fabs(dragOffset_);
    int32_t rows = static_cast<int32_t>(distance / bandHeight);
    // A row counts once a third of it is passed: with a band of 30 pixels, 38 gives 1 row and 45
    // gives 2.
    if (distance - rows * bandHeight > bandHeight / 3) ++rows;
    // Counted from the base, not from value_, since the offset is the whole distance since the
    // drag began. Dragging down brings up the smaller values from above.
    value_ = dragOffset_ > 0 ? dragBase_ - rows : dragBase_ + rows;
    Normalize();
  } else if (phase == kPhaseEnd) {
    dragging_ = false;
    dragOffset_ = 0;
    dragBase_ = value_;
    // Only the end of the drag reaches the field and time_; the change phases report value_ alone.
    WriteBack();
  } else {
    return;
  }
  NotifyChanged();
}

void uiScrollView::OnClick(float x, float y) {
  EnsureLoaded();
  // The rows were recorded in the coordinates of Frame(), so the pack's offset is taken off the
  // click first.
  const PointF o = GetPack() ? GetPack()->offset : PointF{};
  const float px = x - o.x, py = y - o.y;
  static constexpr int32_t kRowSteps[4] = {-1, -2, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    if (rows_[i].Contains(px, py)) {
      value_ += kRowSteps[i];
      break;
    }
  }
  dragBase_ = value_;
  Normalize();
  // Done before the callbacks so that they find the new time. A click that hits no neighbour row
  // still gets here and calls both, clicked first.
  WriteBack();
  if (clicked) clicked();
  NotifyChanged();
}

void uiScrollView::OnWheel(int16_t delta) {
  EnsureLoaded();
  // One step per event whatever the size of delta; only its sign counts.
  value_ += delta < 0 ? -1 : 1;
  Normalize();
  WriteBack();
  NotifyChanged();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

}  // namespace Vantir
