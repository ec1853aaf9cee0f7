// The settings pages: their rows in order, with the look every row shares.
#include "dialogs/settings_pages.h"

#include <charconv>
#include <cstdio>

#include "app/app_config.h"
#include "dialogs/settings_page.h"
#include "dialogs/settings_row_actions.h"
#include "dialogs/trans_shelf.h"
#include "render/canvas/display_units.h"
#include "ui/forms/settings_rows.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

namespace {

// Builds the rows of both settings pages and converts between numbers and their text. Each page is
// a shelf filled by AddNormal and AddSwitch, which style a row, attach its action and append it,
// so the order of the calls is the order of the rows. Values are read from the configuration once,
// while the page is built.
constexpr Color kRowBack{75, 73, 59, 200};
constexpr Color kRowActive{15, 134, 154, 232};

// Returns the row with its concrete type, so the callers can go on to set members that only that
// kind has. The gap comes in millimetres and is kept in pixels.
template <typename Row>
Row* StyleRow(Row* row, const char* label, float gapMm) {
  row->BackColor = kRowBack;
  row->HoverColor = kRowActive;
  row->PressedColor = kRowActive;
  row->LabelText = label;
  row->Gap = MmToPixels(gapMm);
  return row;
}

// The action receives the row itself. The row is returned after it is appended so that the caller
// can fill in its value text.
StNormalItem* AddNormal(uiShelf* page, const char* label, float gapMm, RowAction action) {
  auto* row = StyleRow(new StNormalItem, label, gapMm);
  row->ShowChevron = true;
  row->Pack().Root()->onClick = [row, action](uiView*, float, float) { action(row); };
  page->GetModel()->Append(row);
  return row;
}

// The switch sits in the middle of the row area (below the gap) and a click on it does what a
// click on the row does.
StSwitchItem* AddSwitch(uiShelf* page, const char* label, float gapMm, bool on, SwitchAction action) {
  auto* row = StyleRow(new StSwitchItem, label, gapMm);
  row->Switch->on = on;
  // Gap is in pixels, so it is turned back into millimetres and halved: a 2 mm gap moves the
  // switch down by 1 mm.
  row->Switch->SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f), LayoutLength::Mm(row->Gap * GetPixelSizeMm() / 2)));
  row->Pack().Root()->onClick = [row, action](uiView*, float, float) { action(row); };
  // This copies the handler, so it has to follow the assignment to the row's root.
  row->Switch->onClick = row->Pack().Root()->onClick;
  page->GetModel()->Append(row);
  return row;
}

}  // namespace

std::string OneDecimal(float value) {
  // The longest finite float takes 42 characters in this format, sign included, so 64 are enough.
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

// Text after the number is ignored: " +1.5x" gives 1.5. Text without a number, or one out of
// range, gives 0.
float LeadingNumber(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start < text.size() && text[start] == '+') ++start;  // from_chars takes no plus sign
  float v = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), v);
  return error == std::errc() ? v : 0;
}

// The limits are checked on the rounded number, so what is accepted is what is displayed: "5.04"
// becomes 5.0 and passes, "5.06" becomes 5.1 and fails, "0.04" becomes 0.0 and fails. `rounded` is
// written even on failure, `value` only on success.
bool ParseDisplayScale(const std::string& text, float* value, std::string* rounded) {
  *rounded = OneDecimal(LeadingNumber(text));
  const float v = LeadingNumber(*rounded);
  if (!(v > 0) || v > 5) return false;
  *value = v;
  return true;
}

uiView* BuildMainPage() {
  const AppConfig& config = GetAppConfig();
  auto* page = new uiShelf(kSettingsMainPage);
  AddNormal(page, "符号比例", 0, OpenSymbolScale)->ValueText = OneDecimal(config.symbolScale);
  AddNormal(page, "文字比例", kSettingsRowGapMm, OpenFontScale)->ValueText = OneDecimal(config.fontScale);
  // UsableScreenSizes counts on this being the third row with two thin gaps above it; moving it
  // means changing kRowsToScreenSize too.
  AddNormal(page, "屏幕尺寸", kSettingsRowGapMm, OpenScreenSize)->ValueText = ScreenSizeText();
  AddNormal(page, "缩放倍数", kSettingsRowGapMm, OpenScaleFactor)->ValueText = ScaleFactorText();
  StNormalItem* rotation = AddNormal(page, "地图旋转", kSettingsRowGapMm, OpenRotation);
  rotation->ValueText = RotationText();
  FollowChartRotation(rotation);
  AddSwitch(page, "鼠标高亮", kSettingsRowGapMm, config.mouseTracking, ToggleMouseTracking);
  AddSwitch(page, "船位服务", 2, config.aisEnabled, ToggleAisService);
  AddNormal(page, "船舶设置", 2, OpenShipDisplayPage);
  AddNormal(page, "版本更新", 1.5f, CheckVersion);
  AddNormal(page, "在线地图", kSettingsRowGapMm, OpenOnlineMapChoice);
  AddNormal(page, "刷新设置", kSettingsRowGapMm, OpenRefreshSettings);
  AddNormal(page, "关于", kSettingsRowGapMm, OpenAbout)->ValueText = WorkspaceText();
  return page;
}

// The view id has to be the page type, because PageRoot stacks the id and later rebuilds the page
// from it.
uiView* BuildShipDisplayPage() {
  const AppConfig& config = GetAppConfig();
  auto* page = new TransShelf(kSettingsShipPage);
  page->SetBackgroundVisible(true);
  AddSwitch(page, "显示矢量线", 2, config.vecLine, ToggleCourseVector);
  AddSwitch(page, "显示轨迹线", 2, config.pastTrack, TogglePastTrack);
  AddSwitch(page, "显示船首线", 0, config.headLine, ToggleHeadingLine);
  // labelType is a number, not a flag: every value but 0 shows the switch as on.
  AddSwitch(page, "显示船名", kSettingsRowGapMm, config.labelType != 0, ToggleShipNames);
  return page;
}

}  // namespace Vantir::UI
