// The ship track query.
#include "services/playback_loader.h"

#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/service_config.h"
#include "net/task_http.h"
#include "services/static_task.h"

namespace Vantir::OP {

// Posts one HTTP task per track request and reports its outcome through callbacks kept in a shared
// State. The task holds that state weakly, so destroying the loader silences pending replies.
// Callbacks are looked up when the reply is handled, so one set after the request still receives
// it.
PlaybackLoader::PlaybackLoader() : state_(std::make_shared<State>()) {}
PlaybackLoader::~PlaybackLoader() = default;

void PlaybackLoader::SetResultCallback(ResultFn f) { state_->callback = std::move(f); }
void PlaybackLoader::SetFailureCallback(FailureFn f) { state_->failure = std::move(f); }

void PlaybackLoader::RequestTrack(int32_t shipId, double start, double end, bool flag) {
  auto* task = new TaskHttp(false, true);
  RawHttp* http = task->GetHttp();
  if (!http) {
    delete task;
    if (state_->failure) state_->failure(flag);
    return;
  }
  std::string path = GetServiceEndpoints().historyPath;
  if (path.empty()) path.push_back('/');
  AimAtHistoryService(*http, path, PackTrackRequest(shipId, start, end), TrackReplyLimit(start, end));
  // Left empty because the finishing step reports failures.
  http->onFailure = [](HttpCli*) {};
  std::weak_ptr<State> weak = state_;
  task->SetFinish([weak, task, flag] {
    std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    RawHttp* h = task->GetHttp();
    QueryTrackResult result;
    // The order matters: the body is parsed last, once the request is known to be complete and the
    // body not empty.
    if (!h || !h->IsComplete() || task->Body()->empty() || !ReadQueryTrackResult(*task->Body(), result)) {
      if (state->failure) state->failure(flag);
      return;
    }
    if (state->callback) state->callback(std::move(result), flag);
  });
  TaskManager::Instance().Post(task);
}

}  // namespace Vantir::OP
