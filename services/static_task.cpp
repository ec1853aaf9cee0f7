// The "/ships" request task.
#include "services/static_task.h"

#include <string_view>
#include <unordered_set>

#include "net/service_config.h"
#include "services/service_task.h"

namespace Vantir {

void AimAtHistoryService(RawHttp& client, const std::string& path, const std::string& body, uint64_t replyLimit) {
  const ServiceEndpoints& ends = GetServiceEndpoints();
  client.method = HttpPost;
  client.host = ends.historyHost;
  client.port = ends.historyPort;
  client.path = path;
  client.tls = false;
  client.headers["Host"] = HostHeaderValue(client.host, client.port, false);
  client.body.assign(body.begin(), body.end());
  client.maxBodySize = replyLimit;
}

void StaticTask::Run() {
  AimAtHistoryService(client_, "/ships", PackShipsRequest(ids_), ShipsReplyLimit(ids_.size()));
  client_.onBody = [this](HttpCli*, unsigned char* data, int length) { AppendReplyChunk(body_, data, length); };
  client_.onFailure = [](HttpCli*) {};
  client_.Execute();
}

void StaticTask::Finish() {
  if (body_.empty()) return;
  QueryShipsResult result;
  if (!ReadQueryShipsResult(body_, result, ids_.size())) return;
  // Only the ships asked for are taken: a record of any other would sit in the replay's static
  // table for the whole replay without a ship to apply it to.
  const std::unordered_set<std::string_view> asked(ids_.begin(), ids_.end());
  std::erase_if(result.records, [&](const ShipStaticRecord& s) { return asked.count(s.id) == 0; });
  if (callback) callback(&result);
}

}  // namespace Vantir
