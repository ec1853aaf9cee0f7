// chartsymbols.xml raster entries and the tracing of raster pictures into filled paths.
#include "tools/pslib/raster_symbols.h"

#include <cairo.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace PslGen {

namespace {

// The text of the first element `tag` inside `block` (between its start and end tags), or empty.
std::string Element(const std::string& block, const std::string& tag) {
  size_t a = block.find("<" + tag);
  if (a == std::string::npos) return {};
  // The result starts with the start tag itself, so Attr can read attributes from it, and it stops
  // before the end tag.
  size_t close = block.find("</" + tag + ">", a);
  // A self-closed element such as <pivot x="1" y="2"/> has no end tag, so its tag alone is
  // returned.
  if (close == std::string::npos) {
    size_t e = block.find('>', a);
    return e == std::string::npos ? std::string() : block.substr(a, e - a + 1);
  }
  return block.substr(a, close - a);
}

// The inner text of <tag>...</tag>.
std::string Inner(const std::string& block, const std::string& tag) {
  std::string e = Element(block, tag);
  size_t gt = e.find('>');
  return gt == std::string::npos ? std::string() : e.substr(gt + 1);
}

// The space in front of the name keeps "x" from matching the end of a longer name such as "max".
// For width the match is 5 + 3 characters long, and atoi stops at the closing quote. A missing
// attribute gives 0.
int Attr(const std::string& element, const std::string& name) {
  size_t a = element.find(" " + name + "=\"");
  if (a == std::string::npos) return 0;
  return std::atoi(element.c_str() + a + name.size() + 3);
}

std::string AttrText(const std::string& element, const std::string& name) {
  size_t a = element.find(" " + name + "=\"");
  if (a == std::string::npos) return {};
  a += name.size() + 3;
  size_t b = element.find('"', a);
  return element.substr(a, b - a);
}

// Same layout as in the exchange file: a letter and a five-character token, repeated without
// separators.
std::map<char, std::string> ColourRefs(const std::string& text) {
  std::map<char, std::string> out;
  for (size_t i = 0; i + 6 <= text.size(); i += 6) out[text[i]] = text.substr(i + 1, 5);
  return out;
}

// Appends an entry for each block that has a bitmap, in file order. Numbers that are absent stay
// 0, and TraceRasterSymbol later rejects a picture without a width or height.
void ParseBlocks(const std::string& xml, char kind, std::vector<RasterEntry>& out) {
  // The space after the tag name keeps "<symbol " from matching the enclosing "<symbols>".
  const std::string open = kind == 'S' ? "<symbol " : "<pattern ";
  const std::string close = kind == 'S' ? "</symbol>" : "</pattern>";
  size_t at = 0;
  while ((at = xml.find(open, at)) != std::string::npos) {
    size_t end = xml.find(close, at);
    if (end == std::string::npos) break;
    std::string block = xml.substr(at, end - at);
    at = end;
    std::string bitmap = Element(block, "bitmap");
    // Without a bitmap there is nothing to trace.
    if (bitmap.empty()) continue;
    RasterEntry e;
    e.kind = kind;
    e.name = Inner(block, "name");
    e.width = Attr(bitmap, "width");
    e.height = Attr(bitmap, "height");
    // Searched inside the bitmap element, not the whole block, so that a pivot belonging to
    // another part of the block is not taken.
    std::string pivot = Element(bitmap, "pivot");
    e.pivotX = Attr(pivot, "x");
    e.pivotY = Attr(pivot, "y");
    std::string loc = Element(bitmap, "graphics-location");
    e.sheetX = Attr(loc, "x");
    e.sheetY = Attr(loc, "y");
    e.colours = ColourRefs(Inner(block, "color-ref"));
    std::string vector = Element(block, "vector");
    if (!vector.empty()) {
      e.hasVector = true;
      e.vectorWidth = Attr(vector, "width");
      e.vectorHeight = Attr(vector, "height");
    }
    if (kind == 'P') {
      // Anything but "L" counts as staggered and anything but "S" as constant spacing, matching
      // how the exchange reader treats LIN and SCL.
      e.staggered = Inner(block, "filltype") != "L";
      e.constantSpacing = Inner(block, "spacing") != "S";
      std::string distance = Element(bitmap, "distance");
      e.minDistance = Attr(distance, "min");
      e.maxDistance = Attr(distance, "max");
    }
    out.push_back(e);
  }
}

}  // namespace

// Finds its data by plain text search over the whole file in memory, not with an XML parser, so it
// depends on tags and attributes being spelled and spaced as searched for here.
bool ReadChartSymbolsXml(const std::string& path, XmlLibrary& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string xml = ss.str();

  size_t tableAt = xml.find("<color-table name=\"DAY_BRIGHT\"");
  std::string table;
  // Cut to the one table, because other tables may define the same colour names with other values.
  if (tableAt != std::string::npos) table = xml.substr(tableAt, xml.find("</color-table>", tableAt) - tableAt);
  size_t at = 0;
  while ((at = table.find("<color ", at)) != std::string::npos) {
    size_t e = table.find('>', at);
    std::string el = table.substr(at, e - at);
    out.dayColours[AttrText(el, "name")] = Vantir::Color::FromRgb(
        static_cast<uint8_t>(Attr(el, "r")), static_cast<uint8_t>(Attr(el, "g")), static_cast<uint8_t>(Attr(el, "b")));
    at = e;
  }
  size_t symbols = xml.find("<symbols>");
  size_t patterns = xml.find("<patterns>");
  if (symbols == std::string::npos || patterns == std::string::npos || out.dayColours.empty()) {
    error = "chartsymbols.xml lacks its colour table, symbols or patterns";
    return false;
  }
  // The two lists are cut apart first, so each search for blocks stays inside its own list.
  ParseBlocks(xml.substr(symbols, xml.find("</symbols>") - symbols), 'S', out.entries);
  ParseBlocks(xml.substr(patterns, xml.find("</patterns>") - patterns), 'P', out.entries);
  return true;
}

bool ReadRasterSheet(const std::string& path, RasterSheet& sheet, std::string& error) {
  // Cairo returns a surface object even on failure, with the error in its status, so it is
  // destroyed on both paths.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = "cannot read " + path;
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  sheet.width = cairo_image_surface_get_width(surface);
  sheet.height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      uint32_t px;
      // Cairo stores a pixel as a 32-bit word in native byte order, so it is read as a whole word
      // and split by shifts. Rows are stepped by the stride, which may be larger than width * 4.
      std::memcpy(&px, data + static_cast<size_t>(y) * stride + x * 4, 4);
      uint8_t a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
      uint8_t* o = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
      if (a > 0) {  // back to straight colour
        // Cairo's colours are premultiplied by alpha; adding a / 2 rounds the division to nearest.
        // With a = 128 and r = 64 this gives 16384 / 128 = 128.
        r = static_cast<uint8_t>(std::min(255, (r * 255 + a / 2) / a));
        g = static_cast<uint8_t>(std::min(255, (g * 255 + a / 2) / a));
        b = static_cast<uint8_t>(std::min(255, (b * 255 + a / 2) / a));
      }
      o[0] = r, o[1] = g, o[2] = b, o[3] = a;
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

// Assigns each pixel the nearest of the entry's colours, joins equal pixels into rectangles, and
// writes these as filled paths by colour token. The checks come before the first change to symbol
// and stats, so a failed call leaves both as they were.
bool TraceRasterSymbol(const RasterEntry& entry, const RasterSheet& sheet,
                       const std::map<std::string, Vantir::Color>& dayColours, double unitsPerPixel,
                       Vantir::Symbol& symbol, TraceStats& stats, std::string& error) {
  // Keeps the pixel reads below inside sheet.rgba.
  if (entry.width <= 0 || entry.height <= 0 || entry.sheetX < 0 || entry.sheetY < 0 ||
      entry.sheetX + entry.width > sheet.width || entry.sheetY + entry.height > sheet.height) {
    error = entry.name + ": picture outside the raster sheet";
    return false;
  }
  std::vector<std::string> tokens;
  std::vector<Vantir::Color> colours;
  for (const auto& [letter, token] : entry.colours) {
    auto it = dayColours.find(token);
    // Tokens without a day colour are dropped; tokens and colours stay parallel, so one index
    // serves both.
    if (it == dayColours.end()) continue;
    tokens.push_back(token);
    colours.push_back(it->second);
  }
  if (tokens.empty()) {
    error = entry.name + ": no colour reference with a known day colour";
    return false;
  }

  // Token index per pixel, -1 for a pixel left out.
  std::vector<int> cell(static_cast<size_t>(entry.width) * entry.height, -1);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      const uint8_t* p = &sheet.rgba[(static_cast<size_t>(entry.sheetY + y) * sheet.width + entry.sheetX + x) * 4];
      if (p[3] == 0) {
        ++stats.transparent;
        continue;
      }
      if (p[3] < 255) ++stats.partial;
      else ++stats.opaque;
      // Less than half opaque counts as background: a pixel with alpha 100 is counted as partial
      // but not drawn.
      if (p[3] < 128) continue;
      int best = 0;
      long bestDist = LONG_MAX;
      for (size_t k = 0; k < colours.size(); ++k) {
        // Squared distance in RGB. The pixel (250, 0, 0) is 25 from (255, 0, 0) and 62500 from
        // black, so it takes the red token. On a tie the earlier colour letter wins.
        long dr = p[0] - colours[k].r, dg = p[1] - colours[k].g, db = p[2] - colours[k].b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) bestDist = d, best = static_cast<int>(k);
      }
      cell[static_cast<size_t>(y) * entry.width + x] = best;
    }
  }

  // Runs per row; a run continuing one of the previous row (same span and token) extends it.
  struct Rect {
    int x0, x1, y0, y1, token;
  };
  // open holds the rectangles that reach down to the previous row, done those that can no longer
  // grow. The ends x1 and y1 are exclusive: the same run in rows 2, 3 and 4 becomes one rectangle
  // with y0 = 2 and y1 = 5.
  std::vector<Rect> open, done;
  for (int y = 0; y < entry.height; ++y) {
    std::vector<Rect> next;
    int x = 0;
    while (x < entry.width) {
      int t = cell[static_cast<size_t>(y) * entry.width + x];
      int x1 = x + 1;
      while (x1 < entry.width && cell[static_cast<size_t>(y) * entry.width + x1] == t) ++x1;
      if (t >= 0) {
        bool extended = false;
        for (Rect& r : open) {
          if (r.x0 == x && r.x1 == x1 && r.token == t && r.y1 == y) {
            r.y1 = y + 1;
            // Copied before it is marked, since the mark overwrites the token. Marked ones are
            // then passed over when the rest of open moves to done.
            next.push_back(r);
            r.token = -1;  // taken
            extended = true;
            break;
          }
        }
        if (!extended) next.push_back(Rect{x, x1, y, y + 1, t});
      }
      x = x1;
    }
    for (const Rect& r : open)
      if (r.token >= 0) done.push_back(r);
    open = std::move(next);
  }
  // Rectangles that touch the last row are still open here.
  done.insert(done.end(), open.begin(), open.end());

  // Edges are scaled and rounded, not widths, so neighbouring rectangles keep a common edge
  // without a gap. At 31.4 units per pixel, edge 3 becomes 94 for both.
  auto units = [&](int px) { return static_cast<int16_t>(std::lround(px * unitsPerPixel)); };
  symbol.Clear();
  symbol.name = entry.name;
  symbol.pivotX = units(entry.pivotX);
  symbol.pivotY = units(entry.pivotY);
  for (size_t k = 0; k < tokens.size(); ++k) {
    std::unique_ptr<Vantir::SkPath> path;
    for (const Rect& r : done) {
      if (r.token != static_cast<int>(k)) continue;
      // Keeps a path to at most 0xFFFF coordinate values. A rectangle takes 8, so 8191 of them
      // (65528 values) fit, and the next one starts a new path with the same brush.
      if (path && path->coordinates.size() + 8 > 0xFFFF) symbol.strokes.push_back(std::move(path));
      if (!path) {
        path = std::make_unique<Vantir::SkPath>();
        path->brush = std::make_unique<Vantir::SkBrush>();
        path->brush->colour = tokens[k];
      }
      int16_t x0 = units(r.x0), x1 = units(r.x1), y0 = units(r.y0), y1 = units(r.y1);
      // One move and three lines use the four corners, eight values, appended next; the opcodes
      // and coordinates have to stay in step.
      path->opcodes.insert(path->opcodes.end(), {Vantir::kOpMove, Vantir::kOpLine, 3, Vantir::kOpClose});
      path->coordinates.insert(path->coordinates.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
    }
    if (path) symbol.strokes.push_back(std::move(path));
  }
  return true;
}

}  // namespace PslGen
