// The form title bar: its anchors, drawing and the close and back buttons.
#include "ui/widgets/form_title.h"

#include <utility>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/ui_glyphs.h"
#include "ui/core/ui_pack.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Lays out and paints a title strip and builds the button views at its two ends. The constructor
// ties the bar to the left, right and top of its surroundings and gives it a height in
// millimetres. CreateButtons works only once the bar is in a pack, because it clears the old
// buttons through that pack, and it anchors the new ones to the bar. The button handlers look up
// OnClose and OnBack when a click arrives, so these can be assigned after the buttons exist.
constexpr float kBackButtonWidthMm = 8;
constexpr float kLeftTextInsetMm = 2;

bool ShowsPointer(const uiView* v) {
  const int32_t s = v->GetPointerState();
  return s == uiWindow::kHover || s == uiWindow::kPressed;
}

// Paints nothing while the pointer is elsewhere, so the bar shows through the button. Callers run
// it before drawing their glyph, which would otherwise be covered.
void FillWhenPointed(const uiView* v, Canvas* canvas, Color colour) {
  if (!ShowsPointer(v)) return;
  canvas->SetFillColor(colour);
  canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
}

}  // namespace

FormTitle::FormTitle() : FormTitle(kDefaultHeightMm) {}

FormTitle::FormTitle(float barHeightMm) : uiGroup(kFormTitleId), BarHeight(barHeightMm) {
  layoutMode = kAnchors;
  SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  // BarHeight is read once for this anchor. A later write to it reaches only the close button's
  // width, at the next CreateButtons.
  SetYSize(SizeAnchor(LayoutLength::Mm(BarHeight)));
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<FormTitle*>(v)->DrawBar(canvas); };
}

FormTitle::~FormTitle() = default;

void FormTitle::DrawBar(Canvas* canvas) const {
  RectF r = Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetFillColor(ChromeColor::titleBar);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetFont("Consolas", r.Height() * TextScale);
  canvas->SetTextColor(UiPalette::white);
  Canvas::LabelStyle style{.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre};
  if (Alignment == 0) {
    // At 0.25 mm per pixel the inset is 2 / 0.25 = 8 pixels.
    r.left += kLeftTextInsetMm / GetPixelSizeMm();
    style.align = Canvas::TextAlign::kLeading;
  }
  canvas->DrawAlignedText(Text, r, style);
}

uiView* FormTitle::MakeButton(int32_t id, float widthMm, bool atRight) {
  auto* b = new uiView(id);
  const float edge = atRight ? 1.0f : 0.0f;
  // The same fraction picks the point on the button and on the bar: 1 puts right edge on right
  // edge, 0 left on left.
  b->SetXAnchor1(PointAnchor(edge, LayoutRef(this, edge)));
  b->SetXSize(SizeAnchor(LayoutLength::Mm(widthMm)));
  b->SetYAnchor1(PointAnchor(0, LayoutRef(this, 0)));
  b->SetYAnchor2(PointAnchor(1, LayoutRef(this, 1)));
  b->onDoubleClick = [](uiView*, float, float) {};
  return b;
}

void FormTitle::CreateButtons() {
  uiPack* pack = GetPack();
  if (!pack) return;
  // The ids are fixed, so the old buttons must go before new ones are added. Removing both
  // whatever the flags say also takes away a button whose flag was cleared.
  pack->RemoveView(kFormTitleCloseId, true);
  pack->RemoveView(kFormTitleBackId, true);
  if (ShowClose) {
    // The bar's height is passed as the width, which makes the button square: 8 by 8 mm at the
    // default height.
    uiView* close = MakeButton(kFormTitleCloseId, BarHeight, true);
    close->onDraw = [](uiView* v, Canvas* canvas) {
      FillWhenPointed(v, canvas, ChromeColor::closeHover);
      DrawCrossGlyph(canvas, v->Frame());
    };
    close->onClick = [this](uiView*, float, float) {
      // The owner may close the form (and delete this bar) from inside the callback.
      if (auto run = OnClose) run();
    };
    AddChild(close);
  }
  if (ShowBack) {
    uiView* back = MakeButton(kFormTitleBackId, kBackButtonWidthMm, false);
    back->onDraw = [](uiView* v, Canvas* canvas) {
      FillWhenPointed(v, canvas, ChromeColor::backHover);
      const PointF c = v->Frame().Center();
      DrawBackChevron(canvas, c.x, c.y);
    };
    back->onClick = [this](uiView*, float, float) {
      // Running a local copy keeps the callable alive if the call deletes this bar, and OnBack
      // with it.
      if (auto run = OnBack) run();
    };
    AddChild(back);
  }
}

FormTitle* AddClosableTitle(uiPack& pack, std::string text, std::function<void()> onClose) {
  auto* title = new FormTitle;
  title->Text = std::move(text);
  title->ShowClose = true;
  pack.AddView(title);
  // Must follow AddView: without a pack CreateButtons returns and the bar has no close button.
  title->CreateButtons();
  title->OnClose = std::move(onClose);
  return title;
}

}  // namespace Vantir::UI
