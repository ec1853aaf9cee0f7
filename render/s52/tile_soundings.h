// Sounding declutter within one raster tile. Soundings whose digits cross the tile's border are
// chosen by a rule that depends only on the soundings crossing that border, so the two tiles on
// either side of a border draw the same ones there; inside the tile the first sounding placed
// keeps its room.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class VTCFile;
struct IndexRecord;

// One sounding of the record being drawn: its place in the iteration order, its anchor in tile
// pixels and its depth as stored.
struct SoundingRecord {
  int32_t number = 0;
  int32_t x = 0, y = 0;
  int32_t depth = 0;
};

using BorderSoundings = std::map<int32_t, SoundingRecord>;

// Border bits of the crossing flags.
enum BorderBit : uint8_t { kBorderLeft = 1, kBorderTop = 2, kBorderRight = 4, kBorderBottom = 8 };

// Keeps the best candidate per key: digits crossing one border only go to that border's map keyed
// by the position along it (y for left and right, x for top and bottom); a corner goes to the
// corner map keyed by its flags. The shallowest wins, then the smaller x, then the smaller y.
void RecordBorderSounding(uint8_t borderBit, uint8_t crossing, const SoundingRecord& record, BorderSoundings& border,
                          BorderSoundings& corners);
// Chooses along one border, in key order, every candidate whose sounding box (`box` around its
// anchor) overlaps none chosen before on this border; candidates already chosen are passed over.
void PlaceBorderSoundings(const BorderSoundings& border, const RectI& box, std::set<int32_t>& chosen);

// Draws the soundings of one SOUNDG index record into the tile (the drawing state's target and
// query rectangles, sounding box and painter). `drawn`, when given, receives the world positions
// of the soundings drawn.
void DrawTileSoundings(VTCFile& cell, const IndexRecord& record, std::vector<PointI>* drawn = nullptr);

}  // namespace Vantir
