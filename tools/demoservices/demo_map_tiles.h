// The demo web tile service: road-map and satellite tiles drawn from the land of the demo charts,
// so that the program's online base maps show something in the demo world. Every cell of the charts
// folder is drawn in its catalogue's order, coarse before fine: a finer cell's coverage is painted
// as sea over what the coarser cells drew, then its land areas. The tiles are square 256-pixel PNG
// tiles of the spherical web Mercator (row 0 at the top), drawn in the GCJ-02 offset coordinates
// that the program's presets expect of a tile service (the program moves them back onto the chart).
//
// Load once before serving; Answer may then be called from any number of threads. Drawn tiles are
// kept in a bounded memory cache, so a view panned back and forth is drawn once.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/value_types.h"
#include "tools/fixtures/http_fixture_server.h"

namespace Vantir::Demo {

// The two styles the presets ask for, in the paths "/road/z/x/y.png" and "/satellite/z/x/y.png".
enum class DemoMapStyle { kRoad, kSatellite };

struct DemoMapColours {
  Color sea;
  Color land;
};
DemoMapColours ColoursOf(DemoMapStyle style);

class DemoMapTiles {
 public:
  static constexpr int kTileSide = 256;
  static constexpr uint8_t kTopZoom = 20;  // the presets' deepest level
  static constexpr size_t kCachedTiles = 512;

  // Reads the land areas and coverages of the cells that `chartsFolder`'s "cells.cat" lists. False
  // with `error` set when the catalogue cannot be read or no cell holds land.
  bool Load(const std::string& chartsFolder, std::string* error);

  // GET "/road/z/x/y.png" or "/satellite/z/x/y.png": the tile, or 404 for a tile that is not on
  // the map (a level beyond kTopZoom, a column or row beyond the level). `handled` is false for
  // any other request.
  Test::FixtureReply Answer(const Test::FixtureRequest& request, bool* handled);

  // The PNG bytes of one tile (z <= kTopZoom, x and y below 2^z).
  std::string TilePng(DemoMapStyle style, uint8_t z, uint32_t x, uint32_t y);

 private:
  // One area in offset web-Mercator metres: its rings (outer and holes, filled even-odd).
  struct Area {
    std::vector<std::vector<PointD>> rings;
    RectD box;  // left/top = minimum x/y, right/bottom = maximum x/y
  };
  // What one cell paints: its coverage as sea, then its land.
  struct CellLayer {
    std::vector<Area> coverage;
    std::vector<Area> land;
  };

  std::string Draw(DemoMapStyle style, uint8_t z, uint32_t x, uint32_t y) const;

  std::vector<CellLayer> layers_;  // coarse first; read-only once loaded

  std::mutex cacheMutex_;
  std::list<std::string> cacheOrder_;  // keys, most recently used first
  struct Cached {
    std::string png;
    std::list<std::string>::iterator at;
  };
  std::unordered_map<std::string, Cached> cache_;
};

}  // namespace Vantir::Demo
