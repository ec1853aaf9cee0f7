// Opening a generated cell of 50,000 area features and walking all of them: the spatial index,
// each geometry record and each feature record with its attributes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_record.h"
#include "tools/fixtures/cell_writer.h"

namespace {

using namespace Vantir;
using namespace Vantir::TestSupport;

constexpr int kFeatures = 50000;

// The generated cell, removed when the benchmark ends.
struct GeneratedCell {
  std::string path;
  ~GeneratedCell() { std::remove(path.c_str()); }
};

// The cell is written on the first call and shared by both benchmarks. Both call this before their
// timed loops, so generating it is not measured.
const std::string& CellPath() {
  static const GeneratedCell cell{[] {
    // The process id keeps runs at the same time from overwriting each other's cell.
    std::string p = "/tmp/bench_cell_" + std::to_string(getpid()) + ".vtc";
    CellWriter w(1);
    // A closed ring, its first point repeated at the end; every feature refers to this one edge.
    uint32_t edge = w.AddEdge({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    std::vector<IndexedEntry> entries;
    entries.reserve(kFeatures);
    for (int i = 0; i < kFeatures; ++i) {
      // Features lie in 250 columns and 200 rows, 1000 units apart: number 260 is at x = 10000, y
      // = 1000. Boxes of 900 units leave gaps between neighbours.
      int32_t x = (i % 250) * 1000, y = (i / 250) * 1000;
      auto [at, size] = w.AddLineFeature({{0, edge, 40}, {0x20, edge, 40}}, {{87, std::to_string(i % 50)}, {88, "20"}, {116, "Area " + std::to_string(i)}},
                                          {1});
      entries.push_back({x, y, x + 900, y + 900, LineEntryBytes(x, y, x + 900, y + 900, at, size)});
    }
    w.SetIndexRecord(0, w.IndexEntries(42, 3, entries));
    w.WriteTo(p);
    return p;
  }()};
  return cell.path;
}

void BM_OpenAndWalkAllFeatures(benchmark::State& state) {
  const std::string& path = CellPath();
  int64_t features = 0;
  std::string value;
  for (auto _ : state) {
    VTCFile cell;
    // Opening is inside the timed loop on purpose, as part of what is measured.
    if (!cell.Open(path)) {
      state.SkipWithError("open failed");
      break;
    }
    for (const IndexRecord& rec : cell.IndexRecords()) {
      FeatureIterator it;
      it.InitAll(&cell, rec);
      while (it.Next()) {
        LineEntry e = it.CurrentLine();
        CurrentAreaData().Read(cell.File(), e.geometryOffset, e.geometrySize);
        // The feature record starts right where its geometry record ends, hence offset plus size.
        FeatureRecord::Current().Load(cell.File(), e.geometryOffset + uint32_t(e.geometrySize));
        // Every generated feature carries attribute 87, so a full walk counts 50,000, which
        // "features/walk" makes visible.
        if (FeatureRecord::Current().GetAttribute(87, &value)) ++features;
      }
    }
  }
  state.counters["features/s"] = benchmark::Counter(double(features), benchmark::Counter::kIsRate);
  state.counters["features/walk"] = double(features) / double(state.iterations());
}
BENCHMARK(BM_OpenAndWalkAllFeatures)->Unit(benchmark::kMillisecond);

void BM_WalkEntriesInRect(benchmark::State& state) {
  VTCFile cell;
  // Opened once outside the loop, so only the index search and the walk are timed; no geometry or
  // feature records are read here.
  cell.Open(CellPath());
  int64_t entries = 0;
  RectI rect{50000, 50000, 80000, 80000};
  for (auto _ : state) {
    FeatureIterator it;
    // The generated cell fills index record 0, which is the one searched.
    it.InitInRect(&cell, cell.IndexRecords()[0], rect);
    while (it.Next()) ++entries;
  }
  state.counters["entries/s"] = benchmark::Counter(double(entries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkEntriesInRect)->Unit(benchmark::kMicrosecond);

}  // namespace
