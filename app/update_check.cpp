// The update check: manifest request, judgement and what the operator sees.
#include "app/update_check.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/remote_settings.h"
#include "net/task_http.h"
#include "ui/widgets/standard_toast.h"

namespace Vantir {

namespace {

constexpr size_t kMaxVersionParts = 8;
// Nine digits reach at most 999999999, which fits a uint32_t; a tenth could overflow the sum in
// ParseVersion.
constexpr size_t kMaxPartDigits = 9;
// A manifest names a version, a host, a path, a checksum, a list of workspaces and a release note.
constexpr uint64_t kManifestLimit = uint64_t{256} << 10;

std::mutex& OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read or replace the opener only while holding OpenerMutex.
VersionFormOpener& Opener() {
  static VersionFormOpener opener;
  return opener;
}

// Changes only the bytes a to z, so the result does not depend on the locale and the bytes of
// UTF-8 characters pass through unchanged.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool ParseVersion(const std::string& text, std::vector<uint32_t>* parts) {
  parts->clear();
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const size_t end = dot == std::string::npos ? text.size() : dot;
    const size_t digits = end - start;
    // An empty part fails here, which covers an empty text, "6..2" and a trailing dot: after "6."
    // the next round starts at the end of the text and finds no digits.
    if (digits == 0 || digits > kMaxPartDigits || parts->size() == kMaxVersionParts) return false;
    uint32_t value = 0;
    for (size_t i = start; i < end; ++i) {
      // The cast is needed because isdigit is undefined for a negative char.
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    parts->push_back(value);
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

// Missing "wsp" applies to every workspace; otherwise one element must name ours.
bool ManifestMatchesWorkspace(const nlohmann::json& manifest, const std::string& workspace) {
  auto wsp = manifest.find("wsp");
  if (wsp == manifest.end()) return true;
  // A "wsp" that is present but not a list, such as a bare string, matches no workspace.
  if (!wsp->is_array()) return false;
  const std::string ours = UpperAscii(workspace);
  for (const nlohmann::json& element : *wsp) {
    const std::string name = element.is_string() ? element.get<std::string>() : std::string();
    if (UpperAscii(name) == ours) return true;
  }
  return false;
}

UpdateDecision Verdict(UpdateVerdict verdict) {
  UpdateDecision d;
  d.verdict = verdict;
  return d;
}

}  // namespace

bool CompareVersionText(const std::string& a, const std::string& b, int* order) {
  std::vector<uint32_t> pa, pb;
  if (!ParseVersion(a, &pa) || !ParseVersion(b, &pb)) return false;
  const size_t n = std::max(pa.size(), pb.size());
  pa.resize(n, 0);
  pb.resize(n, 0);
  *order = pa < pb ? -1 : (pb < pa ? 1 : 0);
  return true;
}

UpdateDecision JudgeUpdateManifest(int32_t status, const std::string& body, const std::string& workspace,
                                   const std::string& runningVersion) {
  // The empty body has to be caught before parsing, where it would count as malformed and end
  // silently.
  if (status != 200 || body.empty()) return Verdict(UpdateVerdict::kUpToDate);
  // With exceptions switched off, malformed text comes back as a discarded value, tested next.
  nlohmann::json manifest = nlohmann::json::parse(body, nullptr, false);
  if (manifest.is_discarded()) return Verdict(UpdateVerdict::kSilent);
  if (manifest.is_null()) return Verdict(UpdateVerdict::kUpToDate);
  if (!manifest.is_object()) return Verdict(UpdateVerdict::kSilent);
  // Judged before the version, so a manifest for other workspaces gives "up to date" even if its
  // version is unreadable.
  if (!ManifestMatchesWorkspace(manifest, workspace)) return Verdict(UpdateVerdict::kUpToDate);
  auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_string()) return Verdict(UpdateVerdict::kSilent);
  // Only a newer version is offered: a manifest left behind on the host after a newer build went
  // out must not talk the operator into going back.
  int order = 0;
  if (!CompareVersionText(version->get<std::string>(), runningVersion, &order)) return Verdict(UpdateVerdict::kSilent);
  if (order <= 0) return Verdict(UpdateVerdict::kUpToDate);
  UpdateDecision offer = Verdict(UpdateVerdict::kNewVersion);
  offer.manifest = std::move(manifest);
  return offer;
}

void SetVersionFormOpener(VersionFormOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  Opener() = std::move(opener);
}

void ShowUpdateDecision(uiWindow* window, const UpdateDecision& decision) {
  if (!window) return;
  switch (decision.verdict) {
    case UpdateVerdict::kSilent:
      return;
    case UpdateVerdict::kUpToDate:
      ShowStandardToast(window, kUpToDateText);
      return;
    case UpdateVerdict::kNewVersion: {
      VersionFormOpener opener;
      {
        std::lock_guard<std::mutex> lock(OpenerMutex());
        // The opener is copied under the lock and called after its release, so it may itself call
        // SetVersionFormOpener without a deadlock, and the mutex is not held while the form opens.
        opener = Opener();
      }
      // Calling an empty std::function would throw.
      if (opener) opener(window, decision.manifest);
      return;
    }
  }
}

void CheckForUpdate(uiWindow* window, const std::string& runningVersion) {
  if (!window) return;
  const WebHostSetting host = ReadMakerWebHost();
  auto* task = new TaskHttp(host.tls, true);
  RawHttp* http = task->GetHttp();
  if (!http) {
    // The task has not been posted yet, so it still belongs to this function.
    delete task;
    return;
  }
  http->host = host.host;
  http->port = host.port;
  http->headers["Host"] = host.host;
  http->path = kUpdateManifestPath;
  http->maxBodySize = kManifestLimit;
  // The reply is judged on the worker; a failed request leaves the decision silent.
  auto decision = std::make_shared<UpdateDecision>();
  // The workspace name and running version are copied here, on the calling thread, so the worker
  // neither reads settings nor holds a reference to the caller's string. `decision` is shared:
  // this step writes it and the finishing step reads it.
  http->onComplete = [decision, body = task->Body(), workspace = ReadWorkspaceName(),
                      running = runningVersion](HttpCli* cli) {
    *decision = JudgeUpdateManifest(cli->Status(), *body, workspace, running);
  };
  task->SetFinish([decision, window] { ShowUpdateDecision(window, *decision); });
  // The task is fully set up before it is posted, and is not touched here afterwards.
  PostTask(task);
}

}  // namespace Vantir
