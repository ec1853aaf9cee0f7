// The refresh settings form: the configured values shown, whole numbers saved to the store and the
// configuration in one go, refusals of malformed, fractional and negative entries with their
// messages, a failed write reported with nothing changed, the red tint of a malformed field, and
// the exits that save nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogs/refresh_settings_form.h"
#include "tests/dialogs/settings_fixture.h"
#include "ui/edit_view.h"
#include "ui/form_title.h"

namespace Vantir::UiTest {
namespace {

using UI::ServerForm;

class RefreshFormTest : public SettingsTest {
 protected:
  ServerForm* Open() {
    auto* form = new ServerForm;
    form->OnSaved = [this] { ++saved; };
    Push(form);
    Tick();
    return form;
  }
  void Type(ServerForm* form, const std::string& hours, const std::string& minutes) {
    form->HoursEdit->SetText(hours);
    form->MinutesEdit->SetText(minutes);
  }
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
    ExpireToast();
    EXPECT_EQ(Depth(), 1);
  }
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(GetAppConfig().queryHour, 8);
  EXPECT_EQ(GetAppConfig().refreshTime, 5);
  int32_t v = 0;
  EXPECT_FALSE(StoredInt(ConfigKey::kQueryHour, &v));
  EXPECT_FALSE(StoredInt(ConfigKey::kRefreshTime, &v));
}

TEST_F(RefreshFormTest, EmptiedFieldTakesZeroAtOnce) {
  ServerForm* form = Open();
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
  ServerForm* again = Open();
  EXPECT_EQ(again->HoursEdit->Text(), "8");
}

}  // namespace
}  // namespace Vantir::UiTest
