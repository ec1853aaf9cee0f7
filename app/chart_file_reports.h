// Telling the operator about a chart file that is missing or cannot be read: the chart catalogue
// "cells.cat" (the chart then shows sea only) or one cell or chart store (the chart is drawn
// without it). The shell registers the reporter with chart data when the engine starts; each
// problem gives one line on stderr and one toast naming the file, shown when the main window is
// there. Any thread (the reporter runs where chart data finds the fault).
#pragma once

#include <string>

#include "chartdata/chart_file_problems.h"

namespace Vantir {

// Registers the reporter (what was reported before is forgotten) and drops a toast still waiting.
void InstallChartFileReports();
// Removes the reporter and drops a toast still waiting for a window.
void RemoveChartFileReports();

// The toast that names the file: "海图目录 cells.cat 已损坏，海图无法显示" and the like.
std::string ChartFileProblemToast(const ChartFileProblem& problem);

}  // namespace Vantir
