// Renders every toolbar icon to "<folder>/<file>" as a 64 x 64 PNG with transparency.
#include <cairo.h>

#include <cstdio>
#include <string>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "tools/toolbaricons/icon_drawings.h"

namespace {

// Draws each listed icon on a bitmap of its own and saves it in the folder given as the only
// argument, which must already exist, stopping at the first failure.
constexpr int kSize = 64;

bool Render(const Vantir::IconDrawing& icon, const std::string& path) {
  Vantir::Image image;
  if (!image.Create(kSize, kSize, Vantir::Image::kBgraPremultiplied)) return false;
  Vantir::Canvas canvas;
  if (!canvas.BindImage(&image)) return false;
  canvas.BeginDraw();
  canvas.Clear(Vantir::Color{0, 0, 0, 0});
  // Maps the icons' unit square to the bitmap: 0.5 becomes pixel 32.
  canvas.Scale(kSize, kSize);
  icon.draw(canvas);
  canvas.EndDraw();
  canvas.Reset();
  cairo_surface_flush(image.Pixels());
  return cairo_surface_write_to_png(image.Pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: toolbar_icons <output folder>\n");
    return 2;
  }
  for (const Vantir::IconDrawing& icon : Vantir::ToolbarIconDrawings()) {
    const std::string path = std::string(argv[1]) + "/" + icon.file;
    // Exit code 1 means a failed icon, 2 wrong usage; files written earlier stay.
    if (!Render(icon, path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    // Printed only after a successful write, for example "PNG #135 icons/delete.png".
    std::printf("PNG #%d icons/%s\n", icon.id, icon.file);
  }
  return 0;
}
