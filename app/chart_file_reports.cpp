// The chart-file problem reporter of the shell: stderr at once, the toast when there is a window.
#include "app/chart_file_reports.h"

#include <cstdio>
#include <filesystem>

#include "app/app_facade.h"

namespace Vantir {
namespace {

// Matched against the bare file name, case included, so the folder does not matter but "Cells.cat"
// would count as an ordinary chart file.
constexpr char kCatalogueName[] = "cells.cat";

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool IsCatalogue(const ChartFileProblem& problem) { return FileNameOf(problem.path) == kCatalogueName; }

void ReportToOperator(const ChartFileProblem& problem) {
  const bool catalogue = IsCatalogue(problem);
  std::fprintf(stderr, "corvane: the chart %s %s is %s; %s\n", catalogue ? "catalogue" : "file",
               problem.path.c_str(), problem.fault == ChartFileFault::kMissing ? "missing" : "damaged",
               catalogue ? "no chart can be drawn" : "the chart is drawn without it");
  // Faults found while StartEngine loads the catalogue come before the main window exists; a fault
  // toast waits for it, a standard one would be lost.
  ShowFaultToast(ChartFileProblemToast(problem));
}

}  // namespace

std::string ChartFileProblemToast(const ChartFileProblem& problem) {
  // Any fault other than kMissing is worded as damaged.
  const bool missing = problem.fault == ChartFileFault::kMissing;
  const std::string name = FileNameOf(problem.path);
  if (IsCatalogue(problem)) return "海图目录 " + name + (missing ? " 不存在" : " 已损坏") + "，海图无法显示";
  return "海图文件 " + name + (missing ? " 不存在" : " 已损坏") + "，未能显示";
}

void InstallChartFileReports() {
  // Dropping comes before registering, so no fault the new reporter queues is discarded.
  // StartEngine likewise queues its configuration-store toast only after this call.
  DropPendingToast();
  SetChartFileProblemReporter(ReportToOperator);
}

void RemoveChartFileReports() {
  // The reporter goes first; in the other order, a fault reported between the two calls could
  // leave a toast waiting.
  SetChartFileProblemReporter(nullptr);
  DropPendingToast();
}

}  // namespace Vantir
