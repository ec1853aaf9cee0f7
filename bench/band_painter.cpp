// The band painter's share of a frame over moving ships at approach scale: 5,000 tracks of 120
// points a ship at 10 knots leaves (some 1.6 pixels apart at 1:50,000), each a line 1 pixel wide
// with round joins and a dot of radius 1 at every point, recorded whole as the ship layer records
// them and expanded into their stamps by the bands. One band paints the whole picture on the
// benchmark's thread (the records are made before the clock runs); with two or three, the band
// threads paint it: the wall time of a frame's painting. The tracks are spread evenly over the
// screen, or crowded as traffic is near a port: half of them start in the top fifth of the rows,
// the bands' boundaries then moving frame after frame toward where each band costs the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_frame.h"
#include "render/canvas/canvas.h"
#include "render/stamps/band_painter.h"
#include "render/stamps/pixel_stamp.h"
#include "shiplayers/ship_stamps.h"

namespace Vantir {
namespace {

constexpr int32_t kTracks = 5000, kPoints = 120;
constexpr float kLineWidth = 1.0f;
constexpr int32_t kMargin = 3;  // as the layer keeps it round a 1-pixel segment

// Tracks as screen points: a ship's positions every 4 s at 10 knots, turning a little now and then.
std::vector<std::vector<PointI>> MakeTracks(bool crowded) {
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::vector<PointI>> tracks(kTracks);
  for (size_t t = 0; t < tracks.size(); ++t) {
    std::vector<PointI>& track = tracks[t];
    const double rows = crowded && t % 2 == 0 ? Bench::kFrameHeight / 5.0 : Bench::kFrameHeight;
    double x = unit(random) * Bench::kFrameWidth, y = unit(random) * rows, heading = unit(random) * 2 * M_PI;
    const double step = 1.3 + unit(random) * 0.6;
    for (int32_t i = 0; i < kPoints; ++i) {
      track.push_back(PointI{int32_t(std::lround(x)), int32_t(std::lround(y))});
      if (i % 30 == 29) heading += (unit(random) - 0.5) * 0.8;
      x += std::cos(heading) * step;
      y += std::sin(heading) * step;
    }
  }
  return tracks;
}

// The stamps, their table filled for every segment the tracks have, and the picture.
struct TrackScene {
  ShipStamps stamps;
  SegmentStamps table;
  const PixelStamp* disc = nullptr;
  std::vector<std::vector<PointI>> tracks;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(Bench::kFrameWidth) * Bench::kFrameHeight * 4, 0xFF);
  RectI screen{0, 0, Bench::kFrameWidth, Bench::kFrameHeight};
  size_t segments = 0, dots = 0;

  explicit TrackScene(bool crowded) : tracks(MakeTracks(crowded)) {
    stamps.BeginFrame();
    table = stamps.SegmentTable(kLineWidth, Canvas::kCapFlat);
    disc = stamps.Disc(kLineWidth);
    for (const std::vector<PointI>& track : tracks) {
      ForEachJoinedSegment(track.data(), kPoints, kMargin, screen, [&](PointI from, PointI to, bool joined) {
        if (stamps.Segment(PointI{to.x - from.x, to.y - from.y}, kLineWidth, Canvas::kCapFlat, joined)) ++segments;
        return true;
      });
      dots += kPoints;
    }
  }
  StampTarget Target() { return StampTarget{pixels.data(), Bench::kFrameWidth * 4, screen}; }
  // Records every track's line and dots as the ship layer does.
  void Record(BandPainter& painter) {
    const Color line{120, 120, 120, 255}, dot{200, 40, 40, 255};
    for (const std::vector<PointI>& track : tracks) {
      int64_t top = INT64_MAX, bottom = INT64_MIN;
      for (const PointI& p : track) {
        top = std::min<int64_t>(top, p.y - kMargin);
        bottom = std::max<int64_t>(bottom, p.y + kMargin + 1);
      }
      painter.AddSegments(track.data(), kPoints, table, kMargin, screen, line, top, bottom);
      painter.AddDiscs(disc, track.data(), kPoints, dot);
    }
  }
};

void Counters(benchmark::State& state, const TrackScene& scene) {
  state.counters["stamps"] = double(scene.segments + scene.dots);
}

// The arguments: the number of bands, and whether the tracks are crowded (1) or spread (0).
void BM_PaintTracks(benchmark::State& state) {
  TrackScene scene(state.range(1) != 0);
  if (!scene.table.Valid() || scene.disc == nullptr) return state.SkipWithError("no segment stamps");
  BandPainter painter(int32_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    scene.Record(painter);
    state.ResumeTiming();
    painter.Paint(scene.Target());
  }
  Counters(state, scene);
  // Where the first band ends, as the last frames left it.
  state.counters["band0_rows"] = double(painter.Rows()[1]);
}

BENCHMARK(BM_PaintTracks)
    ->ArgNames({"bands", "crowded"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Vantir
