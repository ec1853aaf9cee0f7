// Text entry through the host's edit control: typing with its notifications, Enter in single- and
// multi-line fields, focus loss, selection by keys and mouse, the clipboard, digits only, the
// length limit, the password mask, read-only, multi-line scrolling, composition, font size and
// placement, the switch between line modes, and multi-line fields wrapping their lines into rows
// that the caret keys, the mouse, selection, typing and scrolling work on.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "foundation/text_convert.h"
#include "platform/sdl_video.h"
#include "tests/ui/host_fixture.h"
#include "ui/host/edit_control.h"
#include "ui/host/edit_view.h"
#include "ui/core/measure_canvas.h"

namespace Vantir::UiTest {
namespace {

using namespace Platform;
using Msg = CVantirWnd::MouseMessage;

class EditViewTest : public HostTest {
 protected:
  void SetUp() override {
    field = Add<uiEditView>(RectF{100, 100, 300, 130});
    other = Add(RectF{400, 400, 500, 500});
    other->onClick = [](uiView*, float, float) {};
    field->onEditBegin = [this](uiEditView*) { log += "B"; };
    field->onEditEnd = [this](uiEditView*) { log += "E"; };
    field->onEnter = [this](uiEditView*) { log += "N"; };
    field->onTextChanged = [this](uiEditView* v) { log += "T(" + v->Text() + ")"; };
  }
  // The handlers write into this fixture: take the control and the views down while it exists.
  void TearDown() override {
    host.OnWindowDestroying();
    root().RemoveView(0, true);
  }
  CVantirEdit* Control() { return GetNativeEdit(&root(), false, field->multiLine); }
  // Starts editing with a clipboard of the test's own.
  CVantirEdit* Begin() {
    Click(150, 115);
    CVantirEdit* c = Control();
    EXPECT_NE(c, nullptr);
    c->SetClipboard({[this] { return clipboard; }, [this](const std::string& t) {
                       clipboard = t;
                       return true;
                     }});
    log.clear();
    return c;
  }
  void Type(const std::string& text) { host.OnTextInput(text); }

  uiEditView* field = nullptr;
  uiView* other = nullptr;
  std::string log;
  std::string clipboard;
};

TEST_F(EditViewTest, SingleLineTypingEnterAndNothingAfter) {
  field->SetText("ab");
  log.clear();
  Click(150, 115);
  EXPECT_EQ(log, "B");  // the control takes the text before it is bound: no change reported
  EXPECT_TRUE(field->IsEditing());
  ASSERT_TRUE(Control()->IsVisible());
  EXPECT_EQ(Control()->Caret(), 2);
  log.clear();
  Type("c");
  Type("d");
  EXPECT_EQ(log, "T(abc)T(abcd)");
  EXPECT_EQ(field->PreviousText(), "ab");
  log.clear();
  Key(kVkReturn);
  EXPECT_EQ(log, "EN");
  EXPECT_FALSE(Control()->IsVisible());
  EXPECT_FALSE(field->IsEditing());
  Click(450, 450);
  Type("x");
  EXPECT_EQ(log, "EN");
  EXPECT_EQ(field->Text(), "abcd");
}

TEST_F(EditViewTest, MultiLineEnterAddsALineAndOnlyFocusLossEnds) {
  root().RemoveView(field->Id(), true);
  field = Add<uiEditView>(RectF{100, 100, 300, 160});
  field->multiLine = true;
  field->onEnter = [this](uiEditView*) { log += "N"; };
  field->onEditEnd = [this](uiEditView*) { log += "E"; };
  CVantirEdit* c = Begin();
  Type("one");
  Key(kVkReturn);
  Type("two");
  EXPECT_EQ(log, "N");
  EXPECT_EQ(field->Text(), "one\ntwo");
  EXPECT_TRUE(c->IsVisible());
  Click(450, 450);  // the press elsewhere takes the focus
  EXPECT_EQ(log, "NE");
  EXPECT_FALSE(c->IsVisible());
}

TEST_F(EditViewTest, MultiLineScrollsToKeepTheCaretVisible) {
  root().RemoveView(field->Id(), true);
  field = Add<uiEditView>(RectF{100, 100, 300, 160});
  field->multiLine = true;
  field->verticalScrollBar = true;
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + (i < 19 ? "\n" : "");
  field->SetText(text);
  CVantirEdit* c = Begin();
  EXPECT_GT(c->FirstVisibleLine(), 15);  // opened at the end, which is visible
  Key(kVkHome, true);
  EXPECT_EQ(c->FirstVisibleLine(), 0);
  for (int i = 0; i < 10; ++i) Key(kVkDown);
  EXPECT_GT(c->FirstVisibleLine(), 0);
  EXPECT_LE(c->FirstVisibleLine(), 10);
}

TEST_F(EditViewTest, SelectionByKeysAndMouseWithClipboardRoundTrip) {
  field->SetText("hello world");
  CVantirEdit* c = Begin();
  Key('A', true);
  EXPECT_EQ(c->SelectionStart(), 0);
  EXPECT_EQ(c->SelectionEnd(), 11);
  EXPECT_EQ(field->Text(), "hello world");  // Ctrl+A typed no "a"
  Key(kVkHome);
  for (int i = 0; i < 5; ++i) Key(kVkRight, false, true);
  Key('C', true);
  EXPECT_EQ(clipboard, "hello");
  Key(kVkEnd);
  Key('V', true);
  EXPECT_EQ(field->Text(), "hello worldhello");
  Key(kVkLeft, false, true);
  Key(kVkLeft, false, true);
  Key('X', true);
  EXPECT_EQ(clipboard, "lo");
  EXPECT_EQ(field->Text(), "hello worldhel");

  // A drag across the control selects from the press to the release.
  const RectI r = c->ClientRect();
  host.OnMouseMessage(Msg::kLeftDown, r.left + 1, r.top + 10, false);
  host.OnMouseMessage(Msg::kMove, r.right - 2, r.top + 10, false);
  host.OnMouseMessage(Msg::kLeftUp, r.right - 2, r.top + 10, false);
  EXPECT_EQ(c->SelectionStart(), 0);
  EXPECT_GT(c->SelectionEnd(), 5);
  EXPECT_TRUE(field->IsEditing());  // presses inside the control do not end the editing
}

TEST_F(EditViewTest, FiltersLimitPasswordAndReadOnly) {
  field->digitsOnly = true;
  field->textLimit = 4;
  CVantirEdit* c = Begin();
  Type("1a2");
  EXPECT_EQ(field->Text(), "12");
  clipboard = "3x45678";
  Key('V', true);
  EXPECT_EQ(field->Text(), "1234");
  Key(kVkBack);
  EXPECT_EQ(field->Text(), "123");
  Key(kVkReturn);

  field->digitsOnly = false;
  field->textLimit = 3;
  field->password = true;
  field->SetText("");
  c = Begin();
  EXPECT_EQ(c->PasswordChar(), U'\u25CF');
  Type("秘密😀x");  // the emoji needs two UTF-16 units: only one is left
  EXPECT_EQ(field->Text(), "秘密");
  clipboard = "kept";
  Key('A', true);
  Key('C', true);
  EXPECT_EQ(clipboard, "kept");  // a password is never copied
  Key(kVkReturn);

  field->password = false;
  field->readOnly = true;
  c = Begin();
  Type("zz");
  Key(kVkBack);
  Key('X', true);
  EXPECT_EQ(field->Text(), "秘密");
  Key('A', true);
  Key('C', true);
  EXPECT_EQ(clipboard, "秘密");
}

TEST_F(EditViewTest, CompositionShowsInPlaceUntilCommitted) {
  field->SetText("航");
  CVantirEdit* c = Begin();
  host.OnTextEditing("dao", 3);
  EXPECT_EQ(c->Composition(), "dao");
  EXPECT_EQ(field->Text(), "航");
  EXPECT_EQ(log, "");
  Type("道");
  EXPECT_EQ(c->Composition(), "");
  EXPECT_EQ(field->Text(), "航道");
  EXPECT_EQ(log, "T(航道)");
}

TEST_F(EditViewTest, SetTextKeepsThePreviousTextAndIgnoresTheSameText) {
  field->SetText("a");
  log.clear();
  field->SetText("a");
  EXPECT_EQ(log, "");
  field->SetText("b");
  EXPECT_EQ(log, "T(b)");
  EXPECT_EQ(field->PreviousText(), "a");
  field->ClearText();
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(field->PreviousText(), "b");
  // While editing, the text goes through the control.
  Begin();
  field->SetText("c");
  EXPECT_EQ(log, "T(c)");
  EXPECT_EQ(Control()->Text(), "c");
}

TEST_F(EditViewTest, FontHeightAndPlacementFollowScaleAndZoom) {
  CVantirEdit* c = Begin();
  EXPECT_FLOAT_EQ(c->FontHeight(), 19);  // 3.8 mm at 0.2 mm per px
  EXPECT_EQ(c->ClientRect(), (RectI{100, 100, 301, 131}));
  Key(kVkReturn);
  host.SetZoom(1.25f);
  root().Layout();
  host.OnMouseMessage(Msg::kLeftDown, 150 * 1.25f, 115 * 1.25f, false);
  host.OnMouseMessage(Msg::kLeftUp, 150 * 1.25f, 115 * 1.25f, false);
  EXPECT_FLOAT_EQ(Control()->FontHeight(), 24);
  EXPECT_EQ(Control()->ClientRect(), (RectI{125, 125, 376, 163}));
}

TEST_F(EditViewTest, SwitchingLineModeRecreatesTheControl) {
  Begin();
  Key(kVkReturn);
  EXPECT_NE(GetNativeEdit(&root(), false, false), nullptr);
  field->multiLine = true;
  Begin();
  EXPECT_TRUE(GetNativeEdit(&root(), false, true)->MultiLine());
  EXPECT_TRUE(field->IsEditing());
}

TEST_F(EditViewTest, FieldRemovedWhileEditingUnbindsTheControl) {
  CVantirEdit* c = Begin();
  root().RemoveView(field->Id(), true);
  EXPECT_EQ(c->bound, nullptr);
  EXPECT_FALSE(c->IsVisible());
  Type("x");  // nothing to copy into
}

TEST_F(EditViewTest, EditedFieldIsDrawnByTheControlOverTheRoot) {
  field->SetText("12345");
  field->backColor = Color{255, 255, 0, 255};
  EXPECT_EQ(Pixel(298, 102), (Color{255, 255, 0, 255}));  // the view draws its own field
  CVantirEdit* c = Begin();
  c->SetBackColor(Color{0, 255, 255, 255});
  EXPECT_EQ(Pixel(298, 102), (Color{0, 255, 255, 255}));
}

// A multi-line field of the given frame, typed into through the host, and its rows as the caret
// keys find them.
class WrappedEditTest : public EditViewTest {
 protected:
  static constexpr float kPadding = 2;  // the control's text inset on each side

  CVantirEdit* BeginMultiLine(const RectF& frame, const std::string& text) {
    root().RemoveView(field->Id(), true);
    field = Add<uiEditView>(frame);
    field->multiLine = true;
    field->SetText(text);
    return Begin();
  }
  // Types one character at a time, as the host hands them over.
  void TypeEach(const std::string& utf8) {
    const std::u16string w = Utf8ToWide(utf8);
    for (char16_t c : w) Type(WideToUtf8(std::u16string(1, c)));
  }
  // The rows, walked from the start with Down, Home and End: [start, end) of each.
  std::vector<std::pair<int32_t, int32_t>> RowsByKeys(CVantirEdit* c) {
    std::vector<std::pair<int32_t, int32_t>> rows;
    Key(kVkHome, true);
    for (int guard = 0; guard < 500; ++guard) {
      Key(kVkHome);
      const int32_t start = c->Caret();
      if (!rows.empty() && start == rows.back().first) break;  // Down found no row below
      Key(kVkEnd);
      rows.emplace_back(start, c->Caret());
      Key(kVkDown);
    }
    return rows;
  }
  static float Width(const std::u32string& chars) {
    MeasureCanvasRecord& m = MeasureCanvas();
    m.canvas.SetFont("Consolas", 19);
    std::u16string w;
    for (char32_t ch : chars) w.push_back(static_cast<char16_t>(ch));
    return m.canvas.MeasureText(0, 0, WideToUtf8(w)).Width();
  }
  static float LineHeight() {
    MeasureCanvasRecord& m = MeasureCanvas();
    m.canvas.SetFont("Consolas", 19);
    return m.canvas.MeasureText(0, 0, "国Hg").Height();
  }
  static std::u32string Chars(const std::string& utf8) {
    std::u32string out;
    for (char16_t c : Utf8ToWide(utf8)) out.push_back(c);
    return out;
  }
};

TEST_F(WrappedEditTest, LinesWrapIntoRowsThatFitAndBreakWhereTheTextAllows) {
  struct Case {
    const char* name;
    std::string text;
    bool latin;  // every wrap comes after a space
  };
  const Case cases[] = {
      {"words", "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda", true},
      {"chinese", "船舶在航道中航行，注意避让来往船只。引航员已登船，准备靠泊三号码头。", false},
      {"mixed", "目标MMSI 412345678航速12.5节，course 090，距离（约）3海里。", false},
      {"a word longer than a row", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz end", false},
      {"two lines", "first line is long enough to wrap once\nsecond", true},
  };
  const std::u32string closing = U"，。）";
  const std::u32string opening = U"（";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several widths, so that breaks fall at every kind of place in the text.
    for (float width = 150; width <= 290; width += 14) {
      SCOPED_TRACE(width);
      CVantirEdit* edit = BeginMultiLine(RectF{100, 100, 100 + width, 300}, c.text);
      const std::u32string chars = Chars(c.text);
      const auto rows = RowsByKeys(edit);
      ASSERT_GT(rows.size(), 1u);
      EXPECT_EQ(rows.front().first, 0);
      EXPECT_EQ(rows.back().second, static_cast<int32_t>(chars.size()));
      const float room = static_cast<float>(edit->ClientRect().Width()) - 2 * kPadding;
      for (size_t i = 0; i < rows.size(); ++i) {
        const auto [start, end] = rows[i];
        std::u32string row = chars.substr(start, end - start);
        while (!row.empty() && row.back() == U' ') row.pop_back();  // spaces hang past the edge
        EXPECT_LE(Width(row), room + 0.5f) << "row " << i;
        if (i + 1 == rows.size()) break;
        const int32_t next = rows[i + 1].first;
        ASSERT_TRUE(next == end || (next == end + 1 && chars[end] == U'\n')) << "rows cover the text in order";
        if (next != end) continue;  // a line end, not a wrap
        EXPECT_NE(chars[next], U' ') << "a wrapped row starts with no space";
        EXPECT_EQ(closing.find(chars[next]), std::u32string::npos) << "row " << i + 1 << " starts with a closing mark";
        EXPECT_EQ(opening.find(chars[end - 1]), std::u32string::npos) << "row " << i << " ends with an opening mark";
        if (c.latin) {
          EXPECT_EQ(chars[end - 1], U' ') << "row " << i << " ends inside a word";
        }
      }
    }
  }
}

// For looking at: a field of Chinese and Latin text wrapped into rows, a selection across a row
// end, written to pictures/edit_multi_line_wrapped.png under the build folder.
TEST_F(WrappedEditTest, PictureOfAWrappedField) {
  CVantirEdit* c = BeginMultiLine(RectF{100, 100, 420, 260},
                                  "进港船舶请注意：North Channel 航道东侧正在疏浚作业（dredging in progress），"
                                  "请保持航速不超过8节，并在VHF 12频道守听。Keep clear of the dredger.");
  Key(kVkHome, true);
  Key(kVkDown);
  for (int i = 0; i < 4; ++i) Key(kVkRight);
  Key(kVkDown, false, true);
  EXPECT_GT(c->SelectionEnd(), c->SelectionStart());
  host.OnPaint();
  std::filesystem::create_directories("pictures");
  EXPECT_EQ(cairo_surface_write_to_png(host.GetCanvas().WindowSurface(), "pictures/edit_multi_line_wrapped.png"),
            CAIRO_STATUS_SUCCESS);
}

TEST_F(WrappedEditTest, CaretKeysMouseSelectionAndTypingWorkOnRows) {
  const std::string text = "alpha beta gamma delta epsilon zeta eta theta";
  CVantirEdit* c = BeginMultiLine(RectF{100, 100, 300, 200}, text);
  const auto rows = RowsByKeys(c);
  ASSERT_GE(rows.size(), 3u);
  const int32_t second = rows[1].first;

  // Shift+Down from the start selects the first row; the copy is its text.
  Key(kVkHome, true);
  Key(kVkDown, false, true);
  EXPECT_EQ(c->SelectionStart(), 0);
  EXPECT_EQ(c->SelectionEnd(), second);
  Key('C', true);
  EXPECT_EQ(clipboard, text.substr(0, second));

  // Down from the middle of a row keeps the caret's x; Up comes back to the same place.
  Key(kVkHome, true);
  for (int i = 0; i < 3; ++i) Key(kVkRight);
  Key(kVkDown);
  EXPECT_EQ(c->Caret(), second + 3);
  Key(kVkUp);
  EXPECT_EQ(c->Caret(), 3);

  // End stays on its row; what is typed there goes before the next row's first word.
  Key(kVkEnd);
  EXPECT_EQ(c->Caret(), second);
  TypeEach("X");
  EXPECT_EQ(field->Text(), text.substr(0, second) + "X" + text.substr(second));

  // A click at the left end of the third row puts the caret at its start.
  const int32_t third = RowsByKeys(c)[2].first;
  const RectI r = c->ClientRect();
  Click(r.left + kPadding + 1, r.top + 1 + 2.5f * LineHeight());
  EXPECT_EQ(c->Caret(), third);

  // Typing in the middle of a row wraps the rows again and keeps the text whole.
  Key(kVkHome, true);
  Key(kVkDown);
  Key(kVkHome);
  const int32_t at = c->Caret();
  TypeEach("new words ");
  EXPECT_EQ(c->Caret(), at + 10);
  const std::string typed = field->Text();
  EXPECT_EQ(typed.substr(at, 10), "new words ");
  EXPECT_GT(RowsByKeys(c).size(), rows.size());
}

TEST_F(WrappedEditTest, TheEndOfAWrappedTextIsScrolledToAndTheRowsAreDrawn) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "row" + std::to_string(i) + " wraps here ";
  // Three rows high: the text is many more rows than that.
  const float lh = LineHeight();
  CVantirEdit* c = BeginMultiLine(RectF{100, 100, 300, 100 + 3 * lh + 4}, text);
  EXPECT_GT(c->FirstVisibleLine(), 2) << "opened at the end, which is shown";
  EXPECT_EQ(c->Caret(), static_cast<int32_t>(text.size()));
  Key(kVkHome, true);
  EXPECT_EQ(c->FirstVisibleLine(), 0);
  for (int i = 0; i < 4; ++i) Key(kVkDown);
  EXPECT_EQ(c->FirstVisibleLine(), 2) << "the caret's row is the lowest one shown";

  // Drawn by the control, and by the field once the editing ends: ink on the second row.
  // Pixels in a rectangle that differ from the background there (sampled at its top left).
  auto inkIn = [this](int left, int top, int right, int bottom) {
    host.OnPaint();
    cairo_surface_t* s = host.GetCanvas().WindowSurface();
    const Color back = SurfacePixel(s, left, top);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ink += SurfacePixel(s, x, y) == back ? 0 : 1;
    return ink;
  };
  const int second = static_cast<int>(100 + 1 + lh);
  EXPECT_GT(inkIn(102, second + 1, 298, second + static_cast<int>(lh) - 1), 0);
  Click(450, 450);
  ASSERT_FALSE(field->IsEditing());
  EXPECT_GT(inkIn(102, second + 1, 298, second + static_cast<int>(lh) - 1), 0);
}

}  // namespace
}  // namespace Vantir::UiTest
