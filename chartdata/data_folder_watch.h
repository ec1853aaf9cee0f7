// The watch over the data folder: while the program runs, chart files (the catalogue "cells.cat",
// cells, spatial layer stores, the global tables) and the data files the application registered
// ("correct.lst") that arrive, change or go are announced through the chart-data notifier, so that
// a chart copied into the folder is drawn, and an edited correction list shown, without a restart.
//
// One thread of its own sleeps in poll() on an inotify descriptor and a wake-up descriptor; it
// never polls the folder on a timer. A file still being written is not looked at: only a file
// closed after writing, moved into the folder, deleted or moved out counts, and only once the folder
// has been quiet for a short while (at most a few seconds after the first such event), so that a
// copy in pieces or a batch of files is seen once and complete. Each candidate's identity (inode,
// size, modification and change times) is compared with what was seen before: a file that was only
// opened for writing and closed again (SQLite stores are opened that way by the program's own
// readers) announces nothing. A changed set is raised on the watch's thread, as FilesChanged(names,
// false) followed by FilesChanged(names, true): the files are already in place, so the first call
// lets the engine release what it holds of them and the second reload and redraw.
//
// Start and Stop belong to the engine's start-up and shut-down (user-interface thread).
#pragma once

#include <string>
#include <thread>

namespace Vantir {

struct WatchState;

class DataFolderWatch {
 public:
  // How long the folder must stay quiet before a batch is announced, and the longest a batch waits
  // under a stream of events.
  static constexpr int kQuietMs = 300;
  static constexpr int kLongestWaitMs = 2000;

  // The process-wide watch, created on first use.
  static DataFolderWatch& Instance();

  DataFolderWatch() = default;
  ~DataFolderWatch() { Stop(); }
  DataFolderWatch(const DataFolderWatch&) = delete;
  DataFolderWatch& operator=(const DataFolderWatch&) = delete;

  // Watches `folder` (with or without its final '/'), taking the files there now as seen: every
  // change made after Start has returned is told. False, with nothing running, when the folder
  // cannot be watched (no inotify, no such folder) or the watch already runs.
  bool Start(const std::string& folder, int quietMs = kQuietMs, int longestWaitMs = kLongestWaitMs);
  // Ends the watch and waits for its thread; a batch being announced is finished first.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run(WatchState& state, int quietMs, int longestWaitMs);

  int inotify_ = -1;
  int wake_ = -1;
  std::thread thread_;
};

// Whether the watch looks at a file of this name: a chart file (ClassifyChartFile) or a file with
// callbacks in the data-file registry.
bool IsWatchedDataFile(const std::string& name);

}  // namespace Vantir
