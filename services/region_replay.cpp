// The region replay engine: thread, clock, block and static tables, and applying history to ships.
#include "services/region_replay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "services/engine_geodesy.h"

namespace Vantir {

namespace {

void CopyText(char* dst, size_t capacity, const std::string& text) {
  const size_t n = std::min(capacity - 1, text.size());
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

}  // namespace

bool ParseShipIdText(const std::string& text, int32_t* id) {
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v >= kNoFollowedShip) return false;
  *id = int32_t(v);
  return true;
}

RegionReplay& RegionReplay::Instance() {
  static RegionReplay engine;
  return engine;
}

RegionReplay::RegionReplay() = default;

RegionReplay::~RegionReplay() {
  StopReplay();
  if (thread_.joinable()) thread_.join();
}

void RegionReplay::Wake() {
  {
    std::lock_guard<std::mutex> lock(goMutex_);
    go_ = true;
  }
  goCv_.notify_all();
}

void RegionReplay::Hold() {
  std::lock_guard<std::mutex> lock(goMutex_);
  go_ = false;
}

void RegionReplay::Message(const char* text) {
  MessageFn f;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    f = onMessage_;
  }
  if (f) f(text);
}

void RegionReplay::SetMessageCallback(MessageFn f) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onMessage_ = std::move(f);
}
void RegionReplay::SetSecondCallback(SecondFn f) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onSecond_ = std::move(f);
}
void RegionReplay::SetPositionCallback(PositionFn f) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onPosition_ = std::move(f);
}
void RegionReplay::SetFinishedCallback(FinishedFn f) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onFinished_ = std::move(f);
}

ReplayArea RegionReplay::Area() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return area_;
}

std::pair<double, double> RegionReplay::FollowedPosition() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return {followedLon_, followedLat_};
}

bool RegionReplay::HasShipTrack() {
  std::lock_guard<std::mutex> lock(trackMutex_);
  return !track_.Empty();
}

bool RegionReplay::HasStatic(const std::string& id) {
  std::lock_guard<std::mutex> lock(staticMutex_);
  return statics_.count(id) != 0;
}

int64_t RegionReplay::BlockLength() const { return std::max<int64_t>(1, int64_t(speed_.load()) * 10); }

void RegionReplay::StartReplay() {
  stopped_ = false;
  if (running_) return;
  // A thread that left by a stop from one of its own callbacks is collected here.
  if (thread_.joinable()) thread_.join();
  stopRequested_ = false;
  finishedReported_ = false;
  TargetReplayClock().second.store(current_.load());
  thread_ = std::thread([this] { ReplayThreadMain(); });
  running_ = true;
  TargetReplayClock().running.store(true);
}

void RegionReplay::StopReplay() {
  if (!running_) return;
  stopRequested_ = true;
  running_ = false;
  Wake();
  // A callback on the replay thread may stop the replay: the thread then leaves its loop by itself
  // and is joined by the next start or the destructor.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  Hold();
  held_ = false;
  current_ = start_.load();
  TargetReplayClock().running.store(false);
  stopped_ = true;
}

void RegionReplay::HoldReplay(bool hold) {
  held_ = hold;
  if (hold) {
    Hold();
  } else {
    Wake();
  }
}

void RegionReplay::SetReplaySpeed(float speed) {
  if (!(speed > 0)) return;
  Hold();
  speed_ = std::min(speed, kMaxReplaySpeed);
  fetch_ = current_.load();
  if (running_) {
    Message(kReplayBuffering);
    RequestReplayBlock(current_, true);
  }
}

void RegionReplay::SeekReplay(double percent) {
  Hold();
  const int64_t start = start_, end = end_;
  if (!std::isfinite(percent)) percent = 0;
  percent = std::clamp(percent, 0.0, 100.0);
  current_ = start + TruncateSeconds(double(end - start) * percent / 100.0);
  finishedReported_ = false;
  if (singleShip_) ApplySecondNow(current_);
  fetch_ = current_.load();
  Message(kReplayBuffering);
  RequestReplayBlock(fetch_, true);
}

void RegionReplay::SetReplayPeriod(double start, double end, const ReplayArea& area) {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    area_ = area;
  }
  start_ = TruncateSeconds(start);
  end_ = TruncateSeconds(end);
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    blocks_.clear();
    inFlight_.clear();
  }
  current_ = start_.load();
  finishedReported_ = false;
  {
    std::lock_guard<std::mutex> lock(staticMutex_);
    statics_.clear();
  }
  singleShip_ = false;
  // A region replay follows no ship: the track of an earlier single-ship playback is dropped, so
  // that its ship is neither skipped nor kept moving, and the region is asked for.
  followedId_ = kNoFollowedShip;
  {
    std::lock_guard<std::mutex> lock(trackMutex_);
    track_.Clear();
  }
  ResetRetries();
  Message(kReplayLoading);
  fetch_ = start_.load();
  RequestReplayBlock(fetch_, true);
}

void RegionReplay::LoadShipPlayback(int32_t shipId, double start, double end, const std::vector<HistoryPoint>& track) {
  followedId_ = shipId;
  // Only the points of the period are played; the positions between them are worked out as the
  // replay reaches them.
  ShipPlaybackTrack loaded;
  loaded.Load(track, start, end, EngineEllipsoid());
  const std::vector<HistoryPoint>& points = loaded.Points();
  ReplayArea area;
  if (!points.empty()) {
    int32_t minLon = points[0].lon, maxLon = points[0].lon, minLat = points[0].lat, maxLat = points[0].lat;
    for (const HistoryPoint& p : points) {
      minLon = std::min(minLon, p.lon);
      maxLon = std::max(maxLon, p.lon);
      minLat = std::min(minLat, p.lat);
      maxLat = std::max(maxLat, p.lat);
    }
    area = ReplayArea{minLon / 1e6, minLat / 1e6, maxLon / 1e6, maxLat / 1e6};
  }
  area.minLon -= 0.05;
  area.minLat -= 0.05;
  area.maxLon += 0.05;
  area.maxLat += 0.05;
  const bool empty = points.empty();
  const HistoryPoint first = empty ? HistoryPoint{} : points.front();
  {
    std::lock_guard<std::mutex> lock(trackMutex_);
    track_ = std::move(loaded);
  }
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    area_ = area;
  }
  fetch_ = 0;
  start_ = TruncateSeconds(start);
  end_ = TruncateSeconds(end);
  current_ = start_.load();
  finishedReported_ = false;
  if (!running_) {
    {
      std::lock_guard<std::mutex> lock(blockMutex_);
      blocks_.clear();
      inFlight_.clear();
    }
    std::lock_guard<std::mutex> lock(staticMutex_);
    statics_.clear();
  }
  ResetRetries();
  Message(kReplayLoading);
  if (empty) {
    Message(kReplayNoData);
    return;
  }
  singleShip_ = true;
  OwnShip::Instance().follow_mode.store(1);
  fetch_ = TruncateSeconds(first.time);
  ApplyShipPlaybackSecond(fetch_);
  ReportFollowedPosition(first.lon / 1e6, first.lat / 1e6);
  RequestReplayBlock(fetch_, true);
}

void RegionReplay::ReportFollowedPosition(double lon, double lat) {
  PositionFn f;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    f = onPosition_;
  }
  if (f) f(lon, lat);
  std::lock_guard<std::mutex> lock(stateMutex_);
  followedLon_ = lon;
  followedLat_ = lat;
}

void RegionReplay::RefreshReplayStep() {
  ApplySecondNow(current_);
  if (HasShipTrack()) {
    PositionFn f;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      f = onPosition_;
    }
    const auto [lon, lat] = FollowedPosition();
    if (f) f(lon, lat);
  }
  Wake();
}

void RegionReplay::WaitForGo() {
  std::unique_lock<std::mutex> lock(goMutex_);
  auto goOrStop = [this] { return (go_ && !held_) || stopRequested_; };
  // While a block is missing, each pause before asking again runs from the moment the last pause
  // ended (or from the start of the wait), not from whenever the request was done with: the
  // requests keep their 1, 2, 4 ... s spacing however long asking takes.
  bool pausing = false;
  int64_t pauseFrom = 0;
  while (!goOrStop()) {
    if (!waitingForData_ || held_) {
      pausing = false;
      goCv_.wait(lock);
      continue;
    }
    // The block of the current second is missing: ask again once the pause has passed, unless
    // the block comes (or the replay is held or stopped) first.
    if (!pausing) {
      pauseFrom = ClockMs();
      pausing = true;
    }
    const int64_t deadline = pauseFrom + retryDelayMs_.load();
    int64_t seen = pauseFrom;
    const bool woken = WaitUntilClock(lock, deadline, [&](int64_t now) {
      seen = now;
      retryClockSeen_ = now;
      return goOrStop() || !waitingForData_ || held_;
    });
    if (woken) {
      pausing = false;
      continue;
    }
    pauseFrom = seen;
    lock.unlock();
    RetryMissingBlock();
    lock.lock();
  }
}

void RegionReplay::RetryMissingBlock() {
  retryDelayMs_ = std::min(retryDelayMs_.load() * 2, kMaxRetryMs);
  RequestReplayBlock(current_, false);
}

void RegionReplay::ResetRetries() {
  retryDelayMs_ = kFirstRetryMs;
  fetchFailureTold_ = false;
  areaTooLargeTold_ = false;
}

int64_t RegionReplay::ClockMs() const {
  if (stepClock_) return stepClock_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

template <typename Done>
bool RegionReplay::WaitUntilClock(std::unique_lock<std::mutex>& lock, int64_t deadlineMs, Done done) {
  bool finished = false;
  if (stepClock_) {
    // A test's clock moves only when the test says so (ClockAdvanced wakes this wait), and it may
    // move at any moment: it is read once per look.
    goCv_.wait(lock, [&] {
      const int64_t now = stepClock_();
      finished = done(now);
      return finished || now >= deadlineMs;
    });
  } else {
    const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
    goCv_.wait_until(lock, until, [&] {
      finished = done(ClockMs());
      return finished;
    });
  }
  return finished;
}

void RegionReplay::ClockAdvanced() {
  { std::lock_guard<std::mutex> lock(goMutex_); }
  goCv_.notify_all();
}

void RegionReplay::PauseBetweenSteps(int64_t untilMs) {
  std::unique_lock<std::mutex> lock(goMutex_);
  WaitUntilClock(lock, untilMs, [this](int64_t) { return stopRequested_.load(); });
}

void RegionReplay::ReplayThreadMain() {
  for (;;) {
    if (stopRequested_) break;
    WaitForGo();
    if (stopRequested_) break;
    if (start_ == -1 || end_ == -1) {
      Hold();
      continue;
    }
    const int64_t second = current_;
    TargetReplayClock().second.store(second);
    if (second > end_) {
      Hold();
      stopped_ = true;
      TargetReplayClock().running.store(false);
      if (!finishedReported_.exchange(true)) {
        FinishedFn f;
        {
          std::lock_guard<std::mutex> lock(callbackMutex_);
          f = onFinished_;
        }
        if (f) f();
      }
      continue;
    }
    TargetReplayClock().running.store(true);
    if (!ApplyReplaySecond(second)) {
      // The clock stays on a second whose block has not arrived; the thread waits for it (and asks
      // again after a while when the request failed).
      waitingForData_ = true;
      RequestReplayBlock(second, false);
      continue;
    }
    waitingForData_ = false;
    SecondFn onSecond;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      onSecond = onSecond_;
    }
    // The step is timed from the moment its second was applied: a listener that hears of the second
    // and moves the clock at once has moved it within this step, not before the next one.
    const int64_t stepStartMs = ClockMs();
    if (onSecond) onSecond(second);
    PauseBetweenSteps(stepStartMs + StepMilliseconds());
    // A seek or a new period while the step ran moved the clock already.
    int64_t expected = second;
    current_.compare_exchange_strong(expected, second + 1);
    RequestReplayBlock(current_, false);
  }
}

bool RegionReplay::ApplyReplaySecond(int64_t second) {
  std::vector<ReplayRecord> records;
  bool loaded = false;
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    auto it = blocks_.find(second);
    if (it != blocks_.end() && it->second.loaded) {
      loaded = true;
      records = it->second.records;
    }
  }
  if (!loaded) {
    Hold();
    Message(kReplayBuffering);
    return false;
  }
  ApplyShipPlaybackSecond(second);
  const int32_t followed = followedId_;
  ShipStore& store = ShipStore::Instance();
  for (const ReplayRecord& r : records) {
    // Records whose id is not an MMSI are not replayed (they would all land on one ship).
    int32_t id = 0;
    if (!ParseShipIdText(r.id, &id) || id == followed) continue;
    bool named = false;
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      ShipRecord* ship = store.FindOrAddShip(uint32_t(id));
      if (!ship) continue;
      ApplyReplayPosition(*ship, id, r.point);
      named = ship->name[0] != '\0';
    }
    ShipStaticRecord s;
    if (FindStatic(r.id, &s) && (!named || TruncateSeconds(s.time) == second)) ApplyStoreShipStatic(id, s, second);
  }
  return true;
}

void RegionReplay::ApplyReplayPosition(ShipRecord& ship, int32_t id, const HistoryPoint& p) {
  ship.mmsi = uint32_t(id);
  ship.sog = p.sog < 52577 ? p.sog : 0;
  ship.cog = p.cog < 35991 ? p.cog : 0;
  ship.hdg = p.hdg < 35901 ? p.hdg : ship.cog;
  ship.rot = p.rot;
  ship.accuracy = p.accuracy;
  ship.navi_stat = p.navi_stat;
  ship.UpdatePositionOnly(id == followedId_.load(), TruncateSeconds(p.time), p.lon, p.lat, EngineMercator());
}

void RegionReplay::ApplyShipStatic(ShipRecord& ship, int32_t id, const ShipStaticRecord& s, int64_t second) {
  ship.mmsi = uint32_t(id);
  // The static record tells when the ship was heard of, not where it is: its time moves the position
  // time forward only, never back (the upkeep would drop the ship as older than its last position),
  // and never past the second being replayed (a record stamped later would keep a ship that has left
  // on the chart until the replay clock reached that stamp).
  const int64_t heard = std::min(TruncateSeconds(s.time), second);
  if (heard > ship.pos_time) ship.pos_time = heard;
  ship.length = s.length;
  ship.width = s.width;
  ship.left = s.left;
  ship.trail = s.trail;
  if (!s.imo.empty()) {
    int32_t imo = 0;
    ship.imo_no = ParseShipIdText(s.imo, &imo) ? uint32_t(imo) : 0;
  }
  CopyText(ship.call_sign, sizeof(ship.call_sign), s.callSign);
  CopyText(ship.name, sizeof(ship.name), s.name);
  CopyText(ship.destination, sizeof(ship.destination), s.destination);
  ship.ship_type = s.type;
  ship.epfd = s.epfd;
  std::memcpy(ship.eta, s.eta, 4);
  ship.draught = s.draught;
}

void RegionReplay::ApplyStoreShipStatic(int32_t id, const ShipStaticRecord& s, int64_t second) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  if (ShipRecord* ship = store.FindOrAddShip(uint32_t(id))) ApplyShipStatic(*ship, id, s, second);
}

void RegionReplay::ApplyOwnShipStatic(const ShipStaticRecord& s, int64_t second) {
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  own.source.store(3);
  ApplyShipStatic(own.record, followedId_, s, second);
}

bool RegionReplay::FindStatic(const std::string& id, ShipStaticRecord* out) {
  std::lock_guard<std::mutex> lock(staticMutex_);
  auto it = statics_.find(id);
  if (it == statics_.end()) return false;
  *out = it->second;
  return true;
}

bool RegionReplay::TrackPositionAt(int64_t second, HistoryPoint* out) {
  std::lock_guard<std::mutex> lock(trackMutex_);
  return track_.At(second, out);
}

void RegionReplay::ApplyShipPlaybackSecond(int64_t second) {
  const int32_t followed = followedId_;
  if (followed == kNoFollowedShip) return;
  HistoryPoint p;
  const bool held = TrackPositionAt(second, &p);
  bool named = true;
  if (held) {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    ApplyReplayPosition(own.record, followed, p);
    named = own.record.name[0] != '\0';
  }
  ShipStaticRecord s;
  if (FindStatic(std::to_string(followed), &s) && (!held || !named || TruncateSeconds(s.time) == second))
    ApplyOwnShipStatic(s, second);
}

void RegionReplay::ApplySecondNow(int64_t second) {
  HistoryPoint p;
  if (TrackPositionAt(second, &p)) {
    // The followed ship moves to the second also while the traffic around it is still loading.
    if (!ApplyReplaySecond(second)) ApplyShipPlaybackSecond(second);
  } else {
    // Back to the last second the track holds; bounded by the period's start.
    int64_t held = 0;
    {
      std::lock_guard<std::mutex> lock(trackMutex_);
      if (!track_.LatestAtOrBefore(second, start_, &held, &p)) return;
    }
    ApplyShipPlaybackSecond(held);
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  followedLon_ = p.lon / 1e6;
  followedLat_ = p.lat / 1e6;
}

void RegionReplay::StoreReplayBlock(double blockStart, double blockEnd, const std::vector<ReplayRecord>& records) {
  const int64_t first = TruncateSeconds(blockStart), last = TruncateSeconds(blockEnd);
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    for (const ReplayRecord& r : records) {
      // A record of a second the block does not cover was not asked for: filed under its own
      // second it would pass for that second's traffic, which would then never be asked for.
      if (OutsideBlock(r, first, last)) continue;
      BlockEntry& e = blocks_[TruncateSeconds(r.point.time)];
      e.loaded = true;
      e.records.push_back(r);
    }
    // Every second of the block is known now, also those without records; a damaged block end
    // cannot make this loop run away.
    for (int64_t s = first; s <= last && s - first <= 1000000; ++s) blocks_[s].loaded = true;
    SettleLocked(first, last);
  }
  ResetRetries();
  waitingForData_ = false;
  Wake();
}

bool RegionReplay::OutsideBlock(const ReplayRecord& record, int64_t first, int64_t last) {
  const int64_t second = TruncateSeconds(record.point.time);
  return second < first || second > last;
}

bool RegionReplay::IsSecondCached(int64_t second) {
  std::lock_guard<std::mutex> lock(blockMutex_);
  auto it = blocks_.find(second);
  return it != blocks_.end() && it->second.loaded && !it->second.records.empty();
}

bool RegionReplay::InFlightLocked(int64_t second) const {
  for (const InFlight& request : inFlight_)
    if (second >= request.first && second <= request.last) return true;
  return false;
}

void RegionReplay::SettleLocked(int64_t first, int64_t last) {
  std::erase_if(inFlight_, [&](const InFlight& r) { return r.first == first && r.last == last; });
}

void RegionReplay::ReleaseClaim(uint64_t id) {
  {
    std::lock_guard<std::mutex> lock(blockMutex_);
    if (std::erase_if(inFlight_, [id](const InFlight& r) { return r.claim == id; }) == 0) return;
  }
  // The block's seconds are neither held nor asked for now: a replay waiting at one of them asks
  // again after its pause, and one that reaches them later asks when it gets there.
  {
    std::lock_guard<std::mutex> lock(goMutex_);
    waitingForData_ = true;
  }
  goCv_.notify_all();
}

RegionReplay::BlockClaim::~BlockClaim() {
  if (alive_.lock()) engine_->ReleaseClaim(id_);
}

}  // namespace Vantir
