// The update check: asks the maker's web host for the update manifest of this program, decides
// whether it is meant for the configured workspace and offers a newer version, and then shows the
// new-version form (through the opener that the dialogs register) or tells the operator that the
// program is up to date.
//
// Threads: CheckForUpdate on the user-interface thread; the request runs on a task worker, where
// the reply is judged; what the operator sees is shown by the task's finishing step, back on the
// user-interface thread. The window passed to CheckForUpdate must stay alive until the task
// manager has finished or cancelled the task (the shell cancels every task before it destroys
// the window).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace Vantir {

class uiWindow;

inline constexpr const char* kUpdateManifestPath = "/download/updcorvane64.json";
inline constexpr const char* kUpToDateText = "已经是最新版本";

// What a manifest reply means to the operator.
enum class UpdateVerdict {
  kSilent,      // no reply, or a manifest that cannot be read: nothing is shown
  kUpToDate,    // "已经是最新版本"
  kNewVersion,  // the new-version form with the manifest
};

struct UpdateDecision {
  UpdateVerdict verdict = UpdateVerdict::kSilent;
  nlohmann::json manifest;  // for kNewVersion
};

// Judges one reply: a status other than 200 or an empty body is "up to date"; a manifest for
// other workspaces ("wsp", compared without regard to ASCII case; missing means every workspace)
// is "up to date"; a "version" that is newer than the running one is offered, the same or an older
// one is "up to date"; text that is not a JSON object, or a "version" that is missing, not a string
// or not a dotted number, is silent.
UpdateDecision JudgeUpdateManifest(int32_t status, const std::string& body, const std::string& workspace,
                                   const std::string& runningVersion);

// Compares two dotted version numbers ("6.2.0.118"; up to eight parts of up to nine digits each,
// missing parts counting as 0): -1, 0 or 1 in *order. False when either text is not such a number.
bool CompareVersionText(const std::string& a, const std::string& b, int* order);

// Shows the new-version form on the window; registered by the dialogs at start-up. Without one,
// an offered version shows nothing.
using VersionFormOpener = std::function<void(uiWindow* window, const nlohmann::json& manifest)>;
void SetVersionFormOpener(VersionFormOpener opener);

// Posts one request for the manifest; returns at once. Null window: nothing is done.
void CheckForUpdate(uiWindow* window, const std::string& runningVersion);

// What the finishing step does with a decision (user-interface thread).
void ShowUpdateDecision(uiWindow* window, const UpdateDecision& decision);

}  // namespace Vantir
