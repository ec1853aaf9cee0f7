// The region statistics page request.
#include "services/stat_task.h"

#include "services/service_task.h"
#include "services/static_task.h"

namespace Vantir::OP {

// Fetches one statistics page over HTTP and hands it to the callback. Run leaves the outcome in
// the client and body_, and Finish judges success from those, so Finish must come after Run has
// ended.
StatTask::StatTask(int32_t kind, std::vector<double> area, double start, double end, int32_t typeId)
    : kind_(kind), area_(std::move(area)), start_(start), end_(end), typeId_(typeId) {}

StatTask::~StatTask() = default;

void StatTask::Run() {
  AimAtHistoryService(client_, "/sstat", PackStatRequest(kind_, area_, start_, end_), StatReplyLimit());
  client_.onBody = [this](HttpCli*, unsigned char* data, int length) { AppendReplyChunk(body_, data, length); };
  client_.onFailure = [](HttpCli*) {};
  client_.Execute();
}

void StatTask::Finish() {
  SStatResult result;
  bool ok = client_.IsComplete() && client_.Status() == 200;
  if (ok && !body_.empty() && !ReadStatResult(body_, result)) {
    // Drops whatever the reader had filled in before it failed.
    result = SStatResult();
    ok = false;
  }
  if (callback) callback(std::move(result), ok);
}

}  // namespace Vantir::OP
