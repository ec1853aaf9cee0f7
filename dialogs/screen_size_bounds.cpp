// The usable screen sizes, from the extent of the way back to the screen-size row and the screen's
// pixels.
#include "dialogs/screen_size_bounds.h"

#include <algorithm>
#include <cmath>

#include "app/app_config.h"
#include "dialogs/app_title.h"
#include "dialogs/settings_pages.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/window_chrome.h"
#include "ui/core/measure_canvas.h"
#include "ui/forms/dialog_frame.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/form_title.h"

namespace Vantir::UI {

namespace {

// The smallest control on the way back: the input dialog's buttons, as high as its field; the
// toolbar entry and the settings rows are taller.
constexpr float kSmallestControlMm = kDialogButtonHeightMm;

// The way back across the window: the "设置" entry beside the side column, which is as wide as the
// title bar above it and holds the settings panel.
constexpr float kWayBackWidthMm = AppTitle::kWidthMm + ToolbarShelf::kNarrowEntryMm;
// And down it: the toolbar's row, the settings panel's title bar, its rows down to "屏幕尺寸" (the
// third, two thin gaps between them) and the status bar. The input dialog is smaller both ways.
constexpr int kRowsToScreenSize = 3;
constexpr float kWayBackHeightMm = AppTitle::kHeightMm + FormTitle::kDefaultHeightMm +
                                   kRowsToScreenSize * StRowBase::kDefaultRowHeightMm +
                                   (kRowsToScreenSize - 1) * kSettingsRowGapMm + kStatusBarMm;

constexpr float kTenths = 10;

}  // namespace

ScreenSizeRange UsableScreenSizes(float zoom) {
  ScreenSizeRange range{0, kMaxScreenSizeInches};
  int32_t width = 0, height = 0;
  GetScreenResolution(&width, &height);
  if (width <= 0 || height <= 0 || !(zoom > 0)) return range;
  // At a pixel size of p mm, a control L mm high is L * zoom / p screen pixels high, and the
  // screen holds pixels * p / zoom millimetres of the interface.
  const float largestPixelMm = kSmallestControlMm * zoom / kClickablePx;
  const float smallestPixelMm = zoom * std::max(kWayBackWidthMm / float(width), kWayBackHeightMm / float(height));
  range.least = ScreenSizeForPixelSize(smallestPixelMm);
  range.most = std::min(range.most, ScreenSizeForPixelSize(largestPixelMm));
  return range;
}

std::string ScreenSizeRefusal(float inches, float zoom) {
  const ScreenSizeRange range = UsableScreenSizes(zoom);
  if (inches > range.most) {
    return "屏幕尺寸不能大于" + OneDecimal(std::floor(range.most * kTenths) / kTenths) + "英寸";
  }
  if (!(inches >= range.least)) {
    return "屏幕尺寸不能小于" + OneDecimal(std::ceil(range.least * kTenths) / kTenths) + "英寸";
  }
  return {};
}

}  // namespace Vantir::UI
