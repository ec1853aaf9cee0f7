// A web tile source: where a service's square tiles on the spherical web Mercator are, how a tile
// request is built, which zoom levels it offers, how large its caches are and how its picture is
// drawn. And the key of one tile: zoom, column (eastward from -180 degrees) and row (southward from
// the top of the square world).
#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantir {

struct TileKey {
  uint8_t z = 0;
  uint32_t x = 0;
  uint32_t y = 0;

  // Ordered by z, then x, then y.
  friend constexpr auto operator<=>(const TileKey&, const TileKey&) = default;
  // The cache key "z/x/y".
  std::string Text() const;
};

// A plain value, copied by value: a registered source keeps its own copy.
struct WebMapSource {
  std::string name;                     // key in the manager and file name of the disk cache
  std::string host;                     // without subdomain
  std::vector<std::string> subdomains;  // when given, each request goes to one of them at random
  std::string urlTemplate;              // path and query with %x, %y, %z and %%
  uint16_t port = 80;
  bool secure = false;
  std::unordered_map<std::string, std::string> headers;  // sent with every tile request
  uint8_t minZoom = 0;
  uint8_t maxZoom = 18;
  uint8_t opacity = 255;
  std::set<std::string> emptyTileTags;  // entity tags of replies that stand for "no imagery here"
  bool gcjOffset = false;               // the imagery is drawn in GCJ-02 offset coordinates
  int64_t memoryTiles = 500;            // at least 8
  int64_t diskTiles = 10000;            // 0 or less: no disk cache; else at least 2 x memoryTiles
  bool doubleSize = false;              // 512-pixel tiles instead of 256
  float minTileSizeMm = 30.0f;          // smallest on-screen width of a tile of the chosen level

  // Back to the defaults above.
  void Reset() { *this = WebMapSource{}; }
};

// Expands a URL template for a tile: %x, %y and %z become the tile's numbers, %% a single '%'.
// False for any other character after '%' or a '%' that ends the template.
bool ExpandTileUrl(const std::string& urlTemplate, const TileKey& tile, std::string* path);

}  // namespace Vantir
