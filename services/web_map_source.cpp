// Tile keys and URL template expansion of the web tile sources.
#include "services/web_map_source.h"

namespace Vantir {

// Builds the text forms of a tile's numbers: the cache key and the request path.
std::string TileKey::Text() const {
  return std::to_string(unsigned{z}) + "/" + std::to_string(x) + "/" + std::to_string(y);
}

// The path is assigned only after the whole template has expanded, so a false return leaves it
// unchanged.
bool ExpandTileUrl(const std::string& urlTemplate, const TileKey& tile, std::string* path) {
  std::string out;
  out.reserve(urlTemplate.size() + 16);
  for (size_t i = 0; i < urlTemplate.size(); ++i) {
    const char c = urlTemplate[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    // Consumes the character after '%' as well, so "%%x" gives "%x".
    if (++i == urlTemplate.size()) return false;
    switch (urlTemplate[i]) {
      case '%': out.push_back('%'); break;
      case 'x': out += std::to_string(tile.x); break;
      case 'y': out += std::to_string(tile.y); break;
      case 'z': out += std::to_string(unsigned{tile.z}); break;
      default: return false;
    }
  }
  *path = std::move(out);
  return true;
}

}  // namespace Vantir
