// A small presentation library and image helpers for the painter's pixel tests: named symbols,
// line styles and patterns whose pixels are easy to predict at symbol scale 1 and 0.2 mm per pixel
// (one symbol unit is 0.05 pixels, 20 units a pixel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir::TestSupport {

// Palette 0 colours of the painter library's tokens.
inline constexpr Color kPainterBlack{0, 0, 0, 255};        // CHBLK
inline constexpr Color kPainterRed{255, 0, 0, 255};        // CHRED
inline constexpr Color kPainterGreen{0, 255, 0, 255};      // CHGRN
inline constexpr Color kPainterBlue{0, 0, 255, 255};       // OUTLW
inline constexpr Color kPainterYellow{255, 255, 0, 255};   // CHYLW

// The colour of `token` in the symbol renderer's current palette; no colour without a palette.
Color TokenColour(const char* token);

// A pixel the painter inked: more than half covered.
inline bool Inked(Color c) { return c.a > 128; }

// Tokens CHBLK, CHRED, CHGRN, OUTLW, CHYLW; palette 0 (above) and palette 1 (all grey).
// Symbols:
//   "SQUARE"  red filled square 200 x 200 units, pivot at its centre (10 x 10 px)
//   "BAR"     red filled bar from the pivot 400 units right, 40 high (20 x 2 px)
//   "HLINE"   black pen 5 (1 mm = 5 px) from the pivot 200 units right; its cap set per test
//   "CORNER"  black pen 5, a right angle (0,0)-(400,0)-(400,400), miter join
//   "ELLIPSE" green filled ellipse 400 x 100 units centred 400 units right of the pivot
//   "LONLY"   a path beginning with L (draws nothing)
//   "LOOP"    a red square that calls itself; "SELFA" calls "SELFB", which calls "SELFA"
//   "SKIPPER" a call of "NOSUCH" followed by the red square
//   "OUTLINE" a pen-only square, "FILLED" a brush-only square (black and green)
//   "TINYARC" an arc of radius 2 units (below half a pixel)
// Line styles:
//   "DASHSYM" period: a black pen dash 0..400 at the line's height, then a red filled triangle over
//             500..700 (pivot (0, 0)); 40 px long at scale 1
// Patterns:
//   "DOTS"    a green 100 x 100 square, linear, spacing 100 units
//   "STAGGER" the same, staggered
void BuildPainterLibrary(PresentationLibrary& library);

// Replaces the process-wide presentation library (nullptr removes it). The process-wide painter
// first lets go of its palette, which belongs to the library that goes.
void ReplaceProcessLibrary(std::unique_ptr<PresentationLibrary> library);

// The process-wide painter drawing with a test's own library (palette 0) while this lives. At the
// end it lets go of that library and takes the process-wide one again at its next SyncSettings, as
// the tests after it expect.
class SharedPainterOnLibrary {
 public:
  explicit SharedPainterOnLibrary(const PresentationLibrary& library);
  ~SharedPainterOnLibrary();
  SharedPainterOnLibrary(const SharedPainterOnLibrary&) = delete;
  SharedPainterOnLibrary& operator=(const SharedPainterOnLibrary&) = delete;
};

// An image of w x h pixels and a canvas drawing into it (pass begun).
struct PixelTarget {
  Image image;
  Canvas canvas;
  PixelTarget(int32_t w, int32_t h);
  // Ends the pass and reads a pixel (red, green, blue, alpha; premultiplied).
  Color At(int32_t x, int32_t y);
  // Ends the pass (once), so that the pixels can be read.
  void Finish();
  bool finished = false;
};

// Largest difference of any channel between the w x h region of `a` at (ax, ay) and that of `b`
// at (bx, by); -1 when an image has no pixels.
int32_t MaxPixelDifference(Image& a, int32_t ax, int32_t ay, Image& b, int32_t bx, int32_t by, int32_t w, int32_t h);

}  // namespace Vantir::TestSupport

namespace Vantir::TestSupport {
// Writes the image as a PNG (for looking at a test's picture); false when it cannot be written.
bool SaveImagePng(Image& image, const std::string& path);
}  // namespace Vantir::TestSupport
