// The screen-size question of the first start: which entries are stored, which are refused with
// "请输入合法数字!" (anything but digits and points, exponents, signs, and sizes that are not above
// 0) and which with the end of the workable sizes they passed (a size that would put the interface
// out of reach on this screen, the named end then taken), a failed write told while the dialog
// still ends, Enter in the size box acting as "确定", and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(ScreenSizeDialogTest, EntriesAreStoredOrRefused) {
  // What the refusal starts with; empty: the entry is stored.
  const std::string kNotANumber = "请输入合法数字!";
  const std::string kTooLarge = "屏幕尺寸不能大于";  // the interface's controls shrunk past a pointer
  const std::string kTooSmall = "屏幕尺寸不能小于";  // its frame grown past the screen
  struct Case {
    const char* text;
    float stored;
    std::string told;
  };
  const Case cases[] = {
      {"20", 20, ""},
      {"24.5", 24.5f, ""},
      {"20.", 20, ""},
      {"3000", 0, kTooLarge},
      {"2000", 0, kTooLarge},
      {"999999999999999999999999999999999999999999999", 0, kTooLarge},
      {".5", 0, kTooSmall},
      {"1.2.3", 0, kNotANumber},
      {"-5", 0, kNotANumber},
      {"1e2", 0, kNotANumber},
      {"", 0, kNotANumber},
      {"...", 0, kNotANumber},
      {"0", 0, kNotANumber},
      {"0.0", 0, kNotANumber},
      {"２０", 0, kNotANumber},
      {"20 ", 0, kNotANumber},
      {"+20", 0, kNotANumber},
      {"2..0", 0, kNotANumber},
      {"12.5.", 0, kNotANumber},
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
    if (c.told.empty()) {
      EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kOk);
      EXPECT_TRUE(found);
      EXPECT_FLOAT_EQ(stored, c.stored);
      EXPECT_TRUE(messages.empty());
      window.PopForm();
      continue;
    }
    EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kRunning);
    EXPECT_FALSE(found);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(c.told, 0), 0u) << messages[0];
    EXPECT_EQ(dialog->SizeBox()->Text(), c.text);  // kept as typed
    if (c.told != kNotANumber) {
      // The size the refusal names, "...英寸!", is itself taken.
      const std::string unit = "英寸!";
      ASSERT_GT(messages[0].size(), c.told.size() + unit.size());
      ASSERT_EQ(messages[0].substr(messages[0].size() - unit.size()), unit);
      const std::string end = messages[0].substr(c.told.size(), messages[0].size() - c.told.size() - unit.size());
      dialog->SizeBox()->SetText(end);
      ClickView(dialog, CDlgScreenSize::kOkId);
      EXPECT_EQ(dialog->GetResult(), CDlgScreenSize::kOk) << end;
      EXPECT_FLOAT_EQ(StoredSize(&found), std::stof(end));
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
