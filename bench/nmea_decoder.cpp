// NMEA AIS decoding throughput over the corpus of real sentences (every message type, two-fragment
// messages included), repeated; single thread, each sentence checked, unarmoured and decoded into the
// decode context.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/nmea_decoder.h"
#include "tests/support/nmea_writer.h"

namespace {

std::vector<std::string> LoadCorpus() {
  std::string root = std::getenv("CORVANE_SOURCE_DIR") ? std::getenv("CORVANE_SOURCE_DIR") : "";
  if (root.empty()) {
    root = __FILE__;
    root = root.substr(0, root.rfind('/')) + "/..";
  }
  std::ifstream in(root + "/tests/data/ais/sample.aivdm");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '!') lines.push_back(line + "\r\n");
  return lines;
}

void BM_ParseAisCorpus(benchmark::State& state) {
  const std::vector<std::string> lines = LoadCorpus();
  if (lines.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  Vantir::AisDecodeContext context;
  int64_t decoded = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) decoded += Vantir::ParseAisSentence(context, int(line.size()), line.data()) > 0;
    benchmark::DoNotOptimize(context.position.lat);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
  state.counters["decoded_share"] = double(decoded) / double(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_ParseAisCorpus);

void BM_ParseGpsRmc(benchmark::State& state) {
  const std::string line = Vantir::TestSupport::GpsSentence("GPRMC,120000,A,3110.5000,N,12130.2500,E,10.5,45.0,121226,,");
  Vantir::GpsContext context;
  if (Vantir::ParseGpsSentence(context, line.c_str(), 1) != Vantir::kGpsRmc) {
    state.SkipWithError("sentence refused");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Vantir::ParseGpsSentence(context, line.c_str(), 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseGpsRmc);

}  // namespace
