// The small glyphs of the window chrome and the form title bars: close cross, back and forward
// chevrons, window close, minimise and maximise. Lengths are millimetres at the display pixel
// size (GetPixelSizeMm); strokes are 0.38 mm wide with flat caps. Each leaves the canvas's
// drawing state as it found it. User-interface thread only.
#pragma once

#include "foundation/value_types.h"

namespace Vantir {

class Canvas;

// A diagonal cross centred in `rect` in UiPalette::white: arm a = width / 5, half size
// (min(width, height) - 2a) / 2; nothing when 2a exceeds the width or the height.
void DrawCrossGlyph(Canvas* canvas, const RectF& rect);
// A left-pointing chevron at (x, y) in UiPalette::white, 1.2 mm wide and 2.64 mm high.
void DrawBackChevron(Canvas* canvas, float x, float y);
// The mirror image of the back chevron, in `color`.
void DrawForwardChevron(Canvas* canvas, Color color, float x, float y);
// Two diagonals of a 2.4 mm square centred at (x, y).
void DrawCloseGlyph(Canvas* canvas, Color color, float x, float y);
// A 2.4 mm horizontal stroke centred at (x, y).
void DrawMinimizeGlyph(Canvas* canvas, Color color, float x, float y);
// The rectangle shrunk by 1.2 mm on each side, stroked; with `fullScreen` also a 0.6 mm band
// filled along its top (the look of a window that fills the screen).
void DrawMaximizeGlyph(Canvas* canvas, const RectF& rect, Color color, bool fullScreen);

}  // namespace Vantir
