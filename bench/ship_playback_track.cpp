// The single-ship playback's positions: loading a track reply and playing it through, second by
// second, for a real day of a ship reporting every 2 to 10 s and for track replies of a few points
// days apart (a damaged time stamp, or a service that answers more than it is asked). Beside each,
// the table of every second the playback used to build at load, for the inputs it survives (4,500
// points two days apart make 780 million entries). Memory: the bytes the playback's points and
// stretch hold, after loading and at most while played through; the heap the table adds (mallinfo2:
// its nodes and buckets). Time: the load (on the user-interface thread), the play-through (the load
// and one look-up per second of the period, as a replay steps) and the dearest seek.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ellipsoid.h"
#include "services/ship_playback_track.h"
#include "tests/support/playback_table_reference.h"
#include "tools/fixtures/history_writer.h"

namespace {

using namespace Vantir;

constexpr int64_t kT0 = 1700000000;
constexpr int64_t kDay = 86400;

struct Input {
  const char* name;
  std::vector<HistoryPoint> track;
  double start, end;  // the period the playback is given
  bool tableSurvives;
};

const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = [] {
    std::vector<Input> out;
    const std::vector<HistoryPoint> day = Test::MakeShipTrack(kT0, kDay, 7);
    out.push_back({"a real day, a report every 2-10 s", day, day.front().time, day.back().time, true});
    const auto apart = [](const char* name, int count, int64_t gap, int64_t period, bool tableSurvives) {
      return Input{name, Test::MakePointsApart(kT0, count, gap), double(kT0), double(kT0 + period), tableSurvives};
    };
    out.push_back(apart("12 points two days apart", 12, 2 * kDay, 22 * kDay, true));
    out.push_back(apart("66 points two days apart", 66, 2 * kDay, 130 * kDay, true));
    Input back = apart("40 points back and forth over two days", 40, 2 * kDay, 2 * kDay, true);
    for (size_t i = 0; i < back.track.size(); ++i) back.track[i].time = double(kT0 + int64_t(i % 2) * 2 * kDay);
    out.push_back(back);
    // The table of this one would hold 780 million entries: the playback keeps only the hour's points.
    out.push_back(apart("4,500 points two days apart, an hour asked for", 4500, 2 * kDay, 3600, false));
    return out;
  }();
  return inputs;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The input of the benchmark's argument, described in its output; null (the benchmark skipped) for
// the old table of an input it does not survive.
const Input* Take(benchmark::State& state, bool table) {
  const Input& in = Inputs()[size_t(state.range(0))];
  state.SetLabel(in.name);
  state.counters["points"] = double(in.track.size());
  state.counters["period_s"] = in.end - in.start;
  if (table && !in.tableSurvives) {
    state.SkipWithError("the table of this track does not fit in memory");
    return nullptr;
  }
  return &in;
}

// The time of one second of the period played through.
benchmark::Counter PerSecond(const Input& in, benchmark::State& state) {
  const double seconds = double(TruncateSeconds(in.end) - TruncateSeconds(in.start) + 1);
  return benchmark::Counter(seconds * double(state.iterations()),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlaybackLoad(benchmark::State& state) {
  const Input& in = *Take(state, false);
  size_t held = 0;
  for (auto _ : state) {
    ShipPlaybackTrack track;
    track.Load(in.track, in.start, in.end, Wgs84Ellipsoid());
    held = track.BytesHeld();
    benchmark::DoNotOptimize(track.Points().data());
  }
  state.counters["held_MB"] = double(held) / 1e6;
}

void BM_TableLoad(benchmark::State& state) {
  const Input* table = Take(state, true);
  if (!table) return;
  const Input& in = *table;
  size_t held = 0, entries = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    const TestSupport::PlaybackTable table = TestSupport::BuildPlaybackTable(in.track, Wgs84Ellipsoid());
    held = HeapInUse() - before;
    entries = table.size();
  }
  state.counters["held_MB"] = double(held) / 1e6;
  state.counters["entries"] = double(entries);
}

// Loads the track and asks for every second of the period in order, as a replay steps through it.
void BM_PlaybackPlayThrough(benchmark::State& state) {
  const Input& in = *Take(state, false);
  const int64_t first = TruncateSeconds(in.start), last = TruncateSeconds(in.end);
  size_t peak = 0, held = 0;
  for (auto _ : state) {
    ShipPlaybackTrack track;
    track.Load(in.track, in.start, in.end, Wgs84Ellipsoid());
    HistoryPoint p;
    for (int64_t s = first; s <= last; ++s) {
      held += track.At(s, &p);
      if ((s & 1023) == 0) peak = std::max(peak, track.BytesHeld());
    }
    peak = std::max(peak, track.BytesHeld());
  }
  state.counters["peak_held_MB"] = double(peak) / 1e6;
  state.counters["seconds_held"] = double(held) / double(state.iterations());
  state.counters["s_per_second"] = PerSecond(in, state);
}

void BM_TablePlayThrough(benchmark::State& state) {
  const Input* table = Take(state, true);
  if (!table) return;
  const Input& in = *table;
  const int64_t first = TruncateSeconds(in.start), last = TruncateSeconds(in.end);
  size_t held = 0;
  for (auto _ : state) {
    const TestSupport::PlaybackTable table = TestSupport::BuildPlaybackTable(in.track, Wgs84Ellipsoid());
    for (int64_t s = first; s <= last; ++s) held += table.count(s);
  }
  state.counters["seconds_held"] = double(held) / double(state.iterations());
  state.counters["s_per_second"] = PerSecond(in, state);
}

// The dearest seek: into the last second of the first stretch of a freshly loaded track, which
// works out that whole stretch.
void BM_PlaybackSeekToAStretchsEnd(benchmark::State& state) {
  const Input& in = *Take(state, false);
  ShipPlaybackTrack loaded;
  loaded.Load(in.track, in.start, in.end, Wgs84Ellipsoid());
  const std::vector<HistoryPoint>& points = loaded.Points();
  const auto later =
      points.empty() ? points.end()
                     : std::find_if(points.begin(), points.end(), [&](const HistoryPoint& p) { return p.time > points[0].time; });
  if (later == points.end()) {
    state.SkipWithError("no stretch in the period");
    return;
  }
  const int64_t target = std::min(TruncateSeconds(later->time) - 1,
                                  TruncateSeconds(points[0].time + ShipPlaybackTrack::kLongestStretchSeconds) - 1);
  for (auto _ : state) {
    state.PauseTiming();
    ShipPlaybackTrack track = loaded;
    state.ResumeTiming();
    HistoryPoint p;
    benchmark::DoNotOptimize(track.At(target, &p));
  }
}

void EachInput(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < Inputs().size(); ++i) b->Arg(int64_t(i));
}

BENCHMARK(BM_PlaybackLoad)->Apply(EachInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLoad)->Apply(EachInput)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlaybackPlayThrough)->Apply(EachInput)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TablePlayThrough)->Apply(EachInput)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlaybackSeekToAStretchsEnd)->Apply(EachInput)->Unit(benchmark::kMillisecond);

}  // namespace
