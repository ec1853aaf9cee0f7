// Display pixel size and the small shared helpers.
#include "render/canvas/display_units.h"

#include <cmath>
#include <cstdio>

#include "render/canvas/canvas.h"

namespace Vantir {
namespace {

// The value is built on the first call, so a static initialiser in another file that asks early
// still reads 0.2.
std::atomic<float>& PixelSize() {
  static std::atomic<float> mm{0.2f};
  return mm;
}

// Arrow colours of the interface palette.
constexpr Color kArrowWhite{255, 255, 255, 255};
constexpr Color kArrowGreen{0, 200, 83, 255};
constexpr Color kArrowRed{229, 57, 53, 255};

}  // namespace

float GetPixelSizeMm() { return PixelSize().load(); }

// At 0.2 mm per pixel, 10 mm gives 50 pixels. The divisor is never 0, because SetPixelSizeMm
// refuses it.
float MmToPixels(float mm) { return mm / GetPixelSizeMm(); }

bool SetPixelSizeMm(float mm) {
  // NaN compares false with 0, so the sign test alone would let it through.
  if (!std::isfinite(mm) || mm <= 0.0f) return false;
  PixelSize().store(mm);
  return true;
}

bool StoreAtomicBool(std::atomic<bool>& flag, bool value) {
  flag.exchange(value);
  return value;
}

bool NearlyEqualF(float a, float b, double eps) { return NearlyEqualD(a, b, eps); }

// False when a, b or eps is NaN, and for a negative eps even when a equals b.
bool NearlyEqualD(double a, double b, double eps) { return a - eps <= b && b <= a + eps; }

int32_t FormatV(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0 || format == nullptr) return -1;
  int n = std::vsnprintf(buffer, size, format, args);
  // n is the length the whole text needs without its terminator, so n == size is already too long:
  // "abcd" in 4 bytes leaves "abc" and returns -1.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buffer[size - 1] = '\0';
    return -1;
  }
  return n;
}

void DrawDirectionArrow(Canvas* canvas, float x, float y, float size, int32_t direction) {
  if (canvas == nullptr) return;
  // For size 10 these are 2, 4 and 5: kRight has its base on x from y + 3 to y + 7 and its tip at
  // (x + 4, y + 5).
  const float a = 0.2f * size, b = 0.4f * size, half = 0.5f * size;
  PointF p[3];
  Color colour;
  switch (static_cast<ArrowDirection>(direction)) {
    case ArrowDirection::kUp:
      p[0] = {x - a, y + b}, p[1] = {x, y}, p[2] = {x + a, y + b};
      colour = kArrowWhite;
      break;
    case ArrowDirection::kRight:
      p[0] = {x, y + half - a}, p[1] = {x + b, y + half}, p[2] = {x, y + half + a};
      colour = kArrowGreen;
      break;
    case ArrowDirection::kLeft:
      p[0] = {x, y + half - a}, p[1] = {x - b, y + half}, p[2] = {x, y + half + a};
      colour = kArrowRed;
      break;
    case ArrowDirection::kDown:
      p[0] = {x - a, y}, p[1] = {x, y + 0.3f * size}, p[2] = {x + a, y};
      colour = kArrowWhite;
      break;
    default:
      // Leaves before the canvas is touched, so its stroke and fill settings stay as they were.
      return;
  }
  canvas->SetStrokeWidth(1.0f);
  canvas->SetStrokeColor(colour);
  canvas->SetFillColor(colour);
  canvas->MoveTo(p[0].x, p[0].y);
  canvas->LineTo(p[1].x, p[1].y);
  canvas->LineTo(p[2].x, p[2].y);
  canvas->ClosePath();
  canvas->EndPath(Canvas::DrawMode::kFill);
}

}  // namespace Vantir
