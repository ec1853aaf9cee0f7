// The frame log's file and its lines.
#include "render/frame/frame_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "foundation/render_handoff.h"

namespace Vantir {
namespace {

// Appends one text line for each logged frame to a file held in a single state shared by the whole
// program. The mutex guards the file and the clock's start, while the atomics let the open flag
// and the line count be read without it. Opening raises the flag last and closing lowers it first,
// so LogFrame can return early, without locking, when no log is open.
struct FrameLogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  int64_t openedNs = 0;
  std::atomic<bool> open{false};
  std::atomic<int64_t> lines{0};
};

FrameLogState& Log() {
  static FrameLogState state;
  return state;
}

}  // namespace

const char* FrameKindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::kPan:
      return "pan";
    case FrameKind::kFull:
      return "full";
    case FrameKind::kRefresh:
      break;
  }
  return "refresh";
}

bool OpenFrameLog(const std::string& path) {
  // Called before the lock is taken: it locks the same mutex, which a thread cannot take twice.
  CloseFrameLog();
  FrameLogState& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.file = std::fopen(path.c_str(), "a");
  if (log.file == nullptr) return false;
  log.openedNs = SteadyClockNs();
  log.lines.store(0);
  log.open.store(true);
  return true;
}

void CloseFrameLog() {
  FrameLogState& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.open.store(false);
  if (log.file != nullptr) std::fclose(log.file);
  log.file = nullptr;
}

bool FrameLogOpen() { return Log().open.load(); }

void LogFrame(FrameKind kind, int64_t startNs, int64_t endNs, int64_t ships, const FrameParts& parts) {
  FrameLogState& log = Log();
  if (!log.open.load()) return;
  std::lock_guard<std::mutex> lock(log.mutex);
  // Tested again under the lock, since a close may have come in after the flag was read.
  if (log.file == nullptr) return;
  // Written whole and flushed: a reader sees complete lines while the program runs.
  std::fprintf(log.file, "%.3f %s %.2f %lld tries=%d since=%.2f cpu=%.2f layers=%.2f tiles=%d webtiles=%d drawn=%s\n",
               double(startNs - log.openedNs) / 1e9, FrameKindName(kind), double(endNs - startNs) / 1e6,
               static_cast<long long>(ships), parts.tries, double(endNs - parts.firstStartNs) / 1e6,
               double(parts.cpuNs) / 1e6, double(parts.layersNs) / 1e6, parts.tilesDrawn, parts.webTilesDecoded,
               parts.drawn != nullptr && *parts.drawn != 0 ? parts.drawn : "-");
  std::fflush(log.file);
  log.lines.fetch_add(1);
}

// The count outlives a close; a successful open sets it back to zero.
int64_t FrameLogLines() { return Log().lines.load(); }

}  // namespace Vantir
