// Zoom choice, layout, composition and requests of one web tile source's tiles in a chart view.
#include "services/web_tile_renderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "chartdata/cell_catalog.h"
#include "foundation/clock.h"
#include "foundation/planar_geometry.h"
#include "foundation/task_manager.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/canvas/matrix2d.h"
#include "render/frame/render_list.h"
#include "render/thread/render_thread.h"
#include "services/web_map.h"
#include "services/web_map_task.h"

namespace Vantir {
namespace {

// The composition image may not be wider or taller than an image can be.
constexpr int64_t kMaxCompositionSide = 32767;

bool Woken() { return RenderThread::IsInterrupted(); }

PointI RoundedPoint(double x, double y) { return PointI{RoundToInt32(x), RoundToInt32(y)}; }

// The unrotated copy of a rotated viewport, turning about the centre of the visible world.
Viewport UnrotatedCopy(const Viewport& viewport, PointD* pivot) {
  const RectI screen = viewport.GetScreenRect();
  const RectD& world = viewport.worldOnScreen;
  const double left = std::max<double>(screen.left, world.left), right = std::min<double>(screen.right, world.right);
  const double top = std::max<double>(screen.top, world.top), bottom = std::min<double>(screen.bottom, world.bottom);
  PointD centre{0, 0};
  if (left < right && top < bottom) centre = PointD{(left + right) / 2, (top + bottom) / 2};
  PointD map;
  viewport.ScreenToMap(centre.x, centre.y, &map.x, &map.y);
  map.x = std::clamp(map.x, -kWebWorldHalf, kWebWorldHalf);
  map.y = std::clamp(map.y, -kWebWorldHalf, kWebWorldHalf);
  Viewport flat = viewport;
  flat.SetRotationCenter(map);
  flat.SetRotation(0);
  flat.MapToScreenD(map.x, map.y, &pivot->x, &pivot->y);
  return flat;
}

// The screen point of a grid corner given in web-Mercator metres.
PointI CornerOnScreen(PointD web, const WebMapSource& source, bool sphericalChart, const Viewport& flat) {
  if (source.gcjOffset) web = FromGcjWebMercator(web.x, web.y);
  if (!sphericalChart) web = WebToChartMercator(web.x, web.y);
  double sx, sy;
  flat.MapToScreenD(web.x, web.y, &sx, &sy);
  return RoundedPoint(sx, sy);
}

// The view's rectangle in the web Mercator of the tiles.
RectD WebRectOfView(const WebMapSource& source, const Viewport& viewport, bool sphericalChart) {
  const RectI s = viewport.GetScreenRect();
  RectD map = viewport.ScreenRectToMap(RectD::FromRectI(s), true);
  PointD lo{map.left, map.top}, hi{map.right, map.bottom};
  if (!sphericalChart) {
    lo = ChartToWebMercator(lo.x, lo.y);
    hi = ChartToWebMercator(hi.x, hi.y);
  }
  if (source.gcjOffset) {
    lo = ToGcjWebMercator(lo.x, lo.y);
    hi = ToGcjWebMercator(hi.x, hi.y);
  }
  return RectD{lo.x, lo.y, hi.x, hi.y};
}

// The four corners of the real screen in the unrotated layout.
void ScreenQuad(const Viewport& viewport, const Viewport& flat, PointI quad[4]) {
  const RectI s = viewport.GetScreenRect();
  const double xs[4] = {double(s.left), double(s.right), double(s.right), double(s.left)};
  const double ys[4] = {double(s.top), double(s.top), double(s.bottom), double(s.bottom)};
  for (int i = 0; i < 4; ++i) {
    double mx, my, sx, sy;
    viewport.ScreenToMap(xs[i], ys[i], &mx, &my);
    flat.MapToScreenD(mx, my, &sx, &sy);
    quad[i] = RoundedPoint(sx, sy);
  }
}

void CollectVisible(const Viewport& viewport, const Viewport& flat, WebTileLayout* layout) {
  const RectI screen = viewport.GetScreenRect();
  PointI quad[4];
  if (layout->rotated) ScreenQuad(viewport, flat, quad);
  const TileRange& r = layout->range;
  for (uint32_t y = r.y0; y <= r.y1; ++y) {
    for (uint32_t x = r.x0; x <= r.x1; ++x) {
      const RectI t = layout->TileRect(x, y);
      const bool seen = layout->rotated ? IntersectsQuad(t, quad)
                                        : t.left < screen.right && t.right > screen.left &&
                                              t.top < screen.bottom && t.bottom > screen.top;
      if (seen) layout->visible.push_back(TileKey{r.z, x, y});
    }
  }
}

// Nearest to the centre tile first; ties to the smaller column, then the larger row.
void SortNearestFirst(WebTileLayout* layout) {
  const int64_t cx = (int64_t{layout->range.x0} + layout->range.x1) / 2;
  const int64_t cy = (int64_t{layout->range.y0} + layout->range.y1) / 2;
  auto distance = [&](const TileKey& t) {
    const int64_t dx = int64_t{t.x} - cx, dy = int64_t{t.y} - cy;
    return dx * dx + dy * dy;
  };
  std::stable_sort(layout->visible.begin(), layout->visible.end(), [&](const TileKey& a, const TileKey& b) {
    const int64_t da = distance(a), db = distance(b);
    if (da != db) return da < db;
    if (a.x != b.x) return a.x < b.x;
    return a.y > b.y;
  });
}

void VisibleBounds(WebTileLayout* layout) {
  layout->visibleX0 = layout->visibleY0 = UINT32_MAX;
  layout->visibleX1 = layout->visibleY1 = 0;
  for (const TileKey& t : layout->visible) {
    layout->visibleX0 = std::min(layout->visibleX0, t.x);
    layout->visibleY0 = std::min(layout->visibleY0, t.y);
    layout->visibleX1 = std::max(layout->visibleX1, t.x);
    layout->visibleY1 = std::max(layout->visibleY1, t.y);
  }
}

int32_t TileSide(const WebMapSource& source) { return source.doubleSize ? 512 : 256; }

// The most pixels a tile image may have: twice its side each way, as servers send tiles for
// high-density screens. A tile's bytes can claim any size, and a few kilobytes of compressed
// blank would otherwise decode into a picture of hundreds of megabytes.
int64_t MostTilePixels(const WebMapSource& source) { return int64_t{4} * TileSide(source) * TileSide(source); }

bool IsChartSpherical() { return CellCatalog::Instance().Projection().eccentricity == 0; }

// Draws the tiles that are cached into the composition, collecting the missing and stale ones.
// False when the frame was interrupted.
bool ComposeCachedTiles(WebMap& map, const WebTileLayout& layout, Canvas& composition, bool allowRequests,
                        std::vector<TileKey>* missing) {
  const WebMapSource& source = map.Source();
  const int32_t t = TileSide(source);
  const int64_t now = NowSeconds();
  Image tile;
  for (const TileKey& key : layout.visible) {
    if (Woken()) return false;
    TileCacheEntry entry;
    if (!map.LoadTile(key, &entry)) {
      if (allowRequests) missing->push_back(key);
      continue;
    }
    if (allowRequests && entry.expiry < now) missing->push_back(key);
    if (source.emptyTileTags.count(entry.etag)) continue;
    if (!entry.image.empty() && tile.LoadFromMemory(entry.image.data(), entry.image.size(), MostTilePixels(source))) {
      const float x = float((int64_t{key.x} - layout.visibleX0) * t), y = float((int64_t{key.y} - layout.visibleY0) * t);
      composition.DrawImage(&tile, RectF{x, y, x + t, y + t}, RectI{}, 1.0f);
      continue;
    }
    // A damaged cached tile is dropped from both levels and asked for again.
    map.RemoveTile(key);
    if (allowRequests && (missing->empty() || !(missing->back() == key))) missing->push_back(key);
  }
  return true;
}

// One composition of the visible tiles, stretched onto the canvas in a single draw.
bool DrawComposition(WebMap& map, const WebTileLayout& layout, Canvas& canvas, const Viewport& viewport,
                     bool allowRequests, std::vector<TileKey>* missing) {
  const int32_t t = TileSide(map.Source());
  const int32_t columns = int32_t(layout.visibleX1 - layout.visibleX0 + 1), rows = int32_t(layout.visibleY1 - layout.visibleY0 + 1);
  Image picture;
  Canvas composition;
  if (!picture.Create(columns * t, rows * t, ImageBase::kBgraPremultiplied) || !composition.BindImage(&picture))
    return false;
  composition.BeginDraw();
  bool complete;
  {
    EndDrawGuard end(composition);
    complete = ComposeCachedTiles(map, layout, composition, allowRequests, missing);
  }
  if (!complete) return false;
  const PointI a = layout.Corner(layout.visibleX0, layout.visibleY0);
  const PointI b = layout.Corner(layout.visibleX1 + 1, layout.visibleY1 + 1);
  const RectF dest{float(a.x), float(a.y), float(b.x), float(b.y)};
  const float opacity = map.Source().opacity / 255.0f;
  if (layout.rotated) {
    canvas.Save();
    Matrix2D turn;
    MakeRotationAboutPoint(turn, -viewport.rotation / 100.0f, float(layout.pivot.x), float(layout.pivot.y));
    canvas.Transform(turn);
    canvas.DrawImage(&picture, dest, RectI{}, opacity);
    canvas.Restore();
  } else {
    canvas.DrawImage(&picture, dest, RectI{}, opacity);
  }
  return !Woken();
}

bool IsShowingView(const Chart* view) {
  bool found = false;
  GetRenderList().ForEach([&](Chart& listed) {
    if (&listed == view && listed.IsActive() && listed.IsWebMapShown()) found = true;
  });
  return found;
}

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

}  // namespace

PointI WebTileLayout::Corner(uint32_t x, uint32_t y) const {
  const size_t stride = size_t{range.x1} - range.x0 + 2;
  return corners[(size_t{y} - range.y0) * stride + (size_t{x} - range.x0)];
}

RectI WebTileLayout::TileRect(uint32_t x, uint32_t y) const {
  const PointI a = Corner(x, y), b = Corner(x + 1, y + 1);
  return RectI{a.x, a.y, b.x, b.y};
}

bool LayOutWebTiles(const WebMapSource& source, const Viewport& viewport, bool sphericalChart, float pixelSizeMm,
                    WebTileLayout* layout) {
  *layout = WebTileLayout{};
  const uint8_t z = ChooseTileZoom(source, viewport.scale, pixelSizeMm);
  layout->range = TileRangeOf(z, WebRectOfView(source, viewport, sphericalChart));
  const TileRange& r = layout->range;
  const int64_t t = TileSide(source);
  if ((int64_t{r.x1} - r.x0 + 1) * t > kMaxCompositionSide || (int64_t{r.y1} - r.y0 + 1) * t > kMaxCompositionSide)
    return false;
  layout->rotated = viewport.rotation != 0;
  Viewport flat = viewport;
  if (layout->rotated) flat = UnrotatedCopy(viewport, &layout->pivot);
  layout->corners.reserve((size_t{r.x1} - r.x0 + 2) * (size_t{r.y1} - r.y0 + 2));
  for (uint32_t y = r.y0; y <= r.y1 + 1; ++y)
    for (uint32_t x = r.x0; x <= r.x1 + 1; ++x)
      layout->corners.push_back(CornerOnScreen(TileCorner(z, x, y), source, sphericalChart, flat));
  CollectVisible(viewport, flat, layout);
  SortNearestFirst(layout);
  VisibleBounds(layout);
  return true;
}

void DrawWebMapTiles(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                     bool allowRequests) {
  WebTileLayout layout;
  if (!LayOutWebTiles(map->Source(), viewport, IsChartSpherical(), GetPixelSizeMm(), &layout)) return;
  if (Woken()) return;
  std::vector<TileKey> missing;
  if (!layout.visible.empty() && !DrawComposition(*map, layout, canvas, viewport, allowRequests, &missing)) return;
  if (allowRequests) RequestTiles(map, view, missing);
}

}  // namespace Vantir
