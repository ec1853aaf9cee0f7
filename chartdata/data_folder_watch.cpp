// The data folder watch: inotify events, the quiet period, the file identities and the
// notifications.
#include "chartdata/data_folder_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "chartdata/cell_catalog.h"
#include "chartdata/chart_data_hooks.h"
#include "foundation/app_folder.h"

namespace Vantir {

// What identifies one state of a file; a missing file has `exists` false and nothing else.
// Part of the watch state, so it lives outside the file-local namespace.
struct WatchedFileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;

  bool operator==(const WatchedFileStamp&) const = default;
};

namespace {

constexpr uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MODIFY |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events after which a file is complete (or gone) and may be looked at.
constexpr uint32_t kSettlingEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// Events of a file that is being written.
constexpr uint32_t kWritingEvents = IN_CREATE | IN_MODIFY;
// The folder itself went away or was moved: the watch has nothing left to watch.
constexpr uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WatchedFileStamp StampOf(const std::string& path) {
  struct stat st;
  WatchedFileStamp stamp;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.changedNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return stamp;
}

// The names of the regular files in `folder` now.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && StampOf(folder + name).exists) names.insert(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

// The watch thread's state between two wake-ups.
struct WatchState {
  std::string folder;
  std::map<std::string, WatchedFileStamp> seen;  // the last identity of every file looked at
  std::set<std::string> settled;          // complete (or gone) since the last batch
  std::set<std::string> writing;          // being written: waits for its close
  bool rescan = false;                    // events were lost: compare every file
  int64_t firstEventMs = -1;              // of the pending batch; -1 none pending
  int64_t lastEventMs = -1;

  bool Pending() const { return firstEventMs >= 0; }
  // When the pending batch is due: the folder quiet for `quietMs`, or `longestMs` after its first
  // event, whichever comes first.
  int64_t DueMs(int quietMs, int longestMs) const {
    return std::min(lastEventMs + quietMs, firstEventMs + longestMs);
  }
  void Noted(int64_t now) {
    if (firstEventMs < 0) firstEventMs = now;
    lastEventMs = now;
  }
};

namespace {

void NoteEvent(WatchState& state, const inotify_event& event, int64_t now) {
  if (event.mask & IN_Q_OVERFLOW) {
    state.rescan = true;
    state.Noted(now);
    return;
  }
  if (event.len == 0 || (event.mask & IN_ISDIR)) return;
  const std::string name = event.name;
  if (event.mask & kWritingEvents) {
    state.writing.insert(name);
    state.settled.erase(name);
  }
  if (event.mask & kSettlingEvents) {
    state.writing.erase(name);
    state.settled.insert(name);
  }
  state.Noted(now);
}

// Reads every queued event; false when the folder itself is gone.
bool ReadEvents(int fd, WatchState& state) {
  alignas(inotify_event) char buffer[8192];
  const int64_t now = NowMs();
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return !(n < 0 && errno != EAGAIN && errno != EINTR);
    // Each record is a header followed by `len` bytes of name; a record that does not fit in what
    // was read ends the walk.
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const ssize_t size = ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
      if (at + size > n) break;
      if (event->mask & kFolderGoneEvents) return false;
      NoteEvent(state, *event, now);
      at += size;
    }
  }
}

// The names of the batch whose identity differs from what was seen; `seen` follows.
FileNameSet ChangedFiles(WatchState& state) {
  std::set<std::string> candidates = state.settled;
  if (state.rescan) {
    for (const auto& [name, stamp] : state.seen) candidates.insert(name);
    for (const std::string& name : FilesIn(state.folder)) candidates.insert(name);
  }
  FileNameSet changed;
  for (const std::string& name : candidates) {
    if (state.writing.count(name) || !IsWatchedDataFile(name)) continue;
    const WatchedFileStamp now = StampOf(state.folder + name);
    WatchedFileStamp& before = state.seen[name];
    if (now == before) continue;
    before = now;
    changed.insert(name);
  }
  state.settled.clear();
  state.rescan = false;
  state.firstEventMs = state.lastEventMs = -1;
  return changed;
}

void Announce(const FileNameSet& names) {
  ChartDataNotifier& notifier = ChartDataNotifier::Instance();
  notifier.FilesChanged(names, false);
  notifier.FilesChanged(names, true);
}

}  // namespace

bool IsWatchedDataFile(const std::string& name) {
  std::string base;
  return ClassifyChartFile(name, &base) != 0 || HasDataFileCallbacks(name);
}

DataFolderWatch& DataFolderWatch::Instance() {
  static DataFolderWatch* watch = new DataFolderWatch;  // lives until process exit
  return *watch;
}

bool DataFolderWatch::Start(const std::string& folder, int quietMs, int longestWaitMs) {
  if (IsRunning() || folder.empty()) return false;
  const std::string path = EnsureTrailingSlash(folder);
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotify_ < 0 || wake_ < 0 || inotify_add_watch(inotify_, path.c_str(), kWatchedEvents) < 0) {
    if (inotify_ >= 0) close(inotify_);
    if (wake_ >= 0) close(wake_);
    inotify_ = wake_ = -1;
    return false;
  }
  // The files there now are the ones seen: taken after the watch is in place, so that a change
  // made once Start has returned is always told.
  auto state = std::make_shared<WatchState>();
  state->folder = path;
  for (const std::string& name : FilesIn(path)) state->seen[name] = StampOf(path + name);
  thread_ = std::thread([this, state, quietMs, longestWaitMs] { Run(*state, quietMs, longestWaitMs); });
  return true;
}

void DataFolderWatch::Stop() {
  if (!IsRunning()) return;
  const uint64_t one = 1;
  if (write(wake_, &one, sizeof one) != ssize_t(sizeof one)) {
    // An eventfd write fails only when its counter is full, and a full counter wakes the thread too.
  }
  thread_.join();
  close(inotify_);
  close(wake_);
  inotify_ = wake_ = -1;
}

void DataFolderWatch::Run(WatchState& state, int quietMs, int longestWaitMs) {
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    const int timeout = state.Pending() ? int(std::max<int64_t>(0, state.DueMs(quietMs, longestWaitMs) - NowMs())) : -1;
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    if ((fds[0].revents & POLLIN) && !ReadEvents(inotify_, state)) {
      std::fprintf(stderr, "corvane: the data folder %s is gone; charts copied in now show after a restart\n",
                   state.folder.c_str());
      break;
    }
    if (!state.Pending() || NowMs() < state.DueMs(quietMs, longestWaitMs)) continue;
    const FileNameSet changed = ChangedFiles(state);
    if (!changed.empty()) Announce(changed);
  }
}

}  // namespace Vantir
