// The mariner's chart display settings: depth values, display category, palette, point and boundary
// styles, symbol and text scales, text and viewing groups, date handling, scale-minimum overrides
// and hidden cells.
//
// One process-wide object, built on first use. Readers on the render thread (drawing passes,
// conditional procedures, cell cache) read the fields directly and take no lock. Writers are the
// setters, called from the user-interface thread (never from the render thread): a setter compares
// first and, when the value changes, hands the assignment to PostToRenderThread, which makes it
// while the render thread is parked and then has every view drawn afresh. On construction it
// registers itself with the chart data as the source of scale-minimum overrides and hidden cells.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Vantir {

class Palette;

// A colour named by token and resolved lazily in whatever palette is current.
struct PaletteColorCache {
  bool byToken = false;
  std::string token;
  uint32_t colour = 0;               // resolved RGBA
  const Palette* palette = nullptr;  // palette `colour` was resolved for
};

class DisplaySettings {
 public:
  using ScaleOverrides = std::map<std::pair<int32_t, int32_t>, int32_t>;  // (class code, primitive) -> scale minimum

  static DisplaySettings& Instance();

  uint8_t GetCategoryMode() const { return categoryMode; }
  uint8_t GetPaletteId() const { return paletteId; }
  float GetFontScale() const { return fontScale; }

  // False for a group that is not listed.
  bool IsTextGroupOn(int32_t group) const;
  // True with `on` set when the group is listed; false (and `on` untouched) otherwise.
  bool FindViewingGroup(int32_t group, bool& on) const;

  void SetTwoShades(bool value);
  void SetSafetyDepth(double value);
  void SetShallowContour(double value);
  void SetSafetyContour(double value);
  void SetDeepContour(double value);
  void SetCategoryMode(uint8_t value);
  void SetPointSymbolStyle(bool simplified);
  void SetBoundaryStyle(bool symbolized);
  // Ignored when within 1e-6 of the current value or of 0.
  void SetSymbolScale(float value);
  void SetFontScale(float value);
  // These three always post.
  void SetShowImportantText(bool on);  // text group 11
  void SetShowOtherText(bool on);      // text groups 21, 23..29, 31, 50
  void SetShowLightDescriptions(bool on);  // text group 23
  // Always posts; the chart data's open-cell cache is then closed, so that cells open again with
  // the new overrides.
  void SetScaleOverrides(const ScaleOverrides& overrides);
  // Posts only when the set differs.
  void SetHiddenCells(const std::set<std::string>& cells);

  // The symbol renderer's part of a symbol-scale change (take the scale, re-derive its dash lengths,
  // empty its caches), registered by the render subsystem and run inside the posted change while
  // the render thread is parked. Empty: nothing.
  void SetSymbolScaleHook(std::function<void(float)> hook);

  // Fields, read directly by the render thread; written only through the setters.
  bool twoShades = false;
  double safetyDepth = 10.0;
  double shallowContour = 5.0;
  double safetyContour = 10.0;
  double deepContour = 20.0;
  bool shallowPattern = false;
  bool shallowDangers = false;
  uint8_t categoryMode = 2;  // 1 base, 2 standard, 3 all
  uint8_t paletteId = 0;
  bool simplifiedPoints = true;
  bool symbolizedBoundaries = true;
  bool nationalNames = true;
  bool ignoreDates = false;
  int64_t displayDate = -1;  // seconds since 1970 UTC; negative: now
  bool showSoundings = true;
  bool declutterSoundings = true;  // the tile pass thins soundings out (and agrees across tile borders)
  bool declutterText = true;
  float symbolScale = 1.0f;
  float fontScale = 1.0f;
  std::map<int32_t, bool> textGroups;
  std::map<int32_t, bool> viewingGroups;
  bool isolatedDangerNoScaleMin = false;
  float labelMinSizeMm = 15.0f;
  bool labelInViewOnly = false;
  PaletteColorCache background;
  ScaleOverrides scaleOverrides;
  std::set<std::string> hiddenCells;
  float textWrapWidthMm = 50.0f;

  DisplaySettings(const DisplaySettings&) = delete;
  DisplaySettings& operator=(const DisplaySettings&) = delete;

 private:
  DisplaySettings();

  void Post(std::function<void()> action);

  std::mutex hookMutex_;
  std::function<void(float)> symbolScaleHook_;
};

}  // namespace Vantir
