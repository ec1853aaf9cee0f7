// Registration and removal of web tile sources, drawing of their lists, and the retry after
// failed downloads.
#include "services/web_map_manager.h"

#include <algorithm>
#include <filesystem>

#include "foundation/app_folder.h"
#include "foundation/task_manager.h"
#include "render/frame/chart.h"
#include "render/frame/render_list.h"
#include "render/thread/render_thread.h"
#include "render/tiles/web_map_drawing.h"
#include "services/web_map.h"
#include "services/web_map_task.h"
#include "services/web_tile_renderer.h"

namespace Vantir {
namespace {

// The name becomes the disk cache's file name inside the "tiles" folder: it may not leave it.
bool IsUsableFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The "tiles" folder next to the data folder, created when missing; empty when it cannot be.
std::string TilesFolder() {
  const std::string folder = EnsureTrailingSlash(GetAppFolder()) + "tiles/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

}  // namespace

WebMapManager& WebMapManager::Instance() {
  static WebMapManager manager;
  return manager;
}

WebMapManager::WebMapManager() {
  // The task manager must outlive the sources that its tasks may still hold at exit.
  TaskManager::Instance();
}

bool WebMapManager::Add(WebMapSource& source, bool base) {
  return Insert(static_cast<int32_t>(baseSources_.size()), source, base);
}

bool WebMapManager::Insert(int32_t position, WebMapSource& source, bool base) {
  bool ok = false;
  RenderThread::RunPaused([&] { ok = InsertNow(position, source, base); });
  return ok;
}

bool WebMapManager::InsertNow(int32_t position, WebMapSource& source, bool base) {
  if (source.name.empty()) source.name = source.host;
  if (!IsUsableFileName(source.name) || byName_.count(source.name)) return false;
  if (source.memoryTiles < 8) return false;
  auto map = std::make_shared<WebMap>(nextId_, base, source);
  map->Cache().SetLimit(source.memoryTiles);
  if (source.diskTiles > 0) {
    const std::string folder = TilesFolder();
    if (folder.empty() || !map->Cache().Open(folder + source.name + ".db", source.diskTiles)) return false;
  }
  auto& list = base ? baseSources_ : overlaySources_;
  const size_t at = position <= 0 ? 0 : std::min(static_cast<size_t>(position), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), map);
  ++nextId_;
  byName_[source.name] = map;
  byId_[map->Id()] = map;
  return true;
}

bool WebMapManager::Remove(const std::string& name, bool deleteCache) {
  bool ok = false;
  RenderThread::RunPaused([&] { ok = RemoveNow(name, deleteCache); });
  return ok;
}

bool WebMapManager::RemoveNow(const std::string& name, bool deleteCache) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return false;
  std::shared_ptr<WebMap> map = it->second;
  auto& list = map->IsBase() ? baseSources_ : overlaySources_;
  list.erase(std::remove(list.begin(), list.end(), map), list.end());
  byName_.erase(it);
  byId_.erase(map->Id());
  // Queued downloads go now; running ones are asked to stop and let go of the source when the
  // task manager collects them.
  TaskManager::Instance().CancelByType(WebMapTask::kTypeId, false, map->TaskKey());
  if (deleteCache) {
    std::lock_guard<std::mutex> lock(map->Mutex());
    map->Cache().DeleteFile();
  }
  return true;
}

bool WebMapManager::DrawTiles(Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests, bool base) {
  const auto& list = base ? baseSources_ : overlaySources_;
  bool whole = true;
  for (size_t i = 0; i < list.size(); ++i) {
    if (RenderThread::IsInterrupted()) return false;
    std::shared_ptr<WebMap> map = list[i];
    whole = DrawWebMapTiles(map, canvas, view, viewport, allowRequests) && whole;
  }
  return whole;
}

WrappedPicture* WebMapManager::BasePicture(Chart& view, const Viewport& viewport, bool allowRequests, bool* whole) {
  if (baseSources_.size() != 1 || baseSources_[0]->Source().opacity != 255) return nullptr;
  return KeptWebMapPicture(baseSources_[0], view, viewport, allowRequests, whole);
}

bool WebMapManager::BaseDownloadPending() const {
  for (const auto& map : baseSources_)
    if (TaskManager::Instance().HasPending(WebMapTask::kTypeId, false, map->TaskKey())) return true;
  return false;
}

std::shared_ptr<WebMap> WebMapManager::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

bool WebMapManager::RedrawAfterFailures() {
  if (!retryFlag_.exchange(false) || !HasSources()) return false;
  // The base picture is rebuilt too: a plain redraw of a complete frame only refreshes its
  // overlays and would never ask for the base tiles again.
  GetRenderList().ForEach([](Chart& view) {
    if (view.IsActive() && view.IsWebMapShown()) view.RefreshWebMap();
  });
  return true;
}

void InstallWebMapDrawing() {
  WebMapDrawing drawing;
  drawing.drawBase = [](Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests) {
    return WebMapManager::Instance().DrawTiles(canvas, view, viewport, allowRequests, true);
  };
  drawing.drawOverlay = [](Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests) {
    return WebMapManager::Instance().DrawTiles(canvas, view, viewport, allowRequests, false);
  };
  drawing.basePicture = [](Chart& view, const Viewport& viewport, bool allowRequests, bool* whole) {
    return WebMapManager::Instance().BasePicture(view, viewport, allowRequests, whole);
  };
  drawing.hasOverlaySource = [] { return WebMapManager::Instance().HasOverlaySource(); };
  drawing.baseDownloadPending = [] { return WebMapManager::Instance().BaseDownloadPending(); };
  drawing.tilesDecoded = [] { return WebTilesDecoded(); };
  RenderThread::RunPaused([&] { SetWebMapDrawing(std::move(drawing)); });
}

void UninstallWebMapDrawing() {
  RenderThread::RunPaused([] { SetWebMapDrawing(WebMapDrawing{}); });
}

}  // namespace Vantir
