// Geometry hot paths on a realistic area (a ragged coastline-like ring of a few thousand points in
// world centimetres): blob parsing and writing, point-in-ring and shape hit tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/planar_geometry.h"
#include "foundation/shape.h"

namespace {

using Vantir::GeometryI;
using Vantir::PointI;
using Vantir::ShapeView;

// A closed ring around a centre near Hong Kong in Mercator centimetres, radius 20 km with
// irregular inlets and headlands.
std::vector<PointI> RaggedRing(int n) {
  // The fixed seed gives the same ring on every run, so times from different runs compare the same
  // shape.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.15, 0.15);
  const double cx = 1268000000.0, cy = 254000000.0, r = 2000000.0;
  std::vector<PointI> pts;
  pts.reserve(n + 1);
  double wobble = 0;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    // Each step keeps 0.8 of the last offset and adds at most 0.15, so neighbouring vertices stay
    // close and the offset stays below 0.15 / (1 - 0.8) = 0.75 in size. The two sines in the next
    // line add at most 0.35 more.
    wobble = 0.8 * wobble + noise(rng);
    const double rr = r * (1 + 0.25 * std::sin(7 * a) + 0.1 * std::sin(31 * a) + wobble);
    // The radius is at most 2.1 times r, or 4,200,000, so the largest x is about 1,272,200,000 and
    // the casts to int32_t cannot overflow.
    pts.push_back(PointI{int32_t(cx + rr * std::cos(a)), int32_t(cy + rr * std::sin(a))});
  }
  // The first vertex is repeated to close the ring, so n = 4000 gives 4001 points.
  pts.push_back(pts.front());
  return pts;
}

// Draws points evenly over the ring's bounding box, corners included, so the queries mix hits with
// misses among the inlets and outside the headlands.
std::vector<PointI> Queries(const std::vector<PointI>& ring, int n) {
  const Vantir::RectI box = Vantir::BoundingRect(ring);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> x(box.left, box.right), y(box.top, box.bottom);
  std::vector<PointI> q;
  for (int i = 0; i < n; ++i) q.push_back(PointI{x(rng), y(rng)});
  return q;
}

// The view borrows the vector's storage and copies no points. The ring must outlive the view and
// must not be resized while the view is in use.
ShapeView AreaView(const std::vector<PointI>& ring) {
  ShapeView v;
  v.kind = Vantir::kShapeArea;
  v.pointCount = int32_t(ring.size());
  v.points = ring.data();
  return v;
}

// The blob is written once before the loop, so only reading is timed. BM_ViewGeometryBlob takes
// the same blob, which lets the two ways of reading it be compared.
void BM_ReadGeometryBlob(benchmark::State& state) {
  const auto ring = RaggedRing(int(state.range(0)));
  std::vector<uint8_t> blob;
  AreaView(ring).Serialize(blob);
  GeometryI g;
  uint8_t kind = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Vantir::ReadGeometryBlob(blob.data(), blob.size(), &g, &kind));
    benchmark::DoNotOptimize(g.Points());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_ReadGeometryBlob)->Arg(4000);

void BM_ViewGeometryBlob(benchmark::State& state) {
  const auto ring = RaggedRing(int(state.range(0)));
  std::vector<uint8_t> blob;
  AreaView(ring).Serialize(blob);
  ShapeView v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Vantir::ViewGeometryBlob(blob.data(), blob.size(), &v));
    benchmark::DoNotOptimize(v.points);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_ViewGeometryBlob)->Arg(4000);

void BM_SerializeArea(benchmark::State& state) {
  auto ring = RaggedRing(int(state.range(0)));
  ring.pop_back();  // open ring: the writer closes it
  std::vector<uint8_t> blob;
  for (auto _ : state) {
    // clear() keeps the vector's capacity, so after the first pass the timing is of writing rather
    // than of growing the array.
    blob.clear();
    benchmark::DoNotOptimize(AreaView(ring).Serialize(blob));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerializeArea)->Arg(4000);

void BM_PointInPolygon(benchmark::State& state) {
  const auto ring = RaggedRing(int(state.range(0)));
  const auto queries = Queries(ring, 1024);
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index only because there are 1024 queries, a power of two: i = 1024 gives
    // 0 again. Another count needs another mask.
    const PointI& q = queries[i++ & 1023];
    benchmark::DoNotOptimize(Vantir::PointInPolygon(q.x, q.y, ring.data(), int32_t(ring.size())));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointInPolygon)->Arg(4000);

void BM_AreaHitTest(benchmark::State& state) {
  const auto ring = RaggedRing(int(state.range(0)));
  const auto queries = Queries(ring, 1024);
  const ShapeView v = AreaView(ring);
  size_t i = 0;
  for (auto _ : state) {
    const PointI& q = queries[i++ & 1023];
    benchmark::DoNotOptimize(v.HitTest(q, 500.0));  // 5 m tolerance
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AreaHitTest)->Arg(4000);

}  // namespace
