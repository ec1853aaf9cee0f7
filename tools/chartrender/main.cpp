// Headless chart renderer: draws one frame of the chart in a data folder (with "cells.cat") and
// writes it as a PNG file.
//
//   chartrender <data folder> <out.png> [--centre lon,lat] [--scale N] [--size WxH]
//               [--rotation degrees] [--palette day|dusk|night] [--tile pixels]
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "chartdata/cell_catalog.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/csp_table.h"
#include "presentation/presentation_library.h"
#include "presentation/style_record.h"
#include "render/thread/graphics_thread.h"
#include "render/frame/headless_frame.h"
#include "render/canvas/image.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"

namespace {

using Vantir::HeadlessFrameRequest;

// Returns the exit status for a bad command line, 2, while main returns 1 when loading, drawing or
// writing fails.
int Usage() {
  std::fprintf(stderr,
               "usage: chartrender <data folder> <out.png> [--centre lon,lat] [--scale N] [--size WxH]\n"
               "                   [--rotation degrees] [--palette day|dusk|night] [--tile pixels]\n");
  return 2;
}

// Each format ends in %c to catch trailing text: "800x600" fills two values and passes, "800x600x"
// fills three and is refused. Fields read before a failure stay changed in the request, so the
// caller must drop it.
bool ParseOption(const std::string& name, const char* value, HeadlessFrameRequest* r) {
  char tail = 0;
  if (name == "--centre") return std::sscanf(value, "%lf,%lf%c", &r->longitude, &r->latitude, &tail) == 2;
  if (name == "--scale") return std::sscanf(value, "%lf%c", &r->scaleDenominator, &tail) == 1;
  if (name == "--size") return std::sscanf(value, "%dx%d%c", &r->width, &r->height, &tail) == 2;
  if (name == "--tile") return std::sscanf(value, "%d%c", &r->tileSize, &tail) == 1;
  if (name == "--rotation") {
    double degrees;
    // The negated range test also refuses NaN, which %lf accepts and which compares false with
    // everything. The range keeps the product below within int32_t.
    if (std::sscanf(value, "%lf%c", &degrees, &tail) != 1 || !(degrees >= -360 && degrees <= 360)) return false;
    // Hundredths of a degree, rounded to the nearest: the cast cuts towards zero, so half is added
    // away from zero first. -1.236 gives -123.6 - 0.5 = -124.1 and then -124.
    r->rotation = static_cast<int32_t>(degrees * 100 + (degrees < 0 ? -0.5 : 0.5));
    return true;
  }
  if (name == "--palette") {
    const char* names[] = {"day", "dusk", "night"};
    for (uint8_t i = 0; i < 3; ++i) {
      if (std::strcmp(value, names[i]) == 0) {
        r->palette = i;
        return true;
      }
    }
  }
  // Unknown option names and unknown palette names both end here.
  return false;
}

// The chart engine objects a frame needs: library, object catalogue, procedures, chart data.
bool StartChartEngine(const std::string& folder) {
  Vantir::InitGraphicsProcess();
  auto library = std::make_unique<Vantir::PresentationLibrary>();
  if (!Vantir::LoadEmbeddedPresentationLibrary(*library)) {
    std::fprintf(stderr, "chartrender: cannot load the presentation library\n");
    return false;
  }
  Vantir::SetProcessPresentationLibrary(std::move(library));
  if (!Vantir::LoadObjectCatalogue()) {
    std::fprintf(stderr, "chartrender: cannot load the object catalogue\n");
    return false;
  }
  Vantir::InitCspSymbolTable();
  Vantir::InstallCellStyleTableBuilder();
  Vantir::SmallBlockPool::Start();
  Vantir::CellCatalog& catalog = Vantir::CellCatalog::Instance();
  catalog.SetDataFolder(folder.back() == '/' ? folder : folder + "/");
  if (!catalog.Load()) {
    std::fprintf(stderr, "chartrender: cannot read %scells.cat\n", catalog.DataFolder().c_str());
    return false;
  }
  return true;
}

// The tile cache and the cells go before the block pool, and the presentation library goes last,
// the reverse of their start.
void StopChartEngine() {
  Vantir::TileCache::Instance().Clear();
  Vantir::CellCatalog::Instance().Reset();
  Vantir::SmallBlockPool::Shutdown();
  Vantir::SetProcessPresentationLibrary(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Options come in pairs of name and value after the two paths, so an odd remainder means a value
  // is missing.
  if (argc < 3 || (argc - 3) % 2 != 0) return Usage();
  HeadlessFrameRequest request;
  for (int i = 3; i < argc; i += 2) {
    if (!ParseOption(argv[i], argv[i + 1], &request)) {
      std::fprintf(stderr, "chartrender: bad option %s %s\n", argv[i], argv[i + 1]);
      return Usage();
    }
  }
  if (!StartChartEngine(argv[1])) return 1;
  Vantir::Image picture;
  std::string error;
  // Failures from here on are kept in `status` instead of returned at once, so that the engine is
  // stopped after them too.
  int status = 0;
  if (!Vantir::RenderHeadlessFrame(request, &picture, &error)) {
    std::fprintf(stderr, "chartrender: %s\n", error.c_str());
    status = 1;
  } else if (cairo_surface_write_to_png(picture.Pixels(), argv[2]) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "chartrender: cannot write %s\n", argv[2]);
    status = 1;
  }
  StopChartEngine();
  return status;
}
