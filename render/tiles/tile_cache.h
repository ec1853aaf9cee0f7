// Compressed in-memory cache of drawn raster chart tiles. One TileStore per level (the world
// width in pixels together with the rotation); in each store three kinds of entry: compressed
// pixel blobs, tiles of one solid colour and tiles that show only the background. Trimmed by
// counts derived from a fixed memory budget, never dropping a tile of the plan being drawn.
//
// Keys: a level key holds the rotation (hundredths of a degree) in its low 32 bits and the world
// width in pixels in its high 32 bits; a tile key holds the row in its high and the column in its
// low 32 bits.
//
// Not thread-safe: used by the render thread alone, or by the user-interface thread while the
// render thread is paused or not running. Stores and small blobs come from the process-wide
// SmallBlockPool, so the cache must be cleared before the pool shuts down.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "foundation/value_types.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_palette_codec.h"

namespace Vantir {

// One cached tile's bytes. The header holds (data length << 2) | encoding.
struct TileBlob {
  enum Encoding : uint32_t { kRaw = 0, kPalette = 1, kLz4Raw = 2, kLz4Palette = 3 };
  uint32_t header = 0;
  uint8_t* data = nullptr;

  uint32_t Length() const { return header >> 2; }
  uint32_t Encoding() const { return header & 3; }
  // A blob holding a copy of `bytes`, from the pool; null when memory runs out.
  static TileBlob* Make(uint32_t encoding, const uint8_t* bytes, uint32_t length);
  static void Destroy(TileBlob* blob);
};

class TileStore {
 public:
  enum Kind { kNone = 0, kBackground = 1, kSolid = 2, kBlob = 3 };
  struct Entry {
    Kind kind = kNone;
    Color color;               // kSolid: red, green, blue, alpha
    TileBlob* blob = nullptr;  // kBlob
  };

  using BlobMap = std::map<uint64_t, TileBlob*, std::less<uint64_t>, PoolAllocator<std::pair<const uint64_t, TileBlob*>>>;
  using SolidMap = std::map<uint64_t, Color, std::less<uint64_t>, PoolAllocator<std::pair<const uint64_t, Color>>>;
  using KeySet = std::set<uint64_t, std::less<uint64_t>, PoolAllocator<uint64_t>>;

  static TileStore* Make();
  static void Destroy(TileStore* store);

  // Looks in the blobs, then the solid colours, then the background keys.
  Entry Find(uint64_t key) const;
  // Removes the key from the first container holding it (a blob is destroyed); the kind removed.
  Kind Erase(uint64_t key);
  bool IsEmpty() const { return !blobs && !solids && !backgroundKeys; }

  // Each container exists from its first insertion until trimming empties it.
  BlobMap* blobs = nullptr;
  SolidMap* solids = nullptr;
  KeySet* backgroundKeys = nullptr;

 private:
  TileStore() = default;
  ~TileStore();
};

class TileCache {
 public:
  enum DecodeResult { kNotCached = 0, kBackground = 1, kSolid = 2, kDecoded = 3, kPixelsOnly = 4 };
  // Replaces each of a tile's n colours (premultiplied BGRA pixel values) in place; false when it
  // cannot.
  using ColourMap = std::function<bool(uint32_t* colours, int n)>;

  TileCache() = default;
  ~TileCache();
  TileCache(const TileCache&) = delete;
  TileCache& operator=(const TileCache&) = delete;

  // The process-wide cache (render thread), made on first use.
  static TileCache& Instance();

  // Sets the tile format and the background colour the tiles are drawn on; clears the cache when
  // either differs from before. False for an invalid format (the cache is left unconfigured).
  bool Configure(const TileFormat& format, Color background);
  bool IsConfigured() const { return !encodeBuffer_.empty(); }
  const TileFormat& Format() const { return format_; }
  Color Background() const { return background_; }

  // The level's store; a missing one is made when `create`, else null.
  TileStore* GetStore(uint64_t levelKey, bool create);
  // Encodes and keeps a drawn tile (stride * height bytes at `pixels`, which are used as scratch
  // space and must be considered overwritten). True when a new entry was made.
  bool StoreTile(TileStore* store, uint64_t key, uint8_t* pixels);
  // Records a tile that shows only the background; true when the key was new.
  bool MarkBackground(TileStore* store, uint64_t key);
  // kDecoded: a blob decoded into the pixels; kSolid: the tile filled with its colour;
  // kBackground: nothing written; kNotCached: absent, or damaged and now erased.
  // With `rows` less than the tile's height, only the tile's first `rows` rows need be written: a
  // tile kept as LZ4-compressed pixels is decoded no further than it takes to write them, and the
  // rows past them hold what they held or some of the tile's rows.
  DecodeResult DecodeTile(TileStore* store, uint64_t key, uint8_t* pixels, int32_t rows = INT32_MAX);
  // The part `window` of a tile (tile pixels, right and bottom exclusive; not empty, within the
  // tile) written at `out`, its top-left pixel, rows `outStride` bytes apart, in the tile's
  // colours as `map` replaces them (given once for the tile), laid as `lay` says; nothing else is
  // written. Results as
  // DecodeTile's, and kPixelsOnly (nothing written) for a tile kept as its pixels, with more
  // colours than a palette holds, or one whose colours `map` refused: DecodeTile decodes it. A
  // window not within the tile gives kNotCached and erases nothing.
  DecodeResult DecodeTileWindow(TileStore* store, uint64_t key, const RectI& window, const ColourMap& map, uint8_t* out,
                                int32_t outStride, PaletteLay lay = PaletteLay::kReplace);
  // Trims the cache to its budgets, sparing the plan's tiles (the keys of the level `planLevel`).
  void Evict(uint64_t planLevel, const std::vector<uint64_t>& planKeys);
  // Destroys every store; the format, buffer and background stay.
  void Clear();

  int32_t BlobCount() const { return blobCount_; }
  int32_t SolidCount() const { return solidCount_; }
  int32_t BackgroundCount() const { return backgroundCount_; }
  int32_t LevelCount() const { return static_cast<int32_t>(levels_.size()); }
  // Bytes held by blob data (for diagnostics and benchmarks).
  int64_t BlobBytes() const;

  // Budget of blobs for this tile format before the plan's own count is considered.
  int32_t BlobBudget() const;

  static uint64_t LevelKey(int32_t rotation, uint32_t worldWidth) {
    return (uint64_t{worldWidth} << 32) | static_cast<uint32_t>(rotation);
  }
  static uint64_t TileKey(int32_t column, int32_t row) {
    return (uint64_t{static_cast<uint32_t>(row)} << 32) | static_cast<uint32_t>(column);
  }

 private:
  enum EntryKind { kBlobs, kSolids, kBackgrounds };
  // Erases a tile found undecodable, so that it is drawn again.
  void Forget(TileStore* store, uint64_t key);
  // The palette stream of an entry kept as one: a solid colour's four bytes (written to `solid`),
  // a palette blob's bytes, or an LZ4 palette blob decompressed into the encode buffer; its
  // length, 0 for any other entry or LZ4 bytes that do not decompress.
  int32_t PaletteStream(const TileStore::Entry& e, uint8_t* solid, const uint8_t** stream);
  bool Holds(const TileStore* s, EntryKind kind) const;
  // Removes entries of `kind` from the victim; returns how many.
  int32_t Trim(uint64_t levelKey, TileStore* s, EntryKind kind, bool isPlanLevel,
               const std::vector<uint64_t>& sortedPlan);
  // Victims of one kind, farthest in scale (then rotation) from the plan's level first.
  bool TrimKind(EntryKind kind, int32_t budget, uint64_t planLevel, const std::vector<uint64_t>& sortedPlan);

  std::map<uint64_t, TileStore*> levels_;
  TileFormat format_;
  std::vector<uint8_t> encodeBuffer_;
  int32_t blobCount_ = 0;
  int32_t solidCount_ = 0;
  int32_t backgroundCount_ = 0;
  Color background_;
};

}  // namespace Vantir
