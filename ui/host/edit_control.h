// The host window's edit control: our own single- or multi-line text field drawn with the canvas
// above the root window, standing where a native edit control would. It keeps the text, the caret
// and the selection, scrolls to the caret, masks passwords, filters digits, limits the length
// (in UTF-16 units), honours read-only, copies and pastes through the clipboard, and shows the
// input method's composition in place at the caret until it is committed.
//
// A single-line control scrolls sideways. A multi-line control has no sideways scrolling: it wraps
// every line of its text into rows that fit its width (less the scroll bar when shown) and scrolls
// by rows. A row ends after the last space that still fits (the spaces stay at the end of the row),
// or between two characters of which one is a CJK character (Chinese has no spaces), except before
// closing punctuation such as "，。）" and after opening punctuation such as "（《"; a word too long
// for a row of its own is broken between characters. The caret keys work on rows: Home and End go
// to the ends of the caret's row, Up and Down to the row above or below at the same x.
//
// The control notifies its owner (the edit view module, edit_view.cpp) through the callables
// below: a change of the text, the loss of the focus, and Enter before it is handled. Positions
// are client pixels of the host window. Owned by the edit registry of edit_view.cpp; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class Canvas;
class CVantirWnd;
class uiEditView;

// Where cut, copy and paste go: the system clipboard by default; tests may hand their own.
struct ClipboardAccess {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
  static ClipboardAccess System();
};

class CVantirEdit {
 public:
  static constexpr char32_t kPasswordChar = U'\u25CF';

  CVantirEdit(CVantirWnd* host, bool multiLine);
  ~CVantirEdit();

  // ---- notifications ----
  std::function<void(CVantirEdit*)> onChange;     // the text changed (by typing or SetText)
  std::function<void(CVantirEdit*)> onKillFocus;  // the focus left the control
  std::function<void(CVantirEdit*)> onEnter;      // Enter was pressed, before the control handles it

  // ---- configuration ----
  void SetFont(const std::string& face, float heightPx);
  void SetBackColor(Color c) { back_ = c; }
  void SetTextColor(Color c) { text_ = c; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  void SetDigitsOnly(bool on) { digitsOnly_ = on; }
  void SetPasswordChar(char32_t c) { password_ = c; }  // 0: none
  // Maximum length in UTF-16 units; 0 or less: the default maximum.
  void SetLimit(int32_t limit);
  void SetVScrollBar(bool on) { vScrollBar_ = on; }
  void SetClipboard(ClipboardAccess clipboard) { clipboard_ = std::move(clipboard); }
  bool MultiLine() const { return multiLine_; }
  bool ReadOnly() const { return readOnly_; }
  bool DigitsOnly() const { return digitsOnly_; }
  char32_t PasswordChar() const { return password_; }
  int32_t Limit() const { return limit_; }
  float FontHeight() const { return fontHeight_; }

  // ---- place, visibility, focus ----
  void MoveTo(const RectI& clientRect);
  RectI ClientRect() const { return rect_; }
  void Show(bool visible);
  bool IsVisible() const { return visible_; }
  void SetFocus();
  // Takes the focus away (onKillFocus follows when it had it).
  void KillFocus();
  bool HasFocus() const { return focus_; }

  // ---- text and selection (character indices) ----
  // Replaces the whole text (cut to the limit); onChange follows.
  void SetText(const std::string& utf8);
  std::string Text() const;
  void SetSelection(int32_t start, int32_t end);
  int32_t SelectionStart() const { return std::min(anchor_, caret_); }
  int32_t SelectionEnd() const { return std::max(anchor_, caret_); }
  int32_t Caret() const { return caret_; }
  // The rows shown (one per line of the text; a multi-line control's lines wrapped to its width),
  // the first character of a row (the text's length past the last), and the row of a character
  // (a caret on a row break belongs to the row that it starts).
  int32_t RowCount() const;
  int32_t RowStart(int32_t row) const;
  int32_t RowOf(int32_t index) const;
  void SelectAll() { SetSelection(0, Length()); }
  int32_t Length() const { return static_cast<int32_t>(chars_.size()); }
  // Scrolls so that the caret is visible; multi-line: by lines.
  void ScrollToCaret();
  int32_t FirstVisibleLine() const { return firstLine_; }
  float ScrollX() const { return scrollX_; }
  const std::string& Composition() const { return composition_; }

  // ---- input ----
  void OnMouseDown(float x, float y);
  void OnMouseMove(float x, float y);
  void OnMouseUp(float x, float y);
  // Windows-style virtual key codes. True when the key was used.
  bool OnKeyDown(int32_t keyCode, bool ctrl, bool shift);
  void OnTextInput(const std::string& utf8);
  void OnComposition(const std::string& utf8, int32_t cursor);

  void Draw(Canvas& canvas);

  uiEditView* bound = nullptr;  // the view being edited, null when not editing

 private:
  // A row: the characters [start, end) drawn on one line; the next row starts at `end` after a
  // wrap and at `end + 1` after a line end.
  struct Row {
    int32_t start = 0;
    int32_t end = 0;
  };
  // Where a point falls: the character index, and whether it is the end of a wrapped row.
  struct Hit {
    int32_t index = 0;
    bool rowEnd = false;
  };

  // Replaces the selection with `insert` (filtered and cut to the limit); false when nothing changed.
  bool ReplaceSelection(const std::u32string& insert);
  // Moves the caret; `rowEnd` keeps a caret on a wrap at the end of the upper row.
  void MoveCaret(int32_t pos, bool extend, bool rowEnd = false);
  std::u32string Shown(int32_t from, int32_t to) const;  // the characters as drawn (masked)
  float PrefixWidth(int32_t rowStart, int32_t pos) const;
  float TextWidth() const;  // the width rows are wrapped to
  // The rows, laid out again when the text, the font, the mask or the width changed.
  const std::vector<Row>& Rows() const;
  void WrapLine(int32_t start, int32_t end, std::vector<Row>* rows) const;
  bool IsWrapped(int32_t row) const;
  int32_t CaretRow() const;
  // The index in the row nearest to x (relative to the row's left edge).
  Hit IndexInRow(int32_t row, float x) const;
  Hit IndexAt(float x, float y) const;
  float LineHeight() const;
  int32_t VisibleLines() const;
  RectF CaretRect() const;
  void UpdateInputRect();
  void Changed();

  CVantirWnd* host_;
  bool multiLine_;
  std::u32string chars_;
  int32_t caret_ = 0;
  int32_t anchor_ = 0;
  bool caretAtRowEnd_ = false;  // a caret on a wrap shows at the end of the upper row
  float goalX_ = -1;            // the x that Up and Down keep; -1: the caret's own
  uint64_t revision_ = 0;       // counts the changes of the text
  bool selecting_ = false;
  std::string face_ = "Consolas";
  float fontHeight_ = 19;
  Color back_{255, 255, 255, 255};
  Color text_{0, 0, 0, 255};
  bool readOnly_ = false;
  bool digitsOnly_ = false;
  char32_t password_ = 0;
  int32_t limit_ = 0;
  bool vScrollBar_ = false;
  RectI rect_;
  bool visible_ = false;
  bool focus_ = false;
  float scrollX_ = 0;
  int32_t firstLine_ = 0;
  std::string composition_;
  int32_t compositionCursor_ = 0;
  ClipboardAccess clipboard_;

  // The rows as last laid out, and what they were laid out for.
  struct RowsKey {
    uint64_t revision = ~uint64_t(0);
    float width = -1;
    std::string face;
    float fontHeight = 0;
    char32_t password = 0;
    bool operator==(const RowsKey&) const = default;
  };
  mutable std::vector<Row> rows_;
  mutable RowsKey rowsKey_;
};

}  // namespace Vantir
