// Start-up of the service endpoint configuration: the cached copy first, then one bounded download
// of the endpoint document from the maker's web host.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "foundation/sqlite_base.h"
#include "net/http_client.h"
#include "net/remote_settings.h"
#include "net/service_config.h"

namespace Vantir {

std::string LoadCachedServiceConfig() {
  const std::string workspace = LowerWorkspaceName(ReadWorkspaceName());
  SqliteBase& store = GetConfigDb();
  if (!store.IsOpen()) return workspace;
  bool found = false;
  const std::string cachedFor = store.GetConfigText(kInterfaceKey, &found);
  if (!found || !SameWorkspace(cachedFor, workspace)) return workspace;
  std::vector<uint8_t> blob;
  store.GetConfigBlob(kInterfaceDataKey, blob, &found);
  if (!found || blob.empty()) return workspace;
  if (UnpackServiceConfig(blob.data(), blob.size(), GetServiceConfig()) && !GetServiceConfig().services.empty()) {
    ApplyServiceConfig();
  }
  return workspace;
}

void DownloadServiceConfig(const std::string& workspace, const std::atomic<bool>* cancel) {
  const WebHostSetting web = ReadMakerWebHost();
  RawHttp http;
  http.method = HttpGet;
  http.host = web.host;
  http.port = web.port;
  http.tls = web.tls;
  http.path = "/download/interfaces.json";
  http.headers["Host"] = web.host;
  http.timeout = kServiceConfigDeadlineSeconds;
  http.deadline = kServiceConfigDeadlineSeconds;
  // The document lists a few workspaces, some kilobytes; its parsed JSON takes up to some forty
  // times the text, so a body far beyond that is refused rather than parsed.
  http.maxBodySize = 1u << 20;
  http.cancelSource = cancel;
  std::string body;
  http.onBody = [&body](HttpCli*, unsigned char* data, int length) {
    body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  };
  http.onComplete = [&](HttpCli* client) { OnServiceConfigDownloaded(body, workspace, client->Status(), cancel); };
  http.Execute();
}

void StartServiceConfigLoad() {
  const std::string workspace = LoadCachedServiceConfig();
  std::atomic<bool> cancel{false};
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    DownloadServiceConfig(workspace, &cancel);
    done.set_value();
  });
  // The request carries its own overall deadline; this wait is the backstop should anything in it
  // fail to notice, so that start-up never waits without bound. The flag stops the request, or the
  // handling of a document already received before anything of it is stored or applied: the cached
  // copy stays in force.
  if (finished.wait_for(std::chrono::seconds(kServiceConfigDeadlineSeconds + 2)) != std::future_status::ready) {
    cancel = true;
  }
  worker.join();
}

}  // namespace Vantir
