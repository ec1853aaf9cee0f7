// Writing the ship static-data cache as the block synchronisation does: one block of N new ships
// into a new cache file on disk, in one transaction; the time should grow as N. The "file without the
// record-id index" rows write into a cache as the program made it before that index existed (the
// index dropped after opening), where every ship's lookup reads the whole table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ais/ship_cache_db.h"
#include "tests/support/ship_cache_folder.h"

namespace {

using namespace Vantir;

ShipBlock NewShips(int32_t count) {
  ShipBlock block;
  block.version = 1;
  block.ships.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    CachedShip ship = Test::CachedShipRow(1000000 + i, 412000000 + i, "SHIP " + std::to_string(i),
                                          "B" + std::to_string(i % 100000), 70);
    ship.length = 120;
    ship.width = 20;
    ship.imo_no = 9000000 + i;
    block.ships.push_back(std::move(ship));
  }
  return block;
}

void WriteBlockOfNewShips(benchmark::State& state, bool withIdIndex) {
  const ShipBlock block = NewShips(static_cast<int32_t>(state.range(0)));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_ship_cache_" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ShipCacheDb cache;
    if (!cache.Open((dir / "cache.db").string(), true) || (!withIdIndex && !cache.ExecuteOnce("DROP INDEX ships_id"))) {
      state.SkipWithError("cannot make the cache");
      break;
    }
    state.ResumeTiming();
    if (!cache.WriteBlock(block, 0)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteShipCache(benchmark::State& state) { WriteBlockOfNewShips(state, true); }
void BM_WriteShipCacheFileWithoutRecordIdIndex(benchmark::State& state) { WriteBlockOfNewShips(state, false); }

BENCHMARK(BM_WriteShipCache)->Arg(20000)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteShipCacheFileWithoutRecordIdIndex)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
