// The standard toast.
#include "ui/widgets/standard_toast.h"

#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {
// Fills in a toast's look and anchors and hands it to a window for display; the view overload
// finds the window and forwards to the window overload, which does the null check.
constexpr float kFontMm = 5.0f;
constexpr float kBottomGapMm = 8.0f;
}  // namespace

uiToastSpec StandardToastSpec(const std::string& text) {
  uiToastSpec spec;
  spec.text = text;
  spec.fontSize = kFontMm;
  spec.textColor = ChromeColor::toastText;
  spec.backColor = ChromeColor::toastBack;
  spec.xAnchor = PointAnchor(0.5f, LayoutRef(0, 0.5f));
  // The toast's bottom edge is tied to the bottom of the window; the offset is negative because y
  // grows downwards.
  spec.yAnchor = PointAnchor(1.0f, LayoutRef(0, 1.0f), LayoutLength::Mm(-kBottomGapMm));
  return spec;
}

void ShowStandardToast(uiWindow* window, const std::string& text) {
  if (window) window->ShowToast(StandardToastSpec(text), kStandardToastMs);
}

void ShowStandardToast(uiView* view, const std::string& text) {
  if (view) ShowStandardToast(view->GetWindow(), text);
}

}  // namespace Vantir
