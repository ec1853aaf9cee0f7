// demochart_png: draws the demo harbour as the chart view would (raster tiles, then the per-frame
// pass) at the three scales of its cells and in the day, dusk and night palettes, and writes one
// PNG per picture into the given folder. For looking at the portrayal by eye.
// Usage: demochart_png <output folder> [tile size]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "presentation/display_settings.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "tools/fixtures/chart_pass_runner.h"
#include "tools/fixtures/demo_chart.h"

int main(int argc, char** argv) {
  using namespace Vantir;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [tile size]\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  const int32_t tile = argc > 2 ? std::atoi(argv[2]) : 256;
  if (!TestSupport::EnsureChartEngine()) {
    std::fprintf(stderr, "cannot load the presentation library or the object catalogue\n");
    return 1;
  }
  SetPixelSizeMm(0.25f);
  DisplaySettings& settings = DisplaySettings::Instance();
  settings.categoryMode = 3;  // all: soundings, contours and data quality too
  for (int32_t group : {11, 21, 23, 24, 25, 26, 27, 28, 29, 31, 50}) settings.textGroups[group] = true;
  TestSupport::ChartPassRunner runner;
  if (!runner.OpenCatalogCells(TestSupport::DemoChartFolder(),
                        {"world", TestSupport::kDemoOverviewCell, TestSupport::kDemoApproachCell,
                         TestSupport::kDemoHarbourCell})) {
    std::fprintf(stderr, "cannot open the demo cells in %s\n", TestSupport::DemoChartFolder().c_str());
    return 1;
  }
  struct View {
    const char* name;
    double east, north, scale;
  } views[] = {{"overview", 0, 0, 200000}, {"approach", 2500, 0, 50000}, {"harbour", 1100, 0, 10000}, {"south", 1500, -2300, 20000}};
  const char* palettes[] = {"day", "dusk", "night"};
  for (const View& v : views) {
    for (uint8_t p = 0; p < 3; ++p) {
      runner.SetPalette(p);
      runner.SetView(TestSupport::DemoHarbourPoint(v.east, v.north), v.scale, 1024, 768);
      Image picture;
      const std::string path = folder + "demo_" + v.name + "_" + palettes[p] + ".png";
      if (!runner.DrawPicture(picture, tile) || !TestSupport::SavePng(picture, path)) {
        std::fprintf(stderr, "cannot draw %s\n", path.c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
    }
  }
  return 0;
}
