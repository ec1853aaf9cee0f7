// CVantirEdit: text, caret and selection editing, scrolling, clipboard, composition and drawing.
#include "ui/host/edit_control.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/text_convert.h"
#include "platform/sdl_video.h"
#include "render/canvas/canvas.h"
#include "ui/host/host_window.h"
#include "ui/core/measure_canvas.h"

namespace Vantir {

namespace {

// Space at both the left and right of the text. TextWidth, IndexAt, CaretRect and Draw all have to
// agree on it, or clicks and caret drift away from the drawn characters.
constexpr float kPaddingX = 2.0f;
constexpr float kScrollBarWidth = 12.0f;
constexpr Color kSelectionBack{173, 214, 255, 255};
constexpr Color kScrollTrack{230, 230, 230, 255};
constexpr Color kScrollThumb{160, 160, 160, 255};

// Gives one element per code point, so caret and selection indexes can't fall inside a surrogate
// pair. The pair D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without
// its partner is kept as it is.
std::u32string ToChars(const std::string& utf8) {
  const std::u16string w = Utf8ToWide(utf8);
  std::u32string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
    }
    out.push_back(c);
  }
  return out;
}

std::string ToUtf8(const std::u32string& chars) {
  std::u16string w;
  w.reserve(chars.size());
  for (char32_t c : chars) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // The reverse of ToChars: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
      // and whose lower ten bits 0x200 give DE00.
      w.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      w.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      w.push_back(static_cast<char16_t>(c));
    }
  }
  return WideToUtf8(w);
}

// The text limit is counted in UTF-16 units while the text is stored by code point, so a character
// from 0x10000 up counts as two.
int64_t Utf16Units(const std::u32string& s, size_t from, size_t to) {
  int64_t n = 0;
  for (size_t i = from; i < to; ++i) n += s[i] >= 0x10000 ? 2 : 1;
  return n;
}

// Spaces hang at the end of a row: a row never starts with one after a wrap.
bool IsHangingSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Characters written without spaces between them: CJK ideographs, kana, hangul, their punctuation
// and the full-width forms.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that stays with the character before it (never starts a row) ...
bool IsClosingMark(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"，。、；：！？）］｝〕〉》」』】〗〙〛”’…—・ー～ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.;:!?)]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}

// ... and punctuation that stays with the character after it (never ends a row).
bool IsOpeningMark(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（［｛〔〈《「『【〖〘〚“‘([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Whether a wrapped row may end between `before` and `after`: after spaces, and on either side of
// a CJK character, but never before a closing or after an opening mark.
bool IsBreakBetween(char32_t before, char32_t after) {
  // The order of the tests is the rule. Refusing a break before a space comes first, so a run of
  // spaces stays whole: "ab  cd" can break only before the c. A space before then allows a break
  // even ahead of a closing mark. Two Latin letters fall through to the last test and never break.
  if (IsHangingSpace(after)) return false;
  if (IsHangingSpace(before)) return true;
  if (IsClosingMark(after) || IsOpeningMark(before)) return false;
  return IsCjk(before) || IsCjk(after);
}

Canvas* Measurer(const std::string& face, float height) {
  MeasureCanvasRecord& m = MeasureCanvas();
  if (!m.ready) return nullptr;
  // The font is set on each call because the canvas is reached by reference and may still hold the
  // font of an earlier measurement.
  m.canvas.SetFont(face, height);
  return &m.canvas;
}

}  // namespace

ClipboardAccess ClipboardAccess::System() {
  return ClipboardAccess{[] { return Platform::ClipboardText(); },
                         [](const std::string& t) { return Platform::SetClipboardText(t); }};
}

CVantirEdit::CVantirEdit(CVantirWnd* host, bool multiLine)
    : host_(host), multiLine_(multiLine), clipboard_(ClipboardAccess::System()) {}

CVantirEdit::~CVantirEdit() {
  // Ends text input when a focused control is destroyed. KillFocus is not used, so onKillFocus
  // does not run from the destructor.
  if (focus_ && host_ && host_->IsCreated()) SDL_StopTextInput();
}

void CVantirEdit::SetFont(const std::string& face, float heightPx) {
  face_ = face;
  // A height of at least 1 keeps the fallback line height above zero; VisibleLines and IndexAt
  // divide by the line height. The row cache needs no reset here, since face and height are part
  // of its key.
  fontHeight_ = heightPx > 1 ? heightPx : 1;
}

void CVantirEdit::SetLimit(int32_t limit) { limit_ = limit > 0 ? limit : 0; }

void CVantirEdit::MoveTo(const RectI& clientRect) {
  rect_ = clientRect;
  // A new width can wrap the text differently and put the caret in another row, so the scroll
  // position is worked out again.
  ScrollToCaret();
}

void CVantirEdit::Show(bool visible) {
  // Must come before visible_ changes: onKillFocus then runs while the control still counts as
  // visible.
  if (!visible && focus_) KillFocus();
  visible_ = visible;
  if (host_) host_->Invalidate();
}

void CVantirEdit::SetFocus() {
  if (focus_) return;
  // Set before UpdateInputRect, which does nothing for a control without focus.
  focus_ = true;
  if (host_ && host_->IsCreated()) SDL_StartTextInput();
  UpdateInputRect();
  if (host_) host_->Invalidate();
}

void CVantirEdit::KillFocus() {
  if (!focus_) return;
  // Cleared first, so a nested KillFocus from the callback returns at once. The callback comes
  // last, when selecting and composition are already reset; an uncommitted composition is dropped,
  // not inserted.
  focus_ = false;
  selecting_ = false;
  composition_.clear();
  if (host_ && host_->IsCreated()) SDL_StopTextInput();
  if (host_) host_->Invalidate();
  if (onKillFocus) onKillFocus(this);
}

// ---- text ----

void CVantirEdit::SetText(const std::string& utf8) {
  // Takes the text as given: the read-only, digits-only and length rules are applied in
  // ReplaceSelection, not here. The revision must grow with each change to the characters, because
  // the cached rows are checked against it.
  chars_ = ToChars(utf8);
  ++revision_;
  caret_ = anchor_ = 0;
  caretAtRowEnd_ = false;
  goalX_ = -1;
  scrollX_ = 0;
  firstLine_ = 0;
  Changed();
}

std::string CVantirEdit::Text() const { return ToUtf8(chars_); }

void CVantirEdit::SetSelection(int32_t start, int32_t end) {
  const int32_t n = Length();
  // A negative position means the end of the text, so (0, -1) selects everything with the caret at
  // the end. This does not scroll; a caller that wants the caret in view calls ScrollToCaret
  // itself.
  anchor_ = std::clamp(start < 0 ? n : start, 0, n);
  caret_ = std::clamp(end < 0 ? n : end, 0, n);
  caretAtRowEnd_ = false;
  goalX_ = -1;
  UpdateInputRect();
  if (host_) host_->Invalidate();
}

void CVantirEdit::Changed() {
  if (host_) host_->Invalidate();
  if (onChange) onChange(this);
}

// Typing, pasting, cutting, Enter, Backspace and Delete all edit through here, so the input rules
// live in one place. An empty insert deletes the selection. False means that nothing changed and
// onChange was not called.
bool CVantirEdit::ReplaceSelection(const std::u32string& insert) {
  if (readOnly_) return false;
  std::u32string text;
  for (char32_t c : insert) {
    // Dropping the carriage return turns a pasted CR LF into the single line end that the rows are
    // split at.
    if (c == U'\r') continue;
    if (c == U'\n' && !multiLine_) break;  // a single line takes the first line of a paste
    if (digitsOnly_ && (c < U'0' || c > U'9')) continue;
    text.push_back(c);
  }
  const int32_t from = SelectionStart(), to = SelectionEnd();
  if (limit_ > 0) {
    // The replaced selection gives its room back: with limit 10, 8 units of text and 3 of them
    // selected, 5 units may go in. The loop takes whole characters only, so one that needs two
    // units is left out when a single unit remains.
    int64_t room = limit_ - (Utf16Units(chars_, 0, chars_.size()) - Utf16Units(chars_, from, to));
    size_t keep = 0;
    while (keep < text.size() && room >= (text[keep] >= 0x10000 ? 2 : 1)) room -= text[keep++] >= 0x10000 ? 2 : 1;
    text.resize(keep);
  }
  if (text.empty() && from == to) return false;
  chars_.replace(from, to - from, text);
  // Must precede ScrollToCaret, which reads Rows and would otherwise get the rows of the old text.
  ++revision_;
  caret_ = anchor_ = from + static_cast<int32_t>(text.size());
  caretAtRowEnd_ = false;
  goalX_ = -1;
  ScrollToCaret();
  Changed();
  return true;
}

void CVantirEdit::MoveCaret(int32_t pos, bool extend, bool rowEnd) {
  // The clamp lets callers pass caret_ - 1 or caret_ + 1 without checking the ends. With extend
  // the anchor stays put and the selection grows from it. goalX_ is left alone, as Up and Down
  // depend on it.
  caret_ = std::clamp(pos, 0, Length());
  caretAtRowEnd_ = rowEnd;
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  if (host_) host_->Invalidate();
}

// ---- rows and geometry ----

float CVantirEdit::TextWidth() const {
  return rect_.Width() - 2 * kPaddingX - (multiLine_ && vScrollBar_ ? kScrollBarWidth : 0);
}

const std::vector<CVantirEdit::Row>& CVantirEdit::Rows() const {
  // The key holds everything the rows depend on. A single line never wraps, so its width is
  // entered as 0 and resizing does not rebuild it. The mask character counts because it changes
  // the measured widths.
  const RowsKey key{revision_, multiLine_ ? TextWidth() : 0, face_, fontHeight_, password_};
  if (key == rowsKey_) return rows_;
  rowsKey_ = key;
  rows_.clear();
  int32_t start = 0;
  for (;;) {
    const size_t nl = chars_.find(U'\n', static_cast<size_t>(start));
    const int32_t end = nl == std::u32string::npos ? Length() : static_cast<int32_t>(nl);
    if (multiLine_) {
      WrapLine(start, end, &rows_);
    } else {
      rows_.push_back(Row{start, end});
    }
    if (nl == std::u32string::npos) break;
    // Skips the line end itself, so rows split by one are an index apart, while wrapped rows
    // touch. IsWrapped relies on this. Text ending in a line end gets a last empty row: "a\n"
    // gives {0,1} and {2,2}.
    start = end + 1;
  }
  return rows_;
}

// One line of the text (no line end inside) as rows of at most the text width: each row takes the
// longest run of characters that fits, given back to the last break before it when the run ends
// inside a word; spaces after the run hang at its end.
void CVantirEdit::WrapLine(int32_t start, int32_t end, std::vector<Row>* rows) const {
  const float width = TextWidth();
  int32_t pos = start;
  // A control not placed yet has no width to wrap to.
  while (width > 0 && end - pos > 0 && PrefixWidth(pos, end) > width) {
    // The longest prefix that fits, at least one character.
    int32_t lo = pos + 1, hi = end;
    // Binary search for the longest prefix that fits. The middle is rounded up, or the loop would
    // never end once hi is lo + 1. Starting at pos + 1 guarantees progress even when a single
    // character is wider than the row.
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo + 1) / 2;
      if (PrefixWidth(pos, mid) <= width) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    int32_t cut = lo;
    while (cut < end && IsHangingSpace(chars_[cut])) ++cut;
    // For "hello world" with room for "hello wo", the cut at 8 falls between o and r. Stepping
    // back finds the break after the space at 6, so the row is "hello " and the next one starts
    // with "world".
    if (cut < end && !IsBreakBetween(chars_[cut - 1], chars_[cut])) {
      int32_t back = cut - 1;
      while (back > pos && !IsBreakBetween(chars_[back - 1], chars_[back])) --back;
      if (back > pos) cut = back;  // else the word is longer than the row: cut inside it
    }
    rows->push_back(Row{pos, cut});
    pos = cut;
  }
  // Adds the rest of the line, or an empty row for an empty line. When hanging spaces took the
  // last wrapped row right up to the line's end, that row already ends there and no extra one is
  // added.
  if (pos < end || rows->empty() || rows->back().end != end) rows->push_back(Row{pos, end});
}

bool CVantirEdit::IsWrapped(int32_t row) const {
  const std::vector<Row>& rows = Rows();
  // A wrapped row ends exactly where the next one starts; after a real line end there is one index
  // between them.
  return row >= 0 && row + 1 < static_cast<int32_t>(rows.size()) && rows[row + 1].start == rows[row].end;
}

int32_t CVantirEdit::RowCount() const { return static_cast<int32_t>(Rows().size()); }

int32_t CVantirEdit::RowStart(int32_t row) const {
  const std::vector<Row>& rows = Rows();
  if (row < 0) return 0;
  return row < static_cast<int32_t>(rows.size()) ? rows[row].start : Length();
}

int32_t CVantirEdit::RowOf(int32_t index) const {
  const std::vector<Row>& rows = Rows();
  // Finds the last row that starts at or before the index. An index on a wrap therefore belongs to
  // the later row.
  const auto after = std::upper_bound(rows.begin(), rows.end(), index,
                                      [](int32_t i, const Row& row) { return i < row.start; });
  return std::max(0, static_cast<int32_t>(after - rows.begin()) - 1);
}

int32_t CVantirEdit::CaretRow() const {
  const int32_t row = RowOf(caret_);
  // At a wrap one index has two places on screen. With rows {0,6} and {6,11}, caret 6 is at the
  // start of row 1, or at the end of row 0 when caretAtRowEnd_ is set.
  return caretAtRowEnd_ && row > 0 && IsWrapped(row - 1) && caret_ == Rows()[row].start ? row - 1 : row;
}

float CVantirEdit::LineHeight() const {
  Canvas* m = Measurer(face_, fontHeight_);
  const float h = m ? m->MeasureText(0, 0, "国Hg").Height() : 0;
  // Without a measuring canvas the height is estimated from the font, so the result stays usable
  // as a divisor.
  return h > 0 ? h : fontHeight_ * 1.2f;
}

int32_t CVantirEdit::VisibleLines() const {
  // Counts whole rows only, and at least one even in a control lower than a line: a height of 100
  // with 20 pixel lines gives 98 / 20, so 4.
  return std::max(1, static_cast<int32_t>((rect_.Height() - 2) / LineHeight()));
}

std::u32string CVantirEdit::Shown(int32_t from, int32_t to) const {
  if (password_ == 0) return chars_.substr(from, to - from);
  // One mask character per code point keeps the indexes in the masked text equal to those in
  // chars_.
  return std::u32string(static_cast<size_t>(to - from), password_);
}

float CVantirEdit::PrefixWidth(int32_t rowStart, int32_t pos) const {
  if (pos <= rowStart) return 0;
  Canvas* m = Measurer(face_, fontHeight_);
  // Measures the text as shown, so a masked control wraps, scrolls and hits by the width of its
  // mask characters. Without a measuring canvas every width is 0.
  return m ? m->MeasureText(0, 0, ToUtf8(Shown(rowStart, pos))).Width() : 0;
}

CVantirEdit::Hit CVantirEdit::IndexInRow(int32_t row, float x) const {
  const Row r = Rows()[row];
  Hit best{r.start, false};
  // Looks for the caret place nearest to x, starting with the row's left edge. Only a strictly
  // smaller distance wins, so on a tie the earlier index stays.
  float bestDistance = x < 0 ? -x : x;
  for (int32_t i = r.start + 1; i <= r.end; ++i) {
    const float d = std::abs(PrefixWidth(r.start, i) - x);
    if (d < bestDistance) {
      bestDistance = d;
      best.index = i;
    }
  }
  // Past the last character of a wrapped row the index is also the next row's start; the flag
  // keeps the caret on the row that was hit.
  best.rowEnd = best.index == r.end && IsWrapped(row);
  return best;
}

CVantirEdit::Hit CVantirEdit::IndexAt(float x, float y) const {
  int32_t row = 0;
  if (multiLine_) {
    // floor rather than a plain cast: a point half a line above the first visible row must give
    // -1, not 0, so that dragging above the control reaches the previous row and scrolls to it.
    row = firstLine_ + static_cast<int32_t>(std::floor((y - rect_.top - 1) / LineHeight()));
    row = std::clamp(row, 0, RowCount() - 1);
  }
  return IndexInRow(row, x - rect_.left - kPaddingX + scrollX_);
}

RectF CVantirEdit::CaretRect() const {
  const int32_t row = CaretRow();
  const float lh = LineHeight();
  const float x = rect_.left + kPaddingX + PrefixWidth(Rows()[row].start, caret_) - scrollX_;
  // Draw places its rows with the same formula; the two have to change together or the caret
  // leaves its line.
  const float top = multiLine_ ? rect_.top + 1 + (row - firstLine_) * lh : rect_.top + (rect_.Height() - lh) / 2;
  return RectF{x, top, x + 1, top + lh};
}

void CVantirEdit::ScrollToCaret() {
  const int32_t row = CaretRow();
  if (multiLine_) {
    // Every row fits the width: only rows scroll.
    scrollX_ = 0;
    // Scrolls by the least that brings the caret's row into view: with 4 visible rows from 0, a
    // caret in row 6 gives firstLine_ 3, showing rows 3 to 6.
    if (row < firstLine_) firstLine_ = row;
    if (row >= firstLine_ + VisibleLines()) firstLine_ = row - VisibleLines() + 1;
    firstLine_ = std::clamp(firstLine_, 0, std::max(0, RowCount() - 1));
  } else {
    const float caretX = PrefixWidth(Rows()[row].start, caret_);
    // Moves the text only when the caret is past the right or left edge, so the view stays still
    // while the caret moves inside it.
    if (caretX - scrollX_ > TextWidth()) scrollX_ = caretX - TextWidth();
    if (caretX < scrollX_) scrollX_ = caretX;
    if (scrollX_ < 0) scrollX_ = 0;
  }
  UpdateInputRect();
}

void CVantirEdit::UpdateInputRect() {
  if (!focus_ || !host_ || !host_->IsCreated()) return;
  const RectF c = CaretRect();
  SDL_Rect r{static_cast<int>(c.left), static_cast<int>(c.top), 1, static_cast<int>(c.Height())};
  // Tells SDL where the caret is, so that the input method can place its candidate list beside it.
  SDL_SetTextInputRect(&r);
}

// ---- input ----

void CVantirEdit::OnMouseDown(float x, float y) {
  SetFocus();
  const Hit hit = IndexAt(x, y);
  goalX_ = -1;
  // Not extending puts the anchor at the hit as well; the moves that follow then extend the
  // selection from there.
  MoveCaret(hit.index, false, hit.rowEnd);
  selecting_ = true;
}

void CVantirEdit::OnMouseMove(float x, float y) {
  if (!selecting_) return;
  const Hit hit = IndexAt(x, y);
  MoveCaret(hit.index, true, hit.rowEnd);
}

void CVantirEdit::OnMouseUp(float x, float y) {
  if (selecting_) {
    const Hit hit = IndexAt(x, y);
    MoveCaret(hit.index, true, hit.rowEnd);
  }
  selecting_ = false;
}

bool CVantirEdit::OnKeyDown(int32_t key, bool ctrl, bool shift) {
  using namespace Platform;
  const int32_t from = SelectionStart(), to = SelectionEnd();
  const bool masked = password_ != 0;
  // Up and Down keep the x they started from; every other key forgets it.
  const float goalX = goalX_;
  goalX_ = -1;
  if (ctrl) {
    switch (key) {
      case 'A':
        // SelectAll is followed by an explicit scroll, to bring the moved caret into view.
        SelectAll();
        ScrollToCaret();
        return true;
      case 'C':
        // A masked text is never put on the clipboard. The key still counts as handled when
        // nothing is copied.
        if (!masked && from < to) clipboard_.set(ToUtf8(chars_.substr(from, to - from)));
        return true;
      case 'X':
        if (masked || readOnly_ || from == to) return true;
        // The copy comes before the removal, which takes these characters out of chars_.
        clipboard_.set(ToUtf8(chars_.substr(from, to - from)));
        ReplaceSelection(U"");
        return true;
      case 'V':
        ReplaceSelection(ToChars(clipboard_.get()));
        return true;
      default:
        // Other Ctrl keys go on to the second switch, where Home and End use ctrl to reach the
        // ends of the whole text.
        break;
    }
  }
  switch (key) {
    case kVkReturn:
      // The callback runs before the line end is inserted. If it takes the focus away, for example
      // by closing the editing, the text is left without the extra line.
      if (onEnter) onEnter(this);
      if (multiLine_ && focus_) ReplaceSelection(U"\n");
      return true;
    case kVkBack:
      if (readOnly_) return true;
      // With nothing selected, moving the anchor back makes a selection of one character for the
      // replacement to delete. At the start of the text the selection stays empty and nothing
      // happens.
      if (from == to && from > 0) anchor_ = from - 1;
      ReplaceSelection(U"");
      return true;
    case kVkDelete:
      if (readOnly_) return true;
      if (from == to && to < Length()) anchor_ = to + 1;
      ReplaceSelection(U"");
      return true;
    case kVkLeft:
      // Without Shift, an existing selection collapses to its left end instead of moving one
      // further; Right does the same with the right end.
      MoveCaret(!shift && from != to ? from : caret_ - 1, shift);
      return true;
    case kVkRight:
      MoveCaret(!shift && from != to ? to : caret_ + 1, shift);
      return true;
    case kVkHome:
      MoveCaret(ctrl ? 0 : Rows()[CaretRow()].start, shift);
      return true;
    case kVkEnd: {
      if (ctrl) {
        MoveCaret(Length(), shift);
        return true;
      }
      const int32_t row = CaretRow();
      // The end of a wrapped row is also the start of the next; without the flag the caret would
      // jump down a row.
      MoveCaret(Rows()[row].end, shift, IsWrapped(row));
      return true;
    }
    case kVkUp:
    case kVkDown: {
      if (!multiLine_) return true;
      const int32_t row = CaretRow();
      const float x = goalX >= 0 ? goalX : PrefixWidth(Rows()[row].start, caret_);
      const int32_t target = row + (key == kVkUp ? -1 : 1);
      if (target >= 0 && target < RowCount()) {
        const Hit hit = IndexInRow(target, x);
        MoveCaret(hit.index, shift, hit.rowEnd);
      }
      // Stored after the move because the top of this method cleared it. A caret that starts at x
      // 120 and passes through a short row comes back to 120 in the next long one.
      goalX_ = x;
      return true;
    }
    default:
      return false;
  }
}

void CVantirEdit::OnTextInput(const std::string& utf8) {
  // Cleared before the insert, since the committed text takes the composition's place and the two
  // must not be drawn together.
  composition_.clear();
  ReplaceSelection(ToChars(utf8));
  // Needed even though an insert redraws by itself: when nothing is inserted, as in a read-only
  // control, the old composition still has to vanish from the screen.
  if (host_) host_->Invalidate();
}

void CVantirEdit::OnComposition(const std::string& utf8, int32_t cursor) {
  // Held apart from chars_, so an unfinished composition does not touch the text, its limit or
  // onChange.
  composition_ = utf8;
  compositionCursor_ = cursor;
  UpdateInputRect();
  if (host_) host_->Invalidate();
}

// ---- drawing ----

void CVantirEdit::Draw(Canvas& canvas) {
  const RectF r = RectF::FromRectI(rect_);
  canvas.Save();
  canvas.PushClipRect(r, Canvas::ClipEdges::kAliased);
  canvas.SetFillColor(back_);
  canvas.DrawRect(r, Canvas::DrawMode::kFill);
  canvas.SetFont(face_, fontHeight_);
  canvas.SetTextColor(text_);
  const float lh = LineHeight();
  const std::vector<Row>& rows = Rows();
  const int32_t lines = multiLine_ ? static_cast<int32_t>(rows.size()) : 1;
  const int32_t caretLine = CaretRow();
  for (int32_t line = multiLine_ ? firstLine_ : 0; line < lines; ++line) {
    const float top = multiLine_ ? r.top + 1 + (line - firstLine_) * lh : r.top + (r.Height() - lh) / 2;
    if (top > r.bottom) break;
    const int32_t start = rows[line].start, end = rows[line].end;
    const float left = r.left + kPaddingX - scrollX_;
    // The part of the selection inside this row; an empty overlap makes selFrom reach selTo and
    // draws nothing.
    const int32_t selFrom = std::max(SelectionStart(), start), selTo = std::min(SelectionEnd(), end);
    if (selFrom < selTo) {
      canvas.SetFillColor(kSelectionBack);
      canvas.DrawRect(RectF{left + PrefixWidth(start, selFrom), top, left + PrefixWidth(start, selTo), top + lh},
                      Canvas::DrawMode::kFill);
    }
    std::string shown = ToUtf8(Shown(start, end));
    if (!composition_.empty() && line == caretLine) {
      // The composition is shown in place at the caret, underlined, until it is committed.
      const float at = left + PrefixWidth(start, caret_);
      const float w = canvas.MeasureText(0, 0, composition_).Width();
      // The row is split at the caret, so the text after it moves right by the width of the
      // composition while composing.
      shown = ToUtf8(Shown(start, caret_)) + composition_ + ToUtf8(Shown(caret_, end));
      canvas.SetStrokeColor(text_);
      canvas.DrawLine(at, top + lh - 1, at + w, top + lh - 1);
    }
    canvas.DrawText(left, top, shown);
  }
  if (focus_) {
    RectF c = CaretRect();
    if (!composition_.empty()) {
      const std::u32string comp = ToChars(composition_);
      // The cursor is clamped to the composition's length in code points, so an out-of-range
      // position can't make substr fail. The caret is then shifted by the width of the part before
      // it.
      const int32_t n = std::clamp<int32_t>(compositionCursor_, 0, static_cast<int32_t>(comp.size()));
      c.Offset(canvas.MeasureText(0, 0, ToUtf8(comp.substr(0, n))).Width(), 0);
    }
    canvas.SetFillColor(text_);
    canvas.DrawRect(c, Canvas::DrawMode::kFill);
  }
  if (multiLine_ && vScrollBar_) {
    const RectF track{r.right - kScrollBarWidth, r.top, r.right, r.bottom};
    canvas.SetFillColor(kScrollTrack);
    canvas.DrawRect(track, Canvas::DrawMode::kFill);
    // Never less than the visible rows, so the thumb is no taller than the track. With 20 rows, 5
    // visible, the first at 10 and a 200 pixel track, the thumb starts 100 down and is 50 high.
    const float total = static_cast<float>(std::max(lines, VisibleLines()));
    RectF thumb = track;
    thumb.top = track.top + track.Height() * firstLine_ / total;
    thumb.bottom = thumb.top + track.Height() * VisibleLines() / total;
    canvas.SetFillColor(kScrollThumb);
    canvas.DrawRect(thumb, Canvas::DrawMode::kFill);
  }
  canvas.Restore();
}

}  // namespace Vantir
