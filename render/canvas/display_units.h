// Process-wide display values and small helpers shared by the chart view, the overlay layers and
// the widgets: the display pixel size (how every size in millimetres becomes pixels), atomic flag
// stores, tolerance comparisons, a bounded printf-style formatter and a small direction arrow.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Vantir {

class Canvas;

// Millimetres per screen pixel: 0.2 until the shell derives it from the screen size. Read from any
// thread; written by the shell at start-up and afterwards only while the render thread is paused.
float GetPixelSizeMm();
// A length in millimetres as display pixels at the current pixel size.
float MmToPixels(float mm);
// Sets the pixel size; values that are not finite or not above 0 are refused (false).
bool SetPixelSizeMm(float mm);

// Exchanges the flag with `value` and returns `value`.
bool StoreAtomicBool(std::atomic<bool>& flag, bool value);

// a - eps <= b <= a + eps, both ends inclusive, in double precision.
bool NearlyEqualF(float a, float b, double eps);
bool NearlyEqualD(double a, double b, double eps);

// printf-style formatting into `buffer` of `size` bytes, always terminated (nothing written past
// `size`). Returns the characters written, or -1 when the text did not fit or the format failed.
int32_t FormatV(char* buffer, size_t size, const char* format, va_list args);

// Directions of DrawDirectionArrow.
enum class ArrowDirection : int32_t { kUp = 1, kRight = 2, kLeft = 3, kDown = 4 };

// A small filled triangle of size `size` at (x, y): white up and down, green right, red left.
// Other directions draw nothing.
void DrawDirectionArrow(Canvas* canvas, float x, float y, float size, int32_t direction);

}  // namespace Vantir
