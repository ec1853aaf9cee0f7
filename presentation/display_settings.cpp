// Display settings: construction, group queries and the setters that hand changes to the render thread.
#include "presentation/display_settings.h"

#include <cmath>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "foundation/render_handoff.h"

namespace Vantir {
namespace {

constexpr double kSameWithin = 1e-6;

bool Same(double a, double b) { return b <= a + kSameWithin && b >= a - kSameWithin; }

constexpr int32_t kOtherTextGroups[] = {21, 23, 24, 25, 26, 27, 28, 29, 31, 50};

void SwitchOtherTextGroups(std::map<int32_t, bool>& groups, bool on) {
  for (int32_t id : kOtherTextGroups) groups[id] = on;
}

}  // namespace

DisplaySettings& DisplaySettings::Instance() {
  // Built on first use: readers that run during static initialisation still see a whole object.
  static DisplaySettings settings;
  return settings;
}

DisplaySettings::DisplaySettings() {
  // No render thread can exist before this object, so the initial switches are applied directly;
  // posting them would also run the render subsystem's hooks, which may read this very object.
  textGroups[71] = true;
  textGroups[11] = true;
  SwitchOtherTextGroups(textGroups, true);
  viewingGroups[33021] = true;
  viewingGroups[31011] = true;
  viewingGroups[31010] = false;
  background.byToken = true;
  background.token = "NODTA";

  // The chart data reads the overrides and the hidden cells through these; before this object
  // exists there are none of either, which is also what they start as.
  SetScaleOverrideSource([this](ScaleMinimumMap* table) {
    for (const auto& [key, scaleMinimum] : scaleOverrides)
      (*table)[ScaleMinimumKey(key.first, static_cast<uint8_t>(key.second))] = scaleMinimum;
  });
  SetHiddenCellTest([this](const std::string& name) { return hiddenCells.count(name) != 0; });
}

bool DisplaySettings::IsTextGroupOn(int32_t group) const {
  auto it = textGroups.find(group);
  return it != textGroups.end() && it->second;
}

bool DisplaySettings::FindViewingGroup(int32_t group, bool& on) const {
  auto it = viewingGroups.find(group);
  if (it == viewingGroups.end()) return false;
  on = it->second;
  return true;
}

void DisplaySettings::Post(std::function<void()> action) { PostToRenderThread(action, {}); }

void DisplaySettings::SetTwoShades(bool value) {
  if (value != twoShades) Post([this, value] { twoShades = value; });
}

void DisplaySettings::SetSafetyDepth(double value) {
  if (!Same(safetyDepth, value)) Post([this, value] { safetyDepth = value; });
}

void DisplaySettings::SetShallowContour(double value) {
  if (!Same(shallowContour, value)) Post([this, value] { shallowContour = value; });
}

void DisplaySettings::SetSafetyContour(double value) {
  if (!Same(safetyContour, value)) Post([this, value] { safetyContour = value; });
}

void DisplaySettings::SetDeepContour(double value) {
  if (!Same(deepContour, value)) Post([this, value] { deepContour = value; });
}

void DisplaySettings::SetCategoryMode(uint8_t value) {
  if (value != categoryMode) Post([this, value] { categoryMode = value; });
}

void DisplaySettings::SetPointSymbolStyle(bool simplified) {
  if (simplified != simplifiedPoints) Post([this, simplified] { simplifiedPoints = simplified; });
}

void DisplaySettings::SetBoundaryStyle(bool symbolized) {
  if (symbolized != symbolizedBoundaries) Post([this, symbolized] { symbolizedBoundaries = symbolized; });
}

void DisplaySettings::SetSymbolScale(float value) {
  if (Same(symbolScale, value) || Same(0.0, value)) return;
  Post([this, value] {
    symbolScale = value;
    std::function<void(float)> hook;
    {
      std::lock_guard<std::mutex> lock(hookMutex_);
      hook = symbolScaleHook_;
    }
    if (hook) hook(value);
  });
}

void DisplaySettings::SetFontScale(float value) {
  if (Same(fontScale, value) || Same(0.0, value)) return;
  Post([this, value] { fontScale = value; });
}

void DisplaySettings::SetShowImportantText(bool on) {
  Post([this, on] { textGroups[11] = on; });
}

void DisplaySettings::SetShowOtherText(bool on) {
  Post([this, on] { SwitchOtherTextGroups(textGroups, on); });
}

void DisplaySettings::SetShowLightDescriptions(bool on) {
  Post([this, on] { textGroups[23] = on; });
}

void DisplaySettings::SetScaleOverrides(const ScaleOverrides& overrides) {
  Post([this, overrides] {
    scaleOverrides = overrides;
    // The open cells carry scale minimums merged with the old overrides: open them afresh.
    CellCatalog::Instance().CloseCellCache();
  });
}

void DisplaySettings::SetHiddenCells(const std::set<std::string>& cells) {
  if (cells == hiddenCells) return;
  Post([this, cells] { hiddenCells = cells; });
}

void DisplaySettings::SetSymbolScaleHook(std::function<void(float)> hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  symbolScaleHook_ = std::move(hook);
}

}  // namespace Vantir
