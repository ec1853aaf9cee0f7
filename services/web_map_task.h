// The download of one web tile: a task of the task manager (type 5, at most the manager's task
// limit at once) whose Run sends a conditional GET for the tile on a worker and whose Finish
// stores the reply in the source's cache on the user-interface thread (and says so when the
// source stopped delivering tiles). And the reading of a
// reply's caching headers into a cache entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/async_task.h"
#include "services/tile_value.h"
#include "services/web_map_source.h"

namespace Vantir {

class RawHttp;
class WebMap;

// The toast that tells the operator a web tile source stopped delivering tiles (once per outage).
inline constexpr const char* kOnlineMapFailedText = "在线地图加载失败";

// How tile requests name the program when the source sets no User-Agent of its own:
// "Corvane/" and the program's version.
std::string TileUserAgent();

// Fills the validators and the expiry of `entry` (its image is kept) from reply headers, names
// compared without regard to case: "last-modified", "etag", "cache-control" max-age (which wins
// over "expires") and "expires". A tile stays fresh for at least five minutes after `now`.
void ParseTileCacheHeaders(TileCacheEntry& entry, const std::unordered_map<std::string, std::string>& headers,
                           int64_t now);

// One index below `count` (> 0), from a generator of the calling thread.
size_t RandomSubdomainIndex(size_t count);

// Created by the tile renderer with the source it belongs to (held, so the source outlives a
// running download even after its removal) and posted to the task manager, which owns it.
// RequestCancel and IsCancelled may come from any thread; Run runs on a worker, Finish on the
// user-interface thread.
class WebMapTask : public AsyncTask {
 public:
  static constexpr int32_t kTypeId = 5;

  WebMapTask(std::shared_ptr<WebMap> map, const TileKey& tile);
  ~WebMapTask() override;

  int32_t TypeId() const override { return kTypeId; }
  int32_t MaxConcurrent() const override;
  // Another download of the same tile of the same source.
  bool IsSameAs(const AsyncTask* other) const override;
  void RequestCancel() override;
  bool IsCancelled() const override { return cancelRequested_.load(); }
  void Run() override;
  void Finish() override;

  const TileKey& Tile() const { return tile_; }
  const WebMap* Map() const { return map_.get(); }
  // The request as it was prepared (after Run): the client's host and path; empty before.
  const RawHttp* Client() const { return client_.get(); }

 private:
  // Prepares the client; false when the source or the template leaves nothing to send.
  bool PrepareRequest();
  void AddConditionalHeaders();
  // The reply into the tile cache and the source's outage count.
  void TakeReply();
  void StoreReply();
  void RefreshCachedTile();

  std::shared_ptr<WebMap> map_;
  TileKey tile_;
  bool done_ = false;
  std::unordered_map<std::string, std::string> replyHeaders_;
  std::vector<uint8_t> body_;
  std::unique_ptr<RawHttp> client_;
  // Kept apart from the client's own flag, which every request clears when it begins, so that a
  // cancel that comes before the request has started still counts.
  std::atomic<bool> cancelRequested_{false};
};

}  // namespace Vantir
