// An asynchronous task that runs one request of its own HTTP client on a task worker. The caller
// configures the client (GetHttp) before posting; the response body can be collected into a string
// shared with the client's callbacks. Cancelling makes a request in progress give up, and a cancel
// that arrives before the request has started keeps it from starting.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "foundation/async_task.h"

namespace Vantir {

class RawHttp;

// Type id and concurrency limit stay 0 (never queued); no finishing step of its own. All client
// callbacks run on the worker during Run.
class TaskHttp : public TaskBase {
 public:
  // secure: TLS on port 443. collectBody: every body chunk is appended to Body().
  TaskHttp(bool secure, bool collectBody);
  ~TaskHttp() override;

  // The owned client; null only when it could not be allocated (the task then counts as cancelled).
  RawHttp* GetHttp() const { return http_; }
  // The collected body; null when the task does not collect.
  std::shared_ptr<std::string> Body() const { return body_; }

  const bool secure;

 private:
  RawHttp* http_ = nullptr;
  std::shared_ptr<std::string> body_;
  // Set by the cancel request and never cleared, unlike the client's own flag, which each request
  // clears when it begins.
  std::atomic<bool> cancelRequested_{false};
};

}  // namespace Vantir
