// Text entry through the host's edit control: typing with its notifications, Enter in single- and
// multi-line fields, focus loss, selection by keys and mouse, the clipboard, digits only, the
// length limit, the password mask, read-only, multi-line scrolling, composition, font size and
// placement, and the switch between line modes.
#include <gtest/gtest.h>

#include "platform/sdl_video.h"
#include "tests/ui/host_fixture.h"
#include "ui/edit_control.h"
#include "ui/edit_view.h"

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

}  // namespace
}  // namespace Vantir::UiTest
