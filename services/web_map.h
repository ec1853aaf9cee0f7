// The runtime object of one registered web tile source: its private copy of the source, its two
// cache levels and, per chart view, the tiles that view waits for.
//
// Built only by the web map manager and held by shared references (the manager's lists and every
// download task of the source), so it lives until the last running download has returned. The
// mutex guards the cache and the pending sets: StoreTile (user-interface thread), LoadTile
// (render thread and download workers) and RemoveTile take it themselves; callers of Cache(),
// Decoded() and Pending() hold it. The pictures kept per view (Kept()) are the render thread's.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "services/decoded_tiles.h"
#include "services/kept_web_picture.h"
#include "services/tile_memory_cache.h"
#include "services/tile_value.h"
#include "services/web_map_source.h"

namespace Vantir {

class Chart;

class WebMap {
 public:
  // The tiles each chart view asked for and has not received yet.
  using PendingSets = std::map<Chart*, std::set<TileKey>>;

  WebMap(uint32_t id, bool isBase, const WebMapSource& source);
  // Writes the dirty tiles back to disk (nobody else holds the object any more).
  ~WebMap();
  WebMap(const WebMap&) = delete;
  WebMap& operator=(const WebMap&) = delete;

  uint32_t Id() const { return id_; }
  // The task key of the source's downloads.
  int32_t TaskKey() const { return static_cast<int32_t>(id_); }
  bool IsBase() const { return isBase_; }
  const WebMapSource& Source() const { return source_; }

  // Stores the tile (dirty, newest in memory). With `notify` and a successful store, the active
  // views waiting for the tile are redrawn (user-interface thread; base sources rebuild the
  // view's back plane). The tile stays in the pending sets.
  bool StoreTile(const TileKey& tile, const TileCacheEntry& entry, bool notify);
  // Fills `entry` from memory or disk; false when the tile is not cached or its value is damaged.
  bool LoadTile(const TileKey& tile, TileCacheEntry* entry);
  // Removes the tile from both cache levels (and its decoded picture).
  bool RemoveTile(const TileKey& tile);
  // Takes the tile out of every view's pending set.
  void ForgetPending(const TileKey& tile);
  // Records how a download ended (user-interface thread): a failed one starts an outage of the
  // source unless one is going on, a tile received ends it. True when this failure started one, so
  // that the operator is told once per outage, not once per tile.
  bool NoteDownload(bool succeeded);

  std::mutex& Mutex() { return mutex_; }
  TileMemoryCache& Cache() { return cache_; }
  // The decoded pictures of the cached tiles; a tile stored or removed loses its picture.
  DecodedTiles& Decoded() { return decoded_; }
  PendingSets& Pending() { return pending_; }
  // Render thread: what the source drew for each view, kept for that view's next frame.
  using KeptPictures = std::map<const Chart*, KeptWebPicture>;
  KeptPictures& Kept() { return kept_; }

 private:
  const uint32_t id_;
  const bool isBase_;
  const WebMapSource source_;
  std::mutex mutex_;
  TileMemoryCache cache_;
  DecodedTiles decoded_;
  PendingSets pending_;
  KeptPictures kept_;
  bool outage_ = false;  // user-interface thread only
};

}  // namespace Vantir
