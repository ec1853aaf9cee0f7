// The screen-size question of the first start: which entries are stored (capped at 2000 inches)
// and which are refused with "请输入合法数字!" (anything but digits and points, exponents, signs,
// and sizes that are not above 0), a failed write told while the dialog still ends, Enter in the
// size box acting as "确定", and cancelling.
#include <gtest/gtest.h>

#include "dialogs/screen_size_dialog.h"
#include "tests/dialogs/settings_fixture.h"
#include "ui/host/edit_view.h"

namespace Vantir::UiTest {
namespace {

using UI::CDlgScreenSize;

class ScreenSizeDialogTest : public SettingsTest {
 protected:
  CDlgScreenSize* Open() {
    auto* dialog = new CDlgScreenSize;
    dialog->Build();
    dialog->ShowMessage = [this](const std::string& text) { messages.push_back(text); };
    Push(dialog);
    Tick();
    return dialog;
  }
  float StoredSize(bool* found) { return Store().GetConfigFloat(ConfigKey::kScreenSize, found); }

  std::vector<std::string> messages;
};

TEST_F(ScreenSizeDialogTest, EntriesAreStoredCappedOrRefused) {
  struct Case {
    const char* text;
    float stored;  // 0: refused
  };
  const Case cases[] = {
      {"20", 20},     {"24.5", 24.5f},  {"3000", 2000},  {"2000", 2000}, {"1.2.3", 0},
      {".5", 0.5f},   {"999999999999999999999999999999999999999999999", 2000},
      {"-5", 0},      {"1e2", 0},       {"", 0},         {"...", 0},     {"0", 0},
      {"0.0", 0},     {"２０", 0},      {"20 ", 0},      {"+20", 0},
      {"20.", 20},    {"2..0", 0},      {"12.5.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.clear();
    ASSERT_TRUE(Store().ExecuteOnce("DELETE FROM config"));
    CDlgScreenSize* dialog = Open();
    dialog->SizeBox()->SetText(c.text);
    ClickView(dialog, CDlgScreenSize::kOkId);
    bool found = false;
    const float stored = StoredSize(&found);
    if (c.stored > 0) {
      EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kOk);
      EXPECT_TRUE(found);
      EXPECT_FLOAT_EQ(stored, c.stored);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kRunning);
      EXPECT_FALSE(found);
      EXPECT_EQ(messages, (std::vector<std::string>{"请输入合法数字!"}));
      EXPECT_EQ(dialog->SizeBox()->Text(), c.text);  // kept as typed
    }
    window.PopForm();
  }
}

TEST_F(ScreenSizeDialogTest, PresetIsTwentyAndEnterInTheBoxConfirms) {
  CDlgScreenSize* dialog = Open();
  EXPECT_EQ(dialog->SizeBox()->Text(), "20");
  Picture("screen_size_dialog");
  ASSERT_TRUE(dialog->SizeBox()->onEnter);
  dialog->SizeBox()->onEnter(dialog->SizeBox());
  EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kOk);
  bool found = false;
  EXPECT_FLOAT_EQ(StoredSize(&found), 20);
}

TEST_F(ScreenSizeDialogTest, FailedWriteIsToldAndTheDialogStillEnds) {
  CDlgScreenSize* dialog = Open();
  BreakStore();
  ClickView(dialog, CDlgScreenSize::kOkId);
  EXPECT_EQ(messages, (std::vector<std::string>{"设置屏幕尺寸失败!"}));
  EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kOk);
}

TEST_F(ScreenSizeDialogTest, CancelEndsWithoutStoringAndLaterClicksChangeNothing) {
  CDlgScreenSize* dialog = Open();
  dialog->Cancel();
  EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kCancel);
  ClickView(dialog, CDlgScreenSize::kOkId);
  EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kCancel);
  bool found = true;
  StoredSize(&found);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace Vantir::UiTest
