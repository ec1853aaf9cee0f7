// The demo history service (see demo_history.h).
#include "tools/demoservices/demo_history.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>

#include "tools/fixtures/history_writer.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

namespace {

// `ship` need not be one of the ships held by `traffic`: Replay and Track pass copies they have
// moved themselves, with model_ as the traffic. Positions come out in millionths of a degree.
HistoryPoint Sample(const DemoTraffic& traffic, const DemoShip& ship, int64_t time) {
  const ReportedMotion m = traffic.Reported(ship);
  HistoryPoint p;
  p.lon = m.lon;
  p.lat = m.lat;
  p.sog = m.sog;
  p.cog = m.cog;
  p.hdg = m.hdg;
  p.rot = m.rot;
  p.accuracy = 1;
  p.navi_stat = ship.naviStat;
  p.time = double(time);
  return p;
}

// The time set here is only a start value; Statics puts another in its place before a record is
// sent. A ship without a positive IMO number keeps the record's default `imo`.
ShipStaticRecord StaticOf(const DemoShip& ship, const HistoryPoint& first) {
  ShipStaticRecord r;
  r.id = std::to_string(ship.mmsi);
  r.point = first;
  r.time = first.time;
  r.length = ship.length;
  r.width = ship.width;
  r.left = ship.left;
  r.trail = ship.trail;
  if (ship.imo > 0) r.imo = std::to_string(ship.imo);
  r.callSign = ship.callSign;
  r.name = ship.name;
  r.type = ship.shipType;
  r.epfd = 1;
  r.draught = ship.draught;
  r.destination = ship.destination;
  return r;
}

Test::FixtureReply Reply(int status, std::string body) {
  return DemoReply(status, std::move(body), "application/x-msgpack");
}

// Leaves `out` untouched when the value is a text or an array.
bool Number(const Test::PackedValue& v, double* out) {
  if (v.isText || v.isArray) return false;
  *out = v.number;
  return true;
}

// A replay box on the globe, in degrees, and a period of finite times no longer than a replay
// block may be; anything else is refused before the corners are turned into millionths of a degree
// and before any record is made.
bool ValidReplayRequest(const double b[6]) {
  // Written so that NaN fails both comparisons and is refused. A period that ends before it starts
  // passes here and gives an empty replay, because SampleRange finds no sample in it.
  const auto within = [](double v, double limit) { return v >= -limit && v <= limit; };
  return within(b[0], 180) && within(b[1], 90) && within(b[2], 180) && within(b[3], 90) && std::isfinite(b[4]) &&
         std::isfinite(b[5]) && b[5] - b[4] <= DemoHistory::kMaxReplaySeconds;
}

// Shapes of the request arrays; false for anything else.
bool ReadTrackRequest(const Test::PackedValue& v, int32_t* mmsi, double* start, double* end) {
  if (!v.isArray || v.items.size() != 3 || !v.items[0].isText) return false;
  const std::string& id = v.items[0].text;
  // At most ten digits and nothing else, so std::stoll below can neither throw nor overflow. Ten
  // digits can still exceed an int32_t, as 9999999999 does, hence the second check.
  if (id.empty() || id.size() > 10 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long long value = std::stoll(id);
  if (value > INT32_MAX) return false;
  *mmsi = int32_t(value);
  return Number(v.items[1], start) && Number(v.items[2], end);
}

// The local-plane box that holds every point whose rounded position lies in the degree box.
struct PlaneBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Holds(const DemoShip& ship) const { return ship.x >= x0 && ship.x <= x1 && ship.y >= y0 && ship.y <= y1; }
};
// A cheap first filter: ships outside the box are skipped without computing their reported
// position, and those inside still get the exact test. The margin is three millionths of a degree,
// while Region widens its limits by less than one and rounding to the nearest moves a position by
// at most half of one, so the filter drops no ship that the exact test would keep.
PlaneBox PlaneBoxOf(const DemoTraffic& model, double minLon, double minLat, double maxLon, double maxLat) {
  // A few millionths of a degree wider than the box: positions are compared after rounding.
  constexpr double kMargin = 3e-6;
  PlaneBox box;
  model.DegreesToPlane(std::max(minLon - kMargin, -180.0), std::max(minLat - kMargin, -85.0), &box.x0, &box.y0);
  model.DegreesToPlane(std::min(maxLon + kMargin, 180.0), std::min(maxLat + kMargin, 85.0), &box.x1, &box.y1);
  return box;
}

}  // namespace

// Even-odd rule on a flat list of lon, lat pairs: each edge crossed by a ray towards greater
// longitude flips the result. The last point joins the first by itself. For the square (0,0),
// (2,0), (2,2), (0,2), the point (1,1) crosses only the edge at longitude 2 and is inside; (3,1)
// crosses none.
bool InsidePolygon(const std::vector<double>& polygon, double lon, double lat) {
  const size_t n = polygon.size() / 2;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
    // The first test holds only when the edge's ends lie on different sides of `lat`, so yj - yi
    // is not zero in the division. It also skips horizontal edges and counts a shared corner
    // consistently.
    if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) inside = !inside;
  }
  return n >= 3 && inside;
}

// 15:00 local time on the day before `now`. If the local time cannot be worked out, exactly 24
// hours before `now` is used.
int64_t YesterdayAfternoon(int64_t now) {
  const time_t t = time_t(now);
  tm local{};
  if (!localtime_r(&t, &local)) return now - 24 * 3600;
  local.tm_mday -= 1;  // mktime carries the day over month and year ends
  local.tm_hour = 15;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime decide whether summer time applies on that day, which may differ from today.
  local.tm_isdst = -1;
  const time_t afternoon = mktime(&local);
  return afternoon == time_t(-1) ? now - 24 * 3600 : int64_t(afternoon);
}

// Motions are stored in the order of StepShips(). The same index stands for the same ship in
// statics_, in indexOf_ and in every checkpoint, so that order must not change while a history is
// in use.
DemoHistory::Checkpoint DemoHistory::CheckpointOf(const DemoTraffic& traffic, int64_t time) {
  Checkpoint checkpoint{time, {}};
  checkpoint.motion.reserve(traffic.StepShips().size());
  for (const DemoShip& ship : traffic.StepShips()) checkpoint.motion.push_back(MotionOf(ship));
  return checkpoint;
}

// Rounded up to whole hours: at 10:00 the next day it is 19, one second later 20, when no clock
// change lies between.
int HoursSinceYesterdayAfternoon(int64_t now) { return int((now - YesterdayAfternoon(now) + 3599) / 3600); }

// Steps the caller's traffic itself from `first` to `now`, so on return the live ships carry on
// from the end of the history. Only checkpoints are kept; the samples between them are computed
// again on request. model_, indexOf_ and statics_ are written outside the lock, so this must
// finish before other threads use the history.
void DemoHistory::GenerateFrom(DemoTraffic& traffic, int64_t first, int64_t now) {
  // Copied before the first step: replays take the ships' fixed data from this copy and their
  // motion from the checkpoints.
  model_ = std::make_unique<const DemoTraffic>(traffic);
  originTime_ = first;
  originClock_ = traffic.StepClock();
  indexOf_.clear();
  statics_.clear();
  for (const DemoShip& ship : traffic.StepShips()) {
    indexOf_[ship.mmsi] = statics_.size();
    statics_.push_back(StaticOf(ship, Sample(traffic, ship, first)));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  checkpoints_.clear();
  checkpoints_.push_back(CheckpointOf(traffic, first));
  int64_t t = first;
  for (; t + kSampleSeconds <= now;) {
    traffic.Step(kSampleSeconds);
    t += kSampleSeconds;
    if (t - checkpoints_.back().time >= kCheckpointSeconds) checkpoints_.push_back(CheckpointOf(traffic, t));
  }
  if (t < now) traffic.Step(double(now - t));  // the part of a step up to now
  lastTime_ = now;
}

// Does nothing until GenerateFrom has run. Time is the origin plus the traffic's own clock gain,
// not the wall clock, so time during which the traffic stood still leaves no gap: origin 1000 and
// a clock gone from 20 to 50 give 1030.
void DemoHistory::RecordDue(const DemoTraffic& traffic) {
  if (!model_) return;
  const int64_t time = originTime_ + int64_t(std::llround(traffic.StepClock() - originClock_));
  std::lock_guard<std::mutex> lock(mutex_);
  if (time <= lastTime_) return;
  lastTime_ = time;
  if (time - checkpoints_.back().time < kCheckpointSeconds) return;
  checkpoints_.push_back(CheckpointOf(traffic, time));
  // The newest checkpoint always stays, which keeps front() and back() valid here and in the
  // lookups.
  while (checkpoints_.size() > 1 && checkpoints_.front().time < time - int64_t(kKeptHours) * 3600)
    checkpoints_.pop_front();
}

int64_t DemoHistory::FirstTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkpoints_.empty() ? 0 : checkpoints_.front().time;
}

int64_t DemoHistory::LastTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkpoints_.empty() ? 0 : lastTime_;
}

// Narrows a period to the first and last sample held within it; false when there is none. It takes
// the lock through FirstTime and LastTime, so it must be called without it.
bool DemoHistory::SampleRange(double start, double end, int64_t* first, int64_t* last) const {
  const double held0 = double(FirstTime()), held1 = double(LastTime());
  // Compared as doubles first: a period far outside the held one (or NaN) never reaches an integer.
  const double from = std::max(start, held0), to = std::min(end, held1);
  if (!model_ || !(from <= to)) return false;
  // Samples lie on whole steps from the origin.
  const int64_t step = kSampleSeconds;
  *first = originTime_ + (int64_t(std::ceil(from)) - originTime_ + step - 1) / step * step;
  *last = originTime_ + (int64_t(std::floor(to)) - originTime_) / step * step;
  return *first <= *last;
}

// The last checkpoint at or before `time`, or the oldest when all are later. Needs mutex_ held and
// at least one checkpoint. The reference points into checkpoints_, which RecordDue trims, so both
// callers copy what they need before they unlock.
const DemoHistory::Checkpoint& DemoHistory::CheckpointBeforeLocked(int64_t time) const {
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), time,
                                      [](int64_t t, const Checkpoint& c) { return t < c.time; });
  return after == checkpoints_.begin() ? checkpoints_.front() : *std::prev(after);
}

DemoHistory::Checkpoint DemoHistory::CheckpointBefore(int64_t time) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return CheckpointBeforeLocked(time);
}

// Copies the motion of one ship only, which then sits at index 0 of the result.
DemoHistory::Checkpoint DemoHistory::CheckpointBefore(int64_t time, size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Checkpoint& found = CheckpointBeforeLocked(time);
  return Checkpoint{found.time, {found.motion[index]}};
}

// Starts from the checkpoint at or before `first` and moves copies of the ships on one sample step
// at a time; steps before `first` are computed but not visited, and `last` itself is visited. The
// lock is held only while the checkpoint is copied, so long replays do not stop RecordDue. `visit`
// gets the same vector each time, changed between calls, so it must copy what it keeps.
void DemoHistory::Replay(int64_t first, int64_t last,
                         const std::function<void(int64_t time, const std::vector<DemoShip>& ships)>& visit) const {
  const Checkpoint from = CheckpointBefore(first);
  std::vector<DemoShip> ships = model_->StepShips();
  for (size_t i = 0; i < ships.size() && i < from.motion.size(); ++i) SetMotion(ships[i], from.motion[i]);
  for (int64_t t = from.time;; t += kSampleSeconds) {
    if (t >= first) visit(t, ships);
    if (t >= last) break;
    for (DemoShip& ship : ships) model_->Advance(ship, kSampleSeconds, ClockAt(t + kSampleSeconds));
  }
}

// The same walk as Replay for a single ship, which works because Advance needs only that ship and
// the clock. An unknown MMSI or a period without samples gives an empty track.
std::vector<HistoryPoint> DemoHistory::Track(int32_t mmsi, double start, double end) const {
  std::vector<HistoryPoint> out;
  int64_t first = 0, last = 0;
  const auto found = indexOf_.find(mmsi);
  if (found == indexOf_.end() || !SampleRange(start, end, &first, &last)) return out;
  const Checkpoint from = CheckpointBefore(first, found->second);
  DemoShip ship = model_->StepShips()[found->second];
  SetMotion(ship, from.motion[0]);
  for (int64_t t = from.time;; t += kSampleSeconds) {
    if (t >= first) out.push_back(Sample(*model_, ship, t));
    if (t >= last) break;
    model_->Advance(ship, kSampleSeconds, ClockAt(t + kSampleSeconds));
  }
  return out;
}

std::vector<ReplayRecord> DemoHistory::Region(double minLon, double minLat, double maxLon, double maxLat,
                                               double start, double end) const {
  std::vector<ReplayRecord> out;
  int64_t first = 0, last = 0;
  // The negated comparisons also turn away NaN. A box whose west side is greater than its east
  // side, as one across the 180th meridian would be, gives no records.
  if (!(minLon <= maxLon) || !(minLat <= maxLat) || !SampleRange(start, end, &first, &last)) return out;
  // Limits are rounded outwards, so a position on the edge of the box is kept: a west side of
  // 121.4999999 becomes 121499999. Clamping to the globe comes first and keeps the conversion to
  // integers in range.
  const auto lo = [](double d) { return int64_t(std::floor(d * 1e6)); };
  const auto hi = [](double d) { return int64_t(std::ceil(d * 1e6)); };
  const int64_t x0 = lo(std::max(minLon, -180.0)), y0 = lo(std::max(minLat, -90.0));
  const int64_t x1 = hi(std::min(maxLon, 180.0)), y1 = hi(std::min(maxLat, 90.0));
  const PlaneBox box = PlaneBoxOf(*model_, minLon, minLat, maxLon, maxLat);
  std::unordered_map<int32_t, int64_t> seen;
  Replay(first, last, [&](int64_t time, const std::vector<DemoShip>& ships) {
    for (const DemoShip& ship : ships) {
      if (!box.Holds(ship)) continue;
      const HistoryPoint p = Sample(*model_, ship, time);
      if (p.lon < x0 || p.lon > x1 || p.lat < y0 || p.lat > y1) continue;
      out.push_back(ReplayRecord{std::to_string(ship.mmsi), p});
      // emplace keeps an existing entry, so this is the first time each ship was seen in the box.
      seen.emplace(ship.mmsi, time);
    }
  });
  std::lock_guard<std::mutex> lock(mutex_);
  // Statics reads these times later; a newer replay replaces those of an older one. They are
  // gathered apart first, so the lock is held only for this merge.
  for (const auto& [mmsi, time] : seen) seenInReplay_[mmsi] = time;
  return out;
}

// Answers in the order asked and skips unknown ids. Each record is dated with the ship's first
// appearance in the latest replay that showed it, or with the end of the history if none did.
std::vector<ShipStaticRecord> DemoHistory::Statics(const std::vector<std::string>& ids) const {
  std::vector<ShipStaticRecord> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& id : ids) {
    const auto match = std::find_if(statics_.begin(), statics_.end(), [&id](const auto& r) { return r.id == id; });
    if (match == statics_.end()) continue;
    ShipStaticRecord r = *match;
    const auto seen = seenInReplay_.find(std::stoi(r.id));
    r.time = double(seen != seenInReplay_.end() ? seen->second : lastTime_);
    out.push_back(std::move(r));
  }
  return out;
}

// Kind 0 finds ships present in the polygon, kind 1 ships that enter it and kind 2 ships that
// leave it. Each ship gives at most one item, holding the time of its first such event and, for
// kind 0 only, the seconds spent inside. Fewer than three points or an odd count of numbers gives
// an empty list.
std::vector<StatItem> DemoHistory::Stat(int32_t kind, const std::vector<double>& polygon, double start,
                                        double end) const {
  std::vector<StatItem> out;
  int64_t first = 0, last = 0;
  if (polygon.size() < 6 || polygon.size() % 2 != 0 || !SampleRange(start, end, &first, &last)) return out;
  double minLon = polygon[0], maxLon = polygon[0], minLat = polygon[1], maxLat = polygon[1];
  for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
    minLon = std::min(minLon, polygon[i]);
    maxLon = std::max(maxLon, polygon[i]);
    minLat = std::min(minLat, polygon[i + 1]);
    maxLat = std::max(maxLat, polygon[i + 1]);
  }
  if (!(minLon <= maxLon) || !(minLat <= maxLat)) return out;
  const PlaneBox box = PlaneBoxOf(*model_, minLon, minLat, maxLon, maxLat);
  const size_t count = statics_.size();
  // The unknown state keeps a ship already inside at the very first sample from counting as an
  // entry.
  std::vector<int> was(count, -1);  // inside at the previous sample: -1 unknown, 0 no, 1 yes
  std::vector<double> when(count, -1), inside(count, 0);
  // From the sample before the period, to know where each ship was as it began.
  const int64_t before = std::max(first - kSampleSeconds, FirstTime());
  Replay(before, last, [&](int64_t time, const std::vector<DemoShip>& ships) {
    for (size_t i = 0; i < count && i < ships.size(); ++i) {
      int in = 0;
      if (box.Holds(ships[i])) {
        const HistoryPoint p = Sample(*model_, ships[i], time);
        in = InsidePolygon(polygon, p.lon / 1e6, p.lat / 1e6) ? 1 : 0;
      }
      if (time >= first) {
        // Entering and leaving need a known state at the sample before, so each is dated with the
        // first sample after the change.
        const bool event = kind == 0 ? in == 1 : kind == 1 ? (was[i] == 0 && in == 1) : (was[i] == 1 && in == 0);
        if (event && when[i] < 0) when[i] = double(time);
        // Only steps with both ends inside the polygon and within the period count. With a step of
        // 10 and a period from 1000, a ship inside at 1000, 1010 and 1020 and outside at 1030 gets
        // 20 seconds.
        if (in && was[i] == 1 && time - kSampleSeconds >= first) inside[i] += kSampleSeconds;
      }
      was[i] = in;
    }
  });
  for (size_t i = 0; i < count; ++i)
    if (when[i] >= 0) out.push_back(StatItem{statics_[i].id, when[i], kind == 0 ? inside[i] : 0});
  // Stable, so ships with the same time keep the order of the fleet and equal requests give equal
  // replies.
  std::stable_sort(out.begin(), out.end(), [](const StatItem& a, const StatItem& b) { return a.value1 < b.value1; });
  return out;
}

// A body of the wrong shape gets 400; a well-formed request that matches nothing gets 200 with an
// empty result. As elsewhere, `handled` false marks the 404 as not final.
Test::FixtureReply AnswerHistory(const DemoHistory& history, const Test::FixtureRequest& request, bool* handled) {
  const std::string path = RequestPath(request.target);
  *handled = request.method == "POST" && (path == kTrackPath || path == "/replay" || path == "/ships" || path == "/sstat");
  if (!*handled) return Reply(404, std::string());
  Test::PackedValue v;
  if (!Test::UnpackForTest(request.body, &v) || !v.isArray) return Reply(400, std::string());
  const std::vector<Test::PackedValue>& a = v.items;
  if (path == kTrackPath) {
    int32_t mmsi = 0;
    double start = 0, end = 0;
    if (!ReadTrackRequest(v, &mmsi, &start, &end)) return Reply(400, std::string());
    return Reply(200, Test::PackTrackReply(0, start, end, history.Track(mmsi, start, end)));
  }
  if (path == "/replay") {
    double b[6];
    if (a.size() != 6) return Reply(400, std::string());
    for (size_t i = 0; i < 6; ++i)
      if (!Number(a[i], &b[i])) return Reply(400, std::string());
    if (!ValidReplayRequest(b)) return Reply(400, std::string());
    return Reply(200, Test::PackReplayReply(0, b[4], b[5], history.Region(b[0], b[1], b[2], b[3], b[4], b[5])));
  }
  if (path == "/ships") {
    if (a.size() != 1 || !a[0].isArray) return Reply(400, std::string());
    std::vector<std::string> ids;
    for (const Test::PackedValue& id : a[0].items) {
      if (!id.isText) return Reply(400, std::string());
      ids.push_back(id.text);
    }
    return Reply(200, Test::PackShipsReply(0, history.Statics(ids)));
  }
  // "/sstat": the whole period is answered in one page, which reaches the period's end.
  double kind = 0, start = 0, end = 0;
  // The kind is compared as a double, which refuses fractions and NaN and makes the later cast to
  // int32_t exact.
  if (a.size() != 4 || !Number(a[0], &kind) || !a[1].isArray || !Number(a[2], &start) || !Number(a[3], &end) ||
      (kind != 0 && kind != 1 && kind != 2))
    return Reply(400, std::string());
  // Only the type of the coordinates is checked here; a polygon with too few or unpaired numbers
  // is answered by Stat with an empty list, not with 400.
  std::vector<double> polygon;
  for (const Test::PackedValue& c : a[1].items) {
    double d = 0;
    if (!Number(c, &d)) return Reply(400, std::string());
    polygon.push_back(d);
  }
  return Reply(200, Test::PackStatReply(0, start, end, history.Stat(int32_t(kind), polygon, start, end)));
}

}  // namespace Vantir::Demo
