// Rectangle queries over a spatial layer store of 100,000 area rows, with the bounding boxes in an
// R*Tree and in a plain table: a view-sized rectangle (about 0.1 % of the rows), a larger one
// (about 2 %), each with the geometry decoded for every row as the chart view does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "chartdata/data_source.h"
#include "tests/support/geometry_blob_writer.h"
#include "tests/support/spatial_store_writer.h"

namespace {

using namespace Vantir;
using namespace Vantir::TestSupport;

constexpr int kRows = 100000;
constexpr int32_t kWorld = 100000000;  // 1000 km square, centimetres

DataSource& Store(BoxTable boxes) {
  auto make = [](BoxTable kind) {
    const std::string dir = "/tmp/bench_spatial_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + (kind == BoxTable::kRTree ? "/rtree.vtd" : "/plain.vtd");
    {
      SpatialStoreWriter w;
      w.Create(path);
      w.AddLayer("areas", 3, {{"name", 4}}, kind);
      w.Begin();
      std::mt19937 rng(11);
      std::uniform_int_distribution<int32_t> pos(0, kWorld), size(10000, 300000);
      for (int i = 0; i < kRows; ++i) {
        const int32_t x = pos(rng), y = pos(rng), w2 = size(rng), h = size(rng);
        const std::vector<PointI> ring = {{x, y}, {x + w2, y}, {x + w2, y + h}, {x, y + h}, {x, y}};
        w.AddRow("areas", 3, SoundGeometryBlob(3, ring), RectI{x, y, x + w2, y + h},
                 {{"name", "area " + std::to_string(i)}});
      }
      w.Commit();
    }
    auto* store = new DataSource();
    store->Open(path);
    std::filesystem::remove_all(dir);  // the open connection keeps the file alive
    return store;
  };
  static DataSource* rtree = make(BoxTable::kRTree);
  static DataSource* plain = make(BoxTable::kPlain);
  return boxes == BoxTable::kRTree ? *rtree : *plain;
}

void BM_RectangleQuery(benchmark::State& state) {
  const BoxTable boxes = state.range(0) == 0 ? BoxTable::kRTree : BoxTable::kPlain;
  const int32_t side = static_cast<int32_t>(state.range(1));
  DataSourceLayer* layer = Store(boxes).FindLayer("areas");
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> pos(0, kWorld - side);
  DataSourceCursor cursor;
  int64_t rows = 0;
  for (auto _ : state) {
    QueryFilter filter;
    filter.mode = kQueryRectangle;
    const int32_t x = pos(rng), y = pos(rng);
    filter.rectangle = RectI{x, y, x + side, y + side};
    layer->Query(filter, cursor, nullptr, true, true);
    int64_t points = 0;
    while (cursor.Step()) {
      ShapeView view;
      if (cursor.ReadGeometry(&view)) points += view.pointCount;
      ++rows;
    }
    benchmark::DoNotOptimize(points);
  }
  cursor.Reset();
  state.counters["rows/query"] = benchmark::Counter(double(rows) / double(state.iterations()));
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
// Arguments: box table (0 R*Tree, 1 plain), rectangle side in centimetres.
BENCHMARK(BM_RectangleQuery)
    ->Args({0, 3000000})
    ->Args({1, 3000000})
    ->Args({0, 14000000})
    ->Args({1, 14000000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
