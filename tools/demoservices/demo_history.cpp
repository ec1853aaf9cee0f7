// The demo history service (see demo_history.h).
#include "tools/demoservices/demo_history.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/support/history_writer.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

namespace {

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

bool Number(const Test::PackedValue& v, double* out) {
  if (v.isText || v.isArray) return false;
  *out = v.number;
  return true;
}

// A replay box on the globe, in degrees, and a period of finite times; anything else is refused
// before the corners are turned into millionths of a degree.
bool ValidReplayRequest(const double b[6]) {
  const auto within = [](double v, double limit) { return v >= -limit && v <= limit; };
  return within(b[0], 180) && within(b[1], 90) && within(b[2], 180) && within(b[3], 90) && std::isfinite(b[4]) &&
         std::isfinite(b[5]);
}

// Shapes of the request arrays; false for anything else.
bool ReadTrackRequest(const Test::PackedValue& v, int32_t* mmsi, double* start, double* end) {
  if (!v.isArray || v.items.size() != 3 || !v.items[0].isText) return false;
  const std::string& id = v.items[0].text;
  if (id.empty() || id.size() > 10 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long long value = std::stoll(id);
  if (value > INT32_MAX) return false;
  *mmsi = int32_t(value);
  return Number(v.items[1], start) && Number(v.items[2], end);
}

}  // namespace

bool InsidePolygon(const std::vector<double>& polygon, double lon, double lat) {
  const size_t n = polygon.size() / 2;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
    if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) inside = !inside;
  }
  return n >= 3 && inside;
}

void DemoHistory::Generate(DemoTraffic& traffic, int64_t now, int hours) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t first = now - int64_t(hours) * 3600;
  offset_ = double(first) - traffic.Clock();
  mmsis_.clear();
  indexOf_.clear();
  statics_.clear();
  frames_.clear();
  for (const DemoShip& ship : traffic.Ships()) {
    indexOf_[ship.mmsi] = mmsis_.size();
    mmsis_.push_back(ship.mmsi);
  }
  for (int64_t t = first; t < now; t += kSampleSeconds) {
    RecordLocked(traffic, t);
    traffic.Step(kSampleSeconds);
  }
  offset_ = double(now) - traffic.Clock();
  RecordLocked(traffic, now);
  const Frame& oldest = frames_.front();
  for (size_t i = 0; i < traffic.Ships().size(); ++i) statics_.push_back(StaticOf(traffic.Ships()[i], oldest.points[i]));
}

void DemoHistory::RecordDue(const DemoTraffic& traffic) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (mmsis_.empty()) return;
  const int64_t time = int64_t(std::floor(offset_ + traffic.Clock()));
  if (time < nextSample_) return;
  RecordLocked(traffic, time);
  while (!frames_.empty() && frames_.front().time < time - int64_t(kKeptHours) * 3600) frames_.pop_front();
}

void DemoHistory::RecordLocked(const DemoTraffic& traffic, int64_t time) {
  Frame frame;
  frame.time = time;
  frame.points.reserve(traffic.Ships().size());
  for (const DemoShip& ship : traffic.Ships()) frame.points.push_back(Sample(traffic, ship, time));
  frames_.push_back(std::move(frame));
  nextSample_ = time + kSampleSeconds;
}

int64_t DemoHistory::FirstTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.empty() ? 0 : frames_.front().time;
}

int64_t DemoHistory::LastTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.empty() ? 0 : frames_.back().time;
}

std::vector<HistoryPoint> DemoHistory::Track(int32_t mmsi, double start, double end) const {
  std::vector<HistoryPoint> out;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = indexOf_.find(mmsi);
  if (found == indexOf_.end()) return out;
  for (const Frame& f : frames_)
    if (f.time >= start && f.time <= end) out.push_back(f.points[found->second]);
  return out;
}

std::vector<ReplayRecord> DemoHistory::Region(double minLon, double minLat, double maxLon, double maxLat,
                                               double start, double end) const {
  std::vector<ReplayRecord> out;
  const auto lo = [](double d) { return int64_t(std::floor(d * 1e6)); };
  const auto hi = [](double d) { return int64_t(std::ceil(d * 1e6)); };
  const int64_t x0 = lo(minLon), y0 = lo(minLat), x1 = hi(maxLon), y1 = hi(maxLat);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Frame& f : frames_) {
    if (f.time < start || f.time > end) continue;
    for (size_t i = 0; i < f.points.size(); ++i) {
      const HistoryPoint& p = f.points[i];
      if (p.lon < x0 || p.lon > x1 || p.lat < y0 || p.lat > y1) continue;
      out.push_back(ReplayRecord{std::to_string(mmsis_[i]), p});
    }
  }
  return out;
}

std::vector<ShipStaticRecord> DemoHistory::Statics(const std::vector<std::string>& ids) const {
  std::vector<ShipStaticRecord> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& id : ids) {
    const auto match = std::find_if(statics_.begin(), statics_.end(), [&id](const auto& r) { return r.id == id; });
    if (match != statics_.end()) out.push_back(*match);
  }
  return out;
}

std::vector<StatItem> DemoHistory::Stat(int32_t kind, const std::vector<double>& polygon, double start,
                                        double end) const {
  std::vector<StatItem> out;
  std::lock_guard<std::mutex> lock(mutex_);
  if (polygon.size() < 6 || polygon.size() % 2 != 0) return out;
  const size_t ships = mmsis_.size();
  std::vector<int> was(ships, -1);  // inside at the previous sample: -1 unknown, 0 no, 1 yes
  std::vector<double> when(ships, -1), inside(ships, 0);
  for (const Frame& f : frames_) {
    if (f.time > end) break;
    for (size_t i = 0; i < ships && i < f.points.size(); ++i) {
      const HistoryPoint& p = f.points[i];
      const int in = InsidePolygon(polygon, p.lon / 1e6, p.lat / 1e6) ? 1 : 0;
      if (f.time >= start) {
        const bool event = kind == 0 ? in == 1 : kind == 1 ? (was[i] == 0 && in == 1) : (was[i] == 1 && in == 0);
        if (event && when[i] < 0) when[i] = double(f.time);
        if (in && was[i] == 1 && f.time - kSampleSeconds >= start) inside[i] += kSampleSeconds;
      }
      was[i] = in;
    }
  }
  for (size_t i = 0; i < ships; ++i)
    if (when[i] >= 0) out.push_back(StatItem{std::to_string(mmsis_[i]), when[i], kind == 0 ? inside[i] : 0});
  std::stable_sort(out.begin(), out.end(), [](const StatItem& a, const StatItem& b) { return a.value1 < b.value1; });
  return out;
}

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
  if (a.size() != 4 || !Number(a[0], &kind) || !a[1].isArray || !Number(a[2], &start) || !Number(a[3], &end) ||
      (kind != 0 && kind != 1 && kind != 2))
    return Reply(400, std::string());
  std::vector<double> polygon;
  for (const Test::PackedValue& c : a[1].items) {
    double d = 0;
    if (!Number(c, &d)) return Reply(400, std::string());
    polygon.push_back(d);
  }
  return Reply(200, Test::PackStatReply(0, start, end, history.Stat(int32_t(kind), polygon, start, end)));
}

}  // namespace Vantir::Demo
