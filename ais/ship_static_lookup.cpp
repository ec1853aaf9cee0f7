// The ship lookup and call-sign lookup tasks and the attempt counting that bounds ship lookups.
#include "ais/ship_static_lookup.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include <nlohmann/json.hpp>

#include "ais/ship_cache_db.h"
#include "ais/ship_record.h"
#include "ais/ship_store.h"
#include "foundation/byte_buffer.h"
#include "foundation/file_system.h"
#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/remote_settings.h"

namespace Vantir {
namespace {

// Fills in names, call signs and MMSIs on background tasks. LookupShipStatic posts a
// ShipSearchTask, which tries the cache file first and asks the tile server only if that wrote
// nothing; both routes end in ApplyShipNameCallSign, which writes the record under the store's
// mutex. The task's finishing step runs CountAttempt, and that count is what later stops
// LookupShipStatic from posting. A call-sign lookup goes the other way: it reads only the cache
// and hands the MMSI to one process-wide receiver, which has its own mutex.
constexpr int32_t kMaxLookups = 3;
// A query answers a few rows; anything much larger is not an answer.
constexpr uint64_t kMaxQueryBody = 1ull << 20;

// The mutex guards `call`, which is installed on one thread and read on a task worker.
struct Receiver {
  std::mutex mutex;
  std::function<void(int32_t)> call;
};

Receiver& CallSignReceiver() {
  static Receiver receiver;
  return receiver;
}

// Copies `text` into a NUL-terminated field of `N` bytes, cut at a character boundary.
template <size_t N>
void CopyCut(char (&field)[N], const std::string& text) {
  // N - 1 leaves room for at least one NUL. With N = 8, "ABC" copies 3 bytes and zeroes the other
  // 5, so nothing of a longer earlier text remains.
  const size_t n = Utf8PrefixLength(text, N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// Opens the cache file when it exists and has both layers; never creates anything.
bool OpenExistingCache(ShipCacheDb& cache) {
  const std::string path = ShipCachePath();
  return FileExists(path) && cache.Open(path, false);
}

void FindMmsiByCallSign(const std::string& callSign) {
  ShipCacheDb cache;
  if (!OpenExistingCache(cache)) return;
  // Preset to the "no match" value, so the receiver gets kNoMmsi if the lookup finds no row.
  int32_t mmsi = static_cast<int32_t>(kNoMmsi);
  cache.FindByCallSign(callSign, mmsi);
  cache.Close();
  // The receiver is copied under the lock but called after it is released, so it may itself call
  // SetCallSignLookupReceiver without deadlock. A receiver replaced in between can therefore still
  // get this one call.
  std::function<void(int32_t)> receiver;
  {
    Receiver& r = CallSignReceiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    receiver = r.call;
  }
  if (receiver) receiver(mmsi);
}

// An integer that fits an int32; a fraction or anything larger is refused.
bool ReadMmsi(const nlohmann::json& value, int32_t& mmsi) {
  // Unsigned values are tested first because is_number_integer is true for them too, and reading a
  // very large one as int64_t could wrap. 2147483647 passes and 2147483648 is refused.
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > INT32_MAX) return false;
    mmsi = static_cast<int32_t>(v);
    return true;
  }
  if (!value.is_number_integer()) return false;
  const int64_t v = value.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  mmsi = static_cast<int32_t>(v);
  return true;
}

void CountAttempt(int32_t mmsi) {
  // operator[] starts an unseen MMSI at 0, so its first finished lookup makes the count 1. Lookups
  // answered from the cache count as well.
  int32_t& count = ShipLookupAttempts()[mmsi];
  if (count < kMaxLookups) ++count;
}

}  // namespace

ShipSearchTask::ShipSearchTask(int32_t mmsi, std::function<void(int32_t)> onFinish)
    : mmsi_(mmsi), onFinish_(std::move(onFinish)) {
  SetKey(mmsi);
  http_.cancelSource = &cancelled_;
}

void ShipSearchTask::RequestCancel() {
  // Both flags are set: the client clears its own when a request begins, while cancelled_ stays
  // set and reaches the client through cancelSource.
  cancelled_ = true;
  http_.cancelled = true;
}

void ShipSearchTask::Run() {
  if (mmsi_ == static_cast<int32_t>(kNoMmsi) || cancelled_) return;
  if (ApplyFromCache()) return;
  QueryServer();
}

void ShipSearchTask::Finish() {
  if (onFinish_) onFinish_(mmsi_);
}

bool ShipSearchTask::ApplyFromCache() {
  ShipCacheDb cache;
  if (!OpenExistingCache(cache)) return false;
  std::string name;
  std::string callSign;
  const bool found = cache.FindByMmsi(mmsi_, name, callSign);
  // Closed before the record is written, so the file is not held open while waiting for the
  // store's mutex.
  cache.Close();
  return found && ApplyShipNameCallSign(mmsi_, name, callSign);
}

void ShipSearchTask::QueryServer() {
  const WebHostSetting server = ReadTileServer();
  http_.tls = false;
  http_.method = HttpGet;
  http_.host = server.host;
  http_.port = server.port;
  http_.path = "/query?t=1&k=" + std::to_string(mmsi_) + "&c=3";
  http_.headers["Host"] = server.host;
  http_.maxBodySize = kMaxQueryBody;
  std::string body;
  // The body can arrive in several pieces, so each is appended; the parser sees it only on
  // completion.
  http_.onBody = [&body](HttpCli*, unsigned char* data, int length) {
    if (data && length > 0) body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  };
  http_.onComplete = [&body](HttpCli* response) { ParseShipQueryReply(body, *response); };
  http_.Execute();
  // Both callbacks refer to the local `body`, and http_ outlives it, so they are dropped before
  // this method returns.
  http_.onBody = nullptr;
  http_.onComplete = nullptr;
}

NormalTask::NormalTask(int32_t typeId, std::function<void()> run, std::function<void(int32_t)> onFinish,
                       int32_t argument)
    : typeId_(typeId), run_(std::move(run)), onFinish_(std::move(onFinish)), argument_(argument) {
  http_.cancelSource = &cancelled_;
}

void NormalTask::RequestCancel() {
  cancelled_ = true;
  http_.cancelled = true;
}

void NormalTask::Run() {
  if (run_) run_();
}

// Call-sign lookups pass no onFinish, so nothing happens here for them; their result has already
// left through the receiver during Run.
void NormalTask::Finish() {
  if (onFinish_) onFinish_(argument_);
}

std::unordered_map<int32_t, int32_t>& ShipLookupAttempts() {
  static std::unordered_map<int32_t, int32_t> attempts;
  return attempts;
}

void SetCallSignLookupReceiver(std::function<void(int32_t)> receiver) {
  Receiver& r = CallSignReceiver();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.call = std::move(receiver);
}

bool HasCallSignLookupReceiver() {
  Receiver& r = CallSignReceiver();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<bool>(r.call);
}

// The count rises only when a lookup finishes, so the pending check is what stops a second task
// while the first is under way. Using find leaves no zero entry for a ship that was merely asked
// about.
void LookupShipStatic(TaskManager& manager, int32_t mmsi) {
  if (manager.HasPending(mmsi, false, 0)) return;
  const auto it = ShipLookupAttempts().find(mmsi);
  if (it != ShipLookupAttempts().end() && it->second >= kMaxLookups) return;
  manager.Post(new ShipSearchTask(mmsi, CountAttempt));
}

void LookupShipStatic(int32_t mmsi) { LookupShipStatic(TaskManager::Instance(), mmsi); }

void LookupMmsiByCallSign(TaskManager& manager, const std::string& callSign) {
  // The call sign is captured by value because the task runs after the caller's string may be
  // gone.
  manager.Post(new NormalTask(kCallSignLookupTaskType, [callSign] { FindMmsiByCallSign(callSign); }));
}

void LookupMmsiByCallSign(const std::string& callSign) { LookupMmsiByCallSign(TaskManager::Instance(), callSign); }

bool ApplyShipNameCallSign(int32_t mmsi, const std::string& name, const std::string& callSign) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  // Null for kNoMmsi, which is never stored. FindOrAddShip also counts the change, so the upkeep
  // does not skip its next sweep.
  ShipRecord* ship = store.FindOrAddShip(static_cast<uint32_t>(mmsi));
  if (!ship) return false;
  CopyCut(ship->name, name);
  CopyCut(ship->call_sign, callSign);
  return true;
}

void ParseShipQueryReply(const std::string& body, const HttpCli& response) {
  if (response.Status() != kHttpOk || response.ContentLength() < 0 ||
      static_cast<uint64_t>(response.ContentLength()) != body.size()) {
    return;
  }
  // With exceptions turned off, malformed JSON gives a discarded value instead of throwing on the
  // worker.
  const nlohmann::json rows = nlohmann::json::parse(body, nullptr, false);
  if (rows.is_discarded() || !rows.is_array()) return;
  for (const nlohmann::json& row : rows) {
    if (!row.is_array()) continue;
    int32_t mmsi = 0;
    // A row that is not an array is skipped, but an array with too few or wrongly typed fields
    // ends the whole reply.
    if (row.size() < 8 || !ReadMmsi(row[1], mmsi) || !row[6].is_string() || !row[7].is_string()) return;
    // An MMSI of 2147483647 fits an int32 but equals kNoMmsi, so the write fails and the next row
    // is tried.
    if (ApplyShipNameCallSign(mmsi, row[6].get<std::string>(), row[7].get<std::string>())) {
      return;
    }
  }
}

}  // namespace Vantir
