// Raster definitions of chartsymbols.xml (the symbol's or pattern's place in the day raster sheet and
// its colour letters) and their tracing into filled paths: one rectangle per run of equal pixels,
// runs of the same span and colour in consecutive rows merged, one brush per colour token.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "presentation/colour_tables.h"
#include "presentation/symbols.h"

namespace PslGen {

struct RasterEntry {
  char kind = 'S';  // 'S' symbol, 'P' pattern
  std::string name;
  bool hasVector = false;
  int vectorWidth = 0, vectorHeight = 0;    // 0.01 mm
  int width = 0, height = 0;                // pixels
  int pivotX = 0, pivotY = 0;               // pixels, relative to the picture
  int sheetX = 0, sheetY = 0;               // place in the raster sheet
  std::map<char, std::string> colours;      // colour letter -> token
  // Patterns only.
  bool staggered = true, constantSpacing = true;
  int minDistance = 0, maxDistance = 0;
};

struct XmlLibrary {
  std::vector<RasterEntry> entries;  // every symbol and pattern with a raster picture, file order
  std::map<std::string, Vantir::Color> dayColours;  // the colours the raster sheet is painted with
};

bool ReadChartSymbolsXml(const std::string& path, XmlLibrary& out, std::string& error);

// A day raster sheet held as straight (not premultiplied) RGBA.
struct RasterSheet {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
bool ReadRasterSheet(const std::string& path, RasterSheet& sheet, std::string& error);

struct TraceStats {
  long opaque = 0, partial = 0, transparent = 0;
};

// Traces one picture into `symbol` (name, pivot and brush paths), `unitsPerPixel` 0.01 mm per pixel.
// Each pixel takes the colour token of `entry.colours` whose day colour is nearest; pixels with alpha
// below 128 are left out. False when the picture lies outside the sheet.
bool TraceRasterSymbol(const RasterEntry& entry, const RasterSheet& sheet,
                       const std::map<std::string, Vantir::Color>& dayColours, double unitsPerPixel,
                       Vantir::Symbol& symbol, TraceStats& stats, std::string& error);

}  // namespace PslGen
