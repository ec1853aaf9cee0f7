// The replay engine's requests: the block policy and "/replay", the replies, and "/ships".
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/task_http.h"
#include "services/region_replay.h"
#include "services/static_task.h"

namespace Vantir {

void RegionReplay::RequestReplayBlock(int64_t second, bool force) {
  const int64_t b = BlockLength();
  if (IsSecondCached(second + b)) {
    Wake();
    return;
  }
  if (!force) {
    // A second that is neither held nor asked for (its request failed or its reply was unreadable)
    // is asked for again.
    std::lock_guard<std::mutex> lock(blockMutex_);
    auto it = blocks_.find(second);
    if ((it == blocks_.end() || !it->second.loaded) && !InFlightLocked(second) && second <= end_) {
      force = true;
      fetch_ = second;
    }
  }
  if (!force && second - fetch_ <= b / 2) return;

  ReplayArea area = Area();
  HistoryPoint p;
  if (TrackPositionAt(second, &p)) {
    // A 3 by 3 degree box around the followed ship, on whole degrees.
    const double lon = double(p.lon / 1000000), lat = double(p.lat / 1000000);
    area = ReplayArea{lon - 1.5, lat - 1.5, lon + 1.5, lat + 1.5};
  }
  if (!(area.maxLon - area.minLon <= kMaxReplaySpan) || !(area.maxLat - area.minLat <= kMaxReplaySpan)) {
    if (!areaTooLargeTold_.exchange(true)) Message(kReplayAreaTooLarge);
    return;
  }
  if (!force) fetch_ += b;
  const int64_t start = fetch_;
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    id = ++lastClaim_;
    inFlight_.push_back(InFlight{id, start, start + b});
  }
  auto claim = std::make_shared<BlockClaim>(this, id);
  if (blockRequester_) {
    blockRequester_(area, start, start + b, std::move(claim));
  } else {
    PostBlockRequest(area, start, start + b, std::move(claim));
  }
}

void RegionReplay::PostBlockRequest(const ReplayArea& area, int64_t start, int64_t end,
                                    std::shared_ptr<BlockClaim> claim) {
  auto* task = new TaskHttp(false, true);
  RawHttp* http = task->GetHttp();
  if (!http) {
    delete task;
    OnReplayFailed(double(start), double(end));
    return;
  }
  AimAtHistoryService(*http, "/replay",
                      PackReplayRequest(area.minLon, area.minLat, area.maxLon, area.maxLat, double(start), double(end)),
                      ReplayReplyLimit());
  const double blockStart = double(start), blockEnd = double(end);
  // The claim goes with the task: a finish that throws, or a task dropped unfinished, gives the
  // block back.
  task->SetFinish([this, task, blockStart, blockEnd, claim = std::move(claim)] {
    RawHttp* h = task->GetHttp();
    if (h && h->IsComplete()) {
      OnReplayReply(*task->Body(), blockStart, blockEnd);
    } else {
      OnReplayFailed(blockStart, blockEnd);
    }
  });
  TaskManager::Instance().Post(task);
}

void RegionReplay::OnReplayFailed(double blockStart, double blockEnd) {
  const std::pair<int64_t, int64_t> key{int64_t(blockStart), int64_t(blockEnd)};
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    SettleLocked(key.first, key.second);
  }
  // The thread is not stepped over the missing seconds: it waits, and asks again after a pause
  // that grows with every attempt. The operator hears of it once per outage, when the replay needs
  // the block now (a block fetched ahead may still come before it is needed).
  const int64_t now = current_.load();
  if (key.first <= now && now <= key.second && !fetchFailureTold_.exchange(true)) Message(kReplayFetchFailed);
  {
    std::lock_guard<std::mutex> lock(goMutex_);
    waitingForData_ = true;
  }
  goCv_.notify_all();
}

void RegionReplay::OnReplayReply(const std::string& body, double blockStart, double blockEnd) {
  ReplayReply reply;
  if (body.empty() || !ReadReplayReply(body, reply)) {
    OnReplayFailed(blockStart, blockEnd);
    return;
  }
  // Records of other seconds than the block's are dropped before anything is built from them: they
  // are neither filed nor are their ships asked about.
  const int64_t first = TruncateSeconds(blockStart), last = TruncateSeconds(blockEnd);
  std::erase_if(reply.records, [&](const ReplayRecord& r) { return OutsideBlock(r, first, last); });
  StoreReplayBlock(blockStart, blockEnd, reply.records);
  RequestShipStatics(reply);
}

void RegionReplay::RequestShipStatics(const ReplayReply& reply) {
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  int32_t id = 0;
  for (const ReplayRecord& r : reply.records)
    if (ParseShipIdText(r.id, &id) && seen.insert(r.id).second) ids.push_back(r.id);
  const int32_t followed = followedId_;
  if (followed != kNoFollowedShip && seen.insert(std::to_string(followed)).second)
    ids.push_back(std::to_string(followed));
  if (ids.empty()) return;
  auto* task = new StaticTask(std::move(ids));
  task->callback = [this](const QueryShipsResult* result) { StoreShipStatics(result); };
  TaskManager::Instance().Post(task);
}

void RegionReplay::StoreShipStatics(const QueryShipsResult* result) {
  if (!result || result->code != 0) return;
  std::lock_guard<std::mutex> lock(staticMutex_);
  for (const ShipStaticRecord& s : result->records) statics_[s.id] = s;
}

}  // namespace Vantir
