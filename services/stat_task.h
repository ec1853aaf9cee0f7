// StatTask: one page of a region statistics query (ships that entered, left or stayed in an area
// during a period) as a "/sstat" request of the history service; the page reaches the panel's callback
// on the user-interface thread, together with whether the request succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/async_task.h"
#include "net/http_client.h"
#include "services/history_records.h"

namespace Vantir::OP {

// The kinds and the task types the panel gives them.
inline constexpr int32_t kStatStayed = 0;
inline constexpr int32_t kStatEntered = 1;
inline constexpr int32_t kStatLeft = 2;
inline constexpr int32_t kStatEnteredTask = 113;
inline constexpr int32_t kStatLeftTask = 114;
inline constexpr int32_t kStatStayedTask = 115;

class StatTask : public AsyncTask {
 public:
  // `ok` is false when the request failed (no connection, time-out, a status other than 200) or the
  // reply could not be read; the result is then the empty default. An empty 200 reply is an empty
  // page: ok with no items.
  using Callback = std::function<void(SStatResult result, bool ok)>;

  // `area`: the area's vertices as longitude, latitude pairs in degrees.
  StatTask(int32_t kind, std::vector<double> area, double start, double end, int32_t typeId);
  ~StatTask() override;

  int32_t TypeId() const override { return typeId_; }
  void Run() override;
  // Calls the callback exactly once (when set).
  void Finish() override;

  Callback callback;

 private:
  int32_t kind_;
  std::vector<double> area_;
  double start_, end_;
  int32_t typeId_;
  RawHttp client_;
  std::string body_;
};

}  // namespace Vantir::OP
