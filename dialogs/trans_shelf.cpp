// The translucent shelf.
#include "dialogs/trans_shelf.h"

#include "render/canvas/canvas.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

TransShelf::TransShelf() { Init(); }

TransShelf::TransShelf(int32_t id) : uiShelf(id) { Init(); }

void TransShelf::Init() {
  onDrawBelow = [this](uiList* list, Canvas* canvas) {
    const RectF r = list->Frame();
    if (!backgroundVisible_ || r.Width() <= 0 || r.Height() <= 0) return;
    canvas->SetFillColor(ChromeColor::shelfBack);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  };
  // Clicks between or below the blocks stop here.
  onClick = [](uiView*, float, float) {};
}

}  // namespace Vantir::UI
