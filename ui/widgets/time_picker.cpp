// The date-time picker: building its header, wheels and buttons, keeping the tab titles in step
// with the wheels, switching pages and reading the chosen time back from the titles.
#include "ui/widgets/time_picker.h"

#include <cstdio>

#include "foundation/text_convert.h"
#include "render/canvas/canvas.h"
#include "ui/widgets/date_wheel.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/tab_header.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {
namespace {

// Assembles a tab header, three reusable wheels and two buttons, and keeps the choice as text in
// the header's two titles. Build creates the header first because the wheels anchor to its lower
// edge. A wheel change runs through OnColumnChanged and RewriteCurrentTitle into the selected
// tab's title. A tab change runs SwitchPage, which gives the wheels new kinds and refills them
// from the titles. OK parses the titles once more, with chosen_ as the fallback for one that does
// not read.
constexpr Color kPickerBackground{75, 73, 59, 200};
constexpr Color kButtonBack{80, 193, 251, 255};
constexpr Color kButtonText{255, 255, 255, 232};
constexpr float kHeaderHeightMm = 10;
constexpr float kButtonHeightMm = 6;
constexpr int32_t kDatePage = 0;  // the other page is the time of day

// The '-' here and the ':' in TimeTitle are the separators ReadTitles splits at, so format and
// parser must change together. The buffer holds three int32_t values at their longest: 3 * 11
// characters, two dashes and the terminator make 36 bytes.
std::string DateTitle(int32_t year, int32_t month, int32_t day) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string TimeTitle(int32_t hour, int32_t minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

// A piece of a title as a number: one to nine ASCII digits, nothing else; -1 otherwise.
int32_t PieceNumber(const std::u16string& piece) {
  // Nine digits reach at most 999999999, below the int32_t limit of 2147483647, so the loop cannot
  // overflow.
  if (piece.empty() || piece.size() > 9) return -1;
  int32_t v = 0;
  for (char16_t c : piece) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// The numbers of a title split at `separator` when it has exactly `count` numeric pieces.
bool TitleNumbers(const std::string& title, char16_t separator, size_t count, std::vector<int32_t>& numbers) {
  std::vector<std::u16string> pieces;
  // Trimming and skipping empty pieces make the reading lenient: "2026 - 12 - 10" and
  // "2026--12-10" both give three pieces. On a wrong count `numbers` keeps its former contents,
  // and on a bad piece it ends in -1, so use it only after a true result.
  if (SplitWideString(Utf8ToWide(title), pieces, separator, true, true) != static_cast<int32_t>(count)) return false;
  numbers.clear();
  for (const std::u16string& p : pieces) {
    numbers.push_back(PieceNumber(p));
    if (numbers.back() < 0) return false;
  }
  return true;
}

}  // namespace

int32_t SplitWideString(const std::u16string& text, std::vector<std::u16string>& pieces, char16_t separator,
                        bool trim, bool skipEmpty) {
  if (text.empty() || separator == 0) return 0;
  int32_t added = 0;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // After a trailing separator, `start` equals the text's length, which substr accepts and turns
    // into an empty piece: "a;" split at ';' gives "a" and "", unless skipEmpty drops the second.
    std::u16string piece = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (trim) TrimSpaceW(piece);
    if (!skipEmpty || !piece.empty()) {
      pieces.push_back(std::move(piece));
      ++added;
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return added;
}

uiTimePicker::uiTimePicker(int32_t id) : uiGroup(id) {
  layoutMode = kAnchors;
  onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kPickerBackground);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
}

uiTimePicker::~uiTimePicker() = default;

bool uiTimePicker::Build(Time time) {
  if (time.seconds == -1) {
    const uiWindow* w = GetWindow();
    time = Time{w ? w->NowMs() / 1000 : NowSeconds()};
  }
  DateParts parts;
  if (!time.ToLocal(parts)) Time{NowSeconds()}.ToLocal(parts);
  chosen_ = Fields{parts.Year(), parts.Month(), parts.Day(), parts.Hour(), parts.Minute()};

  header_ = new uiTabHeader;
  header_->SetXAnchor1(PointAnchor(0, LayoutRef(this, 0)));
  header_->SetXAnchor2(PointAnchor(1, LayoutRef(this, 1)));
  header_->SetYAnchor1(PointAnchor(0, LayoutRef(this, 0)));
  header_->SetYSize(SizeAnchor(LayoutLength::Mm(kHeaderHeightMm)));
  header_->AddTab(DateTitle(chosen_.year, chosen_.month, chosen_.day));
  header_->AddTab(TimeTitle(chosen_.hour, chosen_.minute));
  // A child that could not be added still belongs to this method, hence the delete; resetting
  // header_ lets ReadTitles see that there is no header.
  if (!AddChild(header_)) {
    delete header_;
    header_ = nullptr;
    return false;
  }
  if (!header_->Build()) return false;
  header_->tabChanged = [this](int32_t page) { SwitchPage(page); };

  columns_[2] = AddColumn(uiScrollView::kDay, kThirdColumnId, 0.66f, 1);
  columns_[0] = AddColumn(uiScrollView::kYear, kFirstColumnId, 0, 0.33f);
  columns_[1] = AddColumn(uiScrollView::kMonth, kSecondColumnId, 0.33f, 0.66f);
  // The column callbacks and SwitchPage use all three wheels without null checks, so a missing one
  // ends Build here.
  if (!columns_[0] || !columns_[1] || !columns_[2]) return false;
  for (uiScrollView* c : columns_) c->SetTime(time);
  return AddButtons();
}

uiScrollView* uiTimePicker::AddColumn(int32_t kind, int32_t id, float left, float right) {
  auto* c = new uiScrollView(kind, id);
  c->SetXAnchor1(PointAnchor(0, LayoutRef(this, left)));
  c->SetXAnchor2(PointAnchor(1, LayoutRef(this, right)));
  c->SetYAnchor1(PointAnchor(0, LayoutRef(header_, 1)));
  // The wheels stop 6 mm above the picker's bottom edge, which leaves exactly the strip the
  // buttons fill.
  c->SetYAnchor2(PointAnchor(1, LayoutRef(this, 1), LayoutLength::Mm(-kButtonHeightMm)));
  if (!AddChild(c)) {
    delete c;
    return nullptr;
  }
  // Fixed at creation, while the wheel's kind changes with the page: the first wheel keeps true
  // even when it shows hours. OnColumnChanged therefore also checks the selected page.
  const bool dateColumn = kind != uiScrollView::kDay;  // year and month steer the day column
  c->clicked = [this] { RewriteCurrentTitle(); };
  c->valueChanged = [this, dateColumn](int32_t) { OnColumnChanged(dateColumn); };
  return c;
}

bool uiTimePicker::AddButtons() {
  struct ButtonSpec {
    int32_t id;
    const char* text;
    float left, right;
  };
  for (const ButtonSpec& spec : {ButtonSpec{kCancelId, "取消", 0, 0.5f}, ButtonSpec{kOkId, "确定", 0.5f, 1}}) {
    auto* b = new UI::TextView(spec.id);
    b->Text = spec.text;
    b->BackColor = kButtonBack;
    b->TextColor = kButtonText;
    b->HoverColor = ChromeColor::buttonHover;
    b->TextScale = 0.6f;
    b->SetXAnchor1(PointAnchor(0, LayoutRef(this, spec.left)));
    b->SetXAnchor2(PointAnchor(1, LayoutRef(this, spec.right)));
    b->SetYAnchor1(PointAnchor(1, LayoutRef(this, 1)));
    b->SetYSize(SizeAnchor(LayoutLength::Mm(kButtonHeightMm)));
    if (spec.id == kCancelId) {
      b->onClick = [this](uiView*, float, float) {
        // Runs a copy, so the callable stays alive even if the handler replaces `cancelled` or
        // destroys the picker; OK does the same with `picked`.
        if (auto run = cancelled) run(Id());
      };
    } else {
      b->onClick = [this](uiView*, float, float) {
        if (auto run = picked) run(ChosenTime());
      };
    }
    if (!AddChild(b)) {
      delete b;
      return false;
    }
  }
  return true;
}

// Gives the day wheel the new year and month before the title is rewritten, so that the title
// takes its day from the updated wheel.
void uiTimePicker::OnColumnChanged(bool dateColumn) {
  if (dateColumn && header_->GetSelected() == kDatePage) {
    columns_[0]->EnsureLoaded();
    columns_[1]->EnsureLoaded();
    columns_[2]->SetKindAndDate(uiScrollView::kDay, columns_[0]->GetValue(), columns_[1]->GetValue());
  }
  RewriteCurrentTitle();
}

void uiTimePicker::RewriteCurrentTitle() {
  for (uiScrollView* c : columns_) c->EnsureLoaded();
  if (header_->GetSelected() == kDatePage) {
    header_->SetCurrentTitle(DateTitle(columns_[0]->GetValue(), columns_[1]->GetValue(), columns_[2]->GetValue()));
  } else {
    // The first and third wheels now stand for hour and minute; the middle one is hidden on this
    // page and its value is left out.
    header_->SetCurrentTitle(TimeTitle(columns_[0]->GetValue(), columns_[2]->GetValue()));
  }
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

// The first and third wheels serve both pages, so they cannot remember the page being left. Their
// values come from the titles instead: going back to the date page with "2026-12-10" in the first
// title sets them to 2026, 12 and 10. Kinds are set before values because a value has meaning only
// within its wheel's kind, and the layout runs last to apply the moved anchors.
void uiTimePicker::SwitchPage(int32_t page) {
  uiScrollView* first = columns_[0];
  uiScrollView* second = columns_[1];
  uiScrollView* third = columns_[2];
  if (page == kDatePage) {
    second->Show(true);
    first->SetKind(uiScrollView::kYear);
    second->SetKind(uiScrollView::kMonth);
    third->SetKind(uiScrollView::kDay);
    first->SetXAnchor2(PointAnchor(1, LayoutRef(this, 0.34f)));
    third->SetXAnchor1(PointAnchor(0, LayoutRef(this, 0.66f)));
  } else {
    second->Hide(true);
    first->SetXAnchor2(PointAnchor(1, LayoutRef(this, 0.5f)));
    third->SetXAnchor1(PointAnchor(0, LayoutRef(this, 0.5f)));
    first->SetKind(uiScrollView::kHour);
    third->SetKind(uiScrollView::kMinute);
  }
  ReadTitles();
  if (page == kDatePage) {
    // The day column's own date gives its month length: load it for the chosen month first.
    third->SetKindAndDate(uiScrollView::kDay, chosen_.year, chosen_.month);
    third->EnsureLoaded();
    first->SetValue(chosen_.year);
    second->SetValue(chosen_.month);
    third->SetValue(chosen_.day);
  } else {
    first->SetValue(chosen_.hour);
    third->SetValue(chosen_.minute);
  }
  if (uiPack* pack = GetPack()) pack->Layout();
}

void uiTimePicker::ReadTitles() {
  const std::vector<std::string> titles = header_ ? header_->GetTitles() : std::vector<std::string>{};
  std::vector<int32_t> n;
  // The order of the tests matters: the pieces are indexed only once three are known to exist, and
  // the month is checked before DaysInMonth receives it. "2026-02-30" fails as 30 > 28 and leaves
  // all three date fields as they were. No piece can be negative, so the hour and minute below
  // need only upper limits.
  if (titles.size() > 0 && TitleNumbers(titles[0], u'-', 3, n) && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 &&
      n[2] <= DaysInMonth(n[0], n[1])) {
    chosen_.year = n[0], chosen_.month = n[1], chosen_.day = n[2];
  }
  if (titles.size() > 1 && TitleNumbers(titles[1], u':', 2, n) && n[0] <= 23 && n[1] <= 59) {
    chosen_.hour = n[0], chosen_.minute = n[1];
  }
}

// Not a plain getter: it refreshes chosen_ from the titles first, so the result follows the titles
// and not the wheels.
Time uiTimePicker::ChosenTime() {
  ReadTitles();
  return Time::FromDateTime(chosen_.year, chosen_.month, chosen_.day, chosen_.hour, chosen_.minute, 0, -1);
}

}  // namespace Vantir
