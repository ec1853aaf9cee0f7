// Synchronisation of the ship static-data cache with the tile server: once per start-up the block
// list is read and every block is fetched in turn, sending the version held locally, and written
// into the cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantir {

class TaskManager;

// The local version of each block, indexed by block number (-1: not held). Written on the
// user-interface thread before the synchronisation task is posted, only read by that task after.
std::vector<int64_t>& LocalBlockVersions();

// Creates "cacheDb/" under the data folder when missing and fills LocalBlockVersions from the
// cache's `ver` layer (creating the cache when it does not exist).
void ReadLocalBlockVersions();

// User-interface thread, once at start-up: reads the local versions and posts the task that asks
// the tile server (settings "TileServerHost" and "TileServerPort") for its block list and fetches
// the blocks on the task's worker. Cancelling the task stops the walk before the next block, and
// a block whose request was cancelled is not written.
void StartShipBlockSync(TaskManager& manager);
void StartShipBlockSync();

// Fetches one block on the calling thread and writes it into the cache. Nothing changes unless
// the reply has status 200 and its body is a gzip member holding a valid block. `cancel` (may be
// null) aborts the request, and the write of the block between two ships (nothing of it is kept).
void FetchShipBlock(int32_t blockNumber, int64_t localVersion, const std::atomic<bool>* cancel);

}  // namespace Vantir
