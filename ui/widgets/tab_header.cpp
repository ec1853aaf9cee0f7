// The tab header's build (bar and tab views with their anchors), drawing and clicks.
#include "ui/widgets/tab_header.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// Builds one bar view and one click area per title, and draws them all from the header's own
// titles and selection. The children hold no state: their handlers capture the header and, for
// tabs, an index. A click changes the selection, asks for a repaint and then tells the owner.
constexpr float kBarHeightMm = 1.5f;
constexpr float kBarLineGapMm = 1.0f;  // the bar's line leaves its bottom 1 mm to the selection
constexpr Color kTitleColour{255, 255, 255, 232};
constexpr float kTitleScale = 0.6f;

}  // namespace

uiTabHeader::uiTabHeader(int32_t id) : uiGroup(id) { layoutMode = kAnchors; }

uiTabHeader::~uiTabHeader() = default;

void uiTabHeader::SetCurrentTitle(const std::string& text) {
  // The selection is a public field that code may set to anything, so it is checked before it is
  // used as an index.
  if (selected >= 0 && selected < static_cast<int32_t>(titles_.size())) titles_[selected] = text;
}

bool uiTabHeader::Build() {
  const int32_t n = static_cast<int32_t>(titles_.size());
  auto* bar = new uiView;
  bar->SetXAnchor1(PointAnchor(0, LayoutRef(this, 0)));
  bar->SetXAnchor2(PointAnchor(1, LayoutRef(this, 1)));
  bar->SetYAnchor1(PointAnchor(1, LayoutRef(this, 1)));
  bar->SetYSize(SizeAnchor(LayoutLength::Mm(kBarHeightMm)));
  bar->onDraw = [this](uiView* v, Canvas* canvas) { DrawBar(v, canvas); };
  // The bar is added first because the tabs take their horizontal edges and their bottom from it.
  if (!AddChild(bar)) {
    delete bar;
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* tab = new uiView;
    // Anchors are fractions of the bar's width: with four titles, tab 1 runs from 0.25 to 0.5. The
    // loop body does not run without titles, so n is not zero here.
    const float w = 1.0f / n;
    tab->SetXAnchor1(PointAnchor(0, LayoutRef(bar, i * w)));
    tab->SetXAnchor2(PointAnchor(1, LayoutRef(bar, (i + 1) * w)));
    tab->SetYAnchor1(PointAnchor(0, LayoutRef(this, 0)));
    tab->SetYAnchor2(PointAnchor(1, LayoutRef(bar, 0)));
    tab->onDraw = [this, i](uiView* v, Canvas* canvas) { DrawTab(v, i, canvas); };
    tab->onClick = [this, i](uiView* v, float, float) {
      // Set before the callback, so a handler that reads the selection sees the new tab.
      selected = i;
      if (uiWindow* w = v->GetWindow()) w->Invalidate();
      if (tabChanged) tabChanged(i);
    };
    if (!AddChild(tab)) {
      // Only the rejected view is deleted; the bar and the tabs added before it stay in the
      // header.
      delete tab;
      return false;
    }
  }
  return true;
}

void uiTabHeader::DrawBar(const uiView* bar, Canvas* canvas) const {
  const RectF r = bar->Frame();
  canvas->SetFillColor(accentColor);
  // The line across all tabs is 1.5 - 1.0 = 0.5 mm thick, while the selected tab's part below
  // fills the full 1.5 mm and so stands out.
  canvas->DrawRect(RectF{r.left, r.top, r.right, r.bottom - kBarLineGapMm / GetPixelSizeMm()},
                   Canvas::DrawMode::kFill);
  const int32_t n = static_cast<int32_t>(titles_.size());
  if (n == 0) return;
  const float w = r.Width() / n;
  const float left = r.left + selected * w;
  canvas->DrawRect(RectF{left, r.top, left + w, r.bottom}, Canvas::DrawMode::kFill);
}

void uiTabHeader::DrawTab(const uiView* tab, int32_t index, Canvas* canvas) const {
  if (index >= static_cast<int32_t>(titles_.size())) return;
  const RectF r = tab->Frame();
  canvas->SetFont("Consolas", kTitleScale * r.Height());
  canvas->SetTextColor(kTitleColour);
  canvas->DrawAlignedText(titles_[index], r,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

}  // namespace Vantir
