// Text sizes shared by the forms and panels: the smallest size any of their texts is drawn at, and
// the size at which a text fits the width it has without being cut.
//
// UI thread only (the canvas is the one being drawn on).
#pragma once

#include <string>
#include <string_view>

namespace Vantir {

class Canvas;

// The least a form's or panel's text is drawn at, in millimetres: error lines, hints, and a text
// shrunk to fit its box. Below it Chinese text is no longer readable on the screen.
inline constexpr float kSmallestTextMm = 3.2f;

// The pixel size, at most `size` and at least `smallest`, at which `text` in `family` measures no
// wider than `width` pixels; `size` when the text fits as it is. The canvas keeps that font set.
float FittingTextSize(Canvas* canvas, const std::string& family, std::string_view text, float width, float size,
                      float smallest);

}  // namespace Vantir
