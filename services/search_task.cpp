// The ship search request and its reply.
#include "services/search_task.h"

#include <nlohmann/json.hpp>

#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "foundation/text_convert.h"
#include "net/http_client.h"
#include "net/remote_settings.h"
#include "net/task_http.h"
#include "services/service_task.h"

namespace Vantir::OP {

using Json = nlohmann::json;

struct SearchTask::State {
  uint64_t generation = 0;
  std::vector<SearchItem> items;
  Callback callback;
};

// The search asks for 50 rows; a row holds a ship's few cells, well within 4 KiB.
constexpr uint64_t kSearchReplyLimit = uint64_t{256} << 10;

std::vector<SearchItem> ReadSearchReply(const std::string& body) {
  std::vector<SearchItem> items;
  const Json doc = Json::parse(body, nullptr, false);
  if (!doc.is_array()) return items;
  for (const Json& row : doc) {
    if (!row.is_array()) continue;
    if (row.size() < 9 || !row[6].is_string() || !row[7].is_string()) break;
    SearchItem item;
    // The stored history applies the same rule, so a ship picked from these rows is kept.
    if (!ReadShipId(row[1], &item.mmsi) || !ReadShipId(row[8], &item.imo)) break;
    item.name = row[6].get<std::string>();
    if (item.name.empty()) item.name = "---";
    item.callSign = row[7].get<std::string>();
    items.push_back(std::move(item));
  }
  return items;
}

std::string SearchPath(int32_t kind, const std::string& keyword) {
  return "/query?t=" + std::to_string(kind) + "&k=" + UrlEncode(keyword) + "&c=50";
}

SearchTask::SearchTask() : state_(std::make_shared<State>()) {}
SearchTask::~SearchTask() = default;

void SearchTask::SetCallback(Callback callback) { state_->callback = std::move(callback); }

const std::vector<SearchItem>& SearchTask::Items() const { return state_->items; }

void SearchTask::Query(int32_t kind, std::string keyword) {
  const uint64_t generation = ++state_->generation;
  state_->items.clear();
  auto* task = new TaskHttp(false, true);
  RawHttp* http = task->GetHttp();
  if (!http) {
    delete task;
    if (state_->callback) state_->callback(&state_->items);
    return;
  }
  const WebHostSetting server = ReadTileServer();
  const uint16_t port = server.port;
  http->host = server.host;
  http->port = port;
  http->method = HttpGet;
  http->path = SearchPath(kind, keyword);
  http->headers["Host"] = HostHeaderValue(http->host, port, false);
  http->maxBodySize = kSearchReplyLimit;
  // The rows are read on the worker into the request's own list; only the finishing step, on the
  // user-interface thread, hands them to the task when it is still there and still wants them.
  auto rows = std::make_shared<std::vector<SearchItem>>();
  auto body = task->Body();
  http->onComplete = [rows, body](HttpCli*) { *rows = ReadSearchReply(*body); };
  std::weak_ptr<State> weak = state_;
  task->SetFinish([weak, rows, generation] {
    std::shared_ptr<State> state = weak.lock();
    if (!state || state->generation != generation) return;
    state->items = std::move(*rows);
    if (state->callback) state->callback(&state->items);
  });
  TaskManager::Instance().Post(task);
}

}  // namespace Vantir::OP
