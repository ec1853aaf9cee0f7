// The demo web tile service (see demo_map_tiles.h).
#include "tools/demoservices/demo_map_tiles.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "foundation/shape.h"
#include "services/web_map_geometry.h"
#include "tools/fixtures/tile_path.h"
#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {
namespace {

constexpr uint32_t kLandAreaCode = 71;  // LNDARE
constexpr uint8_t kAreaPrimitive = 3;
// Rings are clipped a little outside the tile, so that no edge of the clip shows.
constexpr double kClipMarginPixels = 2;

// A chart point (centimetres of the chart's Mercator) where a tile service of China draws it: the
// position moved by the GCJ-02 offset, in web-Mercator metres. The program's own conversions, so
// that the program's way back puts the land where its chart has it.
PointD OffsetWebPoint(const PointI& p) {
  // Chart units are centimetres, so x = 12345 goes in as 123.45 m; dividing by 100.0 rather than
  // 100 keeps the fraction.
  const PointD web = ChartToWebMercator(p.x / 100.0, p.y / 100.0);
  return ToGcjWebMercator(web.x, web.y);
}

// In these rectangles top is the smaller y and bottom the larger. Boxes that only touch count as
// overlapping.
bool Overlaps(const RectD& a, const RectD& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Clips a closed ring to the rectangle, one side after the other. The result may run along the
// rectangle's sides, which fills the same as the part of the ring inside it.
std::vector<PointD> ClipRing(const std::vector<PointD>& ring, const RectD& r) {
  // Each pass clips the previous pass's result against one side, with the swap handing it on. The
  // loop ends once nothing is left, which also keeps in.back() from being called on an empty ring.
  std::vector<PointD> out = ring, in;
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    in.swap(out);
    out.clear();
    const auto inside = [&](const PointD& p) {
      switch (side) {
        case 0: return p.x >= r.left;
        case 1: return p.x <= r.right;
        case 2: return p.y >= r.top;
        default: return p.y <= r.bottom;
      }
    };
    // Called only when one of a and b is inside and the other is not, so they differ in the tested
    // coordinate and the division is never by zero. With r.left = 10, a = (4, 0) and b = (16, 6),
    // t is 0.5 and the result (10, 3).
    const auto crossing = [&](const PointD& a, const PointD& b) {
      const bool vertical = side < 2;
      const double edge = side == 0 ? r.left : side == 1 ? r.right : side == 2 ? r.top : r.bottom;
      const double t = vertical ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
      return vertical ? PointD{edge, a.y + t * (b.y - a.y)} : PointD{a.x + t * (b.x - a.x), edge};
    };
    // Starting from the last point clips the closing edge too, so the ring need not repeat its
    // first point.
    PointD previous = in.back();
    for (const PointD& p : in) {
      if (inside(p)) {
        // On the way in, the crossing must go before the point itself, or the outline would be out
        // of order.
        if (!inside(previous)) out.push_back(crossing(previous, p));
        out.push_back(p);
      } else if (inside(previous)) {
        out.push_back(crossing(previous, p));
      }
      previous = p;
    }
  }
  return out;
}

// Cairo hands over the PNG in pieces, one call each; closure is the string that Draw passes, and
// the pieces are joined in it.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// "/<style>/z/x/y.png" split into its parts; false for any other path.
bool ParseStyleTile(const std::string& path, DemoMapStyle* style, uint64_t* z, uint64_t* x, uint64_t* y) {
  // The numbers are passed on as parsed; Answer checks them against the zoom level's range.
  Test::TilePath tile;
  if (!Test::ParseTilePath(path, &tile) || tile.extension != "png") return false;
  if (tile.layer == "road") *style = DemoMapStyle::kRoad;
  else if (tile.layer == "satellite") *style = DemoMapStyle::kSatellite;
  else return false;
  *z = tile.z;
  *x = tile.x;
  *y = tile.y;
  return true;
}

}  // namespace

DemoMapColours ColoursOf(DemoMapStyle style) {
  if (style == DemoMapStyle::kSatellite) return DemoMapColours{Color::FromRgb(19, 48, 84), Color::FromRgb(86, 98, 64)};
  return DemoMapColours{Color::FromRgb(170, 211, 223), Color::FromRgb(242, 239, 233)};
}

// Fills layers_ with one layer per opened cell, in drawing order and already in web-Mercator
// metres, so that Draw needs no chart access. Draw reads layers_ without a lock, so loading must
// be over before tiles are requested. Returns false, with *error set, when the catalogue cannot be
// read or no cell yields land.
bool DemoMapTiles::Load(const std::string& chartsFolder, std::string* error) {
  layers_.clear();
  CellCatalog catalog(chartsFolder);
  if (!catalog.Load()) {
    *error = "cannot read the chart catalogue in " + chartsFolder;
    return false;
  }
  // These pointers borrow from the catalogue, which lives only as long as this call; what is kept
  // goes into layers_ as converted points.
  std::vector<const CellEntry*> cells;
  for (const auto& [name, entry] : catalog.Entries())
    if (entry->type == 0) cells.push_back(entry.get());
  // Draw paints in this order, so later cells cover earlier ones; the stable sort leaves cells
  // that compare equal in catalogue order.
  std::stable_sort(cells.begin(), cells.end(), [](const CellEntry* a, const CellEntry* b) { return CellDrawsBefore(*a, *b); });

  const auto toArea = [](const GeometryI& geometry) {
    Area area;
    // The box starts inside out, so that the first point within the world sets all four sides.
    area.box = RectD{kWebTileOrigin, kWebTileOrigin, -kWebTileOrigin, -kWebTileOrigin};
    const int32_t parts = std::max(1, geometry.PartCount());
    const PointI* p = geometry.Points();
    for (int32_t part = 0; part < parts; ++part) {
      // A part count of 0 means one ring made of all the points. Otherwise p runs on from part to
      // part, since the parts lie one after the other in the same array.
      const int32_t n = geometry.PartCount() == 0 ? geometry.PointCount() : geometry.PartSizes()[part];
      std::vector<PointD> ring;
      ring.reserve(size_t(std::max(0, n)));
      for (int32_t i = 0; i < n; ++i, ++p) {
        const PointD w = OffsetWebPoint(*p);
        area.box = RectD{std::min(area.box.left, w.x), std::min(area.box.top, w.y), std::max(area.box.right, w.x),
                         std::max(area.box.bottom, w.y)};
        ring.push_back(w);
      }
      // Fewer than three points enclose nothing. They still widen the box, which can only make the
      // overlap test in Draw less strict.
      if (ring.size() >= 3) area.rings.push_back(std::move(ring));
    }
    return area;
  };

  bool anyLand = false;
  for (const CellEntry* cell : cells) {
    VTCFile* file = catalog.OpenCell(*cell);
    // A cell that does not open is skipped, and the others still load.
    if (!file || !file->IsOpen()) continue;
    CellLayer layer;
    file->CollectCoverage(
        [&](GeometryI& rings) {
          layer.coverage.push_back(toArea(rings));
          return true;
        },
        nullptr);
    for (const IndexRecord& record : file->IndexRecords()) {
      if (record.objectCode != kLandAreaCode || record.primitive != kAreaPrimitive) continue;
      FeatureIterator features;
      features.InitAll(file, record);
      while (features.Next()) {
        const LineEntry entry = features.CurrentLine();
        // The rings are assembled only after a successful read, and are converted from the scratch
        // geometry before the next feature is read.
        if (!CurrentAreaData().Read(file->File(), entry.geometryOffset, entry.geometrySize) || !file->AssembleRings())
          continue;
        layer.land.push_back(toArea(ScratchGeometry()));
      }
    }
    anyLand = anyLand || !layer.land.empty();
    // A cell without land is kept as well, because its coverage still paints sea over the cells
    // before it.
    layers_.push_back(std::move(layer));
  }
  catalog.CloseCellCache();
  if (!anyLand) *error = "no land in the charts of " + chartsFolder;
  return anyLand;
}

std::string DemoMapTiles::Draw(DemoMapStyle style, uint8_t z, uint32_t x, uint32_t y) const {
  // Metres per pixel: a tile spans the world's width divided by 2^z, a quarter of it at z = 2.
  const double pixel = kWebWorldWidth / (kTileSide * std::ldexp(1.0, z));
  const double left = -kWebTileOrigin + double(x) * kTileSide * pixel;
  const double top = kWebTileOrigin - double(y) * kTileSide * pixel;
  const double margin = kClipMarginPixels * pixel;
  // Tile rows count southwards while Mercator y grows northwards, so the tile's southern edge goes
  // into the box's top, the smaller y.
  const RectD box{left - margin, top - kTileSide * pixel - margin, left + kTileSide * pixel + margin, top + margin};

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTileSide, kTileSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const DemoMapColours colours = ColoursOf(style);
  const auto setColour = [cr](Color c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); };
  setColour(colours.sea);
  cairo_paint(cr);
  // Each area is filled on its own, even-odd, so that its holes stay and overlapping areas do not
  // cut holes into each other.
  const auto fill = [&](const std::vector<Area>& areas, Color colour) {
    setColour(colour);
    for (const Area& area : areas) {
      if (!Overlaps(area.box, box)) continue;
      for (const std::vector<PointD>& ring : area.rings) {
        const std::vector<PointD> clipped = ClipRing(ring, box);
        if (clipped.size() < 3) continue;
        // Image rows run downwards, hence top minus y: a point ten pixels' worth of metres south
        // of the tile's top edge lands at y = 10.
        cairo_move_to(cr, (clipped[0].x - left) / pixel, (top - clipped[0].y) / pixel);
        for (size_t i = 1; i < clipped.size(); ++i)
          cairo_line_to(cr, (clipped[i].x - left) / pixel, (top - clipped[i].y) / pixel);
        cairo_close_path(cr);
      }
      // Filling also clears the path, so the next area starts with an empty one.
      cairo_fill(cr);
    }
  };
  for (const CellLayer& layer : layers_) {
    // Painting the coverage as sea first wipes the land that earlier cells drew there, so within
    // its coverage this cell's own coastline shows.
    fill(layer.coverage, colours.sea);
    fill(layer.land, colours.land);
  }
  cairo_destroy(cr);
  std::string png;
  cairo_surface_flush(surface);
  // A partly written image is dropped: an empty string stands for failure, and Answer turns it
  // into status 500.
  if (cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS) png.clear();
  cairo_surface_destroy(surface);
  return png;
}

std::string DemoMapTiles::TilePng(DemoMapStyle style, uint8_t z, uint32_t x, uint32_t y) {
  // A road tile at z 3, x 5, y 2 gets the key "r3/5/2"; the slashes keep x 1, y 23 apart from x
  // 12, y 3.
  const std::string key = std::string(style == DemoMapStyle::kRoad ? "r" : "s") + std::to_string(z) + "/" +
                          std::to_string(x) + "/" + std::to_string(y);
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    const auto found = cache_.find(key);
    if (found != cache_.end()) {
      // Moves the entry to the front as the most recently used. Splicing keeps list iterators
      // valid, so the one stored in the cache entry still points to it.
      cacheOrder_.splice(cacheOrder_.begin(), cacheOrder_, found->second.at);
      return found->second.png;
    }
  }
  // Drawn outside the lock: two requests for one tile may both draw it, which costs only time.
  std::string png = Draw(style, z, x, y);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  // Another request may have stored this tile during the drawing; a second push would leave the
  // key in the order list twice.
  if (cache_.count(key) == 0) {
    cacheOrder_.push_front(key);
    cache_[key] = Cached{png, cacheOrder_.begin()};
    while (cache_.size() > kCachedTiles) {
      // The map entry goes first, because its key is read from the list node that the next line
      // removes.
      cache_.erase(cacheOrder_.back());
      cacheOrder_.pop_back();
    }
  }
  return png;
}

Test::FixtureReply DemoMapTiles::Answer(const Test::FixtureRequest& request, bool* handled) {
  DemoMapStyle style = DemoMapStyle::kRoad;
  uint64_t z = 0, x = 0, y = 0;
  *handled = request.method == "GET" && ParseStyleTile(RequestPath(request.target), &style, &z, &x, &y);
  if (!*handled) return DemoReply(404, std::string(), "text/plain");
  // The zoom is tested first so that it bounds the shifts after it. At z = 3, x and y may be 0 to
  // 7. An out-of-range tile gets 404 with *handled still true, unlike a path of another form.
  if (z > kTopZoom || x >= (uint64_t{1} << z) || y >= (uint64_t{1} << z))
    return DemoReply(404, std::string(), "text/plain");
  std::string png = TilePng(style, uint8_t(z), uint32_t(x), uint32_t(y));
  if (png.empty()) return DemoReply(500, std::string(), "text/plain");
  Test::FixtureReply reply = DemoReply(200, std::move(png), "image/png");
  // The demo's land never changes: the program may keep a tile for a day.
  reply.headers.push_back({"Cache-Control", "max-age=86400"});
  return reply;
}

}  // namespace Vantir::Demo
