// Cell selection by view and scale over a generated catalogue of 5,000 cells in five levels.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "chartdata/cell_catalog.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace {

using namespace Vantir;
using namespace Vantir::TestSupport;

// Times the choice of cells for a view, CellCatalog::SelectCellsInView, over 256 prepared views.
// The catalogue is built on the first call: generated entries go to a file in a folder named after
// the process, the file is loaded, the folder is removed, and the object is kept until the process
// ends. The timed loop then cycles through the views with one reused output vector. Fixed seeds
// repeat the same cells and views in every run of one build.
CellCatalog& Catalog() {
  static CellCatalog* catalog = [] {
    std::string dir = "/tmp/bench_catalog_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::vector<CatalogEntrySpec> entries;
    std::mt19937 rng(3);
    // Levels 1..5: ever smaller cells at ever larger scales, scattered over 4000 x 3000 km.
    const int counts[5] = {20, 180, 800, 1500, 2500};
    const double halves[5] = {400000, 100000, 30000, 8000, 2500};
    const int32_t scales[5] = {3000000, 700000, 180000, 45000, 12000};
    int n = 0;
    for (int level = 0; level < 5; ++level) {
      std::uniform_real_distribution<double> x(0, 4e6), y(2e6, 5e6);
      for (int i = 0; i < counts[level]; ++i) {
        CatalogEntrySpec e;
        char name[32];
        // The number runs on across the levels, which keeps the names unique: level 1 ends with
        // C1_19, level 2 begins with C2_20.
        std::snprintf(name, sizeof name, "C%d_%d", level + 1, n++);
        e.name = name;
        double cx = x(rng), cy = y(rng);
        // Half a side to either way of the centre: level 5 cells are 5 km wide. Only centres are
        // held to the area, so edges may lie outside it.
        e.x1 = cx - halves[level];
        e.x2 = cx + halves[level];
        e.y1 = cy - halves[level];
        e.y2 = cy + halves[level];
        e.level = uint8_t(level + 1);
        e.compilationScale = scales[level];
        entries.push_back(e);
      }
    }
    WriteFileBytes(dir + "cells.cat", CellCatalogBytes(entries));
    auto* c = new CellCatalog(dir);
    c->Load();
    std::filesystem::remove_all(dir);
    return c;
  }();
  return *catalog;
}

void BM_SelectCellsInView(benchmark::State& state) {
  CellCatalog& catalog = Catalog();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(0, 4e6), y(2e6, 5e6);
  const double denominators[4] = {25000, 90000, 350000, 1500000};
  std::vector<Viewport> views;
  Mercator m;
  for (int i = 0; i < 256; ++i) {
    Viewport v;
    v.screenWidth = 1920;
    v.screenHeight = 1080;
    v.ClampWorldInView();
    v.CenterOn(x(rng), y(rng));
    // The four scales take turns, 64 views each.
    v.SetScaleDenominatorAt(denominators[i % 4], x(rng), y(rng), m, 0.25f);
    v.CenterOn(x(rng), y(rng));
    views.push_back(v);
  }
  std::vector<const CellEntry*> out;
  size_t i = 0, selected = 0;
  for (auto _ : state) {
    catalog.SelectCellsInView(views[i++ % views.size()], 0.25f, &out);
    selected += out.size();
  }
  state.counters["selections/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cells/selection"] = double(selected) / double(state.iterations());
}
BENCHMARK(BM_SelectCellsInView);

}  // namespace
