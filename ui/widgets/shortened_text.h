// One line of text in a row or cell, as the toolkit's labels show it when the room is short: a text
// too wide for its rectangle keeps its beginning and ends in "…" at the last whole character that
// fits, so that a cut text is seen to be cut.
#pragma once

#include <string_view>

#include "foundation/value_types.h"
#include "render/canvas/canvas.h"

namespace Vantir {

// `text` on one line in `r`, vertically centred and placed by `align`, shortened with "…" when it
// is wider than `r`. Nothing is drawn in a rectangle without width.
void DrawShortenedText(Canvas* canvas, std::string_view text, const RectF& r,
                       Canvas::TextAlign align = Canvas::TextAlign::kLeading);

}  // namespace Vantir
