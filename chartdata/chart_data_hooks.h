// Chart-data change notifications and what the engine does when chart files in the data folder
// change: release, reload and redraw what a changed file affects; the application's per-file
// callbacks and the chart download progress.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/viewport.h"

namespace Vantir {

using FileNameSet = std::set<std::string>;

// The process-wide notifier. Handlers are kept in connection order and run on the raising thread.
// Notifications are serialised: one runs to its end before the next starts (a handler may raise
// another one on the same thread).
class ChartDataNotifier {
 public:
  using FilesHandler = std::function<void(const FileNameSet& names, bool changed)>;
  using StatusHandler = std::function<void(bool newerDataExists)>;

  static ChartDataNotifier& Instance();

  void ConnectSourceModeChanged(std::function<void()> handler);
  void ConnectCatalogueChanged(std::function<void()> handler);
  void ConnectDataReset(std::function<void()> handler);
  // Ids count up from 1 within each notification.
  uint64_t ConnectFilesChanged(FilesHandler handler);
  uint64_t ConnectDataUpdateStatus(StatusHandler handler);
  bool DisconnectFilesChanged(uint64_t id);
  bool DisconnectDataUpdateStatus(uint64_t id);

  void SourceModeChanged();
  void CatalogueChanged();
  void DataReset();
  // Raised twice per change: `changed` false before the files are replaced, true after.
  void FilesChanged(const FileNameSet& names, bool changed);
  void DataUpdateStatus(bool newerDataExists);

  // Drops every handler (for tests and process exit).
  void DisconnectAll();

 private:
  std::mutex mutex_;  // guards the handler lists
  std::recursive_mutex raising_;
  std::vector<std::function<void()>> sourceMode_, catalogue_, reset_;
  std::vector<std::pair<uint64_t, FilesHandler>> files_;
  std::vector<std::pair<uint64_t, StatusHandler>> status_;
  uint64_t nextFilesId_ = 1;
  uint64_t nextStatusId_ = 1;
};

// What the hooks need of the chart views and the engine configuration; registered by the render
// subsystem and the application shell at start-up. Missing members count as "no views", a pixel
// size of 0.2 mm and data-source mode 0.
struct ActiveChartView {
  Viewport viewport;
  std::function<void()> setFrameReady;
};
struct ChartDataEnvironment {
  std::function<std::vector<ActiveChartView>()> activeViews;
  std::function<float()> pixelSizeMm;
  std::function<int32_t()> dataSourceMode;
};
void SetChartDataEnvironment(ChartDataEnvironment environment);

// The engine's chart download mode (1 until the configuration is applied).
uint8_t GetChartDownloadMode();
void StoreChartDownloadMode(uint8_t mode);

// Engine start-up: connects the four engine hooks (never disconnected).
void RegisterChartDataHooks();
// Application: the update handler and the chart progress callback (done, total).
void RegisterDataChangeCallbacks(std::function<void(bool)> updateHandler, std::function<void(int32_t, int32_t)> progress);
void UnregisterDataChangeCallbacks();
// Per-file callbacks, looked up by exact file name; later registrations replace earlier ones.
void RegisterDataFileCallbacks(const std::string& fileName, std::function<void()> before, std::function<void()> after);
// Whether the registry holds callbacks (either of them) for the file name.
bool HasDataFileCallbacks(const std::string& fileName);
void SetDataDirectory(const std::string& path);
std::string GetDataDirectory();

// The handlers.
void OnDataSourceModeChanged();
void OnCatalogueChanged();
void OnChartDataReset();
void OnChartFilesChanged(const FileNameSet& names, bool changed);
void OnDataFilesChanged(const FileNameSet& names, bool changed);

// Operations of the hooks on the process-wide chart data manager.
bool ReleaseChartFile(int kind, const std::string& baseName);
void ReleaseChartFiles(const std::vector<std::pair<std::string, int>>& files);
void ReloadScaleMinimumTable();
void ReloadSuppressionTable();

}  // namespace Vantir
