// The frame renderer of one active chart view: on the render thread it turns the view's viewport
// into a picture from cached and freshly drawn chart tiles, between a lower layer (background colour
// or base web-map tiles) and an overlay (per-frame pass, frame layers, overlay web-map tiles). On
// the user-interface thread its blits show the last picture moved, scaled and rotated to the
// current view.
//
// Three off-screen planes: the front plane is the picture shown; only code holding the engine mutex
// writes it and Paint reads it under the same mutex. The back plane takes the lower layer (during a
// full render that draws tiles onto the shown picture one by one) or the whole next picture (during
// a refresh, and a full render whose tiles are all cached) and is then swapped with the front.
// The composite plane holds the overlay during a tile-by-tile full render and afterwards the
// complete base picture that later refreshes draw the frame layers over; a full render from cached
// tiles builds that base picture first and draws the frame over it as a refresh does.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/frame/frame_log.h"
#include "render/canvas/image.h"
#include "render/frame/tile_colours_over.h"

namespace Vantir {

class Chart;
class TilePlan;
class TileStore;
class WrappedPicture;

// An off-screen drawing surface: an image and a canvas bound to it.
struct RenderPlane {
  bool valid = false;
  Image image;
  Canvas canvas;

  RenderPlane() = default;
  ~RenderPlane() { Release(); }
  RenderPlane(const RenderPlane&) = delete;
  RenderPlane& operator=(const RenderPlane&) = delete;

  // A new transparent picture of width x height (kind 1, the only kind); false on any failure,
  // leaving the plane not valid.
  bool Create(int32_t width, int32_t height, int32_t kind);
  void Release();
  int32_t Width() const { return image.Width(); }
  int32_t Height() const { return image.Height(); }
};

// Process-wide state of frame rendering: touched by the render thread, or while it is paused.
struct FrameRenderState {
  static constexpr int32_t kMaxTileSize = 4096;
  int32_t tileSize = 256;      // edge of a raster tile in pixels
  int32_t tilesRendered = 0;   // tiles drawn since the cache was last trimmed
};
FrameRenderState& GetFrameRenderState();

// Sets the tile size through the render hand-off (the render thread is paused for the change);
// nothing when it is the current size or outside 1 .. 4096.
void SetTileSize(int32_t size);

// The chart background: the colour token "NODTA" in the render thread painter's palette.
Color ChartBackgroundColour();

class FrameRenderer {
 public:
  explicit FrameRenderer(Chart* view);
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Render thread: draws one frame of the view. True when the render thread may move on (frame
  // complete, view of zero size, or a plane of the view's size could not be made); false when the
  // frame was abandoned on a wake while the view is still dirty, or its tile plane or the tile
  // cache's buffer could not be made. `missing`, `tilePlane` and `plan` are the render thread's
  // reusable work objects.
  bool RenderFrame(std::vector<uint64_t>& missing, RenderPlane& tilePlane, TilePlan& plan);
  // True when the last RenderFrame could not allocate what it needed (a plane, the tile plane or
  // the cache's buffer): the render thread backs off before it tries this view again.
  bool LastFrameLackedMemory() const { return lackedMemory_; }
  // Frames finished and shown so far (any thread).
  uint64_t FramesShown() const { return framesShown_.load(); }

  // Forgets the base picture, clears the shown picture to the background colour and asks for a
  // repaint. Holder of the engine mutex (the user-interface thread blits the shown picture under
  // it, whether or not the render thread is paused).
  void ResetFrontPlane();
  // Marks the base picture out of date (the next frame is a full render).
  void InvalidateBase() { baseValid_.store(false); }
  bool IsBaseValid() const { return baseValid_.load(); }

  // Render thread, under the engine mutex: the previous picture shifted (same scale and rotation)
  // or scaled and rotated into the new viewport.
  void ReusePanned(const Viewport& previous, const Viewport& now);
  void ReuseScaled(const Viewport& previous, const Viewport& now);
  // User-interface thread, under the engine mutex: draws the front plane into `canvas` corrected
  // from the render viewport to the current one.
  void BlitPanned(const Viewport& render, const Viewport& current, Canvas* canvas);
  void BlitScaled(const Viewport& render, const Viewport& current, Canvas* canvas);

  // The viewport of the last render; read under the engine mutex.
  const Viewport& RenderViewport() const { return renderViewport_; }
  // The shown picture (read under the engine mutex); null before the first frame.
  const RenderPlane* FrontPlane() const { return frontPlane_->valid ? frontPlane_ : nullptr; }

  // Steady-clock nanoseconds when the render thread last chose this view, or last found at a
  // refresh time that none of its frame layers had changed.
  int64_t lastSelectTime = 0;

  // User-interface thread: the view joins or leaves the render list while the render thread is
  // paused.
  static void PauseAndAddView(Chart* view);
  static void PauseAndRemoveView(Chart* view);

 private:
  struct Shift {
    PointI c;  // centre of the previous visible world rectangle
    PointI p;  // where the map point under c lands in the new viewport
  };
  static Shift VisibleCentreShift(const Viewport& previous, const Viewport& now);
  // k = new scale / previous scale (1 when equal); a picture is reused only for k in 1/16 .. 16.
  static double ScaleFactor(const Viewport& previous, const Viewport& now);
  static bool ReusableScale(const Viewport& previous, const Viewport& now);
  // Sets the transform that carries a point q of the old picture to p + k R (q - c).
  static void ScaledTransform(const Viewport& previous, const Viewport& now, Canvas& canvas);
  void SwapPlanes() { std::swap(frontPlane_, backPlane_); }
  // Draws the whole image with its top-left corner at (x, y).
  static void DrawImageAt(Canvas& canvas, Image& image, float x, float y);
  void ClearPlane(RenderPlane& plane, Color colour);
  void DrawPlaneOnto(RenderPlane& target, RenderPlane& source);
  // Copies the source's pixels over the target's; false (nothing copied) unless both are valid
  // and of one size.
  static bool CopyPlane(RenderPlane& target, RenderPlane& source);

  bool PrepareTileResources(RenderPlane& tilePlane, int32_t ts, Color background);
  // Steps under the engine mutex: planes of the view's size and the viewport copy. Returns 0 to go
  // on, 1 to end the frame reporting complete, 2 to end it reporting "still dirty".
  int PreparePlanesAndViewport(Color background);
  bool RefreshOverlays(Color background);
  // The frame layers and the web overlay drawn on the back plane over a copy of the base picture
  // (the composite plane), then shown by the swap under the engine mutex; the view stays dirty when
  // it changed during the frame. A wake leaves the shown picture as it was and the view dirty.
  void ShowOverBase();
  // Clears the view's dirty flag, under the engine mutex, unless the view changed since this frame
  // copied its viewport.
  void FinishFrame();
  void DrawWebOverlay(Canvas& canvas, bool allowRequests);
  // The end of a full render: the base picture rebuilt for later refreshes.
  void CompleteBase(const TilePlan& plan, RenderPlane& tilePlane, Color background);
  // True when the tile cache holds every tile of the plan (without decoding any).
  bool AllTilesCached(const TilePlan& plan) const;
  bool FullRender(std::vector<uint64_t>& missing, RenderPlane& tilePlane, TilePlan& plan, Color background);
  void DrawLowerLayer(Color background);
  void DrawOverlayLayer();
  // Tells the frame layers that a frame of renderViewport_ begins.
  void BeginFrameLayers();
  void DrawFrameLayers(Canvas& canvas);
  bool HasFrameOverlays() const;
  void DrawCachedTiles(std::vector<uint64_t>& missing, RenderPlane& tilePlane, const TilePlan& plan, int32_t ts);
  void DrawMissingTiles(const std::vector<uint64_t>& missing, RenderPlane& tilePlane, const TilePlan& plan, int32_t ts);
  // Composes one tile onto the front plane: back plane, the tile (when given), composite plane.
  void ComposeTile(const RectI& tileRect, RenderPlane* tile);
  // Whether a base picture under a web map must have every web tile in view: a frame built from
  // cached tiles alone needs them (else it goes the progressive way); the end of a progressive
  // frame takes the web map as it is.
  enum WebMapNeed { kWholeWebMap, kWebMapAsItIs };
  bool RebuildBase(const TilePlan& plan, RenderPlane& tilePlane, int32_t ts, Color background, WebMapNeed webMap);
  // The web map's base kept as one picture, laid over the background into the base picture's
  // pixels by the steps that write the chart tiles (none: the base was drawn through the canvas).
  struct BaseUnder {
    WrappedPicture* picture = nullptr;
    uint32_t background = 0;    // the background's pixel value
    bool underEachTile = false;  // laid under each tile as it is written (else laid whole first)
  };
  // Takes the web map's base picture when it gives one of the base picture's size; false when the
  // frame was interrupted or, with kWholeWebMap, a tile of it was not at hand.
  bool TakeBasePicture(WebMapNeed webMap, Color background, BaseUnder* under);
  // The screen rectangle the plan's tiles cover, when they leave no hole in it; empty otherwise.
  RectI TilesCover(const TilePlan& plan, int32_t ts) const;
  // Lays the picture where no tile will be written: outside the tiles' rectangle, or everywhere
  // when they leave holes. False when the pixels cannot be written directly.
  bool LayPictureOutsideTiles(const TilePlan& plan, int32_t ts, BaseUnder* under);
  // How chart tiles are written into the base picture: in their colours laid over the background
  // it was cleared to (mapped once per tile), or laid pixel by pixel over a web map under them.
  enum TileLay { kOverBackground, kOverWebMap };
  // Writes the plan's tiles from number *next on straight into the base picture's pixels, as
  // `lay` says, as far as it can: up to a tile kept as pixels, which it leaves at *next for
  // drawing over, or to the end; with a base picture laid under each tile, each tile's rectangle
  // takes it first unless the tile's colours are all opaque. False when a tile was not cached (or
  // was damaged) or the render thread was interrupted.
  bool WriteBaseTiles(const TilePlan& plan, TileStore* store, int32_t ts, Color background, TileLay lay,
                      const BaseUnder& under, size_t* next);
  void TrimCache(const TilePlan& plan);
  RectI TileRect(const TilePlan& plan, uint64_t key, int32_t ts) const;

  Chart* view_;
  Viewport renderViewport_;
  RenderPlane planeA_, planeB_, compositePlane_;
  TileColoursOver tileColours_;  // the base picture's tile colours over its background
  RenderPlane* frontPlane_ = &planeA_;
  RenderPlane* backPlane_ = &planeB_;
  std::atomic<bool> baseValid_{false};
  bool lackedMemory_ = false;
  uint64_t frameChangeCount_ = 0;  // the view's change count when this frame took its viewport
  // What the frame under way is, for the frame log: raised by each attempt (refresh, then pan,
  // then full), so that a pan whose first attempt was abandoned is still logged as a pan; back to
  // refresh once a frame is shown.
  FrameKind kind_ = FrameKind::kFull;
  // The same frame's parts, for the log: begun with its first attempt, and emptied once it is shown.
  FrameParts parts_;
  std::string drawnWords_;  // parts_.drawn's text
  int64_t webDecodesAtStart_ = 0;  // web tiles decoded before the attempt under way
  bool shown_ = false;  // the attempt under way has shown its frame
  std::atomic<uint64_t> framesShown_{0};
  void RaiseKind(FrameKind kind) { kind_ = std::max(kind_, kind); }
  // Counts a frame shown by this attempt.
  void NoteShown();
  // The line of a frame shown by the attempt begun at `startNs` and `startCpuNs`.
  void LogShownFrame(int64_t startNs, int64_t startCpuNs);
};

}  // namespace Vantir
