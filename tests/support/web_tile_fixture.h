// A loopback web tile service for the online base map tests and benchmarks: "/<layer>/z/x/y.png"
// answers a PNG and "/<layer>/z/x/y.jpg" a JPEG of one solid colour per tile (TileColour), with an
// entity tag and a modification time that conditional requests are answered against (304), and
// Cache-Control max-age or Expires as set. Single tiles can be made empty (the empty-tile tag),
// damaged (bytes that decode as nothing), failing (a status or a reset) or held until released.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "services/web_map_source.h"
#include "tools/fixtures/http_fixture_server.h"

namespace Vantir::Test {

class WebTileFixture {
 public:
  // kMissing answers 404, as services do for a tile they do not have; kOversized sends the tile's
  // image followed by 8 MiB of bytes, longer than any real tile.
  enum class TileFault { kNone, kEmpty, kDamaged, kServerError, kReset, kHeld, kEmptyBody, kMissing, kOversized };

  // The entity tag the service gives to tiles without imagery.
  static constexpr const char* kEmptyTag = "\"empty-tile\"";
  // The modification time of every tile (Unix seconds) until changed.
  static constexpr int64_t kLastModified = 1700000000;

  WebTileFixture();
  ~WebTileFixture();

  bool Start();
  // Releases held tiles, then stops the server.
  void Stop();
  uint16_t port() const { return server_.port(); }

  // The opaque colour of a tile (the same for PNG and JPEG; JPEG colours come back within a few
  // levels).
  static Color TileColour(const TileKey& tile);

  void SetFault(const TileKey& tile, TileFault fault);
  // Caching headers of the following replies: max-age (none when negative) and an Expires text
  // (none when empty).
  void SetCaching(int64_t maxAge, const std::string& expires);
  // A new version of every tile: new tag and modification time, so conditional requests get 200.
  void ChangeTiles(int64_t lastModified);
  void ReleaseHeld();
  // Holds every tile request (until released) whatever its own fault.
  void HoldAll(bool hold);
  // The image bytes the service sends for a tile.
  static std::string TileImageBytes(const TileKey& tile, bool jpeg);

  // Tiles requested so far (in arrival order) and the requests themselves.
  std::vector<TileKey> RequestedTiles();
  std::vector<FixtureRequest> Requests() { return server_.requests(); }
  int NotModifiedReplies();
  int HeldCount();
  // Blocks until `count` tile requests have arrived (or `held` tiles are being held), or the server
  // stops; false then.
  bool WaitForRequests(size_t count);
  bool WaitForHeld(int held);

 private:
  FixtureReply Handle(const FixtureRequest& request);
  FixtureReply TileReply(const TileKey& tile, bool jpeg, const FixtureRequest& request);
  std::string ETagOf(const TileKey& tile) const;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  uint64_t releaseGeneration_ = 0;
  int held_ = 0;
  bool holdAll_ = false;
  int notModified_ = 0;
  int64_t maxAge_ = 3600;
  std::string expires_;
  int64_t lastModified_ = kLastModified;
  std::map<TileKey, TileFault> faults_;
  std::vector<TileKey> requested_;
  HttpFixtureServer server_;
};

// Parses "/<layer>/z/x/y.<ext>"; false for anything else.
bool ParseTilePath(const std::string& target, TileKey* tile, std::string* extension);

}  // namespace Vantir::Test
