// Handling a received endpoint document as start-up does, with the configuration store in a file on
// disk: a document of the largest size the download accepts (1 MiB), every element of it for the
// program's workspace with a newer version.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/sqlite_base.h"
#include "net/service_config.h"

namespace {

using namespace Vantir;

void BM_EndpointDocumentOfNewerElements(benchmark::State& state) {
  std::string document = "[";
  int64_t elements = 0;
  while (document.size() < (size_t{1} << 20) - 64) {
    document += R"({"WorkSpace":"harbour","Version":)" + std::to_string(++elements) + "},";
  }
  document.back() = ']';
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_service_config_" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    GetConfigDb().Close();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    GetServiceConfig() = ServiceConfig();
    if (!GetConfigDb().OpenConfig((dir / "config.db").string())) {
      state.SkipWithError("cannot open the store");
      break;
    }
    state.ResumeTiming();
    OnServiceConfigDownloaded(document, "harbour", 200);
  }
  if (GetServiceConfig().version != elements) state.SkipWithError("the last element was not applied");
  GetConfigDb().Close();
  std::filesystem::remove_all(dir);
  state.counters["elements"] = double(elements);
}

BENCHMARK(BM_EndpointDocumentOfNewerElements)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
