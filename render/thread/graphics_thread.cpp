// Per-thread graphics resources: the thread's Pango font map.
#include "render/thread/graphics_thread.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <mutex>

#include "platform/leak_check.h"

namespace Vantir {

void InitGraphicsProcess() {
  static std::once_flag once;
  std::call_once(once, [] {
    Platform::LeakCheckPause pause;
    FcInit();
  });
}

ComThreadResources& ComThreadResources::Get() {
  InitGraphicsProcess();
  thread_local ComThreadResources resources;
  return resources;
}

PangoFontMap* ComThreadResources::FontMap() {
  if (!fontMap_) {
    fontMap_ = pango_cairo_font_map_new();
    // 96 dots per inch: one unit is one pixel (sizes are absolute pixel sizes anyway).
    if (fontMap_) pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 96.0);
  }
  return fontMap_;
}

ComThreadResources::~ComThreadResources() {
  if (fontMap_) g_object_unref(fontMap_);
}

}  // namespace Vantir
