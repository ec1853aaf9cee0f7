// The own ship's per-cell and per-paint work: extracting the shoreline edges of a cell with 20,000
// edges, collecting the segments within 3 km of the ship from a 200,000-point shoreline (once per
// 500 m or cell change), the docking distances from those segments (every paint), and one whole
// own-ship layer draw with docking distances and a 180-point track into a 1920 x 1080 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ais/docking_distances.h"
#include "ais/own_ship.h"
#include "shiplayers/own_ship_layer.h"
#include "ais/shoreline_cache.h"
#include "ais/shoreline_extraction.h"
#include "chartdata/cell_catalog.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/image.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using TestSupport::CellWriter;
using TestSupport::EdgeRef;
using TestSupport::IndexedEntry;

// Every case works around this one point, in degrees: the generated cell is centred on it, the own
// ship stands on it and the shore segments are collected around it.
constexpr double kLon = 122, kLat = 30;
constexpr int kEdges = 20000, kPointsPerEdge = 10;

PointD ShipMap() {
  PointD p;
  Mercator().Forward(kLon, kLat, &p.x, &p.y);
  return p;
}

// A cell 40 km square around the ship whose land and shoreline-construction features are random
// 10-point edges (200,000 points), with its catalogue, in a temporary folder.
class ShoreFolder {
 public:
  // Writes the cell, then its catalogue file, and only then loads the catalogue, which reads from
  // the folder. An edge starts at most 20,000 m from the centre on either axis and its steps add
  // at most 360 m, so every point stays inside the 21,000 m half-width given in the catalogue
  // entry.
  ShoreFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-bench-shore-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) path_ = std::string(made) + "/";
    const PointD c = ShipMap();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(-20000, 20000), step(-40, 40);
    CellWriter writer(2);
    std::vector<IndexedEntry> land, quays;
    for (int e = 0; e < kEdges; ++e) {
      std::vector<PointI> points;
      double x = c.x + where(random), y = c.y + where(random);
      for (int i = 0; i < kPointsPerEdge; ++i, x += step(random), y += step(random)) {
        // Coordinates are stored as integers in hundredths of a metre, so 12.34 m becomes 1234.
        points.push_back(PointI::FromPointD(PointD{x * 100, y * 100}));
      }
      const EdgeRef edge{0, writer.AddEdge(points), int32_t(points.size() * 8)};
      // Even edges become land and odd ones quays, 10,000 of each. The offset and size returned
      // here go into the index entry, so features must be added before the index records are
      // built.
      auto [offset, size] = writer.AddLineFeature({edge}, {}, e % 2 ? std::vector<int32_t>{} : std::vector<int32_t>{1});
      (e % 2 ? quays : land).push_back(IndexedEntry{0, 0, 1, 1, TestSupport::LineEntryBytes(0, 0, 1, 1, offset, size)});
    }
    writer.SetIndexRecord(0, writer.IndexEntries(kLandAreaClass, 3, land));
    writer.SetIndexRecord(1, writer.IndexEntries(kShorelineConstructionClass, 2, quays));
    writer.WriteTo(path_ + "coast.vtc");
    TestSupport::CatalogEntrySpec spec;
    spec.name = "coast";
    spec.x1 = c.x - 21000;
    spec.y1 = c.y - 21000;
    spec.x2 = c.x + 21000;
    spec.y2 = c.y + 21000;
    spec.compilationScale = 10000;
    TestSupport::WriteFileBytes(path_ + "cells.cat", TestSupport::CellCatalogBytes({spec}));
    catalog = std::make_unique<CellCatalog>(path_);
    catalog->Load();
  }
  ~ShoreFolder() {
    std::error_code ec;
    // The catalogue goes before the files it was loaded from. The error_code overload below keeps
    // a failed removal from throwing out of the destructor.
    catalog.reset();
    std::filesystem::remove_all(path_, ec);
  }
  std::unique_ptr<CellCatalog> catalog;

 private:
  std::string path_;
};

// Built on the first call and kept until the process ends, so the cell is written once for all
// cases. Callers ask for it before their timed loop, which keeps that cost out of the results.
ShoreFolder& Shore() {
  static ShoreFolder folder;
  return folder;
}

// Fills the shared own ship in the record's integer units: degrees times 1e6 for the position,
// times 100 for course and heading, and tenths of a metre for the hull. So 4500 is 45 degrees and
// 1500 is 150 m.
void PlaceOwnShip(uint16_t sog) {
  OwnShip& own = OwnShip::Instance();
  own.source = OwnShip::kSourceAis;
  std::lock_guard<std::mutex> lock(own.mutex);
  own.record.lon = int32_t(kLon * 1e6);
  own.record.lat = int32_t(kLat * 1e6);
  const PointD p = ShipMap();
  own.record.x = p.x;
  own.record.y = p.y;
  own.record.sog = sog;
  own.record.cog = 4500;
  own.record.hdg = 4000;
  own.record.length = 1500;
  own.record.width = 250;
  own.record.left = 120;
  own.record.trail = 400;
  own.record.track = std::make_unique<TrackPoints>();
  // The track comes up to the ship from the south-west, matching the 45 degree course: the oldest
  // point lies 540 m back on each axis, the newest 3 m.
  for (int i = 0; i < 180; ++i) own.record.track->Append(i, p.x - (180 - i) * 3.0, p.y - (180 - i) * 3.0);
}

void BM_ShorelineExtraction(benchmark::State& state) {
  CellCatalog& catalog = *Shore().catalog;
  const CellEntry& cell = *catalog.Entries().at("coast");
  size_t points = 0;
  for (auto _ : state) {
    std::unique_ptr<ShorelineEntry> entry = BuildShorelines(catalog, cell);
    points = entry ? entry->points.size() / 2 : 0;
    benchmark::DoNotOptimize(entry);
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_ShorelineExtraction)->Unit(benchmark::kMillisecond);

// One collection from the cached entry, as after every 500 m or change of cell.
void BM_CollectShoreSegments(benchmark::State& state) {
  ShorelineCache cache(Shore().catalog.get());
  PlaceOwnShip(0);
  cache.Refresh();
  const PointD p = ShipMap();
  DockingState docking;
  for (auto _ : state) {
    // The ship does not move between passes, so the earlier collection is dropped to make each
    // pass do the full work.
    docking.ResetCollection();
    CollectShoreSegments(docking, cache, kLon, kLat, p.x, p.y);
    benchmark::DoNotOptimize(docking.segments.data());
  }
  state.counters["segments"] = double(docking.segments.size() / 4);
}
BENCHMARK(BM_CollectShoreSegments)->Unit(benchmark::kMicrosecond);

// The distances of one paint from the segments of that collection.
void BM_DockingDistances(benchmark::State& state) {
  ShorelineCache cache(Shore().catalog.get());
  PlaceOwnShip(1029);
  cache.Refresh();
  const PointD p = ShipMap();
  DockingState docking;
  CollectShoreSegments(docking, cache, kLon, kLat, p.x, p.y);
  docking.sog = 1029;
  docking.cog = 45;
  // The hull of PlaceOwnShip again, here in metres and degrees; the two 40s are its trail of 400
  // tenths and its heading of 4000 hundredths.
  docking.corners = ComputeHullCorners(kLon, kLat, 150, 25, 12, 40, 40);
  for (auto _ : state) {
    ComputeDockingDistances(docking);
    benchmark::DoNotOptimize(docking.items.data());
  }
  state.counters["segments"] = double(docking.segments.size() / 4);
  state.counters["items"] = double(docking.items.size());
}
BENCHMARK(BM_DockingDistances)->Unit(benchmark::kMicrosecond);

void BM_OwnShipLayerDraw(benchmark::State& state) {
  // Google Benchmark may call this function several times while it settles the iteration count, so
  // the process-wide library is loaded only when none is set.
  if (!ProcessPresentationLibrary()) {
    auto library = std::make_unique<PresentationLibrary>();
    LoadEmbeddedPresentationLibrary(*library);
    SetProcessPresentationLibrary(std::move(library));
  }
  ShorelineCache cache(Shore().catalog.get());
  PlaceOwnShip(1029);
  cache.Refresh();
  OwnShipLayer layer(&cache);
  Image image;
  image.Create(1920, 1080, Image::kBgraPremultiplied);
  Canvas canvas;
  canvas.BindImage(&image);
  Chart chart;
  Viewport view;
  view.screenWidth = 1920;
  view.screenHeight = 1080;
  view.scale = 5000.0 / 5000;  // 1:5,000
  const PointD p = ShipMap();
  view.CenterOn(p.x, p.y);
  // One BeginDraw spans all passes and this loop clears nothing in between, so each pass paints
  // over the one before and the time is the layer's own.
  canvas.BeginDraw();
  for (auto _ : state) layer.Draw(canvas, chart, view);
  canvas.EndDraw();
  state.counters["items"] = double(layer.Docking().items.size());
}
BENCHMARK(BM_OwnShipLayerDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantir
