// The block synchronisation of the ship static-data cache: the block list request, the walk over
// the blocks and the writing of each fetched block.
#include "ais/ship_block_sync.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ais/ship_cache_db.h"
#include "foundation/app_folder.h"
#include "foundation/file_system.h"
#include "foundation/gzip.h"
#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/remote_settings.h"
#include "net/task_http.h"

namespace Vantir {
namespace {

// Bounds on what one block reply may cost: the compressed body and what it inflates to. A row of a
// real block carries an MMSI, dimensions, a name and a call sign, some thirty to sixty bytes that
// deflate by two or three; a block inflating by more than kMaxBlockInflation is not ship data but a
// bomb. 64 MiB hold a million such rows, more ships than carry AIS.
constexpr uint64_t kMaxBlockBody = 32ull << 20;
constexpr size_t kMaxBlockData = size_t{64} << 20;
constexpr size_t kMaxBlockInflation = 16;
// Each listed block costs a request and a write of the cache: a list longer than any server's
// division of its ships is read no further than this.
constexpr size_t kMaxBlocks = 4096;
// The block list: a version number per block, a few dozen bytes each at most.
constexpr uint64_t kMaxBlockListBody = 256u << 10;

void ConfigureRequest(RawHttp& http, const std::string& path) {
  const WebHostSetting server = ReadTileServer();
  http.tls = false;
  http.method = HttpGet;
  http.host = server.host;
  http.port = server.port;
  http.path = path;
  http.headers["Host"] = server.host;
}

void WriteFetchedBlock(const std::string& body, int32_t blockNumber, const std::atomic<bool>* cancel) {
  std::vector<uint8_t> data;
  const size_t limit = GunzipLimit(body.size(), kMaxBlockInflation, kMaxBlockData);
  const int32_t size = body.size() > INT32_MAX ? 0
                                               : GunzipBuffer(reinterpret_cast<const uint8_t*>(body.data()),
                                                              static_cast<int32_t>(body.size()), data, limit);
  ShipBlock block;
  if (size <= 0 || !ReadShipBlock(data.data(), static_cast<size_t>(size), block)) return;
  ShipCacheDb cache;
  if (cache.Open(ShipCachePath(), true)) cache.WriteBlock(block, blockNumber, cancel);
  cache.Close();
}

void OnBlockListReceived(TaskHttp& task, const std::atomic<bool>& cancel) {
  const RawHttp* http = task.GetHttp();
  if (!http || http->Status() != kHttpOk || !task.Body()) return;
  const nlohmann::json list = nlohmann::json::parse(*task.Body(), nullptr, false);
  if (list.is_discarded() || !list.is_object()) return;
  const auto entries = list.find("blockVersions");
  if (entries == list.end() || !entries->is_array()) return;
  const std::vector<int64_t>& local = LocalBlockVersions();
  for (size_t i = 0; i < entries->size() && i < kMaxBlocks; ++i) {
    if (cancel.load()) return;
    FetchShipBlock(static_cast<int32_t>(i), i < local.size() ? local[i] : -1, &cancel);
  }
}

}  // namespace

std::vector<int64_t>& LocalBlockVersions() {
  static std::vector<int64_t> versions;
  return versions;
}

void ReadLocalBlockVersions() {
  MakeDirectory(GetDataFolder() + "cacheDb/");
  std::vector<int64_t>& versions = LocalBlockVersions();
  versions.clear();
  ShipCacheDb cache;
  if (!cache.Open(ShipCachePath(), true)) return;
  DataSourceCursor cursor;
  if (cache.QueryVersions(cursor)) {
    while (cursor.Step()) {
      const int64_t block = cursor.GetInt("db");
      // Block numbers come from our own writes; a damaged row is not allowed to grow the vector
      // beyond the blocks a synchronisation ever fetches.
      if (block < 0 || block >= int64_t(kMaxBlocks)) continue;
      if (static_cast<size_t>(block) >= versions.size()) versions.resize(static_cast<size_t>(block) + 1, -1);
      versions[static_cast<size_t>(block)] = cursor.GetInt("ver");
    }
  }
  cursor.Reset();
  cache.Close();
}

void FetchShipBlock(int32_t blockNumber, int64_t localVersion, const std::atomic<bool>* cancel) {
  RawHttp http;
  ConfigureRequest(http, "/getblock?b=" + std::to_string(blockNumber) + "&v=" + std::to_string(localVersion));
  http.cancelSource = cancel;
  http.maxBodySize = kMaxBlockBody;
  std::string body;
  http.onBody = [&body](HttpCli*, unsigned char* data, int length) {
    if (data && length > 0) body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  };
  bool completed = false;
  http.onComplete = [&completed](HttpCli*) { completed = true; };
  http.Execute();
  const bool cancelled = http.cancelled.load() || (cancel && cancel->load());
  if (!completed || cancelled || http.Status() != kHttpOk) return;
  WriteFetchedBlock(body, blockNumber, cancel);
}

void StartShipBlockSync(TaskManager& manager) {
  ReadLocalBlockVersions();
  auto* task = new TaskHttp(false, true);
  RawHttp* http = task->GetHttp();
  if (!http) {
    delete task;
    return;
  }
  ConfigureRequest(*http, "/getblocklist");
  http->maxBodySize = kMaxBlockListBody;
  // One flag stops both the list request and the block walk; unlike the client's own flag it is
  // never cleared by a later request.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  http->cancelSource = cancel.get();
  task->SetCancelRequest([cancel, http] {
    cancel->store(true);
    http->cancelled = true;
  });
  task->SetCancelledTest([cancel] { return cancel->load(); });
  task->SetWork([task, http, cancel] {
    if (cancel->load()) return;
    http->onComplete = [task, cancel](HttpCli*) { OnBlockListReceived(*task, *cancel); };
    http->Execute();
  });
  manager.Post(task);
}

void StartShipBlockSync() { StartShipBlockSync(TaskManager::Instance()); }

}  // namespace Vantir
