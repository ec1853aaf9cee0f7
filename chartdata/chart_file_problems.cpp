// The chart-file problem reporter and the record of what it was told.
#include "chartdata/chart_file_problems.h"

#include <map>
#include <mutex>
#include <utility>

namespace Vantir {
namespace {

// Tells the reporter about a chart-file fault only when it is new for its path. One mutex guards
// both the reporter and the last fault per path; clearing a path or setting a reporter drops
// entries, so the next report counts as new.
struct ProblemState {
  std::mutex mutex;
  std::function<void(const ChartFileProblem&)> reporter;
  std::map<std::string, ChartFileFault> reported;  // path -> the fault last reported
};

ProblemState& Problems() {
  static ProblemState state;
  return state;
}

}  // namespace

void SetChartFileProblemReporter(std::function<void(const ChartFileProblem&)> reporter) {
  ProblemState& state = Problems();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.reporter = std::move(reporter);
  state.reported.clear();
}

bool ReportChartFileProblem(const std::string& path, ChartFileFault fault) {
  ProblemState& state = Problems();
  // Copied under the lock and called after it is released, so a reporter may call back into these
  // functions without deadlocking.
  std::function<void(const ChartFileProblem&)> reporter;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto [at, added] = state.reported.emplace(path, fault);
    if (!added && at->second == fault) return false;
    // kMissing followed by kDamaged replaces the entry and is passed on; a second kDamaged stops
    // above.
    at->second = fault;
    reporter = state.reporter;
  }
  if (!reporter) return false;
  reporter(ChartFileProblem{path, fault});
  return true;
}

void ClearChartFileProblem(const std::string& path) {
  ProblemState& state = Problems();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.reported.erase(path);
}

}  // namespace Vantir
