// CVantirEdit: text, caret and selection editing, scrolling, clipboard, composition and drawing.
#include "ui/edit_control.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "foundation/text_convert.h"
#include "platform/sdl_video.h"
#include "render/canvas.h"
#include "ui/host_window.h"
#include "ui/measure_canvas.h"

namespace Vantir {

namespace {

// The same left padding enters hit testing, the caret rectangle, scrolling and drawing; if one of
// them used another value, clicks and the caret would drift from the glyphs.
constexpr float kPaddingX = 2.0f;
constexpr float kScrollBarWidth = 12.0f;
constexpr Color kSelectionBack{173, 214, 255, 255};
constexpr Color kScrollTrack{230, 230, 230, 255};
constexpr Color kScrollThumb{160, 160, 160, 255};

// Joins each surrogate pair into one element, so that one index step in the edit is one whole
// character. D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
// partner is kept as an element of its own.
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
      w.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      w.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      w.push_back(static_cast<char16_t>(c));
    }
  }
  return WideToUtf8(w);
}

// Indices in the edit count characters while the limit counts UTF-16 units; this converts the
// range [from, to), counting 2 for a character above U+FFFF.
int64_t Utf16Units(const std::u32string& s, size_t from, size_t to) {
  int64_t n = 0;
  for (size_t i = from; i < to; ++i) n += s[i] >= 0x10000 ? 2 : 1;
  return n;
}

// Null until the measuring canvas is ready; PrefixWidth then answers 0 and LineHeight falls back
// to the font height. The font is set on every call, so measure before asking for another face or
// height.
Canvas* Measurer(const std::string& face, float height) {
  MeasureCanvasRecord& m = MeasureCanvas();
  if (!m.ready) return nullptr;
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
  if (focus_ && host_ && host_->IsCreated()) SDL_StopTextInput();
}

// The floor of 1 keeps the fallback line height above zero; IndexAt and VisibleLines divide by it.
void CVantirEdit::SetFont(const std::string& face, float heightPx) {
  face_ = face;
  fontHeight_ = heightPx > 1 ? heightPx : 1;
}

// 0 means no limit. Text already present is not cut; the limit acts on the next insertion.
void CVantirEdit::SetLimit(int32_t limit) { limit_ = limit > 0 ? limit : 0; }

void CVantirEdit::MoveTo(const RectI& clientRect) {
  rect_ = clientRect;
  ScrollToCaret();
}

// Focus is dropped before visible_ changes, so an onKillFocus handler runs while the edit still
// counts as visible.
void CVantirEdit::Show(bool visible) {
  if (!visible && focus_) KillFocus();
  visible_ = visible;
  if (host_) host_->Invalidate();
}

void CVantirEdit::SetFocus() {
  if (focus_) return;
  focus_ = true;
  if (host_ && host_->IsCreated()) SDL_StartTextInput();
  UpdateInputRect();
  if (host_) host_->Invalidate();
}

// An unfinished composition is discarded, not committed. The handler comes last and sees the final
// state, and the early return keeps a repeated call from notifying twice.
void CVantirEdit::KillFocus() {
  if (!focus_) return;
  focus_ = false;
  selecting_ = false;
  composition_.clear();
  if (host_ && host_->IsCreated()) SDL_StopTextInput();
  if (host_) host_->Invalidate();
  if (onKillFocus) onKillFocus(this);
}

// ---- text ----

void CVantirEdit::SetText(const std::string& utf8) {
  // The text is taken as given: the read-only, digits-only and limit rules live in
  // ReplaceSelection and do not apply here. onChange is still called, so a handler that sets the
  // text unconditionally would recurse.
  chars_ = ToChars(utf8);
  caret_ = anchor_ = 0;
  scrollX_ = 0;
  firstLine_ = 0;
  Changed();
}

std::string CVantirEdit::Text() const { return ToUtf8(chars_); }

// A negative position means the end of the text: (0, -1) selects everything, (-1, -1) puts the
// caret at the end. The caret goes to `end`, so start may be the larger one.
void CVantirEdit::SetSelection(int32_t start, int32_t end) {
  const int32_t n = Length();
  anchor_ = std::clamp(start < 0 ? n : start, 0, n);
  caret_ = std::clamp(end < 0 ? n : end, 0, n);
  UpdateInputRect();
  if (host_) host_->Invalidate();
}

void CVantirEdit::Changed() {
  if (host_) host_->Invalidate();
  if (onChange) onChange(this);
}

// Typing, paste, cut and deletion all pass through here, so the input rules are applied in one
// place. An empty insert deletes the selection. False means nothing changed and onChange was not
// called.
bool CVantirEdit::ReplaceSelection(const std::u32string& insert) {
  if (readOnly_) return false;
  std::u32string text;
  for (char32_t c : insert) {
    // CR LF shrinks to the single line feed that the line functions search for.
    if (c == U'\r') continue;
    if (c == U'\n' && !multiLine_) break;  // a single line takes the first line of a paste
    if (digitsOnly_ && (c < U'0' || c > U'9')) continue;
    text.push_back(c);
  }
  const int32_t from = SelectionStart(), to = SelectionEnd();
  if (limit_ > 0) {
    // The selection's units count as free because it is about to be replaced: limit 10, 8 units
    // present, 3 selected leaves room for 5. The result can be negative after a long SetText; then
    // nothing is inserted, but the selection still goes.
    int64_t room = limit_ - (Utf16Units(chars_, 0, chars_.size()) - Utf16Units(chars_, from, to));
    size_t keep = 0;
    while (keep < text.size() && room >= (text[keep] >= 0x10000 ? 2 : 1)) room -= text[keep++] >= 0x10000 ? 2 : 1;
    text.resize(keep);
  }
  if (text.empty() && from == to) return false;
  chars_.replace(from, to - from, text);
  // Caret and anchor are set before scrolling and notifying, since the old indices may lie beyond
  // the shortened text.
  caret_ = anchor_ = from + static_cast<int32_t>(text.size());
  ScrollToCaret();
  Changed();
  return true;
}

// Clamping here lets callers pass caret_ - 1 or caret_ + 1 at the ends of the text. With `extend`
// the anchor stays and the selection grows or shrinks around it.
void CVantirEdit::MoveCaret(int32_t pos, bool extend) {
  caret_ = std::clamp(pos, 0, Length());
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  if (host_) host_->Invalidate();
}

// ---- lines and geometry ----

int32_t CVantirEdit::LineCount() const {
  // Empty text has one line, and a trailing line feed opens an empty last line.
  return 1 + static_cast<int32_t>(std::count(chars_.begin(), chars_.end(), U'\n'));
}

int32_t CVantirEdit::LineStart(int32_t line) const {
  int32_t start = 0;
  for (int32_t l = 0; l < line; ++l) {
    const size_t nl = chars_.find(U'\n', start);
    if (nl == std::u32string::npos) return Length();
    start = static_cast<int32_t>(nl) + 1;
  }
  return start;
}

// The index of the line feed itself, so [LineStart, LineEnd) leaves it out.
int32_t CVantirEdit::LineEnd(int32_t line) const {
  const size_t nl = chars_.find(U'\n', LineStart(line));
  return nl == std::u32string::npos ? Length() : static_cast<int32_t>(nl);
}

CVantirEdit::LinePos CVantirEdit::PosOf(int32_t index) const {
  LinePos p;
  int32_t start = 0;
  for (int32_t i = 0; i < index && i < Length(); ++i) {
    if (chars_[i] == U'\n') {
      ++p.line;
      start = i + 1;
    }
  }
  p.column = index - start;
  return p;
}

float CVantirEdit::LineHeight() const {
  Canvas* m = Measurer(face_, fontHeight_);
  const float h = m ? m->MeasureText(0, 0, "国Hg").Height() : 0;
  return h > 0 ? h : fontHeight_ * 1.2f;
}

// Counts whole lines inside a one-pixel margin at top and bottom: height 102 with 20-pixel lines
// gives 5. The minimum of 1 keeps the scroll arithmetic valid in a very low box.
int32_t CVantirEdit::VisibleLines() const {
  return std::max(1, static_cast<int32_t>((rect_.Height() - 2) / LineHeight()));
}

// One mask character stands for each real one, so indices stay the same and measured widths match
// what is drawn.
std::u32string CVantirEdit::Shown(int32_t from, int32_t to) const {
  if (password_ == 0) return chars_.substr(from, to - from);
  return std::u32string(static_cast<size_t>(to - from), password_);
}

float CVantirEdit::PrefixWidth(int32_t lineStart, int32_t pos) const {
  if (pos <= lineStart) return 0;
  Canvas* m = Measurer(face_, fontHeight_);
  return m ? m->MeasureText(0, 0, ToUtf8(Shown(lineStart, pos))).Width() : 0;
}

// Picks the character boundary nearest to x. With 10-pixel characters, a target of 14 gives the
// boundary at 10; a target of 15 is a tie and keeps the earlier one.
int32_t CVantirEdit::IndexAt(float x, float y) const {
  int32_t line = 0;
  if (multiLine_) {
    // A y above the box gives a line before firstLine_, and one below it a later line; MoveCaret
    // then scrolls there, which is how a selection drag scrolls the text.
    line = firstLine_ + static_cast<int32_t>((y - rect_.top - 1) / LineHeight());
    line = std::clamp(line, 0, LineCount() - 1);
  }
  const int32_t start = LineStart(line), end = LineEnd(line);
  const float target = x - rect_.left - kPaddingX + scrollX_;
  int32_t best = start;
  float bestDistance = target < 0 ? -target : target;
  for (int32_t i = start + 1; i <= end; ++i) {
    const float d = std::abs(PrefixWidth(start, i) - target);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

RectF CVantirEdit::CaretRect() const {
  const LinePos p = PosOf(caret_);
  const int32_t start = LineStart(p.line);
  const float lh = LineHeight();
  const float x = rect_.left + kPaddingX + PrefixWidth(start, caret_) - scrollX_;
  const float top = multiLine_ ? rect_.top + 1 + (p.line - firstLine_) * lh : rect_.top + (rect_.Height() - lh) / 2;
  return RectF{x, top, x + 1, top + lh};
}

// Scrolls just far enough to show the caret. With a text width of 100, a caret at 130 moves
// scrollX_ from 0 to 30; a caret then at 20 moves it to 20. The left-edge test comes second, so it
// wins when the box is narrower than its padding.
void CVantirEdit::ScrollToCaret() {
  const LinePos p = PosOf(caret_);
  const float textWidth = rect_.Width() - 2 * kPaddingX - (multiLine_ && vScrollBar_ ? kScrollBarWidth : 0);
  const float caretX = PrefixWidth(LineStart(p.line), caret_);
  if (caretX - scrollX_ > textWidth) scrollX_ = caretX - textWidth;
  if (caretX < scrollX_) scrollX_ = caretX;
  if (scrollX_ < 0) scrollX_ = 0;
  if (multiLine_) {
    if (p.line < firstLine_) firstLine_ = p.line;
    if (p.line >= firstLine_ + VisibleLines()) firstLine_ = p.line - VisibleLines() + 1;
  }
  UpdateInputRect();
}

// Tells SDL where the caret is, so that an input method can place its candidate list there. It
// depends on the scroll offsets, hence the call after they settle.
void CVantirEdit::UpdateInputRect() {
  if (!focus_ || !host_ || !host_->IsCreated()) return;
  const RectF c = CaretRect();
  SDL_Rect r{static_cast<int>(c.left), static_cast<int>(c.top), 1, static_cast<int>(c.Height())};
  SDL_SetTextInputRect(&r);
}

// ---- input ----

void CVantirEdit::OnMouseDown(float x, float y) {
  // Focus comes first because the input rectangle is updated only while focused; the caret move
  // that follows then reports the clicked place.
  SetFocus();
  MoveCaret(IndexAt(x, y), false);
  selecting_ = true;
}

void CVantirEdit::OnMouseMove(float x, float y) {
  if (selecting_) MoveCaret(IndexAt(x, y), true);
}

void CVantirEdit::OnMouseUp(float x, float y) {
  if (selecting_) MoveCaret(IndexAt(x, y), true);
  selecting_ = false;
}

// True means the key was consumed, even if it changed nothing. Ctrl with a key outside the first
// switch falls through to the second, which is how Ctrl+Home and Ctrl+End arrive.
bool CVantirEdit::OnKeyDown(int32_t key, bool ctrl, bool shift) {
  using namespace Platform;
  const int32_t from = SelectionStart(), to = SelectionEnd();
  const bool masked = password_ != 0;
  if (ctrl) {
    switch (key) {
      case 'A':
        SelectAll();
        ScrollToCaret();
        return true;
      case 'C':
        // A masked edit copies nothing, yet the key is still consumed.
        if (!masked && from < to) clipboard_.set(ToUtf8(chars_.substr(from, to - from)));
        return true;
      case 'X':
        if (masked || readOnly_ || from == to) return true;
        clipboard_.set(ToUtf8(chars_.substr(from, to - from)));
        ReplaceSelection(U"");
        return true;
      case 'V':
        ReplaceSelection(ToChars(clipboard_.get()));
        return true;
      default:
        break;
    }
  }
  switch (key) {
    case kVkReturn:
      // The handler may move the focus away, and then no line feed is inserted. It must not
      // destroy the edit, whose members are read right after it.
      if (onEnter) onEnter(this);
      if (multiLine_ && focus_) ReplaceSelection(U"\n");
      return true;
    case kVkBack:
      // Checked before the anchor moves; otherwise the refused deletion would leave one character
      // selected.
      if (readOnly_) return true;
      // Selects the character before the caret and deletes that selection: in "abc" with the caret
      // at 2 the range is 1 to 2, and "b" goes.
      if (from == to && from > 0) anchor_ = from - 1;
      ReplaceSelection(U"");
      return true;
    case kVkDelete:
      if (readOnly_) return true;
      if (from == to && to < Length()) anchor_ = to + 1;
      ReplaceSelection(U"");
      return true;
    case kVkLeft:
      // Without Shift an existing selection collapses to its near edge instead of moving one
      // further.
      MoveCaret(!shift && from != to ? from : caret_ - 1, shift);
      return true;
    case kVkRight:
      MoveCaret(!shift && from != to ? to : caret_ + 1, shift);
      return true;
    case kVkHome:
      MoveCaret(ctrl ? 0 : LineStart(PosOf(caret_).line), shift);
      return true;
    case kVkEnd:
      MoveCaret(ctrl ? Length() : LineEnd(PosOf(caret_).line), shift);
      return true;
    case kVkUp:
    case kVkDown: {
      if (!multiLine_) return true;
      const LinePos p = PosOf(caret_);
      const int32_t line = p.line + (key == kVkUp ? -1 : 1);
      if (line < 0 || line >= LineCount()) return true;
      // The column counts characters, not pixels, and a shorter line puts the caret at its end.
      MoveCaret(std::min(LineStart(line) + p.column, LineEnd(line)), shift);
      return true;
    }
    default:
      return false;
  }
}

void CVantirEdit::OnTextInput(const std::string& utf8) {
  composition_.clear();
  ReplaceSelection(ToChars(utf8));
  // ReplaceSelection may refuse the text and skip the repaint, but the cleared composition must
  // still vanish from the screen.
  if (host_) host_->Invalidate();
}

void CVantirEdit::OnComposition(const std::string& utf8, int32_t cursor) {
  // The composition stays outside chars_, so the limit, the digit filter and onChange do not see
  // it until OnTextInput commits it.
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
  const int32_t lines = multiLine_ ? LineCount() : 1;
  const int32_t caretLine = PosOf(caret_).line;
  for (int32_t line = multiLine_ ? firstLine_ : 0; line < lines; ++line) {
    const float top = multiLine_ ? r.top + 1 + (line - firstLine_) * lh : r.top + (r.Height() - lh) / 2;
    if (top > r.bottom) break;
    const int32_t start = LineStart(line), end = LineEnd(line);
    const float left = r.left + kPaddingX - scrollX_;
    // The selection is cut to this line's characters; a selected line feed gets no highlight.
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
      // The cursor is taken as a character count within the composition and clamped, since it is
      // stored unchecked.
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
