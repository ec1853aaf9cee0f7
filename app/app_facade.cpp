// The application facade over the feeds, the target store and the own ship.
#include "app/app_facade.h"

#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ais/own_ship.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "app/engine_tick.h"
#include "app/map_view.h"
#include "net/ais_client.h"
#include "net/net_client_manager.h"
#include "net/wifi_client.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// The mutex guards both the window and the queue, so a fault raised while the window is being set
// or removed is either shown or queued, never lost between the two.
struct ToastTarget {
  std::mutex mutex;
  uiWindow* root = nullptr;
  std::vector<std::string> pending;  // faults waiting for a main window, oldest first
};

// The standard toast; the caller holds the target's mutex and has a window.
void ShowToastOn(uiWindow* root, const std::string& text, bool keepsItsTime) {
  uiToastSpec spec = StandardToastSpec(text);
  spec.keepsItsTime = keepsItsTime;
  root->ShowToast(spec, kStandardToastMs);
}

// A local static, so faults can be queued before any window has been set.
ToastTarget& Toasts() {
  static ToastTarget target;
  return target;
}

// The mutex covers only the answered flag, which ShowFeedStatus sets and TakePositionServiceUpdate
// clears. The text and result lists are used without it, so RunShipSearch and ShipSearchText
// belong on one thread.
struct SearchState {
  std::mutex answeredMutex;
  bool answered = false;
  std::string text;
  std::vector<uint32_t> mmsis;
  std::vector<std::string> names;
};

SearchState& Search() {
  static SearchState state;
  return state;
}

// The values OwnShipVector and ShipStaticInfoLines read of one record, copied under its lock.
struct ShipSnapshot {
  uint32_t mmsi = 0;
  int64_t pos_time = 0;
  int32_t lat = kNoPositionE6, lon = kNoPositionE6;
  uint16_t sog = 0, cog = 0, hdg = 0;
  int16_t rot = 0;
  uint8_t navi_stat = 15;
  uint16_t length = 0, width = 0, draught = 0;
  // ImoNumberText shows this default as blank, the same as 0.
  uint32_t imo_no = 0x7FFFFFFF;
  uint8_t ship_type = 0;
  uint8_t eta[4] = {};
  std::string name, destination, callSign;
  uint8_t source = 0;

  // Copies the texts into strings of its own, so the snapshot stays usable after the lock is
  // released. The caller must hold the mutex of whatever owns the record.
  explicit ShipSnapshot(const ShipRecord& r)
      : mmsi(r.mmsi), pos_time(r.pos_time), lat(r.lat), lon(r.lon), sog(r.sog), cog(r.cog), hdg(r.hdg), rot(r.rot),
        navi_stat(r.navi_stat), length(r.length), width(r.width), draught(r.draught), imo_no(r.imo_no),
        ship_type(r.ship_type), eta{r.eta[0], r.eta[1], r.eta[2], r.eta[3]}, name(r.name),
        destination(r.destination), callSign(r.call_sign), source(r.source) {}
  ShipSnapshot() = default;
};

struct ShipValues {
  ShipSnapshot record;
  bool found = false;
};

bool ReplayRunning() { return TargetReplayClock().running.load(); }

// The focused ship's record; while a replay runs and nothing is focused, the own ship's when its
// position is valid. `found` false when neither applies.
ShipValues FocusedOrReplayedShip() {
  // The store's mutex is released before the own ship's is taken. The two are never held together,
  // so this function imposes no lock order on other code.
  ShipValues values;
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (const ShipRecord* ship = store.FindShip(uint32_t(store.Focused()))) {
      values.record = ShipSnapshot(*ship);
      values.found = true;
    }
  }
  // Outside a replay the own ship is never substituted; callers then get found false when nothing
  // is focused.
  if (values.found || !ReplayRunning()) return values;
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  if (IsValidPositionE6(own.record.lon, own.record.lat)) {
    values.record = ShipSnapshot(own.record);
    values.found = true;
  }
  return values;
}

// The attribute lets the compiler check the arguments against the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would need, which can exceed the buffer. Capping it
  // at 127 keeps the string inside the buffer: a 200-character result is cut to its first 127. A
  // negative return is a formatting error and gives an empty text.
  return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// Decimetres as metres: one decimal unless a whole number of metres.
std::string DecimetresText(uint32_t dm) {
  // 1835 becomes "183.5" and 1830 becomes "183".
  return dm % 10 != 0 ? Printf("%3.1f", dm / 10.0) : Printf("%u", dm / 10);
}

// Takes millionths of a degree and splits them into whole degrees and decimal minutes: 122500000
// with E/W and no padding gives "122°30.000E". The sign only selects the hemisphere letter. A
// value of 181 degrees against a limit of 180 gives "--.--". Converting to double before taking
// the absolute value keeps the lowest int32 from overflowing.
std::string DegreesMinutes(int32_t v, double limit, const char* positive, const char* negative, bool padded) {
  const double x = std::fabs(double(v)) / 1000000.0;
  const double degrees = std::floor(x);
  if (degrees > limit) return "--.--";
  const double minutes = (x - degrees) * 60.0;
  const char* hemisphere = v < 0 ? negative : positive;
  return padded ? Printf("%03d°%.3f%s", int(degrees), minutes, hemisphere)
                : Printf("%d°%.3f%s", int(degrees), minutes, hemisphere);
}

}  // namespace

// ---- toasts ----

void SetToastWindow(uiWindow* root) {
  ToastTarget& toasts = Toasts();
  std::lock_guard<std::mutex> lock(toasts.mutex);
  toasts.root = root;
  // A null window detaches the toasts; faults raised from then on wait in the queue until the next
  // window arrives.
  if (!root) return;
  for (const std::string& text : toasts.pending) ShowToastOn(root, text, true);
  // Cleared only after every queued fault has been handed to the window, so none is shown again
  // when another window is set.
  toasts.pending.clear();
}

// An ordinary toast is dropped when there is no window; only faults are worth queueing.
void ShowStandardToast(const std::string& text) {
  std::lock_guard<std::mutex> lock(Toasts().mutex);
  if (Toasts().root) ShowToastOn(Toasts().root, text, false);
}

void ShowFaultToast(const std::string& text) {
  ToastTarget& toasts = Toasts();
  std::lock_guard<std::mutex> lock(toasts.mutex);
  if (toasts.root) {
    ShowToastOn(toasts.root, text, true);
  } else {
    toasts.pending.push_back(text);
  }
}

// Empties the queue only; a fault already handed to a window is unaffected.
void DropPendingToast() {
  std::lock_guard<std::mutex> lock(Toasts().mutex);
  Toasts().pending.clear();
}

// ---- feeds ----

void SetWifiFeedPaused(bool paused) { NetClientManager::Instance().SetPaused(&WIFIClient::Instance(), paused); }

void RegisterServerFeed(const std::string& host, int32_t port) {
  // The range test has to precede the narrowing to 16 bits, or port 65537 would turn into 1. A
  // refused address changes nothing, so an earlier registration stays in force.
  if (host.empty() || port < 1 || port > 65535) return;
  NetClientManager::Instance().RegisterEndpoint(&AISClient::Instance(), host, uint16_t(port));
}

bool DisconnectServerFeed() { return NetClientManager::Instance().Unregister(&AISClient::Instance()); }

void SetServerFeedPaused(bool paused) { NetClientManager::Instance().SetPaused(&AISClient::Instance(), paused); }

// Fills out with the client's state and the seconds since its last activity. Either is -1 when the
// manager has no answer, and the age is clamped so that it fits an int32.
void GetFeedStatus(bool server, std::vector<int32_t>* out) {
  // The cast gives both branches the common base pointer type, which the conditional operator
  // needs.
  NetCli* client = server ? static_cast<NetCli*>(&AISClient::Instance()) : &WIFIClient::Instance();
  NetClientManager& manager = NetClientManager::Instance();
  int32_t state = -1;
  if (!manager.State(client, &state)) state = -1;
  int64_t last = 0;
  int64_t age = -1;
  if (manager.LastActivity(client, &last)) age = AgeSince(GetUnixTime(), last);
  *out = {state, int32_t(std::clamp<int64_t>(age, -1, INT32_MAX))};
}

// The tests run from the outside in: an unregistered or paused client is off, a registered one
// without a working connection is lost, and only then does it matter whether the server has been
// heard.
ServerFeed ServerFeedState() {
  std::vector<int32_t> status;
  GetFeedStatus(true, &status);
  if (status.empty() || status[0] == NetCliState::Paused || status[0] < 0) return ServerFeed::kOff;
  // A server that holds the connection open but no longer answers sends no ships either.
  const AISClient& client = AISClient::Instance();
  // Any state other than active counts as lost here, since paused and unregistered have already
  // been dealt with.
  if (status[0] != NetCliState::Active || client.Quiet()) return ServerFeed::kLost;
  // The connection is up from the first request sent: only a whole frame from the server makes it
  // live, not bytes that do not parse.
  return client.Heard() ? ServerFeed::kLive : ServerFeed::kWaiting;
}

// A feed still waiting for its first frame is not reported as down.
bool ServerFeedDown() { return ServerFeedState() == ServerFeed::kLost; }

// ---- target store ----

int32_t PickShipAt(float x, float y) {
  Chart& chart = MainChart();
  const Viewport viewport = chart.SyncViewport();
  bool changed = false;
  const int32_t mmsi = ShipStore::Instance().HitTest(viewport, x, y, &changed, GetPixelSizeMm(), GetMercator());
  // The hit test says whether it altered anything, so a pick that changes nothing asks for no
  // redraw.
  if (changed) chart.Invalidate(false);
  return mmsi;
}

// Sets the focus even when the store has no such ship. The position is copied under the store's
// mutex and the chart is moved only after it is released, so no chart call runs with the store
// locked.
void FocusShip(int32_t mmsi) {
  ShipStore& store = ShipStore::Instance();
  double x = kNoMapCoordinate, y = kNoMapCoordinate;
  bool centre = false;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(mmsi);
    if (const ShipRecord* ship = store.FindShip(uint32_t(mmsi))) {
      // Validity is judged on the reported longitude and latitude, while centring uses the map
      // coordinates. A ship without a valid position gets the focus but the view stays put.
      centre = IsValidPositionE6(ship->lon, ship->lat);
      x = ship->x;
      y = ship->y;
    }
  }
  Chart& chart = MainChart();
  if (centre) chart.CenterOn(x, y, false);
  chart.Invalidate(false);
}

int32_t GetFocusedShip() { return ShipStore::Instance().SelectedShipId(); }

bool CenterOnFocusedShip() { return ShipStore::Instance().CenterViewOnFocused(MainChart()); }

// The name is copied into the returned string while the lock is still held; an unknown ship gives
// an empty one.
std::string ShipNameById(int32_t mmsi) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  const ShipRecord* ship = store.FindShip(uint32_t(mmsi));
  return ship ? std::string(ship->name) : std::string();
}

void ClearTargets() {
  ShipStore::Instance().Clear();
  MainChart().Invalidate(false);
}

// Describes the focused ship first and falls back to the own ship only in a replay, as
// FocusedOrReplayedShip decides. The order is age, longitude, latitude, speed, course, heading,
// turn rate, status; on false the list is empty.
bool OwnShipVector(std::vector<int32_t>* out) {
  out->clear();
  const ShipValues v = FocusedOrReplayedShip();
  if (!v.found) return false;
  const ShipSnapshot& r = v.record;
  *out = {int32_t(std::clamp<int64_t>(AgeSince(CurrentTime(), r.pos_time), -1, INT32_MAX)),
          r.lon, r.lat, r.sog, r.cog, r.hdg, r.rot, r.navi_stat};
  return true;
}

// Produces ten lines in a fixed order. Unknown values are pushed as empty texts instead of being
// skipped, so a reader can rely on each line's position.
bool ShipStaticInfoLines(std::vector<std::string>* out) {
  out->clear();
  const ShipValues v = FocusedOrReplayedShip();
  if (!v.found) return false;
  const ShipSnapshot& r = v.record;
  out->push_back(Printf("%u", r.mmsi));
  out->push_back(DecimetresText(r.length));
  out->push_back(DecimetresText(r.width));
  // The stored value is divided by 1000 and %g drops trailing zeros: 7500 becomes "7.5" and 8000
  // becomes "8".
  out->push_back(Printf("%g", r.draught / 1000.0));
  out->push_back(ImoNumberText(r.imo_no));
  out->push_back(ShipTypeName(r.ship_type));
  out->push_back(r.destination);
  // Four zero bytes mean no arrival time and give a blank line. The bytes 3, 7, 9, 5 give "3/7
  // 09:05".
  const bool eta = r.eta[0] || r.eta[1] || r.eta[2] || r.eta[3];
  out->push_back(eta ? Printf("%d/%d %02d:%02d", r.eta[0], r.eta[1], r.eta[2], r.eta[3]) : std::string());
  out->push_back(r.name.substr(0, 20));
  out->push_back(r.callSign);
  return true;
}

// With no record to describe, the name is cleared but the focused id is still returned, so the id
// can be present without a name. In a replay with nothing focused, both come from the own ship.
int32_t DescribedShipId(std::string* name) {
  const ShipValues v = FocusedOrReplayedShip();
  if (!v.found) {
    name->clear();
    return GetFocusedShip();
  }
  *name = v.record.name;
  return int32_t(v.record.mmsi);
}

// Answers at once from the local name index and also asks the server, without waiting for its
// reply. The reply shows up later through TakePositionServiceUpdate, after which the caller can
// search again. An empty query clears the previous results and asks nobody.
void RunShipSearch(const std::string& query, std::vector<std::string>* out) {
  SearchState& s = Search();
  out->clear();
  s.mmsis.clear();
  s.names.clear();
  s.text = query;
  if (query.empty()) return;
  // Only ASCII letters are raised to upper case; the bytes of multi-byte characters pass through
  // untouched.
  for (char& c : s.text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  // No server request is sent during a replay; the local index is still searched.
  if (!ReplayRunning()) AISClient::Instance().RequestSearch(1, s.text, 50);
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.nameIndex.FindByPrefix(s.text, 50, &s.mmsis, &s.names);
  }
  // Stops at the shorter of the two lists, so ids and names stay paired. An entry looks like
  // "412345678;OCEAN".
  for (size_t i = 0; i < s.mmsis.size() && i < s.names.size(); ++i) {
    out->push_back(std::to_string(s.mmsis[i]) + ";" + s.names[i]);
  }
}

// Returns the upper-cased text of the last search, not the text as typed.
std::string ShipSearchText() { return Search().text; }

// Reads and clears the flag under one lock, so an answer arriving in between is not lost. Several
// answers before a call count as one.
bool TakePositionServiceUpdate() {
  SearchState& s = Search();
  std::lock_guard<std::mutex> lock(s.answeredMutex);
  const bool answered = s.answered;
  s.answered = false;
  return answered;
}

// ---- own ship ----

void GpsVector(std::vector<int32_t>* out) {
  OwnShip& own = OwnShip::Instance();
  ShipSnapshot r;
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    r = ShipSnapshot(own.record);
  }
  // Without a valid position the age is forced to -1, whatever time the record carries. The last
  // element below is the upper four bits of the source byte: 0x23 gives 2.
  const int64_t age = IsValidPositionE6(r.lon, r.lat) ? AgeSince(CurrentTime(), r.pos_time) : -1;
  *out = {int32_t(std::clamp<int64_t>(age, -1, INT32_MAX)), r.lon, r.lat, r.sog, r.cog, r.hdg, r.rot, r.source >> 4};
}

void OwnShipDimensions(std::vector<int32_t>* out) {
  OwnShip& own = OwnShip::Instance();
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    own.Dimensions(&length, &width, &left, &trail);
  }
  *out = {length, width, left, trail};
}

std::string OwnShipName() {
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  return own.Name();
}

int32_t OwnShipDraught() {
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  return own.Draught();
}

// Converts the screen point to map coordinates and leaves the result in the own ship's motion
// snapshot, where GetOwnShipMotion picks it up.
bool MeasureFromOwnShip(float x, float y) {
  double mx, my;
  MainChart().SyncViewport().ScreenToMap(x, y, &mx, &my);
  OwnShip& own = OwnShip::Instance();
  // The query writes the own ship's snapshot under its mutex.
  return own.MotionTo(&own.motion, mx, my);
}

// Reports the stored snapshot, copied under the mutex so that its values belong together. Without
// a valid one it returns false and an empty list.
bool GetOwnShipMotion(std::vector<double>* out) {
  out->clear();
  MotionSnapshot m;
  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    m = own.motion;
  }
  if (!m.valid) return false;
  // The time to go was worked out at the fix, so the time since then is taken off: 600 at the fix
  // reads 555 after 45 seconds. The no-time marker must pass unchanged, or the subtraction would
  // turn it into an ordinary number.
  const double remaining = m.time_to_go == OwnShip::kNoTimeToGo
                               ? double(OwnShip::kNoTimeToGo)
                               : double(m.time_to_go) - double(CurrentTime() - m.fix_time);
  *out = {m.lon, m.lat, m.distance, m.bearing, m.rel_bearing, remaining};
  return true;
}

// ---- ship display options ----

void SetShipVectorOptions(bool headLine, bool vecLine, int32_t vectorPeriod, bool pastTrack, int32_t trackRecordTime) {
  ShipSettings& s = ShipSettings::Instance();
  s.headLine.store(headLine);
  s.vecLine.store(vecLine);
  s.vecPeriod.store(vectorPeriod);
  s.pastTrack.store(pastTrack);
  s.trackRecordTime.store(trackRecordTime);
  // Requested after all five values are stored, so the redraw finds the new set.
  MainChart().Invalidate(false);
}

void SetShipLabelType(int32_t labelType) {
  ShipSettings::Instance().SetLabelType(labelType);
  MainChart().Invalidate(false);
}

// ---- texts ----

std::string NavStatusName(int32_t code) {
  static const char* const kNames[] = {"用主机航行", "锚泊", "失控", "操纵性受限", "吃水限制",
                                       "系泊", "搁浅", "从事捕捞", "驶风航行"};
  // The code is the table index, so the range test must match the table's nine entries; anything
  // else gives the text for unknown.
  return code >= 0 && code <= 8 ? kNames[code] : "未知";
}

std::string ShipTypeName(uint8_t code) {
  static const char* const kThirties[] = {"渔船", "拖船", "拖船与拖带长度超过200m或宽度超过25m的船",
                                          "疏浚或水下作业", "潜水作业", "参与军事行动", "帆船", "游艇", "", ""};
  static const char* const kFifties[] = {"引航船", "搜救船", "拖船", "港口供应船", "防污染作业船",
                                         "执法船", "备用-留待指配给本地船舶", "备用-留待指配给本地船舶",
                                         "医疗运输", "符合18号决议(Mob-83)的船舶"};
  // The tens digit selects the category and the units digit matters only in the thirties and
  // fifties: 52 takes the third entry of its table, while 70 to 79 share one name. Both tables
  // need ten entries because any units digit can occur. Codes 38, 39, below 20 and from 100 up
  // give an empty text.
  const int tens = code / 10, units = code % 10;
  switch (tens) {
    case 2: return "地效应船";
    case 3: return kThirties[units];
    case 4: return "高速船";
    case 5: return kFifties[units];
    case 6: return "客船";
    case 7: return "货船";
    case 8: return "油船";
    case 9: return "其他类型船舶";
    default: return "";
  }
}

std::string ImoNumberText(int64_t imo) {
  return imo == 0 || imo == 0x7FFFFFFF ? std::string() : std::to_string(imo);
}

std::string FormatLatitude(int32_t microDegrees) { return DegreesMinutes(microDegrees, 90, "N", "S", true); }
std::string FormatLongitude(int32_t microDegrees) { return DegreesMinutes(microDegrees, 180, "E", "W", false); }

// A time of 0 or less means never and gives -1. A time ahead of the clock gives 0, as with now 100
// and time 103, so that -1 keeps its one meaning.
int64_t AgeSince(int64_t now, int64_t time) {
  if (time <= 0) return -1;
  return now - time < 0 ? 0 : now - time;
}

// ---- callbacks ----

void ShowFeedStatus(uint8_t status) {
  // Status 0 is an answer, not a fault: it raises the flag that TakePositionServiceUpdate consumes
  // and shows no toast.
  if (status == 0) {
    std::lock_guard<std::mutex> lock(Search().answeredMutex);
    Search().answered = true;
    return;
  }
  ShowStandardToast(status == 1 ? "船位服务出现未知错误" : "船位服务出现网络错误");
}

void ShowChartDownloadProgress(int32_t done, int32_t total) {
  // Equality alone decides that the download is complete, so 0 of 0 also shows the finished text.
  ShowStandardToast(done == total ? std::string("海图下载完成")
                                  : "正在下载海图：" + std::to_string(done) + "/" + std::to_string(total));
}

void ShowChartDataStatus(bool changed) {
  ShowStandardToast(changed ? "数据有变动，会根据需要自动下载" : "已经是最新数据");
}

}  // namespace Vantir
