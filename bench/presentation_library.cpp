// Presentation library: loading the embedded library (engine start) and measuring every symbol's ink
// box (what the painter does before it sizes a symbol bitmap).
#include <benchmark/benchmark.h>

#include "foundation/reader.h"
#include "foundation/resource.h"
#include "presentation/presentation_library.h"

namespace {

using namespace Vantir;

void BM_LoadEmbeddedLibrary(benchmark::State& state) {
  ResourceBlock block;
  if (!LoadModuleResource(&block, nullptr, u"IDR_VANTIR_PSLB", u"VANTIR_RES")) {
    state.SkipWithError("no embedded library");
    return;
  }
  for (auto _ : state) {
    PresentationLibrary lib;
    MemReader reader(block.Data(), block.Size());
    benchmark::DoNotOptimize(lib.Load(&reader));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.Size());
}
BENCHMARK(BM_LoadEmbeddedLibrary)->Unit(benchmark::kMillisecond);

void BM_AllSymbolBounds(benchmark::State& state) {
  PresentationLibrary lib;
  if (!LoadEmbeddedPresentationLibrary(lib)) {
    state.SkipWithError("no embedded library");
    return;
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < lib.symbols.Count(); ++i)
      benchmark::DoNotOptimize(SymbolBounds(lib.symbols.At(i)->strokes, &lib));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lib.symbols.Count());
}
BENCHMARK(BM_AllSymbolBounds)->Unit(benchmark::kMicrosecond);

}  // namespace
