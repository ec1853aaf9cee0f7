// The process-wide registry of web tile sources: base sources drawn beneath the chart and overlay
// sources drawn above it, each list in drawing order; the retry flag through which failed
// downloads lead to a later redraw; and the registration of the web map drawing with the chart
// views' frame renderer.
//
// Threads: Add, Insert and Remove run on the user-interface thread and change the lists while the
// render thread is paused, so the render thread (DrawTiles, HasOverlaySource,
// BaseDownloadPending) reads them without a lock. The retry flag and CheckRetry belong to the
// user-interface thread (the task finishing steps and the engine tick).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chartdata/viewport.h"
#include "services/web_map_source.h"

namespace Vantir {

class Canvas;
class Chart;
class WebMap;
class WrappedPicture;

class WebMapManager {
 public:
  // Downloads running at once.
  static constexpr uint32_t kTaskLimit = 8;

  // Created on first use; lives until process exit, when its sources write their tiles back.
  static WebMapManager& Instance();

  // Registers a copy of the source at the end of its list (a source without a name takes its host
  // as name, also in the caller's record). False for a duplicate name, a name that cannot be a file
  // name, fewer than 8 memory tiles, or a disk cache that cannot be opened.
  bool Add(WebMapSource& source, bool base);
  // The same at a position of the list (0 or less: the front; past the end: the end).
  bool Insert(int32_t position, WebMapSource& source, bool base);
  // Unregisters the source and cancels its downloads; with `deleteCache` its disk file goes too.
  // False when no source has the name.
  bool Remove(const std::string& name, bool deleteCache);

  // Render thread: draws every source of the base (or overlay) list for the view, stopping when
  // the render thread is woken.
  // True when every visible tile of every source was at hand and the drawing was not cut short.
  bool DrawTiles(Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests, bool base);
  // Render thread: the base map as one kept picture of the view (KeptWebMapPicture), when a single
  // base source is drawn at full opacity; null otherwise, and DrawTiles draws the base.
  WrappedPicture* BasePicture(Chart& view, const Viewport& viewport, bool allowRequests, bool* whole);
  bool HasOverlaySource() const { return !overlaySources_.empty(); }
  bool HasSources() const { return !byName_.empty(); }
  // A base source still has a download queued or running.
  bool BaseDownloadPending() const;

  std::shared_ptr<WebMap> Find(const std::string& name) const;
  uint32_t TaskLimit() const { return taskLimit_; }

  void SetRetryFlag() { retryFlag_.store(true); }
  bool RetryFlag() const { return retryFlag_.load(); }
  // The engine tick's check every three seconds: a raised retry flag is lowered and, when there is
  // any source, every active view showing web tiles is redrawn, so that it asks again for the
  // tiles still missing. True when views were redrawn.
  bool RedrawAfterFailures();

 private:
  WebMapManager();
  bool InsertNow(int32_t position, WebMapSource& source, bool base);
  bool RemoveNow(const std::string& name, bool deleteCache);

  std::vector<std::shared_ptr<WebMap>> baseSources_;
  std::vector<std::shared_ptr<WebMap>> overlaySources_;
  std::unordered_map<std::string, std::shared_ptr<WebMap>> byName_;
  std::unordered_map<uint32_t, std::shared_ptr<WebMap>> byId_;
  uint32_t nextId_ = 1;
  std::atomic<bool> retryFlag_{false};
  const uint32_t taskLimit_ = kTaskLimit;
};

// Registers the web map drawing (base and overlay tiles, the pending-download test) with the
// chart views' frame renderer, while the render thread is paused; Uninstall takes it away again.
void InstallWebMapDrawing();
void UninstallWebMapDrawing();

}  // namespace Vantir
