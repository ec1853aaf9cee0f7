// Compressed in-memory cache of drawn raster chart tiles (see tile_cache.h).
#include "render/tiles/tile_cache.h"

#include <lz4.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantir {

namespace {

// A level key holds the width in its upper 32 bits and the signed rotation in its lower 32, so
// keys sort by width first.
inline uint32_t WidthOf(uint64_t levelKey) { return static_cast<uint32_t>(levelKey >> 32); }
inline int32_t RotationOf(uint64_t levelKey) { return static_cast<int32_t>(static_cast<uint32_t>(levelKey)); }

// Distance of a level from the plan's: around the circle of rotations at equal width, else the
// ratio of the larger to the smaller width.
double LevelDistance(uint64_t level, uint64_t plan) {
  const uint32_t w = WidthOf(level);
  const uint32_t pw = WidthOf(plan);
  if (w == pw) {
    // A full turn is 36000, and the shorter way round counts: rotations 35000 and 1000 differ by
    // 34000, which gives 2000.
    int64_t d = std::llabs(int64_t{RotationOf(level)} - RotationOf(plan)) % 36000;
    return static_cast<double>(d > 18000 ? 36000 - d : d);
  }
  // A zero width has no ratio; the huge value ranks it as farthest and avoids dividing by zero.
  if (w == 0 || pw == 0) return 1.7e308;
  return w > pw ? double(w) / pw : double(pw) / w;
}

// The number of tiles that fit when each takes three quarters of its raw size: 262144 raw bytes
// give 2731.
inline int32_t LinearBudget(int64_t rawBytes) {
  return static_cast<int32_t>(std::lround(536870912.0 / (static_cast<double>(rawBytes) * 0.75)));
}

}  // namespace

// ---- TileBlob ----

TileBlob* TileBlob::Make(uint32_t encoding, const uint8_t* bytes, uint32_t length) {
  // The length shares a 32-bit header with the two encoding bits, which leaves it 30 bits. Length
  // 100 with encoding 2 is stored as 402.
  if (length == 0 || length > (0xFFFFFFFFu >> 2)) return nullptr;
  void* mem = PoolAlloc(sizeof(TileBlob));
  if (!mem) return nullptr;
  uint8_t* data = static_cast<uint8_t*>(PoolAlloc(length));
  if (!data) {
    PoolFree(mem, sizeof(TileBlob));
    return nullptr;
  }
  // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
  std::memcpy(data, bytes, length);
  TileBlob* blob = new (mem) TileBlob();
  blob->header = (length << 2) | (encoding & 3);
  blob->data = data;
  return blob;
}

void TileBlob::Destroy(TileBlob* blob) {
  if (!blob) return;
  // The payload goes first, because its length, which the pool needs to find the right class, is
  // read from the blob's header.
  PoolFree(blob->data, blob->Length());
  blob->~TileBlob();
  PoolFree(blob, sizeof(TileBlob));
}

// ---- TileStore ----

TileStore* TileStore::Make() {
  void* mem = PoolAlloc(sizeof(TileStore));
  return mem ? new (mem) TileStore() : nullptr;
}

void TileStore::Destroy(TileStore* store) {
  if (!store) return;
  // The store was built by placement new in pool memory, so it is destroyed explicitly and its
  // memory handed back separately.
  store->~TileStore();
  PoolFree(store, sizeof(TileStore));
}

TileStore::~TileStore() {
  if (blobs) {
    // The map holds bare pointers, so the blobs must be released before it. The other two
    // containers hold plain values.
    for (auto& [key, blob] : *blobs) TileBlob::Destroy(blob);
    delete blobs;
  }
  delete solids;
  delete backgroundKeys;
}

// Looks through blobs, then solid colours, then background keys, and the first match wins. The
// blob in the result still belongs to the store and is valid only until its key is erased.
TileStore::Entry TileStore::Find(uint64_t key) const {
  Entry e;
  if (blobs) {
    auto it = blobs->find(key);
    if (it != blobs->end()) {
      e.kind = kBlob;
      e.blob = it->second;
      return e;
    }
  }
  if (solids) {
    auto it = solids->find(key);
    if (it != solids->end()) {
      e.kind = kSolid;
      e.color = it->second;
      return e;
    }
  }
  if (backgroundKeys && backgroundKeys->count(key)) e.kind = kBackground;
  return e;
}

// Searches in the same order as Find, so it removes the very entry Find would report. The cache's
// counters are not touched here; the returned kind tells the caller which one to lower.
TileStore::Kind TileStore::Erase(uint64_t key) {
  if (blobs) {
    auto it = blobs->find(key);
    if (it != blobs->end()) {
      TileBlob::Destroy(it->second);
      blobs->erase(it);
      return kBlob;
    }
  }
  if (solids && solids->erase(key)) return kSolid;
  if (backgroundKeys && backgroundKeys->erase(key)) return kBackground;
  return kNone;
}

// ---- TileCache ----

TileCache::~TileCache() { Clear(); }

TileCache& TileCache::Instance() {
  static TileCache* cache = new TileCache();  // lives to process exit; cleared at shut-down
  return *cache;
}

bool TileCache::Configure(const TileFormat& format, Color background) {
  if (!format.IsValid()) return false;
  // An unchanged setup keeps its tiles. A new background alone is enough to drop them, since tiles
  // of the background colour are stored as bare keys and would otherwise take on the new colour.
  const bool same = IsConfigured() && format.width == format_.width && format.height == format_.height &&
                    format.stride == format_.stride && background == background_;
  if (same) return true;
  Clear();
  const int64_t raw = format.RawSize();
  // LZ4's worst-case output size for incompressible input: 262144 raw bytes need 263188. LZ4 takes
  // sizes as int, hence the limit that follows.
  const int64_t bound = raw + raw / 255 + 16;
  if (bound > 0x7FFFFFFF) return false;
  format_ = format;
  background_ = background;
  encodeBuffer_.assign(static_cast<size_t>(bound), 0);
  return true;
}

int32_t TileCache::BlobBudget() const { return LinearBudget(format_.RawSize()); }

// Null means either that the level is absent and `create` is false, or that memory ran out. The
// cache keeps ownership of the store it returns.
TileStore* TileCache::GetStore(uint64_t levelKey, bool create) {
  auto it = levels_.find(levelKey);
  if (it != levels_.end()) return it->second;
  if (!create) return nullptr;
  TileStore* store = TileStore::Make();
  if (!store) return nullptr;
  try {
    levels_.emplace(levelKey, store);
  } catch (const std::bad_alloc&) {
    // The map did not take the store, so nothing else would release it.
    TileStore::Destroy(store);
    return nullptr;
  }
  return store;
}

bool TileCache::MarkBackground(TileStore* store, uint64_t key) {
  if (!store) return false;
  try {
    if (!store->backgroundKeys) store->backgroundKeys = new TileStore::KeySet();
    // A key already present returns false and leaves the counter alone, which keeps the counter
    // equal to the number of keys held.
    if (!store->backgroundKeys->insert(key).second) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++backgroundCount_;
  return true;
}

// Tries the palette stream first: four bytes mean a single colour, a longer stream is stored with
// or without LZ4, and with no stream the pixels themselves are stored. The caller must not rely on
// `pixels` afterwards, because the palette path may overwrite them. False means that nothing was
// added, whether the key was already held or memory ran out.
bool TileCache::StoreTile(TileStore* store, uint64_t key, uint8_t* pixels) {
  if (!store || !pixels || encodeBuffer_.empty()) return false;
  const int32_t raw = static_cast<int32_t>(format_.RawSize());
  const int32_t bufferSize = static_cast<int32_t>(encodeBuffer_.size());
  uint8_t* buffer = encodeBuffer_.data();

  const int32_t n = EncodePaletteRle(format_, pixels, buffer, bufferSize);
  if (n == 4) {
    const Color c{buffer[2], buffer[1], buffer[0], buffer[3]};  // stored as blue, green, red, alpha
    // The background colour needs no colour entry; the key alone records it.
    if (c == background_) return MarkBackground(store, key);
    try {
      if (!store->solids) store->solids = new TileStore::SolidMap();
      if (!store->solids->emplace(key, c).second) return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++solidCount_;
    return true;
  }
  // A key already holding a blob keeps it; spare the compression.
  if (store->blobs && store->blobs->count(key)) return false;

  uint32_t encoding;
  const uint8_t* bytes;
  int32_t length;
  if (n > 0) {
    // The tile's own memory is free scratch space once the stream exists.
    const int c = LZ4_compress_default(reinterpret_cast<const char*>(buffer), reinterpret_cast<char*>(pixels), n, raw);
    // LZ4 returns 0 when the output does not fit, and a result no shorter than the stream would
    // only cost decoding time. A 900-byte stream that packs to 700 is kept packed; one that packs
    // to 950 stays as it is.
    if (c > 0 && c < n) {
      encoding = TileBlob::kLz4Palette;
      bytes = pixels;
      length = c;
    } else {
      encoding = TileBlob::kPalette;
      bytes = buffer;
      length = n;
    }
  } else {
    // The roles are swapped here: the pixels are the source and must stay intact for the
    // uncompressed fallback, so the encode buffer takes the output.
    const int c = LZ4_compress_default(reinterpret_cast<const char*>(pixels), reinterpret_cast<char*>(buffer), raw, bufferSize);
    if (c > 0 && c < raw) {
      encoding = TileBlob::kLz4Raw;
      bytes = buffer;
      length = c;
    } else {
      encoding = TileBlob::kRaw;
      bytes = pixels;
      length = raw;
    }
  }
  TileBlob* blob = TileBlob::Make(encoding, bytes, static_cast<uint32_t>(length));
  if (!blob) return false;
  try {
    if (!store->blobs) store->blobs = new TileStore::BlobMap();
    // The key was found absent above, so the insertion cannot meet a duplicate and leak the new
    // blob.
    store->blobs->emplace(key, blob);
  } catch (const std::bad_alloc&) {
    // The blob is not in the map yet, so it is released here.
    TileBlob::Destroy(blob);
    return false;
  }
  ++blobCount_;
  return true;
}

namespace {

// A blob of the tile's pixels themselves (more colours than a palette holds), plain or LZ4.
bool KeptAsPixels(const TileStore::Entry& e) {
  return e.kind == TileStore::kBlob &&
         (e.blob->Encoding() == TileBlob::kRaw || e.blob->Encoding() == TileBlob::kLz4Raw);
}

}  // namespace

// Gives solid and palette entries one common form and returns the stream's length, or 0 when there
// is none. The stream may lie in the caller's `solid`, in the blob itself or in the shared encode
// buffer, so it must be used before the entry is erased or the buffer is written again.
int32_t TileCache::PaletteStream(const TileStore::Entry& e, uint8_t* solid, const uint8_t** stream) {
  if (e.kind == TileStore::kSolid) {
    // The same byte order in which StoreTile reads a four-byte stream, so a solid tile decodes
    // like any other palette stream.
    solid[0] = e.color.b;
    solid[1] = e.color.g;
    solid[2] = e.color.r;
    solid[3] = e.color.a;
    *stream = solid;
    return 4;
  }
  if (e.kind != TileStore::kBlob) return 0;
  const TileBlob* blob = e.blob;
  if (blob->Encoding() == TileBlob::kPalette) {
    *stream = blob->data;
    return static_cast<int32_t>(blob->Length());
  }
  if (blob->Encoding() != TileBlob::kLz4Palette) return 0;
  *stream = encodeBuffer_.data();
  const int m = LZ4_decompress_safe(reinterpret_cast<const char*>(blob->data),
                                    reinterpret_cast<char*>(encodeBuffer_.data()), static_cast<int>(blob->Length()),
                                    static_cast<int>(encodeBuffer_.size()));
  // LZ4 reports malformed data as a negative number; callers need only test for a positive length.
  return m > 0 ? m : 0;
}

// Restores a tile into `pixels`, which must hold a full tile even when fewer rows are asked for:
// `rows` shortens the work only for LZ4-packed pixels. For a background tile nothing is written
// and the result tells the caller so.
TileCache::DecodeResult TileCache::DecodeTile(TileStore* store, uint64_t key, uint8_t* pixels, int32_t rows) {
  if (!store || !pixels || encodeBuffer_.empty()) return kNotCached;
  rows = std::clamp(rows, 0, format_.height);
  const TileStore::Entry e = store->Find(key);
  if (e.kind == TileStore::kNone) return kNotCached;
  if (e.kind == TileStore::kBackground) return kBackground;
  bool ok = false;
  if (KeptAsPixels(e)) {
    const int32_t raw = static_cast<int32_t>(format_.RawSize());
    const TileBlob* blob = e.blob;
    const int32_t length = static_cast<int32_t>(blob->Length());
    const char* src = reinterpret_cast<const char*>(blob->data);
    if (blob->Encoding() == TileBlob::kRaw) {
      // The copy takes a full tile, so a blob of another length must not reach it.
      ok = length == raw;
      if (ok) std::memcpy(pixels, blob->data, static_cast<size_t>(raw));
    } else if (rows < format_.height) {
      // The rows wanted, and no more than the block they end in: the rest is left as it was.
      const int32_t wanted = rows * format_.stride;
      // LZ4 may decode past the target, up to the tile's full size, so reaching at least the
      // wanted bytes is success. With a stride of 1024, 100 rows need 102400 bytes.
      ok = LZ4_decompress_safe_partial(src, reinterpret_cast<char*>(pixels), length, wanted, raw) >= wanted;
    } else {
      ok = LZ4_decompress_safe(src, reinterpret_cast<char*>(pixels), length, raw) == raw;
    }
  } else {
    uint8_t solid[4];
    const uint8_t* stream = nullptr;
    const int32_t length = PaletteStream(e, solid, &stream);
    ok = length > 0 && DecodePaletteRle(format_, stream, length, pixels) > 0;
  }
  if (ok) return e.kind == TileStore::kSolid ? kSolid : kDecoded;
  // A damaged blob left in place would also block its replacement, since StoreTile refuses a key
  // that already has one. The entry's blob pointer is dead after this call.
  Forget(store, key);
  return kNotCached;
}

// Decodes part of a tile with its colours replaced, which works only on entries that have a
// palette stream. Both kPixelsOnly results leave the entry cached. The window must have an area
// and lie wholly inside the tile.
TileCache::DecodeResult TileCache::DecodeTileWindow(TileStore* store, uint64_t key, const RectI& window,
                                                    const ColourMap& map, uint8_t* out, int32_t outStride,
                                                    PaletteLay lay) {
  if (!store || !out || encodeBuffer_.empty()) return kNotCached;
  if (!window.HasArea() || !window.Inside(RectI{0, 0, format_.width, format_.height})) return kNotCached;
  const TileStore::Entry e = store->Find(key);
  if (e.kind == TileStore::kNone) return kNotCached;
  if (e.kind == TileStore::kBackground) return kBackground;
  if (KeptAsPixels(e)) return kPixelsOnly;
  uint8_t solid[4];
  const uint8_t* stream = nullptr;
  const int32_t length = PaletteStream(e, solid, &stream);
  uint32_t colours[kMaxPaletteColors];
  const int n = length > 0 ? PaletteRleColours(stream, length, colours) : 0;
  if (n > 0) {
    // The map receives the palette before any pixel is written, so each colour is converted once
    // instead of once per pixel. When it declines, `out` is still untouched.
    if (!map(colours, n)) return kPixelsOnly;
    if (DecodePaletteRleWindow(format_, stream, length, colours, window, out, outStride, lay)) {
      return e.kind == TileStore::kSolid ? kSolid : kDecoded;
    }
  }
  // Reached when the stream, its colours or the window could not be decoded.
  Forget(store, key);
  return kNotCached;
}

void TileCache::Forget(TileStore* store, uint64_t key) {
  // Undecodable: forgotten so that the tile is drawn again.
  switch (store->Erase(key)) {
    case TileStore::kBlob: --blobCount_; break;
    case TileStore::kSolid: --solidCount_; break;
    case TileStore::kBackground: --backgroundCount_; break;
    case TileStore::kNone: break;
  }
}

// Store pointers obtained earlier from GetStore become invalid. The format and the encode buffer
// stay, so the cache can be filled again at once.
void TileCache::Clear() {
  for (auto& [key, store] : levels_) TileStore::Destroy(store);
  levels_.clear();
  blobCount_ = solidCount_ = backgroundCount_ = 0;
}

// Walks every blob and adds up payload lengths; headers, map nodes and solid tiles are not
// counted.
int64_t TileCache::BlobBytes() const {
  int64_t total = 0;
  for (const auto& [key, store] : levels_) {
    if (!store->blobs) continue;
    for (const auto& [k, blob] : *store->blobs) total += blob->Length();
  }
  return total;
}

// A container may be missing or present but empty, and both count as holding nothing. TrimKind
// relies on this before calling Trim, which uses the container without a null test.
bool TileCache::Holds(const TileStore* s, EntryKind kind) const {
  switch (kind) {
    case kBlobs: return s->blobs && !s->blobs->empty();
    case kSolids: return s->solids && !s->solids->empty();
    case kBackgrounds: return s->backgroundKeys && !s->backgroundKeys->empty();
  }
  return false;
}

// Removes one kind of entry from a level: all of it, or on the plan's own level only the keys
// outside the plan. The plan must be sorted for the binary search. The count returned lets
// TrimKind lower its total, and a container left empty is deleted.
int32_t TileCache::Trim(uint64_t, TileStore* s, EntryKind kind, bool isPlanLevel,
                        const std::vector<uint64_t>& sortedPlan) {
  auto inPlan = [&](uint64_t k) { return std::binary_search(sortedPlan.begin(), sortedPlan.end(), k); };
  int32_t removed = 0;
  switch (kind) {
    case kBlobs:
      for (auto it = s->blobs->begin(); it != s->blobs->end();) {
        if (isPlanLevel && inPlan(it->first)) {
          ++it;
          continue;
        }
        // Erasing the map entry would drop only the pointer, so the blob goes first.
        TileBlob::Destroy(it->second);
        it = s->blobs->erase(it);
        ++removed;
      }
      if (s->blobs->empty()) {
        delete s->blobs;
        s->blobs = nullptr;
      }
      break;
    case kSolids:
      if (isPlanLevel) {
        for (auto it = s->solids->begin(); it != s->solids->end();) {
          if (inPlan(it->first)) {
            ++it;
          } else {
            it = s->solids->erase(it);
            ++removed;
          }
        }
      } else {
        // Taken before the clear, which would leave nothing to count.
        removed = static_cast<int32_t>(s->solids->size());
        s->solids->clear();
      }
      if (s->solids->empty()) {
        delete s->solids;
        s->solids = nullptr;
      }
      break;
    case kBackgrounds:
      if (isPlanLevel) {
        for (auto it = s->backgroundKeys->begin(); it != s->backgroundKeys->end();) {
          if (inPlan(*it)) {
            ++it;
          } else {
            it = s->backgroundKeys->erase(it);
            ++removed;
          }
        }
      } else {
        removed = static_cast<int32_t>(s->backgroundKeys->size());
        s->backgroundKeys->clear();
      }
      if (s->backgroundKeys->empty()) {
        delete s->backgroundKeys;
        s->backgroundKeys = nullptr;
      }
      break;
  }
  return removed;
}

// Works inwards from both ends of the key-ordered levels and trims the end farther from the plan
// until the count fits. A level is trimmed as a whole, so the count can land well below the
// budget: 3000 blobs against 2731, less a level of 800, leaves 2200.
bool TileCache::TrimKind(EntryKind kind, int32_t budget, uint64_t planLevel, const std::vector<uint64_t>& sortedPlan) {
  // A reference to the member counter, so the subtraction below updates the cache itself.
  int32_t& count = kind == kBlobs ? blobCount_ : kind == kSolids ? solidCount_ : backgroundCount_;
  bool tookVictim = false;
  // front: next level to look at upwards; backEnd: one past the next level to look at downwards.
  auto front = levels_.begin();
  auto backEnd = levels_.end();
  while (count > budget) {
    while (front != levels_.end() && !Holds(front->second, kind)) ++front;
    while (backEnd != levels_.begin() && !Holds(std::prev(backEnd)->second, kind)) --backEnd;
    const bool hasF = front != levels_.end();
    const bool hasB = backEnd != levels_.begin();
    auto back = hasB ? std::prev(backEnd) : levels_.end();
    bool chooseFront;
    if (hasF && hasB && WidthOf(planLevel) != 0) {
      if (front == back) {
        chooseFront = true;
      } else {
        // Ties go to the front. For a plan of width 1024, a front level of 256 is at ratio 4 and a
        // back level of 2048 at ratio 2, so the front is trimmed.
        chooseFront = LevelDistance(back->first, planLevel) <= LevelDistance(front->first, planLevel);
      }
    } else if (hasF) {
      chooseFront = true;
    } else if (hasB) {
      chooseFront = false;
    } else {
      // No unvisited level holds this kind any more.
      break;
    }
    auto victim = chooseFront ? front : back;
    // Levels stay in the map even when emptied, which keeps `front` and `backEnd` valid; Evict
    // removes them afterwards.
    count -= Trim(victim->first, victim->second, kind, victim->first == planLevel, sortedPlan);
    tookVictim = true;
    if (chooseFront) {
      if (front == back) backEnd = front;  // one level seen from both sides: neither revisits it
      ++front;
    } else {
      backEnd = back;
    }
  }
  return tookVictim;
}

// Trims each kind against its own budget. Each budget is at least the number of planned tiles, so
// a plan larger than the usual limit can still be held whole.
void TileCache::Evict(uint64_t planLevel, const std::vector<uint64_t>& planKeys) {
  if (!IsConfigured()) return;
  std::vector<uint64_t> sortedPlan(planKeys);
  std::sort(sortedPlan.begin(), sortedPlan.end());
  const int32_t v = static_cast<int32_t>(std::min<size_t>(planKeys.size(), 0x7FFFFFFF));
  bool took = false;
  took |= TrimKind(kBlobs, std::max(v, BlobBudget()), planLevel, sortedPlan);
  took |= TrimKind(kSolids, std::max(v, 2048), planLevel, sortedPlan);
  took |= TrimKind(kBackgrounds, std::max(v, 8192), planLevel, sortedPlan);
  if (!took) return;
  // Emptied levels are removed, the plan's own included, so a store pointer held across this call
  // may be dead and should be fetched again through GetStore.
  for (auto it = levels_.begin(); it != levels_.end();) {
    if (it->second->IsEmpty()) {
      TileStore::Destroy(it->second);
      it = levels_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Vantir
