// The loopback web tile service of the online base map tests.
#include "tests/support/web_tile_fixture.h"

#include <cstdio>

#include "foundation/date_text.h"
#include "tests/support/image_writers.h"
#include "tools/fixtures/tile_path.h"

namespace Vantir::Test {
namespace {

// The value of a request header, names compared without regard to case.
std::string HeaderOf(const FixtureRequest& request, const std::string& lowerName) {
  for (const auto& [name, value] : request.headers) {
    std::string lowered = name;
    // Only ASCII capitals are changed, independent of the locale. `lowerName` isn't converted, so
    // it must be passed in lower case.
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lowered == lowerName) return value;
  }
  // A missing header and one with an empty value look the same to the caller.
  return {};
}

std::string TileImage(const TileKey& tile, bool jpeg) {
  const Color c = WebTileFixture::TileColour(tile);
  std::vector<uint8_t> bytes;
  if (jpeg) {
    std::vector<uint8_t> rgb;
    // One colour triple is repeated for each pixel, 196,608 bytes in all, and encoded anew on each
    // call.
    for (int i = 0; i < 256 * 256; ++i) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    bytes = TestSupport::WriteJpegRgb(256, 256, rgb);
  } else {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 256 * 256; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    bytes = TestSupport::WritePngRgba(256, 256, rgba);
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool ParseTilePath(const std::string& target, TileKey* tile, std::string* extension) {
  TilePath path;
  // The zoom limit is checked before the cast to uint8_t, which would otherwise turn 256 into 0.
  // On false neither output has been written.
  if (!ParseTilePath(target, &path) || path.z > 30) return false;
  *tile = TileKey{uint8_t(path.z), path.x, path.y};
  *extension = path.extension;
  return true;
}

// The handler uses the other members through `this`; server_ is declared after them, so it is
// built last and destroyed first.
WebTileFixture::WebTileFixture() : server_([this](const FixtureRequest& r) { return Handle(r); }) {}

WebTileFixture::~WebTileFixture() { Stop(); }

bool WebTileFixture::Start() { return server_.Start(); }

void WebTileFixture::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Held requests sit in Handle waiting on changed_, so they are let go before the server is
    // stopped. server_.Stop() runs without the lock because those handlers must take it again to
    // leave their wait.
    stopping_ = true;
  }
  changed_.notify_all();
  server_.Stop();
}

Color WebTileFixture::TileColour(const TileKey& tile) {
  // Neighbouring tiles differ strongly in every channel.
  const uint32_t h = tile.x * 73856093u ^ tile.y * 19349663u ^ tile.z * 83492791u;
  // The channels are the three lowest base-7 digits of h, each giving 40 to 220 in steps of 30.
  // Tile x=1, y=0, z=0 has h = 73856093 with digits 3, 1 and 6, so its colour is 130, 70, 220.
  // Only 343 colours exist, so distant tiles may share one.
  return Color{uint8_t(40 + (h % 7) * 30), uint8_t(40 + ((h / 7) % 7) * 30), uint8_t(40 + ((h / 49) % 7) * 30), 255};
}

void WebTileFixture::SetFault(const TileKey& tile, TileFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handle reads the fault when a request arrives, so a change here doesn't free a request already
  // held. kNone makes the tile normal again.
  faults_[tile] = fault;
}

void WebTileFixture::SetCaching(int64_t maxAge, const std::string& expires) {
  std::lock_guard<std::mutex> lock(mutex_);
  maxAge_ = maxAge;
  expires_ = expires;
}

void WebTileFixture::ChangeTiles(int64_t lastModified) {
  std::lock_guard<std::mutex> lock(mutex_);
  // ETagOf builds the time into the tag, so this one value changes both validators together.
  lastModified_ = lastModified;
}

void WebTileFixture::HoldAll(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Turning the hold off affects only later requests; those already waiting still need
  // ReleaseHeld.
  holdAll_ = hold;
}

std::string WebTileFixture::TileImageBytes(const TileKey& tile, bool jpeg) { return TileImage(tile, jpeg); }

void WebTileFixture::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A counter rather than a flag frees just the requests waiting now; a later one notes the new
    // number and is held again.
    ++releaseGeneration_;
  }
  changed_.notify_all();
}

std::vector<TileKey> WebTileFixture::RequestedTiles() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requested_;
}

int WebTileFixture::NotModifiedReplies() {
  std::lock_guard<std::mutex> lock(mutex_);
  return notModified_;
}

int WebTileFixture::HeldCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The count falls as each handler wakes, so it may still be above zero right after ReleaseHeld.
  return held_;
}

bool WebTileFixture::WaitForRequests(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Requests are counted from the start of the fixture, not from this call, and repeated requests
  // for a tile count again.
  changed_.wait(lock, [&] { return stopping_ || requested_.size() >= count; });
  return requested_.size() >= count;
}

bool WebTileFixture::WaitForHeld(int held) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Unlike the request count, this is the number held at the moment, so released tiles no longer
  // count.
  changed_.wait(lock, [&] { return stopping_ || held_ >= held; });
  return held_ >= held;
}

std::string WebTileFixture::ETagOf(const TileKey& tile) const {
  char tag[80];
  // The quotes are part of the tag. Tile z=3, x=4, y=5 gets "3-4-5-1700000000" at the default
  // time. The caller holds mutex_, as lastModified_ is read here.
  std::snprintf(tag, sizeof tag, "\"%u-%u-%u-%lld\"", unsigned{tile.z}, tile.x, tile.y,
                static_cast<long long>(lastModified_));
  return tag;
}

FixtureReply WebTileFixture::Handle(const FixtureRequest& request) {
  TileKey tile;
  std::string extension;
  if (!ParseTilePath(request.target, &tile, &extension) || (extension != "png" && extension != "jpg")) {
    FixtureReply reply;
    reply.status = 404;
    reply.reason = "Not Found";
    return reply;
  }
  TileFault fault = TileFault::kNone;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Requests with another path or extension have already had their 404 and are not listed, so
    // tests see tile requests only.
    requested_.push_back(tile);
    if (auto it = faults_.find(tile); it != faults_.end()) fault = it->second;
    changed_.notify_all();
    if (holdAll_) fault = TileFault::kHeld;
    if (fault == TileFault::kHeld) {
      ++held_;
      changed_.notify_all();
      const uint64_t generation = releaseGeneration_;
      // Waiting gives up the mutex, so other requests are served meanwhile. After release the
      // fault is still kHeld, which the switch below lets through to the normal tile reply.
      changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
      --held_;
    }
  }
  FixtureReply reply;
  switch (fault) {
    case TileFault::kServerError:
      reply.status = 500;
      reply.reason = "Internal Server Error";
      reply.body = "failed";
      return reply;
    case TileFault::kReset:
      reply.action = FixtureReply::Action::Reset;
      return reply;
    case TileFault::kEmptyBody:
      return reply;
    case TileFault::kMissing:
      reply.status = 404;
      reply.reason = "Not Found";
      return reply;
    default:
      break;
  }
  // This path doesn't look at conditional headers, so a client that sends the empty tag back gets
  // the same reply again, not a 304.
  if (fault == TileFault::kEmpty) {
    reply.headers.emplace_back("ETag", kEmptyTag);
    reply.body = "no imagery";
    return reply;
  }
  // TileReply locks mutex_ itself, so it has to be called after the block above has released it;
  // the mutex is not recursive.
  reply = TileReply(tile, extension == "jpg", request);
  // A 304 carries no image, so damage and oversize apply only to a full reply.
  if (fault == TileFault::kDamaged && reply.status == 200) {
    // The PNG signature is right but no valid chunk follows, so a check of the first bytes alone
    // would accept it. JPEG requests get the same bytes.
    reply.body = "\x89PNG\r\n\x1a\n damaged";
  }
  if (fault == TileFault::kOversized && reply.status == 200) reply.body.append(size_t{8} << 20, '\0');
  return reply;
}

FixtureReply WebTileFixture::TileReply(const TileKey& tile, bool jpeg, const FixtureRequest& request) {
  FixtureReply reply;
  std::string tag, modified, expires;
  int64_t maxAge;
  {
    // Tag, date and the comparison are taken under one lock, so ChangeTiles can't mix two versions
    // in a reply. The image is encoded later, outside the lock, so as not to hold up other
    // requests.
    std::lock_guard<std::mutex> lock(mutex_);
    tag = ETagOf(tile);
    modified = FormatHttpDate(lastModified_);
    maxAge = maxAge_;
    expires = expires_;
    const std::string ifNoneMatch = HeaderOf(request, "if-none-match");
    const int64_t ifModifiedSince = ParseHttpDate(HeaderOf(request, "if-modified-since"));
    // As HTTP requires, If-None-Match decides alone when present, and the date is used only
    // without it.
    const bool unchanged = ifNoneMatch.empty() ? ifModifiedSince >= lastModified_ : ifNoneMatch == tag;
    if (unchanged) {
      ++notModified_;
      reply.status = 304;
      reply.reason = "Not Modified";
    }
  }
  if (reply.status == 200) {
    reply.headers.emplace_back("Content-Type", jpeg ? "image/jpeg" : "image/png");
    reply.headers.emplace_back("ETag", tag);
    reply.body = TileImage(tile, jpeg);
  }
  // The date and caching headers go out with a 304 too, so a client can renew the lifetime of its
  // stored copy.
  reply.headers.emplace_back("Last-Modified", modified);
  // A max-age of 0 is sent, as it differs from having no header; only a negative value leaves it
  // out.
  if (maxAge >= 0) reply.headers.emplace_back("Cache-Control", "public, max-age=" + std::to_string(maxAge));
  if (!expires.empty()) reply.headers.emplace_back("Expires", expires);
  return reply;
}

}  // namespace Vantir::Test
