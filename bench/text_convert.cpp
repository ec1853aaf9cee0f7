// Text conversion and record-appender throughput: labels are converted between UTF-8 and UTF-16 on
// every chart and list redraw, and every binary writer appends short strings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/byte_buffer.h"
#include "foundation/text_convert.h"
#include "foundation/value_types.h"

namespace {

// A typical ship or mark label: Chinese and ASCII mixed.
const std::string kLabel = "\xE6\xB5\x99\xE8\x88\x9F\xE6\xB8\x94 12345 COSCO SHIPPING \xE6\xB8\xAF\xE5\x8F\xA3";

void BM_Utf8ToWide(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Vantir::Utf8ToWide(kLabel));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kLabel.size()));
}
BENCHMARK(BM_Utf8ToWide);

void BM_WideToUtf8(benchmark::State& state) {
  const std::u16string wide = Vantir::Utf8ToWide(kLabel);
  for (auto _ : state) benchmark::DoNotOptimize(Vantir::WideToUtf8(wide));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kLabel.size()));
}
BENCHMARK(BM_WideToUtf8);

void BM_AppendShortString(benchmark::State& state) {
  std::vector<uint8_t> out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    if (out.size() > (1 << 20) - 256) out.clear();
    Vantir::AppendShortString(kLabel, out);
    Vantir::AppendInt32(12345, out);
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_AppendShortString);

void BM_PointToCentimetres(benchmark::State& state) {
  std::vector<Vantir::PointD> pts;
  for (int i = 0; i < 1024; ++i) pts.push_back({i * 1234.5678 - 600000.0, i * -987.654 + 300000.0});
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& p : pts) {
      const Vantir::PointI c = Vantir::PointToCentimetres(p.x, p.y);
      sum += c.x ^ c.y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_PointToCentimetres);

}  // namespace
