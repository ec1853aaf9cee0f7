// Chart-data notifier, engine hooks and the application's data-file registry.
#include "chartdata/chart_data_hooks.h"

#include <sys/stat.h>

#include <atomic>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "foundation/app_folder.h"
#include "foundation/render_handoff.h"

namespace Vantir {

namespace {

// Either member may be empty; OnDataFilesChanged picks one by its `changed` argument and skips it
// when empty.
struct DataFileCallbacks {
  std::function<void()> before;
  std::function<void()> after;
};

// Process-wide state of the hooks. Registry, progress callback and connection ids are written at
// start-up and shut-down; the mutex keeps a late registration from racing a notification.
struct HookState {
  // Guards every field here except downloadMode, which is atomic. It is not recursive, so
  // functions copy a callback out and release the lock before calling it; a callback run under the
  // lock would deadlock on re-entering the hooks.
  std::mutex mutex;
  std::map<std::string, DataFileCallbacks> registry;
  std::function<void(int32_t, int32_t)> progress;
  // 0 means not connected, since the notifier's ids start at 1.
  uint64_t filesConnection = 0;
  uint64_t statusConnection = 0;
  std::string dataDirectory;
  ChartDataEnvironment environment;
  // Starts at 0, the mode assumed without an environment, so a first report of mode 2 counts as a
  // change.
  int32_t lastSourceMode = 0;
  std::atomic<uint8_t> downloadMode{1};
};

HookState& State() {
  static HookState state;
  return state;
}

// Returns a copy so that its functions are called without the state mutex held.
ChartDataEnvironment Environment() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().environment;
}

void RequestRefresh() { GetPendingRefresh().Request(); }

// Runs a change to what the render thread reads while it is parked. PostToRenderThread serialises
// every pause requester of the process, so two changes never overlap.
void RunPaused(const std::function<void()>& change) { PostToRenderThread(change, {}); }

// stat follows symbolic links, so a link to a regular file counts; a missing path or a directory
// does not.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when an active view of positive size currently selects the cell `baseName`.
bool IsShownInAView(const std::string& baseName) {
  if (baseName.empty()) return false;
  ChartDataEnvironment env = Environment();
  if (!env.activeViews) return false;
  float pixel = env.pixelSizeMm ? env.pixelSizeMm() : 0.2f;
  std::vector<const CellEntry*> selected;
  for (const ActiveChartView& view : env.activeViews()) {
    // A view without a positive width and height shows nothing, so it is left out of the
    // selection.
    if (view.viewport.screenWidth <= 0 || view.viewport.screenHeight <= 0) continue;
    CellCatalog::Instance().SelectCellsInView(view.viewport, pixel, &selected);
    for (const CellEntry* e : selected) {
      if (e->name == baseName) return true;
    }
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ChartDataNotifier& ChartDataNotifier::Instance() {
  static ChartDataNotifier notifier;
  return notifier;
}

// Connections are not checked for duplicates: a handler connected twice runs twice per
// notification.
void ChartDataNotifier::ConnectSourceModeChanged(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  sourceMode_.push_back(std::move(handler));
}

void ChartDataNotifier::ConnectCatalogueChanged(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  catalogue_.push_back(std::move(handler));
}

void ChartDataNotifier::ConnectDataReset(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  reset_.push_back(std::move(handler));
}

// The id is stored and advanced under one lock, so no two connections share it: the first call
// returns 1 and leaves 2 for the next.
uint64_t ChartDataNotifier::ConnectFilesChanged(FilesHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.emplace_back(nextFilesId_, std::move(handler));
  return nextFilesId_++;
}

uint64_t ChartDataNotifier::ConnectDataUpdateStatus(StatusHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_.emplace_back(nextStatusId_, std::move(handler));
  return nextStatusId_++;
}

// Does not wait for a running notification, which works on its own copy of the list and may still
// call the handler after this returns. An unknown id, 0 included, gives false.
bool ChartDataNotifier::DisconnectFilesChanged(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (it->first == id) {
      files_.erase(it);
      return true;
    }
  }
  return false;
}

bool ChartDataNotifier::DisconnectDataUpdateStatus(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = status_.begin(); it != status_.end(); ++it) {
    if (it->first == id) {
      status_.erase(it);
      return true;
    }
  }
  return false;
}

// The id counters are not reset, so an id from before this call cannot match a handler connected
// later.
void ChartDataNotifier::DisconnectAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  sourceMode_.clear();
  catalogue_.clear();
  reset_.clear();
  files_.clear();
  status_.clear();
}

// Two locks do separate jobs here and in the other raising methods. raising_ is held until the
// last handler returns, which keeps notifications from overlapping; being recursive, it lets a
// handler raise another one, which then runs to its end inside the outer one. mutex_ is held only
// while the list is copied, so a handler can connect or disconnect without deadlock, and the
// change applies from the next notification.
void ChartDataNotifier::SourceModeChanged() {
  std::lock_guard<std::recursive_mutex> serial(raising_);
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers = sourceMode_;
  }
  for (auto& h : handlers) h();
}

void ChartDataNotifier::CatalogueChanged() {
  std::lock_guard<std::recursive_mutex> serial(raising_);
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers = catalogue_;
  }
  for (auto& h : handlers) h();
}

void ChartDataNotifier::DataReset() {
  std::lock_guard<std::recursive_mutex> serial(raising_);
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers = reset_;
  }
  for (auto& h : handlers) h();
}

// Handlers get the caller's own set by reference, so it must stay unchanged until this returns.
void ChartDataNotifier::FilesChanged(const FileNameSet& names, bool changed) {
  std::lock_guard<std::recursive_mutex> serial(raising_);
  std::vector<std::pair<uint64_t, FilesHandler>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers = files_;
  }
  for (auto& [id, h] : handlers) h(names, changed);
}

void ChartDataNotifier::DataUpdateStatus(bool newerDataExists) {
  std::lock_guard<std::recursive_mutex> serial(raising_);
  std::vector<std::pair<uint64_t, StatusHandler>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers = status_;
  }
  for (auto& [id, h] : handlers) h(newerDataExists);
}

// ---------------------------------------------------------------------------------------------

void SetChartDataEnvironment(ChartDataEnvironment environment) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().environment = std::move(environment);
}

uint8_t GetChartDownloadMode() { return State().downloadMode.load(); }
void StoreChartDownloadMode(uint8_t mode) { State().downloadMode.store(mode); }

// Call once: a second call would connect each hook again and run it twice. The id of the files
// connection is not kept, so only DisconnectAll removes it.
void RegisterChartDataHooks() {
  ChartDataNotifier& n = ChartDataNotifier::Instance();
  n.ConnectSourceModeChanged(OnDataSourceModeChanged);
  n.ConnectCatalogueChanged(OnCatalogueChanged);
  n.ConnectDataReset(OnChartDataReset);
  n.ConnectFilesChanged(OnChartFilesChanged);
}

void RegisterDataChangeCallbacks(std::function<void(bool)> updateHandler,
                                 std::function<void(int32_t, int32_t)> progress) {
  ChartDataNotifier& n = ChartDataNotifier::Instance();
  // Both connections are made before the state mutex is taken, so this function does not hold it
  // together with the notifier's lock. The state keeps one pair of ids, so unregister before
  // registering again.
  uint64_t files = n.ConnectFilesChanged(OnDataFilesChanged);
  uint64_t status = n.ConnectDataUpdateStatus(std::move(updateHandler));
  std::lock_guard<std::mutex> lock(State().mutex);
  State().filesConnection = files;
  State().statusConnection = status;
  State().progress = std::move(progress);
}

void UnregisterDataChangeCallbacks() {
  // The ids are taken and zeroed under the lock, and the disconnecting follows after its release.
  // A repeated call passes 0 twice, which matches no connection.
  uint64_t files, status;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    files = State().filesConnection;
    status = State().statusConnection;
    State().filesConnection = 0;
    State().statusConnection = 0;
    State().progress = nullptr;
  }
  ChartDataNotifier::Instance().DisconnectFilesChanged(files);
  ChartDataNotifier::Instance().DisconnectDataUpdateStatus(status);
}

void RegisterDataFileCallbacks(const std::string& fileName, std::function<void()> before, std::function<void()> after) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Creates the entry or reuses the existing one. Both callbacks are replaced together, so passing
  // an empty one removes the earlier callback.
  DataFileCallbacks& entry = State().registry[fileName];
  entry.before = std::move(before);
  entry.after = std::move(after);
}

bool HasDataFileCallbacks(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(State().mutex);
  const auto it = State().registry.find(fileName);
  // An entry whose callbacks are both empty counts as having none.
  return it != State().registry.end() && (it->second.before || it->second.after);
}

void SetDataDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().dataDirectory = EnsureTrailingSlash(path);
}

std::string GetDataDirectory() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().dataDirectory;
}

// ---------------------------------------------------------------------------------------------

void OnDataSourceModeChanged() {
  ChartDataEnvironment env = Environment();
  int32_t mode = env.dataSourceMode ? env.dataSourceMode() : 0;
  int32_t last;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    last = State().lastSourceMode;
    State().lastSourceMode = mode;
  }
  // Only a switch into mode 2 reaches the views: 0 to 2 does, 2 to 2 and 2 to 0 do not.
  if (mode != last && mode == 2 && env.activeViews) {
    for (const ActiveChartView& view : env.activeViews()) {
      if (view.setFrameReady) view.setFrameReady();
    }
  }
}

void OnCatalogueChanged() {
  PostToRenderThread([] { CellCatalog::Instance().Load(); }, {});
}

void OnChartDataReset() {
  PostToRenderThread([] { CellCatalog::Instance().Reset(); }, {});
}

// Returns true when something was open or a table was reloaded, which ReleaseChartFiles takes as
// the need to redraw. Kind 1 resets the whole catalogue, 2 closes one cell, 4 closes one source,
// and 3 and 5 each reload one table. It changes data the render thread reads, so
// OnChartFilesChanged calls it through RunPaused.
bool ReleaseChartFile(int kind, const std::string& baseName) {
  CellCatalog& catalog = CellCatalog::Instance();
  switch (kind) {
    case 1: {
      // Open cells and sources are looked up before Reset, so the result describes what was held
      // before the release.
      bool held = catalog.Cells() != nullptr && catalog.Cells()->HasOpenCell();
      SourceCacheHooks sources = CurrentSourceCacheHooks();
      if (sources.hasOpenSource && sources.hasOpenSource()) held = true;
      catalog.Reset();
      return held;
    }
    case 2:
      return catalog.Cells() != nullptr && catalog.Cells()->CloseCell(baseName);
    case 3:
      if (!catalog.Cells()) return false;
      catalog.Cells()->LoadTables(true, false);
      return true;
    case 4: {
      SourceCacheHooks sources = CurrentSourceCacheHooks();
      return sources.closeSource && sources.closeSource(baseName);
    }
    case 5:
      if (!catalog.Cells()) return false;
      catalog.Cells()->LoadTables(false, true);
      return true;
    default:
      return false;
  }
}

void ReleaseChartFiles(const std::vector<std::pair<std::string, int>>& files) {
  bool any = false;
  // The call stands left of || on purpose: the other way round, the first true would short-circuit
  // and leave the remaining files unreleased.
  for (const auto& [base, kind] : files) any = ReleaseChartFile(kind, base) || any;
  // One refresh covers the whole batch.
  if (any) RequestRefresh();
}

// Without a cell cache there is no table to replace, so neither a load nor a refresh takes place.
void ReloadScaleMinimumTable() {
  RunPaused([] {
    if (CellCache* cache = CellCatalog::Instance().Cells()) {
      cache->LoadTables(true, false);
      RequestRefresh();
    }
  });
}

void ReloadSuppressionTable() {
  RunPaused([] {
    if (CellCache* cache = CellCatalog::Instance().Cells()) {
      cache->LoadTables(false, true);
      RequestRefresh();
    }
  });
}

// Before the replacement, the affected files are collected and released in a single pause.
// Afterwards each name is handled by itself, and what is reloaded or redrawn depends on its kind
// and the download mode. Names classified as kind 0 are ignored both times.
void OnChartFilesChanged(const FileNameSet& names, bool changed) {
  if (!changed) {
    std::vector<std::pair<std::string, int>> files;
    for (const std::string& name : names) {
      std::string base;
      int kind = ClassifyChartFile(name, &base);
      if (kind != 0) files.emplace_back(base, kind);
    }
    // With no chart file among the names, the render thread is not disturbed.
    if (files.empty()) return;
    // The list is captured by reference, so the change must have finished before this function
    // returns.
    RunPaused([&files] { ReleaseChartFiles(files); });
    return;
  }
  for (const std::string& name : names) {
    std::string base;
    int kind = ClassifyChartFile(name, &base);
    if (kind == 0) continue;
    if (kind == 1) {
      // A new catalogue file is only loaded here; the download mode plays no part in it.
      PostToRenderThread([] { CellCatalog::Instance().Load(); }, {});
      continue;
    }
    uint8_t mode = GetChartDownloadMode();
    // The view lookup runs only in mode 2, as && stops at the first false.
    bool shown = mode == 2 && IsShownInAView(base);
    if (kind == 3) ReloadScaleMinimumTable();
    if (kind == 5) ReloadSuppressionTable();
    // Mode 1 redraws for every recognised file that gets here, mode 2 only when the named cell is
    // in a view. The table reloads above request their own refresh whatever the mode.
    if (mode == 1 || shown) RequestRefresh();
  }
}

// Runs the application's callbacks for the named files, then reports progress, though only after a
// change and in download mode 2.
void OnDataFilesChanged(const FileNameSet& names, bool changed) {
  for (const std::string& name : names) {
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      auto it = State().registry.find(name);
      // The callback is copied under the lock and called after it, so it may itself register or
      // replace callbacks.
      if (it != State().registry.end()) callback = changed ? it->second.after : it->second.before;
    }
    if (callback) callback();
  }
  if (!changed || GetChartDownloadMode() != 2) return;
  // Progress counts the entries whose file is already in the data folder, so that the
  // download message moves from 0/total to total/total as files arrive.
  const CellCatalog& catalog = CellCatalog::Instance();
  int32_t done = 0;
  for (const auto& [name, entry] : catalog.Entries()) {
    if (entry->type != 0 && entry->type != 1) continue;
    // No separator is added, so the data folder must already end in one. The entry name has no
    // extension: type 0 looks for name.vtc, type 1 for name.vtd.
    if (IsRegularFile(catalog.DataFolder() + name + (entry->type == 0 ? ".vtc" : ".vtd"))) ++done;
  }
  int32_t total = static_cast<int32_t>(catalog.Entries().size());
  std::function<void(int32_t, int32_t)> progress;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Copied out like the callbacks above, so an unregistration on another thread cannot destroy
    // the function while it runs.
    progress = State().progress;
  }
  if (progress) progress(done, total);
}

}  // namespace Vantir
