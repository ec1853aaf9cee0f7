// Writes what a root window paints to a PNG file, for pictures looked at by eye (the widget
// gallery). Tests probe pixels; these files are only to look at.
#pragma once

#include <cairo.h>

#include <string>

#include "render/canvas.h"
#include "ui/ui_window.h"

namespace Vantir::UiTest {

inline bool WriteWindowPng(uiWindow& window, int width, int height, Color background, const std::string& path) {
  static int windowTag;
  Canvas canvas;
  if (!canvas.BindWindow(&windowTag, width, height)) return false;
  canvas.BeginDraw();
  canvas.Clear(background);
  window.Paint(&canvas);
  canvas.EndDraw();
  cairo_surface_t* picture = canvas.WindowSurface();
  return picture && cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace Vantir::UiTest
