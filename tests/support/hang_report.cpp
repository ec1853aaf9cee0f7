// Traces of a hanging test: the stacks of this process's threads, taken by each thread in a signal
// handler, and the state of a child's threads read from /proc (with gdb's stacks where it exists).
#include "tests/support/hang_report.h"

#include <dirent.h>
#include <execinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Present when the sanitizers' runtime is linked: a symbolized stack of the calling thread.
extern "C" [[gnu::weak]] void __sanitizer_print_stack_trace();

extern char** environ;

namespace Vantir::Test {
namespace {

std::atomic<bool> gAnswered{false};

void WriteText(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(2, text.data() + at, text.size() - at);
    if (n <= 0) return;
    at += size_t(n);
  }
}

void PrintOwnStack(int) {
  char name[17] = {};
  prctl(PR_GET_NAME, name);
  WriteText("---- thread " + std::to_string(long(syscall(SYS_gettid))) + " (" + name + ")\n");
  if (__sanitizer_print_stack_trace != nullptr) {
    __sanitizer_print_stack_trace();
  } else {
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
  }
  gAnswered.store(true);
}

std::vector<std::string> Tasks(const std::string& process) {
  std::vector<std::string> tasks;
  if (DIR* dir = opendir((process + "/task").c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') tasks.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return tasks;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

void ReportThreadStacks() {
  const int signal = SIGRTMIN + 4;
  struct sigaction action {};
  action.sa_handler = PrintOwnStack;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  sigaction(signal, &action, &before);
  const long self = long(syscall(SYS_gettid));
  for (const std::string& task : Tasks("/proc/self")) {
    const long tid = std::atol(task.c_str());
    if (tid == self) continue;
    gAnswered.store(false);
    if (syscall(SYS_tgkill, getpid(), tid, signal) != 0) continue;  // gone meanwhile
    // A thread that blocks the signal never answers: it is named, and the next one asked.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gAnswered.load() && std::chrono::steady_clock::now() < until) usleep(1000);
    if (!gAnswered.load()) {
      WriteText("---- thread " + task + " (" + FirstLine("/proc/self/task/" + task + "/comm") +
                ") did not answer; its wait channel: " + FirstLine("/proc/self/task/" + task + "/wchan") + "\n");
    }
  }
  sigaction(signal, &before, nullptr);
}

void ReportProcess(pid_t pid, const char* name) {
  const std::string process = "/proc/" + std::to_string(pid);
  WriteText("---- " + std::string(name) + " (process " + std::to_string(pid) + "), its threads:\n");
  for (const std::string& task : Tasks(process)) {
    const std::string at = process + "/task/" + task;
    WriteText("  " + task + " " + FirstLine(at + "/stat") + " wchan " + FirstLine(at + "/wchan") + "\n");
  }
  // Where gdb is not installed, posix_spawnp finds none and nothing more is said.
  const std::string target = std::to_string(pid);
  std::vector<std::string> args{"gdb", "-p", target, "-batch", "-ex", "thread apply all bt"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t gdb = -1;
  if (posix_spawnp(&gdb, "gdb", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(gdb, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

HangGuard::HangGuard(std::chrono::seconds deadline) {
  thread_ = std::thread([this, deadline] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (over_.wait_for(lock, deadline, [this] { return done_; })) return;
    std::fprintf(stderr, "the test has run for %lld s; the stacks of its threads:\n", (long long)deadline.count());
    std::fflush(stderr);
    ReportThreadStacks();
  });
}

HangGuard::~HangGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  over_.notify_all();
  thread_.join();
}

}  // namespace Vantir::Test
