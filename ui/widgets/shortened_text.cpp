// Drawing one line of text shortened with an ellipsis (see shortened_text.h).
#include "ui/widgets/shortened_text.h"

namespace Vantir {

void DrawShortenedText(Canvas* canvas, std::string_view text, const RectF& r, Canvas::TextAlign align) {
  if (r.Width() <= 0) return;
  // The boxed single-line layout ends a line that does not fit with its own "…".
  canvas->DrawAlignedText(text, r,
                          {.align = align, .vAlign = Canvas::TextVAlign::kCentre, .boxed = true, .singleLine = true});
}

}  // namespace Vantir
