// The progress label's draw handler: the bar, then the label's own drawing over it.
#include "ui/widgets/progress_text_view.h"

#include <algorithm>

#include "render/canvas/canvas.h"

namespace Vantir {
namespace {

constexpr Color kBarColour{0, 128, 0, 255};

}  // namespace

uiExTextView::uiExTextView(int32_t id) : UI::TextView(id) {
  onDraw = [label = onDraw](uiView* v, Canvas* canvas) {
    auto* self = static_cast<uiExTextView*>(v);
    self->percent = std::clamp(self->percent, 0, 100);
    if (self->percent != 0) {
      RectF bar = self->Frame();
      bar.right = bar.left + self->percent * bar.Width() / 100;
      canvas->SetFillColor(kBarColour);
      canvas->DrawRect(bar, Canvas::DrawMode::kFill);
    }
    if (label) label(v, canvas);
  };
}

uiExTextView::~uiExTextView() = default;

}  // namespace Vantir
