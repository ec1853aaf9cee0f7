// Chart files that are missing or cannot be read ("cells.cat", a cell, a chart store), told to
// the operator once each. Chart data cannot reach the shell: the shell registers the reporter at
// start-up, and the readers here report through it.
//
// Any thread: the catalogue is read on the UI thread at start and on the render thread after a
// change, cells and stores are opened on the render thread. The reporter runs on the reporting
// thread, outside the lock.
#pragma once

#include <functional>
#include <string>

namespace Vantir {

enum class ChartFileFault {
  kMissing,  // nothing at the path
  kDamaged,  // there, but it cannot be read as what it should be
};

struct ChartFileProblem {
  std::string path;  // as the reader opened it
  ChartFileFault fault = ChartFileFault::kDamaged;
};

// Replaces the reporter (null: problems are only remembered) and forgets what was reported, so
// that a new reporter hears every problem afresh.
void SetChartFileProblemReporter(std::function<void(const ChartFileProblem&)> reporter);

// Reports a problem with the file at `path`, unless the same problem with that file was reported
// already and the file has not read well since. True when it was passed to the reporter.
bool ReportChartFileProblem(const std::string& path, ChartFileFault fault);
// The file at `path` was read well: a later problem with it is reported again.
void ClearChartFileProblem(const std::string& path);

}  // namespace Vantir
