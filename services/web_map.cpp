// Storing and loading the tiles of one web tile source, and redrawing the views that wait for one.
#include "services/web_map.h"

#include <vector>

#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/frame/render_list.h"

namespace Vantir {
namespace {

// Connects a source's tile cache with the chart views waiting for its tiles. Storing a tile
// encodes it, puts it in the cache and drops its decoded picture under the mutex, then redraws the
// waiting views after the mutex is released. A view from the pending sets is first matched by
// address against the render list, so only listed views are asked whether they are active.
bool IsActiveViewInRenderList(const Chart* view) {
  bool found = false;
  GetRenderList().ForEach([&](Chart& listed) {
    if (&listed == view && listed.IsActive()) found = true;
  });
  return found;
}

}  // namespace

WebMap::WebMap(uint32_t id, bool isBase, const WebMapSource& source) : id_(id), isBase_(isBase), source_(source) {}

WebMap::~WebMap() {
  pending_.clear();
  cache_.Close();
}

bool WebMap::StoreTile(const TileKey& tile, const TileCacheEntry& entry, bool notify) {
  std::vector<Chart*> waiting;
  bool stored;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stored = cache_.Put(tile.Text(), EncodeTileValue(entry), true);
    // Dropped in the same locked section as the put, so nobody holding the mutex finds the new
    // value beside the old picture.
    decoded_.Forget(tile);
    if (stored && notify) {
      for (const auto& [view, tiles] : pending_)
        if (tiles.count(tile) && IsActiveViewInRenderList(view)) waiting.push_back(view);
    }
  }
  // Outside the mutex: the redraw takes the engine mutex.
  for (Chart* view : waiting) {
    // Asked again because the view may have become inactive since the mutex was released.
    if (!view->IsActive()) continue;
    if (isBase_) {
      view->RefreshWebMap();
    } else {
      view->Invalidate(false);
    }
  }
  return stored;
}

bool WebMap::LoadTile(const TileKey& tile, TileCacheEntry* entry) {
  std::vector<uint8_t> value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cache_.Load(tile.Text(), value)) return false;
  }
  TileCacheEntry decoded;
  // Decoding works on this call's own copy of the value, so it needs no lock and does not hold up
  // other threads.
  if (!DecodeTileValue(value, decoded)) return false;
  *entry = std::move(decoded);
  return true;
}

bool WebMap::RemoveTile(const TileKey& tile) {
  std::lock_guard<std::mutex> lock(mutex_);
  decoded_.Forget(tile);
  return cache_.Remove(tile.Text(), false);
}

bool WebMap::NoteDownload(bool succeeded) {
  // Worked out before outage_ is overwritten. The results failed, failed, received, failed return
  // true, false, false, true.
  const bool started = !succeeded && !outage_;
  outage_ = !succeeded;
  return started;
}

void WebMap::ForgetPending(const TileKey& tile) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A view whose set becomes empty keeps its place in the map.
  for (auto& [view, tiles] : pending_) tiles.erase(tile);
}

}  // namespace Vantir
