// Shrinking a text to the width it has.
#include "ui/forms/text_sizes.h"

#include <algorithm>

#include "render/canvas/canvas.h"

namespace Vantir {

float FittingTextSize(Canvas* canvas, const std::string& family, std::string_view text, float width, float size,
                      float smallest) {
  canvas->SetFont(family, size);
  const float measured = canvas->MeasureText(0, 0, text).Width();
  if (measured <= width || measured <= 0) return size;
  // A text's width grows in proportion to its size; the hundredth spare keeps rounding from
  // tipping the shrunk text over the edge again.
  const float fitted = std::max(smallest, size * width / measured * 0.99f);
  if (fitted < size) canvas->SetFont(family, fitted);
  return std::min(fitted, size);
}

}  // namespace Vantir
