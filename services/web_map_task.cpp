// Tile downloads: the request with its conditional headers, the reply stored in the cache, and the
// caching headers that decide how long a tile counts as fresh.
#include "services/web_map_task.h"

#include <algorithm>
#include <limits>
#include <random>

#include "app/app_facade.h"
#include "app/map_view.h"
#include "foundation/clock.h"
#include "foundation/date_text.h"
#include "foundation/finish_or_undo.h"
#include "foundation/text_convert.h"
#include "net/http_client.h"
#include "services/web_map.h"
#include "services/web_map_manager.h"

namespace Vantir {
namespace {

constexpr int64_t kShortestFreshness = 300;  // seconds
// A tile is at most 1,024 pixels square (a 512-pixel tile sent at twice its side for high-density
// screens), and its PNG holds little more than 4 bytes a pixel when nothing compresses.
constexpr uint64_t kTileReplyLimit = uint64_t{5} << 20;

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

bool HasHeader(const std::unordered_map<std::string, std::string>& headers, const std::string& lowerName) {
  for (const auto& [name, value] : headers)
    if (Lowered(name) == lowerName) return true;
  return false;
}

// A decimal integer: an optional sign and at least one digit, nothing else. Values beyond what an
// int64 holds saturate.
bool ParseDecimalSeconds(const std::string& text, int64_t* seconds) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsAsciiDigit(static_cast<unsigned char>(text[i]))) return false;
    const int digit = text[i] - '0';
    value = value > (std::numeric_limits<int64_t>::max() - digit) / 10 ? std::numeric_limits<int64_t>::max()
                                                                       : value * 10 + digit;
  }
  *seconds = negative ? -value : value;
  return true;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return sum;
}

// The "max-age" directive of a Cache-Control value, when it is a decimal integer.
bool MaxAge(const std::string& cacheControl, int64_t* seconds) {
  std::unordered_map<std::string, std::string> directives;
  ParseKeyValueList(cacheControl, ",", "=", directives);
  for (const auto& [key, value] : directives)
    if (Lowered(key) == "max-age") return ParseDecimalSeconds(value, seconds);
  return false;
}

}  // namespace

void ParseTileCacheHeaders(TileCacheEntry& entry, const std::unordered_map<std::string, std::string>& headers,
                           int64_t now) {
  entry.expiry = -1;
  entry.lastModified = -1;
  entry.etag.clear();
  bool maxAgeTaken = false;
  for (const auto& [name, value] : headers) {
    const std::string field = Lowered(name);
    if (field == "last-modified") {
      entry.lastModified = ParseHttpDate(value);
    } else if (field == "cache-control") {
      int64_t age;
      if (MaxAge(value, &age)) {
        entry.expiry = SaturatingAdd(now, age);
        maxAgeTaken = true;
      }
    } else if (field == "expires") {
      if (!maxAgeTaken) entry.expiry = ParseHttpDate(value);
    } else if (field == "etag") {
      entry.etag = value;
    }
  }
  if (entry.expiry <= now) entry.expiry = now + kShortestFreshness;
}

std::string TileUserAgent() { return "Corvane/" + GetAppVersion(); }

size_t RandomSubdomainIndex(size_t count) {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

WebMapTask::WebMapTask(std::shared_ptr<WebMap> map, const TileKey& tile) : map_(std::move(map)), tile_(tile) {
  if (map_) SetKey(map_->TaskKey());
}

WebMapTask::~WebMapTask() = default;

int32_t WebMapTask::MaxConcurrent() const { return static_cast<int32_t>(WebMapManager::Instance().TaskLimit()); }

bool WebMapTask::IsSameAs(const AsyncTask* other) const {
  if (!map_ || !other || other->TypeId() != kTypeId) return false;
  const auto* task = static_cast<const WebMapTask*>(other);
  return task->map_ == map_ && task->tile_ == tile_;
}

void WebMapTask::RequestCancel() { cancelRequested_.store(true); }

bool WebMapTask::PrepareRequest() {
  const WebMapSource& source = map_->Source();
  if (source.host.empty() || source.urlTemplate.empty()) return false;
  RawHttp& client = *client_;
  client.host = source.host;
  if (!source.subdomains.empty())
    client.host = source.subdomains[RandomSubdomainIndex(source.subdomains.size())] + "." + source.host;
  client.port = source.port;
  client.tls = source.secure;
  client.headers = source.headers;
  AddConditionalHeaders();
  if (!HasHeader(client.headers, "host")) client.headers["Host"] = client.host;
  if (!HasHeader(client.headers, "user-agent")) client.headers["User-Agent"] = TileUserAgent();
  return ExpandTileUrl(source.urlTemplate, tile_, &client.path);
}

void WebMapTask::AddConditionalHeaders() {
  TileCacheEntry cached;
  if (!map_->LoadTile(tile_, &cached)) return;
  if (!cached.etag.empty()) client_->headers["If-None-Match"] = cached.etag;
  if (cached.lastModified >= 0) client_->headers["If-Modified-Since"] = FormatHttpDate(cached.lastModified);
}

void WebMapTask::Run() {
  done_ = false;
  if (!map_) return;
  client_ = std::make_unique<RawHttp>();
  if (!PrepareRequest()) return;
  client_->responseHeaders = &replyHeaders_;
  client_->cancelSource = &cancelRequested_;
  client_->maxBodySize = kTileReplyLimit;
  client_->onBody = [this](HttpCli*, unsigned char* data, int length) {
    if (data && length > 0) body_.insert(body_.end(), data, data + length);
  };
  client_->onComplete = [this](HttpCli*) { done_ = true; };
  client_->Execute();
}

void WebMapTask::StoreReply() {
  TileCacheEntry entry;
  ParseTileCacheHeaders(entry, replyHeaders_, NowSeconds());
  if (map_->Source().emptyTileTags.count(entry.etag)) {
    map_->StoreTile(tile_, entry, false);
    return;
  }
  entry.image = std::move(body_);
  map_->StoreTile(tile_, entry, true);
}

void WebMapTask::RefreshCachedTile() {
  TileCacheEntry cached;
  if (!map_->LoadTile(tile_, &cached)) return;
  ParseTileCacheHeaders(cached, replyHeaders_, NowSeconds());
  map_->StoreTile(tile_, cached, false);
}

void WebMapTask::Finish() {
  if (!map_) return;
  // A tile left pending would never be asked for again while a view waits for it.
  FinishOrUndo([this] { TakeReply(); }, [this] { map_->ForgetPending(tile_); });
  map_->ForgetPending(tile_);
}

void WebMapTask::TakeReply() {
  bool succeeded = false;
  // A service that says a tile does not exist (services commonly answer so for tiles of the open
  // sea or beyond their deepest level) is working: that neither starts nor ends an outage.
  bool answeredMissing = false;
  if (done_ && client_) {
    const int32_t status = client_->Status();
    succeeded = status == 200 || status == 304;
    answeredMissing = status == 204 || status == 404 || status == 410;
    if (status == 200 && !body_.empty()) {
      StoreReply();
    } else if (status == 304) {
      RefreshCachedTile();
    }
  } else {
    WebMapManager::Instance().SetRetryFlag();
  }
  if (!answeredMissing && map_->NoteDownload(succeeded)) ShowStandardToast(kOnlineMapFailedText);
}

}  // namespace Vantir
