// UI::FormTitle: the title bar at the top of every form and side panel: a dark translucent strip
// across the whole width of its pack's root with a centred or left-aligned title and, on request,
// a close button at its right end and a back button at its left end. The bar is always view 16 of
// its pack and its buttons views 12 (close) and 11 (back), so a form anchors its other views to
// view 16 and keeps those three ids free. The pack owns the bar and its buttons; neither button
// closes anything by itself, the owner's OnClose / OnBack decides.
//
// Calling order: construct, set Text and the flags, add to the form's pack, CreateButtons, assign
// OnClose / OnBack; after a flag changes, CreateButtons again. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/core/ui_view.h"

namespace Vantir::UI {

inline constexpr int32_t kFormTitleId = 16;
inline constexpr int32_t kFormTitleCloseId = 12;
inline constexpr int32_t kFormTitleBackId = 11;

class FormTitle : public uiGroup {
 public:
  static constexpr float kDefaultHeightMm = 8;

  // A bar kDefaultHeightMm high, or `barHeightMm` high.
  FormTitle();
  explicit FormTitle(float barHeightMm);
  ~FormTitle() override;

  std::function<void()> OnBack;
  std::function<void()> OnClose;
  bool ShowBack = false;
  bool ShowClose = false;
  std::string Text;        // UTF-8
  int32_t Alignment = 1;   // 1 centred; 0 left-aligned 2 mm inside the left edge
  float TextScale = 0.45f;  // font pixel size as a fraction of the bar's height
  float BarHeight = kDefaultHeightMm;  // millimetres

  // Removes any buttons and creates those the flags ask for (close first, then back). Nothing
  // while the bar is in no pack.
  void CreateButtons();
  void SetTextScale(float scale) { TextScale = scale; }

 private:
  void DrawBar(Canvas* canvas) const;
  uiView* MakeButton(int32_t id, float widthMm, bool atRight);
};

// Adds to `pack` the bar most forms and panels open with: `text` and a close button that runs
// `onClose`. The pack owns the bar; the returned pointer lives as long as the pack.
FormTitle* AddClosableTitle(uiPack& pack, std::string text, std::function<void()> onClose);

}  // namespace Vantir::UI
