// The refresh settings form: the configured values shown, whole numbers saved to the store and the
// configuration in one go, refusals of malformed, fractional and negative entries with their
// messages, a failed write reported with nothing changed, the red tint of a malformed field, the
// exits that save nothing, and what an operator typing into a cleared field gets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/refresh_settings_form.h"
#include "platform/sdl_video.h"
#include "tests/dialogs/settings_fixture.h"
#include "tests/panels/panel_host_fixture.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_title.h"

namespace Vantir::UiTest {
namespace {

using UI::ServerForm;

// Each test starts with 8 hours and 5 minutes in the configuration and neither key in the store,
// so a test can tell a value that was written from one that was merely shown.
class RefreshFormTest : public SettingsTest {
 protected:
  // The tests use the returned pointer while the form is still on the stack; once OK, cancel or
  // the close box has taken it off, they look at Depth(), the configuration and the store instead.
  ServerForm* Open() {
    auto* form = new ServerForm;
    form->OnSaved = [this] { ++saved; };
    Push(form);
    Tick();
    return form;
  }
  // Sets the text directly instead of through the keyboard, yet the form still reacts to the
  // change: an empty string becomes "0" and a malformed one sets the invalid flag.
  void Type(ServerForm* form, const std::string& hours, const std::string& minutes) {
    form->HoursEdit->SetText(hours);
    form->MinutesEdit->SetText(minutes);
  }
  // The result tells a missing key from a stored zero; `value` is assigned in both cases, so it
  // means something only when this returns true.
  bool StoredInt(const char* key, int32_t* value) {
    bool found = false;
    *value = Store().GetConfigInt(key, &found);
    return found;
  }

  int saved = 0;
};

TEST_F(RefreshFormTest, ShowsTheConfiguredValuesAndSavesWholeNumbers) {
  ServerForm* form = Open();
  EXPECT_EQ(form->HoursEdit->Text(), "8");
  EXPECT_EQ(form->MinutesEdit->Text(), "5");
  EXPECT_FALSE(form->HoursInvalid);
  EXPECT_FALSE(form->MinutesInvalid);

  // A leading plus sign is accepted: "+3" is stored as 3.
  Type(form, "12", "+3");
  ClickView(form, ServerForm::kOkId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(GetAppConfig().queryHour, 12);
  EXPECT_EQ(GetAppConfig().refreshTime, 3);
  int32_t v = 0;
  ASSERT_TRUE(StoredInt(ConfigKey::kQueryHour, &v));
  EXPECT_EQ(v, 12);
  ASSERT_TRUE(StoredInt(ConfigKey::kRefreshTime, &v));
  EXPECT_EQ(v, 3);
}

TEST_F(RefreshFormTest, RefusesMalformedFractionalAndNegativeEntriesAndChangesNothing) {
  struct Case {
    const char* hours;
    const char* minutes;
    const char* message;
  };
  // Both fields are checked for form before either is checked for sign, so "-3" with "x" reports
  // the malformed entry. With two negative entries the hours are named first. "1e3" is refused
  // although its value is whole, and 99999999999 because it does not fit 32 bits.
  const Case cases[] = {
      {"1.5", "5", "时长设置错误"},          {"1,5", "5", "时长设置错误"},
      {"1e3", "5", "时长设置错误"},          {"-", "5", "时长设置错误"},
      {"8", "1e+", "时长设置错误"},          {"8", "-.", "时长设置错误"},
      {"99999999999", "5", "时长设置错误"},  {"-3", "x", "时长设置错误"},
      {"-3", "5", "查询时长不能为负值"},     {"-3", "-1", "查询时长不能为负值"},
      {"3", "-1", "刷新时长不能为负值"},
  };
  ServerForm* form = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hours) + " / " + c.minutes);
    Type(form, c.hours, c.minutes);
    ClickView(form, ServerForm::kOkId);
    EXPECT_EQ(ToastText(), c.message);
    // Neighbouring cases expect the same message, so a toast left over from one would satisfy the
    // check of the next.
    ExpireToast();
    EXPECT_EQ(Depth(), 1);
  }
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(GetAppConfig().queryHour, 8);
  EXPECT_EQ(GetAppConfig().refreshTime, 5);
  int32_t v = 0;
  // The 8 and 5 above come from the configuration in memory; the store must still lack both keys,
  // which shows that no half of the pair was written.
  EXPECT_FALSE(StoredInt(ConfigKey::kQueryHour, &v));
  EXPECT_FALSE(StoredInt(ConfigKey::kRefreshTime, &v));
}

TEST_F(RefreshFormTest, EmptiedFieldTakesZeroAtOnce) {
  ServerForm* form = Open();
  // The zero appears within SetText itself, with no tick or click in between.
  form->HoursEdit->SetText("");
  EXPECT_EQ(form->HoursEdit->Text(), "0");
  EXPECT_FALSE(form->HoursInvalid);
  form->MinutesEdit->SetText("abc");
  EXPECT_TRUE(form->MinutesInvalid);
  form->MinutesEdit->SetText("");
  EXPECT_EQ(form->MinutesEdit->Text(), "0");
  EXPECT_FALSE(form->MinutesInvalid);
}

TEST_F(RefreshFormTest, MalformedFieldIsTintedRed) {
  ServerForm* form = Open();
  const PointF hours = Centre(WindowRect(form, ServerForm::kHoursEditId));
  const RectF minutesRect = WindowRect(form, ServerForm::kMinutesEditId);
  const PointF minutes{minutesRect.right - 4, Centre(minutesRect).y};  // clear of the text
  // Paints the window afresh on every call, so the pixel shows the state at that moment; both
  // samples are taken after the hours turn malformed, and the untouched minutes serve as the
  // reference.
  auto paint = [this](PointF p) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  form->HoursEdit->SetText("1.5");
  const Color tinted = paint(PointF{WindowRect(form, ServerForm::kHoursEditId).right - 4, hours.y});
  const Color plain = paint(minutes);
  // Red over the dark fill: red well above green, where the plain field is a neutral grey.
  EXPECT_GT(tinted.r - tinted.g, 30);
  EXPECT_LT(std::abs(plain.r - plain.g), 10);
  Picture("refresh_settings_invalid");
}

TEST_F(RefreshFormTest, FailedWriteIsReportedAndChangesNothing) {
  ServerForm* form = Open();
  // Broken after the form is open, so that the save is the step that fails.
  BreakStore();
  Type(form, "10", "7");
  ClickView(form, ServerForm::kOkId);
  EXPECT_EQ(ToastText(), "刷新设置保存失败");
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(GetAppConfig().queryHour, 8);
  EXPECT_EQ(GetAppConfig().refreshTime, 5);
}

TEST_F(RefreshFormTest, ClosedStoreChangesTheConfigurationOnly) {
  ServerForm* form = Open();
  // A closed store is not a failed write: the form closes, OnSaved runs and the values hold in
  // memory.
  Store().Close();
  Type(form, "2", "9");
  ClickView(form, ServerForm::kOkId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(GetAppConfig().queryHour, 2);
  EXPECT_EQ(GetAppConfig().refreshTime, 9);
}

TEST_F(RefreshFormTest, CancelAndCloseBoxSaveNothing) {
  for (int32_t exitId : {ServerForm::kCancelId, UI::kFormTitleCloseId}) {
    SCOPED_TRACE(exitId);
    ServerForm* form = Open();
    Type(form, "30", "40");
    ClickView(form, exitId);
    EXPECT_EQ(Depth(), 0);
  }
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(GetAppConfig().queryHour, 8);
  // A new form fills itself from the configuration, so the abandoned 30 does not come back.
  ServerForm* again = Open();
  EXPECT_EQ(again->HoursEdit->Text(), "8");
}

// The form in a host window, typed into through the host's edit control as the operator does.
class RefreshFormTypingTest : public PanelHostTest {
 protected:
  // The body runs before `store` and the base's host are destroyed, so the views go while both
  // still exist.
  ~RefreshFormTypingTest() override { root().RemoveView(0, true); }
  ServerForm* Open() {
    auto* form = new ServerForm;
    // ASSERT_NE would not compile here, since it needs a function returning void.
    EXPECT_NE(root().PushForm(form, UI::kDialogMaskColor, false), nullptr);
    Tick(10);
    return form;
  }
  void ClickView(ServerForm* form, int32_t id) { ClickAt(Centre(WindowRect(form, id))); }
  // Clicks into the field, empties it (Ctrl+A, Backspace) and types the text one character at a
  // time, each as its own text input.
  void ClearAndType(ServerForm* form, int32_t fieldId, const std::string& text) {
    ClickView(form, fieldId);
    host.OnKeyDown('A', true, false);
    host.OnKeyDown(Platform::kVkBack, false, false);
    // Sends single bytes, so the text has to be ASCII; a multi-byte character would arrive in
    // pieces.
    for (char c : text) host.OnTextInput(std::string(1, c));
  }
  std::string ToastText() {
    Tick(10);
    return ShownToastText(root());
  }

  TestConfigStore store;
};

TEST_F(RefreshFormTypingTest, WhatIsTypedIntoAClearedFieldReplacesItsZero) {
  // `saved` counts only in rows without a toast. The last two rows straddle the largest 32-bit
  // integer: 2147483647 is saved, one more is refused.
  struct Case {
    const char* typed;
    const char* hoursToast;    // nullptr: saved
    const char* minutesToast;  // nullptr: saved
    int32_t saved;
  };
  const Case cases[] = {
      {"", nullptr, nullptr, 0},  // the "0" that the cleared field shows
      {"5", nullptr, nullptr, 5},
      {"-1", "查询时长不能为负值", "刷新时长不能为负值", 0},
      {"1e9", "时长设置错误", "时长设置错误", 0},
      {"abc", "时长设置错误", "时长设置错误", 0},
      {"2147483647", nullptr, nullptr, 2147483647},
      {"2147483648", "时长设置错误", "时长设置错误", 0},
  };
  for (const bool hours : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(hours ? "hours \"" : "minutes \"") + c.typed + '"');
      // Undoes what the previous case saved, and must come before Open(), which reads the
      // configuration.
      GetAppConfig() = AppConfig{};
      ServerForm* form = Open();
      uiEditView* field = hours ? form->HoursEdit : form->MinutesEdit;
      ClearAndType(form, hours ? ServerForm::kHoursEditId : ServerForm::kMinutesEditId, c.typed);
      // The field is still being edited when OK is clicked, so the save has to take the text as it
      // stands.
      ASSERT_TRUE(field->IsEditing());
      // If the zero stayed, typing "5" would give "05" or "50".
      EXPECT_EQ(field->Text(), *c.typed ? c.typed : "0");
      ClickView(form, ServerForm::kOkId);
      const char* toast = hours ? c.hoursToast : c.minutesToast;
      if (toast) {
        EXPECT_EQ(ToastText(), toast);
        EXPECT_TRUE(form->GetParent()) << "the form stays open";
        EXPECT_EQ(GetAppConfig().queryHour, 8);
        EXPECT_EQ(GetAppConfig().refreshTime, 5);
        // A refused form stays open, so it is removed here along with its toast; otherwise the
        // next saved case would not find an empty toast text.
        ASSERT_TRUE(root().PopForm());
        root().HideToast();
        Tick(10);
      } else {
        EXPECT_EQ(ToastText(), "");
        EXPECT_EQ(root().FindView(ServerForm::kViewId), nullptr) << "saved and closed";
        EXPECT_EQ(hours ? GetAppConfig().queryHour : GetAppConfig().refreshTime, c.saved);
        // The field that was not typed into keeps its default: 5 minutes or 8 hours.
        EXPECT_EQ(hours ? GetAppConfig().refreshTime : GetAppConfig().queryHour, hours ? 5 : 8);
      }
    }
  }
}

}  // namespace
}  // namespace Vantir::UiTest
