// The frame renderer's planes and the reuse of the last picture: moved, scaled and rotated into a
// new view at the start of a render (render thread) and at every paint (user-interface thread).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/render_handoff.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/s52/s57_draw.h"
#include "render/stamps/pixel_blend.h"

namespace Vantir {
namespace {

// Carries the last picture into a changed view by shifting it, or by scaling and rotating it, with
// the background where it does not reach. The Reuse methods draw the front plane into the back
// plane and swap the two, so the picture is not drawn onto itself; the Blit methods draw the front
// plane onto a caller's canvas and change neither plane. Both pairs are placed by
// VisibleCentreShift. This limit bounds the scale ratio both ways, from 1/16 to 16.
constexpr double kMaxReuseFactor = 16.0;

bool IsEmpty(const RectI& r) { return r.left >= r.right || r.top >= r.bottom; }

// Copies the pixels of `from` moved by (dx, dy) into the canvas's, within `clip`, as drawing them
// over would give them: row by row while every pixel of a row is opaque. False at the first row
// that is not (the rows before it copied, as drawing over would have left them): the caller
// draws the picture over instead.
bool CopyOpaqueShifted(Canvas& canvas, Image& from, int64_t dx, int64_t dy, const RectI& clip) {
  Canvas::PixelWrites to;
  if (!canvas.BeginPixelWrites(&to)) return false;
  ImageLock source;
  bool whole = source.Lock(&from);
  // The overlap of the clip, the moved source and the canvas, in canvas coordinates. With dx = 30
  // and source, canvas and clip all 100 wide, columns 30 to 99 are written from source columns 0
  // to 69.
  const int64_t left = std::max<int64_t>({clip.left, dx, 0});
  const int64_t right = std::min<int64_t>({clip.right, dx + from.Width(), to.width});
  const int64_t top = std::max<int64_t>({clip.top, dy, 0});
  const int64_t bottom = std::min<int64_t>({clip.bottom, dy + from.Height(), to.height});
  for (int64_t y = top; whole && y < bottom && left < right; ++y) {
    const uint8_t* row = source.data + (y - dy) * source.stride + (left - dx) * 4;
    // The top byte stays 0xFF only while each pixel's alpha is 0xFF; one pixel at 0xFE clears a
    // bit, and the row is left uncopied.
    uint32_t alphas = 0xFF000000u;
    for (int64_t x = 0; x < right - left; ++x) alphas &= LoadPixel(row + x * 4);
    whole = alphas == 0xFF000000u;
    if (whole) std::memcpy(to.data + y * to.stride + left * 4, row, size_t(right - left) * 4);
  }
  // Reached after a failed lock or a translucent row too, so writes once begun are ended.
  canvas.EndPixelWrites();
  return whole;
}

}  // namespace

bool RenderPlane::Create(int32_t width, int32_t height, int32_t kind) {
  // The old picture goes first, so a failed Create leaves the plane invalid rather than at its
  // former size.
  Release();
  if (kind != ImageBase::kBgraPremultiplied) return false;
  if (!image.Create(width, height, kind)) return false;
  if (!canvas.BindImage(&image)) {
    image.Release();
    return false;
  }
  valid = true;
  return true;
}

void RenderPlane::Release() {
  // The canvas is bound to the image, so it lets go before the image is released.
  canvas.Reset();
  image.Release();
  valid = false;
}

FrameRenderState& GetFrameRenderState() {
  static FrameRenderState state;
  return state;
}

void SetTileSize(int32_t size) {
  if (size < 1 || size > FrameRenderState::kMaxTileSize || size == GetFrameRenderState().tileSize) return;
  PostToRenderThread([size] { GetFrameRenderState().tileSize = size; }, nullptr);
}

Color ChartBackgroundColour() { return ResolvePaletteColor(DisplaySettings::Instance().background); }

void FrameRenderer::ClearPlane(RenderPlane& plane, Color colour) {
  if (!plane.valid) return;
  plane.canvas.BeginDraw();
  EndDrawGuard end(plane.canvas);
  plane.canvas.Clear(colour);
}

void FrameRenderer::DrawImageAt(Canvas& canvas, Image& image, float x, float y) {
  canvas.DrawImage(&image, RectF{x, y, x, y}, RectI{}, 1.0f);
}

void FrameRenderer::DrawPlaneOnto(RenderPlane& target, RenderPlane& source) {
  DrawImageAt(target.canvas, source.image, 0, 0);
}

void FrameRenderer::ResetFrontPlane() {
  // With the base marked invalid, the next frame drawn goes through FullRender instead of
  // refreshing layers over the old picture.
  baseValid_.store(false);
  ClearPlane(*frontPlane_, ChartBackgroundColour());
  view_->SetFrameReady();
}

// Follows the map point under the previous view's visible centre: c is its old screen position, p
// its new one in whole pixels. If c is (400, 300) and the point now falls at (430.4, 300), p is
// (430, 300) and the shift is (30, 0).
FrameRenderer::Shift FrameRenderer::VisibleCentreShift(const Viewport& previous, const Viewport& now) {
  Shift s;
  s.c = previous.VisibleScreenRect().Center();
  double mx, my, sx, sy;
  previous.ScreenToMap(s.c.x, s.c.y, &mx, &my);
  now.MapToScreenD(mx, my, &sx, &sy);
  s.p = PointI{RoundToInt32(sx), RoundToInt32(sy)};
  return s;
}

double FrameRenderer::ScaleFactor(const Viewport& previous, const Viewport& now) {
  return now.scale == previous.scale ? 1.0 : now.scale / previous.scale;
}

bool FrameRenderer::ReusableScale(const Viewport& previous, const Viewport& now) {
  const double k = ScaleFactor(previous, now);
  return k >= 1.0 / kMaxReuseFactor && k <= kMaxReuseFactor;
}

void FrameRenderer::ScaledTransform(const Viewport& previous, const Viewport& now, Canvas& canvas) {
  const double k = ScaleFactor(previous, now);
  const Shift s = VisibleCentreShift(previous, now);
  // Read from the last call to the first: c moves to the origin, the picture is scaled and turned
  // there, then set down at p. With c = (400, 300), p = (420, 310), k = 2 and no turn, picture
  // point (410, 300) lands at (440, 310).
  canvas.Translate(static_cast<float>(s.p.x), static_cast<float>(s.p.y));
  if (previous.rotation != now.rotation) {
    canvas.Rotate(static_cast<float>((previous.rotation - now.rotation) / 100.0));
  }
  if (k != 1.0) canvas.Scale(static_cast<float>(k), static_cast<float>(k));
  canvas.Translate(static_cast<float>(-s.c.x), static_cast<float>(-s.c.y));
}

void FrameRenderer::ReusePanned(const Viewport& previous, const Viewport& now) {
  if (!frontPlane_->valid || !backPlane_->valid) return;
  const Color background = ChartBackgroundColour();
  const RectI visible = now.VisibleScreenRect();
  if (IsEmpty(visible)) {
    ClearPlane(*frontPlane_, background);
    return;
  }
  const Shift s = VisibleCentreShift(previous, now);
  // Widened before subtracting, as the difference of two far-apart 32-bit positions could
  // overflow.
  const int64_t dx = int64_t{s.p.x} - s.c.x, dy = int64_t{s.p.y} - s.c.y;
  // Moved by a full width or height, nothing of the old picture is left on the plane.
  if (std::llabs(dx) >= frontPlane_->Width() || std::llabs(dy) >= frontPlane_->Height()) {
    ClearPlane(*frontPlane_, background);
    return;
  }
  if (dx == 0 && dy == 0) return;
  Canvas& canvas = backPlane_->canvas;
  canvas.BeginDraw();
  {
    EndDrawGuard end(canvas);
    canvas.Clear(background);
    // An opaque picture (one over the chart's background, as a frame is) moves as a copy.
    if (!CopyOpaqueShifted(canvas, frontPlane_->image, dx, dy, visible)) {
      canvas.Save();
      canvas.PushClipRect(RectF::FromRectI(visible), Canvas::ClipEdges::kAliased);
      DrawImageAt(canvas, frontPlane_->image, static_cast<float>(dx), static_cast<float>(dy));
      canvas.Restore();
    }
  }
  // Swapped after the inner scope has closed, so the guard has ended drawing on the back plane
  // before it becomes the front.
  SwapPlanes();
}

void FrameRenderer::ReuseScaled(const Viewport& previous, const Viewport& now) {
  if (!frontPlane_->valid || !backPlane_->valid) return;
  const Color background = ChartBackgroundColour();
  const RectI visible = now.VisibleScreenRect();
  if (IsEmpty(visible) || !ReusableScale(previous, now)) {
    // Nothing visible, or too far apart in scale to be worth showing: the background until tiles
    // arrive.
    ClearPlane(*frontPlane_, background);
    return;
  }
  Canvas& canvas = backPlane_->canvas;
  canvas.BeginDraw();
  {
    EndDrawGuard end(canvas);
    canvas.Clear(background);
    canvas.Save();
    canvas.PushClipRect(RectF::FromRectI(visible), Canvas::ClipEdges::kAliased);
    ScaledTransform(previous, now, canvas);
    DrawImageAt(canvas, frontPlane_->image, 0, 0);
    canvas.Restore();
  }
  SwapPlanes();
}

void FrameRenderer::BlitPanned(const Viewport& render, const Viewport& current, Canvas* canvas) {
  if (!canvas || !frontPlane_->valid || IsEmpty(current.VisibleScreenRect())) return;
  const Shift s = VisibleCentreShift(render, current);
  const int64_t dx = int64_t{s.p.x} - s.c.x, dy = int64_t{s.p.y} - s.c.y;
  // A plane 800 wide on a screen 1000 wide is drawn for dx from -799 to 999; beyond that it lies
  // wholly off the screen.
  if (dx <= -frontPlane_->Width() || dx >= current.screenWidth) return;
  if (dy <= -frontPlane_->Height() || dy >= current.screenHeight) return;
  DrawImageAt(*canvas, frontPlane_->image, static_cast<float>(dx), static_cast<float>(dy));
}

void FrameRenderer::BlitScaled(const Viewport& render, const Viewport& current, Canvas* canvas) {
  if (!canvas || !frontPlane_->valid || IsEmpty(current.VisibleScreenRect())) return;
  // Unlike ReuseScaled, this paints no background when the scales are too far apart: the caller's
  // canvas keeps what it holds.
  if (!ReusableScale(render, current)) return;
  canvas->Save();
  ScaledTransform(render, current, *canvas);
  DrawImageAt(*canvas, frontPlane_->image, 0, 0);
  canvas->Restore();
}

}  // namespace Vantir
