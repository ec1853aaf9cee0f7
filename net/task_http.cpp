// HTTP request task.
#include "net/task_http.h"

#include <new>

#include "net/http_client.h"

namespace Vantir {

// Wires an owned HTTP client into the task's hooks: the work hook runs the request, and the cancel
// hook sets an atomic flag that the client can also watch through a pointer.
TaskHttp::TaskHttp(bool secure_, bool collectBody) : secure(secure_) {
  http_ = new (std::nothrow) RawHttp;
  SetContext(http_);
  if (http_) {
    http_->cancelSource = &cancelRequested_;
    if (secure) {
      http_->tls = true;
      http_->port = 443;
    }
    if (collectBody) {
      body_ = std::make_shared<std::string>();
      // The lambda holds its own reference to the string, not to the task, so the client's
      // callback and Body() callers share one buffer.
      http_->onBody = [body = body_](HttpCli*, unsigned char* data, int length) {
        if (data && length > 0) body->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      };
    }
  }
  SetCancelRequest([this] {
    cancelRequested_ = true;
    if (http_) http_->cancelled = true;
  });
  SetCancelledTest([this] { return !http_ || cancelRequested_.load() || http_->cancelled.load(); });
  SetWork([this] {
    if (http_ && !cancelRequested_) http_->Execute();
  });
}

TaskHttp::~TaskHttp() {
  delete http_;
  http_ = nullptr;
}

}  // namespace Vantir
