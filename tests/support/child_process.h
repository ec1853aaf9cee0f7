// Helpers of the test support classes that start a child process which reports one line when it is
// ready (the virtual X server, the demo services), and stop it again.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Vantir::Test {

// Starts `args` (the program's path first) with its standard output into a pipe; `*output` takes the
// pipe's reading end, which the caller closes. The process id, or -1 when it cannot start.
pid_t SpawnWithOutput(const std::vector<std::string>& args, int* output);

// Reads from `fd` until a line break, the end of the stream or `timeoutMs` without data. True with the
// text before the first line break when a whole line came.
bool ReadReportLine(int fd, int timeoutMs, std::string* line);

// Asks the child to end (SIGTERM), waits for it and forgets it; nothing when `*pid` is not positive.
// A child still there half a minute later is reported (as `name`), killed and counted as a failure
// of the test.
void StopChild(int* pid, const char* name);

}  // namespace Vantir::Test
