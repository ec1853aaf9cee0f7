// The input dialog on a host window without a native window, so that a click in the field binds
// the host's edit control and text is typed into it: the number check with its error line and
// tint, an accept action that refuses (emptied field, dark-red frame until the next edit), the
// exits that never call the action, the default placeholder, and pictures of each state.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "ui/forms/input_form.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/host/host_window.h"

namespace Vantir::UiTest {
namespace {

using UI::InputForm;

class InputFormTest : public ::testing::Test {
 protected:
  InputFormTest() : host(clock.Clock()) {
    ApplyUiPalette(0);
    host.OnWindowCreated();
    host.OnSize(800, 600);
    root().SetUnitScale(0.2f);
  }
  ~InputFormTest() override {
    host.OnWindowDestroying();
    root().RemoveView(0, true);
  }
  uiWindow& root() { return host.Root(); }
  int Depth() { return root().NextFormId() - firstFormId_; }

  InputForm* Open(bool numeric, std::function<bool(std::string)> accept) {
    auto* form = new InputForm;
    form->Build();
    form->NumericOnly = numeric;
    form->SetTitle("符号比例");
    form->SetPrompt("比例");
    form->OnAccept = std::move(accept);
    EXPECT_NE(root().PushForm(form, UI::kDialogMaskColor, false), nullptr);
    return form;
  }
  void Tick(int64_t ms) {
    clock.Advance(ms);
    host.OnTimer();
  }
  void ClickAt(PointF p) {
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftDown, p.x, p.y, false);
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftUp, p.x, p.y, false);
    Tick(600);
  }
  void ClickView(InputForm* form, int32_t id) { ClickAt(Centre(WindowRect(form, id))); }
  // Clicks into the field and types: the text reaches the field through the edit control.
  void Type(InputForm* form, const std::string& text) {
    if (!form->EditView()->IsEditing()) ClickView(form, InputForm::kEditId);
    ASSERT_TRUE(form->EditView()->IsEditing());
    host.OnTextInput(text);
  }
  // Ends the editing as a click on the prompt does (the control loses the focus).
  void Unfocus(InputForm* form) { ClickView(form, InputForm::kPromptId); }
  std::string ErrorLine(InputForm* form) {
    return static_cast<UI::TextView*>(form->Pack().FindView(InputForm::kErrorId))->Text;
  }
  Color PixelAt(PointF p) {
    CanvasImage img(800, 600);
    root().Paint(&img.canvas);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  void Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(root(), name));
  }

  FakeClock clock;
  CVantirWnd host;
  int32_t firstFormId_ = host.Root().NextFormId();
  std::vector<std::string> offered;
};

struct EntryCase {
  const char* entry;
  bool numeric;
  bool acceptReturns;
  int expectedOffers;
  bool expectedOpen;
  bool expectedError;
};

TEST_F(InputFormTest, EntriesAreCheckedOfferedAndAcceptedOrKeptOpen) {
  const EntryCase cases[] = {
      {"", true, true, 0, true, true},          // nothing typed
      {"1.5", true, true, 1, false, false},     // a number, accepted
      {"2.5E-3", true, true, 1, false, false},  //
      {"abc", true, true, 0, true, true},       // not a number
      {"-", true, true, 0, true, true},         // half numbers are not offered either
      {"-.", true, true, 0, true, true},        //
      {"1e+", true, true, 0, true, true},       //
      {"7", true, false, 1, true, false},       // a number the action refuses
      {"abc", false, true, 1, false, false},    // any text when not numeric
      {"", false, true, 1, false, false},       //
      {"abc", false, false, 1, true, false},    //
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(std::string("entry \"") + c.entry + "\"" + (c.numeric ? " numeric" : "") +
                 (c.acceptReturns ? "" : " refused"));
    offered.clear();
    InputForm* form = Open(c.numeric, [&](std::string s) {
      offered.push_back(s);
      return c.acceptReturns;
    });
    if (*c.entry) Type(form, c.entry);
    ClickView(form, InputForm::kOkId);
    EXPECT_EQ(static_cast<int>(offered.size()), c.expectedOffers);
    if (!offered.empty()) {
      EXPECT_EQ(offered[0], c.entry);
    }
    ASSERT_EQ(Depth(), c.expectedOpen ? 1 : 0);
    if (!c.expectedOpen) continue;
    EXPECT_EQ(form->Text(), c.entry);
    EXPECT_EQ(form->ErrorShown(), c.expectedError);
    if (c.expectedError) {
      EXPECT_EQ(ErrorLine(form), "*输入格式不正确");
    } else {
      EXPECT_NE(ErrorLine(form), "*输入格式不正确");
    }
    ASSERT_TRUE(root().PopForm());
  }
}

TEST_F(InputFormTest, WithoutAnActionAPassingEntryCloses) {
  InputForm* form = Open(true, nullptr);
  form->SetText("12");
  ClickView(form, InputForm::kOkId);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(InputFormTest, CancelAndTheCloseBoxNeverCallTheAction) {
  for (int32_t id : {InputForm::kCancelId, UI::kFormTitleCloseId}) {
    InputForm* form = Open(false, [&](std::string s) {
      offered.push_back(s);
      return true;
    });
    Type(form, "5");
    ClickView(form, id);
    EXPECT_EQ(Depth(), 0) << id;
  }
  EXPECT_TRUE(offered.empty());
}

TEST_F(InputFormTest, AMaskClickLeavesTheDialogOpen) {
  Open(false, nullptr);
  ClickAt(PointF{20, 20});
  EXPECT_EQ(Depth(), 1);
}

TEST_F(InputFormTest, TypingAfterAnErrorHidesTheLineAndTheTintAtOnce) {
  InputForm* form = Open(true, nullptr);
  Type(form, "x");
  Unfocus(form);
  ClickView(form, InputForm::kOkId);
  ASSERT_TRUE(form->ErrorShown());
  const RectF field = WindowRect(form, InputForm::kEditId);
  const PointF inside{field.right - 6, field.top + 4};  // away from the text
  const Color tinted = PixelAt(inside);
  Picture("input_format_error");
  EXPECT_GT(tinted.r, tinted.g + 30);

  Type(form, "1");
  EXPECT_FALSE(form->ErrorShown());
  EXPECT_EQ(ErrorLine(form), "");
  Unfocus(form);
  const Color plain = PixelAt(inside);
  EXPECT_GT(plain.g, tinted.g + 30);
  EXPECT_EQ(form->EditView()->Text(), "x1");
}

TEST_F(InputFormTest, ARefusedEntryEmptiesTheFieldAndFramesItInDarkRedUntilTheNextEdit) {
  InputForm* form = Open(true, [](std::string s) { return s == "2"; });
  form->SetPlaceholder("0.5 - 3");
  Type(form, "9");
  Unfocus(form);
  const RectF field = WindowRect(form, InputForm::kEditId);
  const PointF frame{(field.left + field.right) / 2, field.top};
  const Color whiteFrame = PixelAt(frame);
  ClickView(form, InputForm::kOkId);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(form->EditView()->Text(), "");
  EXPECT_FALSE(form->InputValid());
  EXPECT_FALSE(form->ErrorShown());
  const Color redFrame = PixelAt(frame);
  Picture("input_refused_entry");
  EXPECT_GT(whiteFrame.g, 150);
  EXPECT_LT(redFrame.g, 90);
  EXPECT_GT(redFrame.r, redFrame.g + 20);

  Type(form, "2");  // clicking into the field takes the mark back
  EXPECT_TRUE(form->InputValid());
  ClickView(form, InputForm::kOkId);
  EXPECT_EQ(Depth(), 0);
}

// Pixels of the left part of the field within a band of brightness.
int PixelsBetween(CanvasImage& img, const RectF& field, int low, int high) {
  int n = 0;
  for (int y = static_cast<int>(field.top) + 3; y < field.bottom - 3; ++y) {
    for (int x = static_cast<int>(field.left) + 6; x < field.left + 100; ++x) {
      const Color c = img.At(x, y);
      n += c.g >= low && c.g < high;
    }
  }
  return n;
}

TEST_F(InputFormTest, EmptyFieldShowsAGreyHintAndTheTypedTextReplacesIt) {
  InputForm* form = Open(true, nullptr);
  const RectF field = WindowRect(form, InputForm::kEditId);
  CanvasImage empty(800, 600);
  root().Paint(&empty.canvas);
  // "请输入..." in grey without a placeholder: grey strokes, nothing white.
  EXPECT_GT(PixelsBetween(empty, field, 110, 170), 10);
  EXPECT_EQ(PixelsBetween(empty, field, 200, 256), 0);
  form->SetText("1.25");
  CanvasImage filled(800, 600);
  root().Paint(&filled.canvas);
  EXPECT_GT(PixelsBetween(filled, field, 200, 256), 10);
  Picture("input_with_value");
}

// The error line is written as large as the prompt beside the field, and the settings' long hint
// "范围是(0.0，5.0]" is drawn whole, down to its closing bracket, instead of ending in "…".
TEST_F(InputFormTest, TheErrorLineAndALongHintAreReadable) {
  InputForm* form = Open(true, nullptr);
  form->SetPlaceholder("范围是(0.0，5.0]");
  CanvasImage empty(800, 600);
  root().Paint(&empty.canvas);
  const RectF field = WindowRect(form, InputForm::kEditId);
  const RectF inside{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2};
  const auto grey = [](Color c) { return c.g > 100 && c.g < 190; };
  const RectF hint = InkBox(empty, inside, grey);
  ASSERT_GT(hint.Width(), 100);
  // The last glyph reaches up through most of the line: a bracket, not the dots of an ellipsis.
  const RectF last = InkBox(empty, RectF{hint.right - 3, inside.top, hint.right, inside.bottom}, grey);
  EXPECT_GT(last.Height(), hint.Height() * 0.6f);

  ClickView(form, InputForm::kOkId);
  ASSERT_TRUE(form->ErrorShown());
  CanvasImage img(800, 600);
  root().Paint(&img.canvas);
  Picture("input_error_and_long_hint");
  const RectF error = WindowRect(form, InputForm::kErrorId);
  const RectF red = InkBox(img, RectF{error.left, error.top - 4, error.right, error.bottom + 4},
                           [](Color c) { return c.r > c.g + 80; });
  EXPECT_GE(red.Height(), 12);  // 3.2 mm text at 0.2 mm a pixel; 2 mm before
}

TEST_F(InputFormTest, FormIsCentredAboveTheMiddleWithTheFieldRightOfThePrompt) {
  InputForm* form = Open(false, nullptr);
  const RectF f = form->Frame();
  EXPECT_NEAR(f.Width(), 335, 0.01);  // 67 mm at 0.2 mm per pixel
  EXPECT_NEAR(f.Height(), 160, 0.01);
  EXPECT_NEAR((f.left + f.right) / 2, 400, 0.01);
  EXPECT_NEAR((f.top + f.bottom) / 2, 270, 0.01);
  const RectF prompt = WindowRect(form, InputForm::kPromptId);
  const RectF field = WindowRect(form, InputForm::kEditId);
  const RectF error = WindowRect(form, InputForm::kErrorId);
  const RectF ok = WindowRect(form, InputForm::kOkId);
  const RectF cancel = WindowRect(form, InputForm::kCancelId);
  EXPECT_NEAR(prompt.right, f.left + 134, 0.01);
  EXPECT_NEAR(field.left, prompt.right, 0.01);
  EXPECT_NEAR(field.right, f.right - 27.5, 0.01);
  EXPECT_NEAR(field.top, prompt.top, 0.01);
  EXPECT_NEAR(error.top, field.bottom, 0.01);
  EXPECT_NEAR(cancel.top, field.bottom + 20, 0.01);
  EXPECT_NEAR(ok.right, cancel.left - 10, 0.01);
}

}  // namespace
}  // namespace Vantir::UiTest
