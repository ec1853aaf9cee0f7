// Composition and requests of one web tile source's tiles in a chart view: the kept way, which
// lays and draws only what changed since the view's last frame, and the plain way it must equal.
#include "services/web_tile_renderer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "chartdata/cell_catalog.h"
#include "foundation/clock.h"
#include "foundation/task_manager.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/canvas/image_stretch.h"
#include "render/canvas/matrix2d.h"
#include "render/frame/chart.h"
#include "render/frame/render_list.h"
#include "render/stamps/pixel_blend.h"
#include "render/thread/render_thread.h"
#include "services/web_map.h"
#include "services/web_map_task.h"

namespace Vantir {
namespace {

bool Woken() { return RenderThread::IsInterrupted(); }


// The most pixels a tile image may have: twice its side each way, as servers send tiles for
// high-density screens. A tile's bytes can claim any size, and a few kilobytes of compressed
// blank would otherwise decode into a picture of hundreds of megabytes.
int64_t MostTilePixels(const WebMapSource& source) { return int64_t{4} * WebTileSide(source) * WebTileSide(source); }

std::atomic<int64_t>& DecodeCount() {
  static std::atomic<int64_t> count{0};
  return count;
}

// Decodes a tile's image bytes, counting the decode.
bool DecodeTileImage(const TileCacheEntry& entry, const WebMapSource& source, Image* image) {
  if (entry.image.empty()) return false;
  DecodeCount().fetch_add(1);
  return image->LoadFromMemory(entry.image.data(), entry.image.size(), MostTilePixels(source));
}

bool IsChartSpherical() { return CellCatalog::Instance().Projection().eccentricity == 0; }

// The screen the viewport draws on, from the canvas origin: the kept screen picture's size.
RectI ScreenFromOrigin(const Viewport& viewport) {
  const RectI s = viewport.GetScreenRect();
  return RectI{0, 0, std::max(s.right, 0), std::max(s.bottom, 0)};
}

void DrawImageAt(Canvas& canvas, Image& image, float opacity) {
  canvas.DrawImage(&image, RectF{0, 0, 0, 0}, RectI{}, opacity);
}

// Draws the screen picture onto the canvas at the origin, piece by piece.
void DrawWrapped(Canvas& canvas, WrappedPicture& picture, float opacity) {
  WrappedPicture::Piece pieces[4];
  const int n = picture.Split(RectI{0, 0, picture.Width(), picture.Height()}, pieces);
  for (int i = 0; i < n; ++i) {
    const RectI& on = pieces[i].screen;
    const PointI at = pieces[i].at;
    canvas.DrawImage(&picture.Pixels(), RectF::FromRectI(on),
                     RectI{at.x, at.y, at.x + int32_t(on.Width()), at.y + int32_t(on.Height())}, opacity);
  }
}

// Lays the screen picture over the canvas's pixels at the origin, row by row, as drawing it at
// full opacity would; false (nothing done) when the canvas cannot be written directly.
bool LayOverPixels(Canvas& canvas, WrappedPicture& picture) {
  Canvas::PixelWrites target;
  if (!canvas.BeginPixelWrites(&target)) return false;
  ImageLock source;
  if (source.Lock(&picture.Pixels())) {
    WrappedPicture::Piece pieces[4];
    const int n = picture.Split(RectI{0, 0, target.width, target.height}, pieces);
    for (int i = 0; i < n; ++i) {
      const RectI& on = pieces[i].screen;
      const PointI at = pieces[i].at;
      for (int32_t y = 0; y < on.Height(); ++y)
        CompositeRow(source.data + int64_t{at.y + y} * source.stride + int64_t{at.x} * 4,
                     target.data + int64_t{on.top + y} * target.stride + int64_t{on.left} * 4, int32_t(on.Width()));
    }
  }
  canvas.EndPixelWrites();
  return source.data != nullptr;
}

// A turned view: the composition stretched over its rectangle of the unrotated layout and turned
// about the layout's pivot, in one draw.
void DrawTurnedComposition(Image& composition, const WebTileLayout& layout, Canvas& canvas, const Viewport& viewport,
                           float opacity) {
  const RectI r = layout.CompositionRect();
  canvas.Save();
  Matrix2D turn;
  MakeRotationAboutPoint(turn, -viewport.rotation / 100.0f, float(layout.pivot.x), float(layout.pivot.y));
  canvas.Transform(turn);
  canvas.DrawImage(&composition, RectF::FromRectI(r), RectI{}, opacity);
  canvas.Restore();
}

// ---- the plain way ----

// Draws the tiles that are cached into the composition, collecting the missing and stale ones.
// False when the frame was interrupted; *whole false when a visible tile was not at hand.
bool ComposeCachedTiles(WebMap& map, const WebTileLayout& layout, Canvas& composition, bool allowRequests,
                        std::vector<TileKey>* missing, bool* whole) {
  const WebMapSource& source = map.Source();
  const int32_t t = WebTileSide(source);
  const int64_t now = NowSeconds();
  Image tile;
  for (const TileKey& key : layout.visible) {
    if (Woken()) return false;
    TileCacheEntry entry;
    if (!map.LoadTile(key, &entry)) {
      *whole = false;
      if (allowRequests) missing->push_back(key);
      continue;
    }
    if (allowRequests && entry.expiry < now) missing->push_back(key);
    if (source.emptyTileTags.count(entry.etag)) continue;
    if (DecodeTileImage(entry, source, &tile)) {
      const float x = float((int64_t{key.x} - layout.visibleX0) * t), y = float((int64_t{key.y} - layout.visibleY0) * t);
      composition.DrawImage(&tile, RectF{x, y, x + t, y + t}, RectI{}, 1.0f);
      continue;
    }
    // A damaged cached tile is dropped from both levels and asked for again.
    *whole = false;
    map.RemoveTile(key);
    if (allowRequests && (missing->empty() || !(missing->back() == key))) missing->push_back(key);
  }
  return true;
}

// One composition of the visible tiles, made anew, stretched onto the canvas.
bool DrawNewComposition(WebMap& map, const WebTileLayout& layout, Canvas& canvas, const Viewport& viewport,
                        bool allowRequests, std::vector<TileKey>* missing, bool* whole) {
  const int32_t t = WebTileSide(map.Source());
  const int32_t columns = int32_t(layout.visibleX1 - layout.visibleX0 + 1);
  const int32_t rows = int32_t(layout.visibleY1 - layout.visibleY0 + 1);
  Image picture;
  Canvas composition;
  if (!picture.Create(columns * t, rows * t, ImageBase::kBgraPremultiplied) || !composition.BindImage(&picture))
    return false;
  composition.BeginDraw();
  bool complete;
  {
    EndDrawGuard end(composition);
    complete = ComposeCachedTiles(map, layout, composition, allowRequests, missing, whole);
  }
  if (!complete) return false;
  const float opacity = map.Source().opacity / 255.0f;
  if (layout.rotated) {
    DrawTurnedComposition(picture, layout, canvas, viewport, opacity);
  } else {
    const RectI screen = ScreenFromOrigin(viewport);
    Image stretched;
    if (!stretched.Create(screen.right, screen.bottom, ImageBase::kBgraPremultiplied)) return false;
    StretchImageInto(picture, layout.AnchoredStretch(t), stretched, screen);
    DrawImageAt(canvas, stretched, opacity);
  }
  return !Woken();
}

// ---- the kept way ----

// A decoded tile as it is laid into a composition: t x t pixels. An image of another size is
// stretched to that square as the plain way draws it into its composition.
std::shared_ptr<const Image> SideBySide(std::shared_ptr<Image> decoded, int32_t t) {
  if (decoded->Width() == t && decoded->Height() == t) return decoded;
  auto square = std::make_shared<Image>();
  Canvas canvas;
  if (!square->Create(t, t, ImageBase::kBgraPremultiplied) || !canvas.BindImage(square.get())) return nullptr;
  canvas.BeginDraw();
  canvas.DrawImage(decoded.get(), RectF{0, 0, float(t), float(t)}, RectI{}, 1.0f);
  canvas.EndDraw();
  canvas.Reset();
  return square;
}

// Loads and decodes a tile not among the decoded pictures, and keeps its picture unless the tile
// changed while it was decoded. False when it is not cached, or is damaged (and then dropped).
bool DecodeTile(WebMap& map, const TileKey& key, uint64_t changesBefore, DecodedTiles::Tile* out) {
  const WebMapSource& source = map.Source();
  TileCacheEntry entry;
  if (!map.LoadTile(key, &entry)) return false;
  std::shared_ptr<const Image> picture;
  if (!source.emptyTileTags.count(entry.etag)) {
    auto decoded = std::make_shared<Image>();
    if (DecodeTileImage(entry, source, decoded.get())) picture = SideBySide(std::move(decoded), WebTileSide(source));
    if (!picture) {
      // A damaged cached tile is dropped from both levels and asked for again.
      map.RemoveTile(key);
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(map.Mutex());
  DecodedTiles& decodedTiles = map.Decoded();
  out->expiry = entry.expiry;
  out->serial = decodedTiles.Changes() == changesBefore ? decodedTiles.Add(key, picture, entry.expiry)
                                                        : decodedTiles.NewSerial();
  out->picture = std::move(picture);
  return true;
}

// The pictures of the visible tiles, in their order, with the missing and stale ones. False when
// the frame was interrupted; *whole false when a visible tile was not at hand.
bool GatherPictures(WebMap& map, const WebTileLayout& layout, bool allowRequests,
                    std::vector<std::shared_ptr<const Image>>* held, std::vector<WebTilePicture>* pictures,
                    std::vector<TileKey>* missing, bool* whole) {
  const int64_t now = NowSeconds();
  for (const TileKey& key : layout.visible) {
    if (Woken()) return false;
    DecodedTiles::Tile tile;
    bool kept = false;
    uint64_t changes;
    {
      std::lock_guard<std::mutex> lock(map.Mutex());
      if (const DecodedTiles::Tile* found = map.Decoded().Find(key)) {
        tile = *found;
        kept = true;
      }
      changes = map.Decoded().Changes();
    }
    if (!kept && !DecodeTile(map, key, changes, &tile)) {
      *whole = false;
      if (allowRequests) missing->push_back(key);
      pictures->push_back(WebTilePicture{});
      continue;
    }
    if (allowRequests && tile.expiry < now) missing->push_back(key);
    pictures->push_back(WebTilePicture{tile.picture.get(), tile.serial});
    held->push_back(std::move(tile.picture));
  }
  return true;
}

bool IsShowingView(const Chart* view) {
  bool found = false;
  GetRenderList().ForEach([&](Chart& listed) {
    if (&listed == view && listed.IsActive() && listed.IsWebMapShown()) found = true;
  });
  return found;
}

// The view's kept pictures; those of views no longer showing the web map go.
KeptWebPicture& KeptFor(WebMap& map, const Chart& view) {
  std::erase_if(map.Kept(), [&](const auto& entry) { return entry.first != &view && !IsShowingView(entry.first); });
  return map.Kept()[&view];
}

// The kept pictures brought up to the view: the screen picture of an unrotated view is returned,
// a turned view's composition drawn onto the canvas. Null when nothing is left to draw: the view
// turned and its composition drawn, or a picture could not be made, or the frame was interrupted
// (*drawn false then).
WrappedPicture* UpdateKeptPictures(WebMap& map, const WebTileLayout& layout, Canvas* canvas, const Chart& view,
                                   const Viewport& viewport, bool allowRequests, std::vector<TileKey>* missing,
                                   bool* whole, bool* drawn) {
  *drawn = false;
  std::vector<std::shared_ptr<const Image>> held;
  std::vector<WebTilePicture> pictures;
  if (!GatherPictures(map, layout, allowRequests, &held, &pictures, missing, whole)) return nullptr;
  KeptWebPicture& kept = KeptFor(map, view);
  const int32_t side = WebTileSide(map.Source());
  if (layout.rotated) {
    Image* composition = kept.UpdateComposition(layout, pictures, side);
    if (!composition || !canvas) return nullptr;
    DrawTurnedComposition(*composition, layout, *canvas, viewport, map.Source().opacity / 255.0f);
    *drawn = !Woken();
    return nullptr;
  }
  const RectI screen = ScreenFromOrigin(viewport);
  WrappedPicture* picture = kept.UpdateScreen(layout, pictures, side, screen.right, screen.bottom);
  *drawn = picture && !Woken();
  return *drawn ? picture : nullptr;
}

bool DrawKeptComposition(WebMap& map, const WebTileLayout& layout, Canvas& canvas, const Chart& view,
                         const Viewport& viewport, bool allowRequests, std::vector<TileKey>* missing, bool* whole) {
  bool drawn;
  WrappedPicture* picture =
      UpdateKeptPictures(map, layout, &canvas, view, viewport, allowRequests, missing, whole, &drawn);
  if (!picture) return drawn;
  if (map.Source().opacity != 255 || !LayOverPixels(canvas, *picture))
    DrawWrapped(canvas, *picture, map.Source().opacity / 255.0f);
  return !Woken();
}

// ---- requests ----

bool AnyViewWaitsFor(const WebMap::PendingSets& pending, const TileKey& tile, const Chart* except) {
  for (const auto& [view, tiles] : pending)
    if (view != except && tiles.count(tile)) return true;
  return false;
}

// Posts the downloads the view needs and cancels those that no view needs any more; the view's
// pending set becomes `missing`.
void RequestTiles(const std::shared_ptr<WebMap>& map, Chart& view, const std::vector<TileKey>& missing) {
  std::lock_guard<std::mutex> lock(map->Mutex());
  WebMap::PendingSets& pending = map->Pending();
  std::erase_if(pending, [](const auto& entry) { return !IsShowingView(entry.first); });
  std::set<TileKey> old;
  if (auto it = pending.find(&view); it != pending.end()) old = it->second;
  for (const TileKey& tile : missing) {
    if (old.count(tile) || AnyViewWaitsFor(pending, tile, &view)) {
      old.erase(tile);
      continue;
    }
    TaskManager::Instance().Post(new WebMapTask(map, tile));
  }
  for (const TileKey& tile : old) {
    if (AnyViewWaitsFor(pending, tile, &view)) continue;
    WebMapTask probe(map, tile);
    TaskManager::Instance().Cancel(&probe);
  }
  if (missing.empty()) {
    pending.erase(&view);
  } else {
    pending[&view] = std::set<TileKey>(missing.begin(), missing.end());
  }
}

using DrawVisible = bool (*)(WebMap&, const WebTileLayout&, Canvas&, const Chart&, const Viewport&, bool,
                             std::vector<TileKey>*, bool*);

bool DrawAndRequest(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                    bool allowRequests, DrawVisible draw) {
  WebTileLayout layout;
  if (!LayOutWebTiles(map->Source(), viewport, IsChartSpherical(), GetPixelSizeMm(), &layout)) return true;
  if (Woken()) return false;
  std::vector<TileKey> missing;
  bool whole = true;
  if (!layout.visible.empty() && !draw(*map, layout, canvas, view, viewport, allowRequests, &missing, &whole))
    return false;
  if (allowRequests) RequestTiles(map, view, missing);
  return whole;
}

bool DrawNewCompositionForView(WebMap& map, const WebTileLayout& layout, Canvas& canvas, const Chart&,
                               const Viewport& viewport, bool allowRequests, std::vector<TileKey>* missing,
                               bool* whole) {
  return DrawNewComposition(map, layout, canvas, viewport, allowRequests, missing, whole);
}

}  // namespace

int64_t WebTilesDecoded() { return DecodeCount().load(); }

bool DrawWebMapTiles(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                     bool allowRequests) {
  return DrawAndRequest(map, canvas, view, viewport, allowRequests, DrawKeptComposition);
}

WrappedPicture* KeptWebMapPicture(const std::shared_ptr<WebMap>& map, Chart& view, const Viewport& viewport,
                                  bool allowRequests, bool* whole) {
  WebTileLayout layout;
  if (!LayOutWebTiles(map->Source(), viewport, IsChartSpherical(), GetPixelSizeMm(), &layout)) return nullptr;
  if (layout.rotated || layout.visible.empty() || Woken()) return nullptr;
  std::vector<TileKey> missing;
  bool allThere = true, drawn;
  WrappedPicture* picture =
      UpdateKeptPictures(*map, layout, nullptr, view, viewport, allowRequests, &missing, &allThere, &drawn);
  if (!picture) return nullptr;
  if (allowRequests) RequestTiles(map, view, missing);
  *whole = allThere;
  return picture;
}

bool DrawWebMapTilesAnew(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                         bool allowRequests) {
  return DrawAndRequest(map, canvas, view, viewport, allowRequests, DrawNewCompositionForView);
}

}  // namespace Vantir
