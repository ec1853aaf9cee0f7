// The drawings of the main toolbar's icons: white line art with a few accents on a transparent
// square, made to be read at about 7 mm on the toolbar's dark background.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Vantir {

class Canvas;

struct IconDrawing {
  int32_t id;        // the resource id the toolbar asks for
  const char* file;  // file name in resources/icons
  // Draws the icon on a canvas whose unit square is the icon (0..1 on both axes).
  std::function<void(Canvas&)> draw;
};

const std::vector<IconDrawing>& ToolbarIconDrawings();

}  // namespace Vantir
