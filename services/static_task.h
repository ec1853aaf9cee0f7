// StaticTask: one "/ships" request of the history service for the static data of a list of ships,
// handing the result to its callback on the user-interface thread. Type id 0, never cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/async_task.h"
#include "net/http_client.h"
#include "services/history_records.h"

namespace Vantir {

class StaticTask : public AsyncTask {
 public:
  explicit StaticTask(std::vector<std::string> ids) : ids_(std::move(ids)) {}

  // Worker: packs the ids and runs the request.
  void Run() override;
  // User-interface thread: reads the body; calls the callback only for a readable, non-empty one,
  // with the records of the ships asked for.
  void Finish() override;

  std::function<void(const QueryShipsResult*)> callback;

 private:
  std::vector<std::string> ids_;
  RawHttp client_;
  std::string body_;
};

// Points an HTTP client at the history service for a POST of `path` with the given body; a reply
// body longer than `replyLimit` bytes fails the request.
void AimAtHistoryService(RawHttp& client, const std::string& path, const std::string& body, uint64_t replyLimit);

}  // namespace Vantir
