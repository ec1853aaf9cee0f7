// Pixel reading of the host fixture.
#include "tests/ui/host_fixture.h"

#include <cairo.h>

#include <cstring>

namespace Vantir::UiTest {

// Flushes pending drawing, then reads the 32-bit pixel's bytes, blue first in little-endian
// memory, into a Color; a point outside the surface gives a default Color.
Color HostTest::SurfacePixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return {};
  const uint8_t* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  return Color{p[2], p[1], p[0], p[3]};
}

}  // namespace Vantir::UiTest
