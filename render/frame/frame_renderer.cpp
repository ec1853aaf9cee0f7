// The frame renderer: a frame drawn tile by tile, its refresh, and the render list's joins and leaves.
#include "render/frame/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/clock.h"
#include "foundation/render_handoff.h"
#include "presentation/display_settings.h"
#include "render/frame/base_picture_copy.h"
#include "render/frame/chart.h"
#include "render/thread/engine_lock.h"
#include "render/frame/render_list.h"
#include "render/thread/render_thread.h"
#include "render/s52/s57_draw.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/tile_plan.h"
#include "render/tiles/web_map_drawing.h"

namespace Vantir {
namespace {

constexpr Color kTransparent{0, 0, 0, 0};
// Cache memory budget that sets how often the cache is trimmed.
constexpr double kTrimBudgetBytes = 536870912.0;

}  // namespace

FrameRenderer::FrameRenderer(Chart* view) : view_(view) {
  renderViewport_.screenWidth = 0;
  renderViewport_.screenHeight = 0;
}

// ---- the render list ----

void FrameRenderer::PauseAndAddView(Chart* view) {
  RenderThread::RunPaused([view] { GetRenderList().Append(view); });
}

void FrameRenderer::PauseAndRemoveView(Chart* view) {
  RenderThread::RunPaused([view] { GetRenderList().Remove(view); });
}

// ---- one frame ----

bool FrameRenderer::RenderFrame(std::vector<uint64_t>& missing, RenderPlane& tilePlane, TilePlan& plan) {
  const int64_t startNs = SteadyClockNs();
  const int64_t startCpuNs = FrameLogOpen() ? ProcessCpuNs() : 0;
  if (parts_.tries++ == 0) parts_.firstStartNs = startNs;
  const WebMapDrawing& web = GetWebMapDrawing();
  webDecodesAtStart_ = web.tilesDecoded ? web.tilesDecoded() : 0;
  parts_.layersNs = 0;
  parts_.tilesDrawn = 0;
  lackedMemory_ = false;
  shown_ = false;
  missing.clear();
  const Color background = ChartBackgroundColour();
  const int32_t ts = GetFrameRenderState().tileSize;
  if (!PrepareTileResources(tilePlane, ts, background)) {
    lackedMemory_ = true;
    return false;
  }
  switch (PreparePlanesAndViewport(background)) {
    case 1:
      parts_ = FrameParts{};  // nothing to draw: no frame was under way
      return true;
    case 2:
      return !view_->IsDirty();
    default:
      break;
  }
  const Viewport& vp = renderViewport_;
  plan.Build(RectI{vp.screenX, vp.screenY, vp.screenX + vp.screenWidth, vp.screenY + vp.screenHeight}, vp, ts);
  view_->SetDirty(true);
  // The base picture is gone without a move of the view: a redraw after a change, or the first.
  if (!baseValid_.load() && kind_ == FrameKind::kRefresh) kind_ = FrameKind::kFull;
  const bool done = baseValid_.load() ? RefreshOverlays(background) : FullRender(missing, tilePlane, plan, background);
  if (shown_) {
    if (FrameLogOpen()) LogShownFrame(startNs, startCpuNs);
    kind_ = FrameKind::kRefresh;
    parts_ = FrameParts{};
  }
  return done;
}

void FrameRenderer::LogShownFrame(int64_t startNs, int64_t startCpuNs) {
  parts_.cpuNs = ProcessCpuNs() - startCpuNs;
  const WebMapDrawing& web = GetWebMapDrawing();
  parts_.webTilesDecoded = web.tilesDecoded ? int32_t(web.tilesDecoded() - webDecodesAtStart_) : 0;
  int64_t ships = 0;
  drawnWords_.clear();
  Vantir::LayerList& layers = view_->LayerList();
  for (int32_t i = 0; i < layers.Count(); ++i) {
    auto layer = layers.At(i);
    if (!layer) continue;
    ships += layer->ShipsInLastFrame();
    if (const char* word = layer->HowDrawn()) {
      if (!drawnWords_.empty()) drawnWords_ += ',';
      drawnWords_ += word;
    }
  }
  parts_.drawn = drawnWords_.c_str();
  LogFrame(kind_, startNs, SteadyClockNs(), ships, parts_);
}

void FrameRenderer::NoteShown() {
  shown_ = true;
  framesShown_.fetch_add(1);
}

bool FrameRenderer::PrepareTileResources(RenderPlane& tilePlane, int32_t ts, Color background) {
  if (ts < 1 || ts > FrameRenderState::kMaxTileSize) return false;
  if (tilePlane.valid && tilePlane.Height() != ts) tilePlane.Release();
  if (!tilePlane.valid && !tilePlane.Create(ts, ts, ImageBase::kBgraPremultiplied)) return false;
  if (tilePlane.image.Stride() != 4 * ts) return false;
  TileFormat format;
  format.width = ts;
  format.height = ts;
  format.bytesPerPixel = 4;
  format.stride = 4 * ts;
  try {
    // Clears the cache when the tile size or the background colour changed.
    return TileCache::Instance().Configure(format, background);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int FrameRenderer::PreparePlanesAndViewport(Color background) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  const Viewport& vp = view_->ViewportRef();
  const int32_t w = vp.screenWidth, h = vp.screenHeight;
  if (w <= 0 || h <= 0) return 1;
  if (!(frontPlane_->valid && frontPlane_->Width() == w && frontPlane_->Height() == h)) {
    view_->SetDirty(true);
    baseValid_.store(false);
    RaiseKind(FrameKind::kFull);
    if (frontPlane_->valid) {
      // A resize: keep the old picture at the top-left corner.
      if (backPlane_->valid) {
        backPlane_->canvas.BeginDraw();
        EndDrawGuard end(backPlane_->canvas);
        backPlane_->canvas.Clear(kTransparent);
        DrawPlaneOnto(*backPlane_, *frontPlane_);
      }
      const bool grew = w > frontPlane_->Width() || h > frontPlane_->Height();
      if (!frontPlane_->Create(w, h, ImageBase::kBgraPremultiplied)) {
        lackedMemory_ = true;
        return 1;
      }
      frontPlane_->canvas.BeginDraw();
      EndDrawGuard end(frontPlane_->canvas);
      if (grew) frontPlane_->canvas.Clear(background);
      if (backPlane_->valid) DrawPlaneOnto(*frontPlane_, *backPlane_);
    } else {
      if (!frontPlane_->Create(w, h, ImageBase::kBgraPremultiplied)) {
        lackedMemory_ = true;
        return 1;
      }
      ClearPlane(*frontPlane_, background);
    }
    if (!backPlane_->Create(w, h, ImageBase::kBgraPremultiplied) ||
        !compositePlane_.Create(w, h, ImageBase::kBgraPremultiplied)) {
      lackedMemory_ = true;
      return 1;
    }
    view_->SetFrameReady();
  }
  if (RenderThread::IsInterrupted()) return 2;
  const Viewport previous = renderViewport_;
  renderViewport_ = vp;
  frameChangeCount_ = view_->ChangeCount();
  if (!previous.SameView(vp)) {
    view_->SetDirty(true);
    baseValid_.store(false);
    if (previous.rotation == vp.rotation && previous.scale == vp.scale) {
      RaiseKind(FrameKind::kPan);
      ReusePanned(previous, vp);
    } else {
      RaiseKind(FrameKind::kFull);
      ReuseScaled(previous, vp);
    }
    view_->SetFrameReady();
  }
  return RenderThread::IsInterrupted() ? 2 : 0;
}

void FrameRenderer::FinishFrame() {
  // A view change made while this frame was drawn keeps the view dirty: it is drawn again.
  std::lock_guard<std::mutex> lock(EngineMutex());
  if (view_->ChangeCount() == frameChangeCount_) view_->SetDirty(false);
}

bool FrameRenderer::HasFrameOverlays() const {
  if (!view_->LayerList().IsEmpty()) return true;
  const WebMapDrawing& web = GetWebMapDrawing();
  return view_->IsWebMapShown() && web.hasOverlaySource && web.hasOverlaySource();
}

void FrameRenderer::BeginFrameLayers() {
  Vantir::LayerList& layers = view_->LayerList();
  for (int32_t i = 0; i < layers.Count(); ++i) {
    if (auto layer = layers.At(i)) layer->BeginFrame(renderViewport_);
  }
}

void FrameRenderer::DrawFrameLayers(Canvas& canvas) {
  const int64_t startNs = SteadyClockNs();
  Vantir::LayerList& layers = view_->LayerList();
  for (int32_t i = 0; i < layers.Count(); ++i) {
    if (RenderThread::IsInterrupted()) break;
    if (auto layer = layers.At(i)) layer->Draw(canvas, *view_, renderViewport_);
  }
  parts_.layersNs += SteadyClockNs() - startNs;
}

void FrameRenderer::DrawWebOverlay(Canvas& canvas, bool allowRequests) {
  const WebMapDrawing& web = GetWebMapDrawing();
  if (view_->IsWebMapShown() && web.drawOverlay) web.drawOverlay(canvas, *view_, renderViewport_, allowRequests);
}

bool FrameRenderer::RefreshOverlays(Color background) {
  (void)background;
  if (!HasFrameOverlays() || RenderThread::IsInterrupted()) {
    FinishFrame();
    return !view_->IsDirty();
  }
  BeginFrameLayers();
  ShowOverBase();
  return !view_->IsDirty();
}

bool FrameRenderer::CopyPlane(RenderPlane& target, RenderPlane& source) {
  ImageLock from, to;
  if (!from.Lock(&source.image) || !to.Lock(&target.image)) return false;
  if (from.size != to.size || from.stride != to.stride) return false;
  std::memcpy(to.data, from.data, static_cast<size_t>(from.size));
  return true;
}

void FrameRenderer::ShowOverBase() {
  // The base copied byte for byte: what clearing the plane and drawing the base over it gives.
  const bool copied = CopyPlane(*backPlane_, compositePlane_);
  Canvas& canvas = backPlane_->canvas;
  canvas.BeginDraw();
  {
    EndDrawGuard end(canvas);
    if (!copied) {
      canvas.Clear(kTransparent);
      DrawPlaneOnto(*backPlane_, compositePlane_);
    }
    DrawFrameLayers(canvas);
    DrawWebOverlay(canvas, true);
  }
  if (RenderThread::IsInterrupted()) return;
  std::lock_guard<std::mutex> lock(EngineMutex());
  SwapPlanes();
  view_->SetFrameReady();
  NoteShown();
  if (view_->ChangeCount() == frameChangeCount_) view_->SetDirty(false);
}

void FrameRenderer::DrawLowerLayer(Color background) {
  Canvas& canvas = backPlane_->canvas;
  canvas.BeginDraw();
  EndDrawGuard end(canvas);
  const bool web = view_->IsWebMapShown();
  if (web && view_->KeepsWebMapPicture()) {
    canvas.Clear(kTransparent);
    std::lock_guard<std::mutex> lock(EngineMutex());
    DrawPlaneOnto(*backPlane_, *frontPlane_);
  } else {
    canvas.Clear(background);
  }
  const WebMapDrawing& drawing = GetWebMapDrawing();
  if (web && drawing.drawBase) drawing.drawBase(canvas, *view_, renderViewport_, true);
}

void FrameRenderer::DrawOverlayLayer() {
  Canvas& canvas = compositePlane_.canvas;
  canvas.BeginDraw();
  EndDrawGuard end(canvas);
  canvas.Clear(kTransparent);
  view_->RenderFrameOverlay(renderViewport_, canvas);
}

RectI FrameRenderer::TileRect(const TilePlan& plan, uint64_t key, int32_t ts) const {
  return plan.TileScreenRect(key, ts);
}

void FrameRenderer::ComposeTile(const RectI& tileRect, RenderPlane* tile) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Canvas& canvas = frontPlane_->canvas;
  canvas.BeginDraw();
  EndDrawGuard end(canvas);
  canvas.Save();
  canvas.PushClipRect(RectF::FromRectI(tileRect), Canvas::ClipEdges::kAliased);
  DrawPlaneOnto(*frontPlane_, *backPlane_);
  if (tile) DrawImageAt(canvas, tile->image, static_cast<float>(tileRect.left), static_cast<float>(tileRect.top));
  DrawPlaneOnto(*frontPlane_, compositePlane_);
  canvas.Restore();
}

void FrameRenderer::DrawCachedTiles(std::vector<uint64_t>& missing, RenderPlane& tilePlane, const TilePlan& plan,
                                    int32_t ts) {
  if (plan.keys.empty()) return;
  TileCache& cache = TileCache::Instance();
  TileStore* store = cache.GetStore(plan.LevelKey(), false);
  if (!store) {
    missing = plan.keys;
    return;
  }
  bool drew = false;
  for (uint64_t key : plan.keys) {
    if (RenderThread::IsInterrupted()) break;
    TileCache::DecodeResult result;
    {
      ImageLock pixels;
      if (!pixels.Lock(&tilePlane.image)) return;
      result = cache.DecodeTile(store, key, pixels.data);
    }
    if (result == TileCache::kNotCached) {
      missing.push_back(key);
      continue;
    }
    ComposeTile(TileRect(plan, key, ts), result == TileCache::kBackground ? nullptr : &tilePlane);
    drew = true;
  }
  if (drew) view_->SetFrameReady();
}

void FrameRenderer::DrawMissingTiles(const std::vector<uint64_t>& missing, RenderPlane& tilePlane,
                                     const TilePlan& plan, int32_t ts) {
  TileCache& cache = TileCache::Instance();
  for (uint64_t key : missing) {
    if (RenderThread::IsInterrupted()) return;
    bool drawn;
    {
      tilePlane.canvas.BeginDraw();
      EndDrawGuard end(tilePlane.canvas);
      drawn = view_->RenderTile(renderViewport_, tilePlane.canvas, TileKeyColumn(key), TileKeyRow(key), &kTransparent,
                                ts);
    }
    if (RenderThread::IsInterrupted()) return;
    ComposeTile(TileRect(plan, key, ts), drawn ? &tilePlane : nullptr);
    ++parts_.tilesDrawn;
    view_->SetFrameReady();
    if (TileStore* store = cache.GetStore(plan.LevelKey(), true)) {
      if (drawn) {
        ImageLock pixels;
        if (pixels.Lock(&tilePlane.image)) cache.StoreTile(store, key, pixels.data);
      } else {
        cache.MarkBackground(store, key);
      }
    }
    ++GetFrameRenderState().tilesRendered;
  }
}

bool FrameRenderer::TakeBasePicture(WebMapNeed webMap, Color background, BaseUnder* under) {
  const WebMapDrawing& web = GetWebMapDrawing();
  if (!web.basePicture) return true;
  bool whole = true;
  WrappedPicture* picture = web.basePicture(*view_, renderViewport_, webMap == kWholeWebMap, &whole);
  if (RenderThread::IsInterrupted()) return false;
  if (!picture) return true;
  if (webMap == kWholeWebMap && !whole) return false;
  if (picture->Width() != compositePlane_.Width() || picture->Height() != compositePlane_.Height()) return true;
  // The background's pixel as the canvas clears to it: a transparent colour laid over it.
  uint32_t pixel = 0;
  if (!tileColours_.Map(&pixel, 1, background)) return true;
  under->picture = picture;
  under->background = pixel;
  return true;
}

RectI FrameRenderer::TilesCover(const TilePlan& plan, int32_t ts) const {
  if (plan.keys.empty()) return RectI{};
  RectI box = TileRect(plan, plan.keys[0], ts);
  for (uint64_t key : plan.keys) {
    const RectI r = TileRect(plan, key, ts);
    box = RectI{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                std::max(box.bottom, r.bottom)};
  }
  // Tiles of one size side by side: as many as the box holds, or there are holes.
  if ((box.Width() / ts) * (box.Height() / ts) != int64_t(plan.keys.size())) return RectI{};
  return box;
}

bool FrameRenderer::LayPictureOutsideTiles(const TilePlan& plan, int32_t ts, BaseUnder* under) {
  Canvas::PixelWrites pixels;
  if (!compositePlane_.canvas.BeginPixelWrites(&pixels)) return false;
  const RectI plane{0, 0, pixels.width, pixels.height};
  const RectI cover = TilesCover(plan, ts);
  const RectI tiles{std::max(cover.left, 0), std::max(cover.top, 0), std::min(cover.right, plane.right),
                    std::min(cover.bottom, plane.bottom)};
  bool copied = true;
  under->underEachTile = tiles.HasArea();
  if (!under->underEachTile) {
    copied = CopyPictureOverBackground(*under->picture, under->background, plane, pixels);
  } else {
    const RectI outside[4] = {RectI{0, 0, plane.right, tiles.top}, RectI{0, tiles.bottom, plane.right, plane.bottom},
                              RectI{0, tiles.top, tiles.left, tiles.bottom},
                              RectI{tiles.right, tiles.top, plane.right, tiles.bottom}};
    for (const RectI& part : outside)
      if (part.HasArea()) copied = CopyPictureOverBackground(*under->picture, under->background, part, pixels) && copied;
  }
  compositePlane_.canvas.EndPixelWrites();
  return copied;
}

bool FrameRenderer::RebuildBase(const TilePlan& plan, RenderPlane& tilePlane, int32_t ts, Color background,
                                WebMapNeed webMap) {
  Canvas& canvas = compositePlane_.canvas;
  canvas.BeginDraw();
  EndDrawGuard end(canvas);
  const WebMapDrawing& web = GetWebMapDrawing();
  const bool webBase = view_->IsWebMapShown() && web.drawBase;
  // A base map kept as one picture is laid over the background where no chart tile lies, and
  // under each tile just before the tile is written: no pixel is cleared or copied twice.
  BaseUnder under;
  if (webBase && !TakeBasePicture(webMap, background, &under)) return false;
  if (under.picture && !LayPictureOutsideTiles(plan, ts, &under)) under.picture = nullptr;
  if (!under.picture) {
    canvas.Clear(background);
    if (webBase) {
      // Asked for whole, the web map asks for what it misses and stale tiles too (no other step of
      // this frame will).
      const bool whole = web.drawBase(canvas, *view_, renderViewport_, webMap == kWholeWebMap);
      if (webMap == kWholeWebMap && !whole) return false;
    }
  }
  if (!plan.keys.empty()) {
    TileStore* store = TileCache::Instance().GetStore(plan.LevelKey(), false);
    if (!store) return false;
    // The tiles' runs go straight into the pixels: over the plain background in their colours laid
    // over it, over a web map laid over its pixels. A tile kept as pixels is decoded and drawn over.
    const TileLay lay = webBase ? kOverWebMap : kOverBackground;
    for (size_t next = 0; next < plan.keys.size();) {
      if (!WriteBaseTiles(plan, store, ts, background, lay, under, &next)) return false;
      if (next == plan.keys.size()) break;
      if (RenderThread::IsInterrupted()) return false;
      const uint64_t key = plan.keys[next++];
      const RectI r = TileRect(plan, key, ts);
      TileCache::DecodeResult result;
      {
        ImageLock pixels;
        if (!pixels.Lock(&tilePlane.image)) return false;
        // Rows below the picture's bottom are never drawn.
        const int64_t rows = std::clamp<int64_t>(int64_t{compositePlane_.Height()} - r.top, 0, ts);
        result = TileCache::Instance().DecodeTile(store, key, pixels.data, int32_t(rows));
      }
      if (result == TileCache::kNotCached) return false;
      if (result == TileCache::kBackground) continue;
      DrawImageAt(canvas, tilePlane.image, static_cast<float>(r.left), static_cast<float>(r.top));
    }
  }
  view_->RenderFrameOverlay(renderViewport_, canvas);
  return !RenderThread::IsInterrupted();
}

bool FrameRenderer::WriteBaseTiles(const TilePlan& plan, TileStore* store, int32_t ts, Color background, TileLay lay,
                                   const BaseUnder& under, size_t* next) {
  Canvas& canvas = compositePlane_.canvas;
  Canvas::PixelWrites pixels;
  // Each is drawn over instead; but the base picture under a tile is written with the tile.
  if (!canvas.BeginPixelWrites(&pixels)) return !(under.picture && under.underEachTile);
  TileCache& cache = TileCache::Instance();
  // The base picture under the tile being written: laid once, and only when the tile lets some of
  // it through (a tile of opaque colours hides it whole, so it is not read at all).
  const bool layUnder = under.picture && under.underEachTile;
  RectI shown;
  bool laid = false, layFailed = false;
  const auto layUnderTile = [&] {
    if (!layUnder || laid) return;
    laid = true;
    layFailed = !CopyPictureOverBackground(*under.picture, under.background, shown, pixels);
  };
  const TileCache::ColourMap over =
      lay == kOverWebMap ? TileCache::ColourMap([&](uint32_t* colours, int n) {
        for (int i = 0; i < n; ++i) {
          if ((colours[i] >> 24) != 0xFF) {
            layUnderTile();
            break;
          }
        }
        return true;
      })
                         : TileCache::ColourMap([&](uint32_t* colours, int n) {
                             return tileColours_.Map(colours, n, background);
                           });
  const PaletteLay paletteLay = lay == kOverWebMap ? PaletteLay::kOver : PaletteLay::kReplace;
  bool whole = true;
  for (; *next < plan.keys.size(); ++*next) {
    if (RenderThread::IsInterrupted()) {
      whole = false;
      break;
    }
    const uint64_t key = plan.keys[*next];
    const RectI r = TileRect(plan, key, ts);
    shown = RectI{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, pixels.width),
                  std::min(r.bottom, pixels.height)};
    if (!shown.HasArea()) continue;
    laid = layFailed = false;
    const RectI window = shown.Moved(PointI{-r.left, -r.top});
    uint8_t* out = pixels.data + int64_t{shown.top} * pixels.stride + int64_t{shown.left} * 4;
    const TileCache::DecodeResult result =
        cache.DecodeTileWindow(store, key, window, over, out, pixels.stride, paletteLay);
    // A tile left to the background, or drawn over by the caller, lies over the picture too.
    if (result == TileCache::kBackground || result == TileCache::kPixelsOnly) layUnderTile();
    if (layFailed) {
      whole = false;
      break;
    }
    if (result == TileCache::kPixelsOnly) break;  // drawn over by the caller
    if (result == TileCache::kNotCached) {
      whole = false;
      break;
    }
  }
  canvas.EndPixelWrites();
  return whole;
}

void FrameRenderer::TrimCache(const TilePlan& plan) {
  TileCache& cache = TileCache::Instance();
  const double bytesPerTile = double(cache.Format().stride) * cache.Format().height;
  if (bytesPerTile <= 0) return;
  const int32_t q = static_cast<int32_t>(std::lround(kTrimBudgetBytes / (bytesPerTile * 0.75)));
  const int32_t limit = std::max(8, q / 8);
  FrameRenderState& state = GetFrameRenderState();
  if (state.tilesRendered > limit) {
    cache.Evict(plan.LevelKey(), plan.keys);
    state.tilesRendered = 0;
  }
}

bool FrameRenderer::AllTilesCached(const TilePlan& plan) const {
  if (plan.keys.empty()) return true;
  const TileStore* store = TileCache::Instance().GetStore(plan.LevelKey(), false);
  if (!store) return false;
  for (uint64_t key : plan.keys) {
    if (store->Find(key).kind == TileStore::kNone) return false;
  }
  return true;
}

bool FrameRenderer::FullRender(std::vector<uint64_t>& missing, RenderPlane& tilePlane, TilePlan& plan,
                               Color background) {
  // The frame layers may start their work while the layers below them are drawn.
  const bool layers = HasFrameOverlays();
  if (!RenderThread::IsInterrupted() && layers) BeginFrameLayers();
  // Every tile cached (a pan back and forth, a redraw of the same view): the base picture is built
  // once, each tile decoded once, and the frame drawn over it as a refresh and shown in one swap.
  // Under a web map only when its tiles in view are all at hand too: while some are on their way,
  // the progressive way's base shows the previous picture where they will be.
  if (!RenderThread::IsInterrupted() && AllTilesCached(plan)) {
    if (RebuildBase(plan, tilePlane, GetFrameRenderState().tileSize, background, kWholeWebMap)) {
      baseValid_.store(true);
      ShowOverBase();
      TrimCache(plan);
      return !view_->IsDirty();
    }
    // A wake (the steps below stop too), or a tile found damaged and dropped while the base was
    // built: the progressive way draws that tile anew.
  }
  if (!RenderThread::IsInterrupted()) DrawLowerLayer(background);
  if (!RenderThread::IsInterrupted()) DrawOverlayLayer();
  if (!RenderThread::IsInterrupted() && layers) {
    Canvas& canvas = compositePlane_.canvas;
    canvas.BeginDraw();
    EndDrawGuard end(canvas);
    DrawFrameLayers(canvas);
    DrawWebOverlay(canvas, true);
  }
  if (!RenderThread::IsInterrupted()) DrawCachedTiles(missing, tilePlane, plan, GetFrameRenderState().tileSize);
  if (!RenderThread::IsInterrupted()) DrawMissingTiles(missing, tilePlane, plan, GetFrameRenderState().tileSize);
  if (!RenderThread::IsInterrupted()) CompleteBase(plan, tilePlane, background);
  TrimCache(plan);
  return !view_->IsDirty();
}

void FrameRenderer::CompleteBase(const TilePlan& plan, RenderPlane& tilePlane, Color background) {
  FinishFrame();
  NoteShown();
  baseValid_.store(true);
  const bool web = view_->IsWebMapShown();
  bool webComplete = false;
  if (web) {
    const WebMapDrawing& drawing = GetWebMapDrawing();
    webComplete = !(drawing.baseDownloadPending && drawing.baseDownloadPending());
    if (webComplete) {
      // Keep the overlay layer on the back plane for the final composition.
      Canvas& canvas = backPlane_->canvas;
      canvas.BeginDraw();
      EndDrawGuard end(canvas);
      canvas.Clear(kTransparent);
      DrawPlaneOnto(*backPlane_, compositePlane_);
    }
  }
  if (!RebuildBase(plan, tilePlane, GetFrameRenderState().tileSize, background, kWebMapAsItIs))
    baseValid_.store(false);
  if (baseValid_.load() && web && webComplete) {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Canvas& canvas = frontPlane_->canvas;
    canvas.BeginDraw();
    EndDrawGuard end(canvas);
    DrawPlaneOnto(*frontPlane_, compositePlane_);
    DrawPlaneOnto(*frontPlane_, *backPlane_);
    view_->SetFrameReady();
  }
}

}  // namespace Vantir
