// Writes what a root window paints to a PNG file, for pictures looked at by eye (the widget
// gallery). Tests probe pixels; these files are only to look at.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

#include "render/canvas/canvas.h"
#include "ui/core/ui_window.h"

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

// The dark blue the pictures of forms and panels are painted on.
inline constexpr Color kPictureBackground{40, 70, 110, 255};

// Where a picture named `name` goes: pictures/<name>.png under the working folder.
inline std::string PicturePath(const std::string& name) { return "pictures/" + name + ".png"; }

// Paints the window into PicturePath(name), making the folder when missing; false when the file
// cannot be written.
inline bool WritePicture(uiWindow& window, const std::string& name, int width = 800, int height = 600,
                         Color background = kPictureBackground) {
  std::error_code ignored;
  std::filesystem::create_directories("pictures", ignored);
  return WriteWindowPng(window, width, height, background, PicturePath(name));
}

}  // namespace Vantir::UiTest
