// DownLoadTask: downloads the new executable that the update manifest names and puts it in place of
// the running program. Only a complete 200 reply whose body is an executable for this system (and
// matches the manifest's "sha256" when the manifest gives one) replaces the program: it is written to
// a temporary file in the program's folder, flushed, made executable, and renamed in after the running
// file has been moved aside. Any failure keeps the running program and says so. The shell's parts
// (toast, restart confirmation, restart flag) are reached through UpdateUi.
//
// Threads: created and finished on the user-interface thread; Run runs on a task worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/async_task.h"
#include "net/http_client.h"

namespace Vantir::OP {

// The download's own task type (the area add request is 101).
inline constexpr int32_t kDownloadTaskType = 116;

inline constexpr char kUpToDateText[] = "已经是最新版本";
inline constexpr char kUpdateFailedText[] = "更新下载失败，程序未更改";
inline constexpr char kDownloadDoneTitle[] = "下载完毕";
inline constexpr char kRestartMessage[] = "需要重启Corvane";

struct UpdateUi {
  std::function<void(const std::string& text)> toast;
  // Shows the restart confirmation; `onOk` runs when the operator accepts.
  std::function<void(const std::string& title, const std::string& message, std::function<void()> onOk)> confirm;
  // Sets the restart flag and ends the program's loop.
  std::function<void()> requestRestart;
};

// The running program and the name its previous copy is kept under.
struct UpdateTarget {
  std::string program;
  std::string old;
};
// The running executable (/proc/self/exe) and "Old" + its name in the same folder.
UpdateTarget DefaultUpdateTarget();

enum class UpdateOutcome {
  Replaced,
  UpToDate,        // a complete 200 reply with an empty body
  NoManifest,      // no manifest, or no "host" / "path" strings in it
  TransferFailed,  // no connection, time-out, broken transfer
  BadStatus,
  NotExecutable,
  ChecksumMismatch,
  ReplaceFailed,   // the new file could not be written or renamed in
};

class DownLoadTask : public AsyncTask {
 public:
  DownLoadTask(UpdateUi ui, nlohmann::json manifest, UpdateTarget target = DefaultUpdateTarget());
  ~DownLoadTask() override;

  int32_t TypeId() const override { return kDownloadTaskType; }
  void Run() override;
  void Finish() override;

  UpdateOutcome Outcome() const { return outcome_; }

 private:
  UpdateUi ui_;
  nlohmann::json manifest_;
  UpdateTarget target_;
  RawHttp client_;
  std::string body_;
  bool requested_ = false;
  UpdateOutcome outcome_ = UpdateOutcome::TransferFailed;
};

// An ELF executable for the machine and word size this program was built for.
bool IsExecutableForThisSystem(const std::string& bytes);
// Lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(const std::string& bytes);
// Writes `bytes` next to the program (temporary file, flushed, mode 0755), moves the program to
// `target.old` (replacing a leftover) and renames the new file in; on any failure the program is
// left (or put back) as it was and the temporary file removed.
bool ReplaceProgram(const std::string& bytes, const UpdateTarget& target);

// Dotted version numbers ("1.10.2"): -1, 0 or 1 as a is older, equal or newer than b; missing parts
// count as 0. False when either is not made of decimal numbers separated by dots.
bool CompareVersions(const std::string& a, const std::string& b, int* order);
// Only a version strictly newer than the running one is offered.
bool IsNewerVersion(const std::string& offered, const std::string& running);

}  // namespace Vantir::OP
