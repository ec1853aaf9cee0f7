// gzip member decompression throughput (downloaded ship static-data blocks).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/gzip.h"
#include "tools/fixtures/gzip_writer.h"

namespace {

void BM_GunzipBuffer(benchmark::State& state) {
  // Record-like text that compresses roughly as the real blocks do.
  std::string payload;
  for (int i = 0; payload.size() < static_cast<size_t>(state.range(0)); ++i)
    payload += "{\"mmsi\":" + std::to_string(412000000 + i * 37) + ",\"name\":\"SHIP " + std::to_string(i) +
               "\",\"type\":70,\"len\":" + std::to_string(100 + i % 200) + "}\n";
  const std::vector<uint8_t> gz = Vantir::TestSupport::Compress(payload);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();  // the worst case: the array grows from empty every time
    benchmark::DoNotOptimize(Vantir::GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_GunzipBuffer)->Arg(64 << 10)->Arg(4 << 20);

}  // namespace
