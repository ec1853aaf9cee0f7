// Canvas drawing checked by pixel probes on image targets: even-odd fills, caps and joins, SVG
// arcs, clips, the transform and state stack, images with source rectangles and opacity,
// pattern fills, and the binding life cycle.
#include "render/canvas/canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "render/canvas/image.h"
#include "tests/support/colours.h"

namespace Vantir {
namespace {

using TestSupport::kWhite;
using TestSupport::kRed;
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(target.Create(100, 100, 1));
    ASSERT_TRUE(canvas.BindImage(&target));
    canvas.BeginDraw();
    canvas.Clear(kWhite);
  }
  Color At(int x, int y) {
    canvas.EndDraw();
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&target));
    const Color c = lock.PixelAt(x, y);
    canvas.BeginDraw();
    return c;
  }
  bool IsWhite(int x, int y) { return At(x, y) == kWhite; }
  Image target;
  Canvas canvas;
};

TEST_F(CanvasTest, EvenOddFillLeavesTheHoleOpen) {
  canvas.SetFillColor(kRed);
  canvas.MoveTo(10, 10);
  canvas.LineTo(90, 10);
  canvas.LineTo(90, 90);
  canvas.LineTo(10, 90);
  canvas.ClosePath();
  canvas.MoveTo(30, 30);  // same winding as the outer ring: only even-odd makes it a hole
  canvas.LineTo(70, 30);
  canvas.LineTo(70, 70);
  canvas.LineTo(30, 70);
  canvas.ClosePath();
  canvas.EndPath(Canvas::DrawMode::kFill);
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(50, 50), kWhite);
  EXPECT_EQ(At(5, 5), kWhite);
}

TEST_F(CanvasTest, ModesOfShapes) {
  canvas.SetFillColor(kRed);
  canvas.SetStrokeColor(kBlue);
  canvas.SetStrokeWidth(4);
  canvas.DrawRect(RectF{10, 10, 40, 40}, Canvas::DrawMode::kNone);
  EXPECT_TRUE(IsWhite(25, 25)) << "mode 3 draws nothing";
  EXPECT_TRUE(IsWhite(10, 25));
  canvas.DrawRect(RectF{10, 10, 40, 40}, Canvas::DrawMode::kStroke);
  EXPECT_TRUE(IsWhite(25, 25));
  EXPECT_EQ(At(10, 25), kBlue);
  canvas.DrawRect(RectF{50, 10, 80, 40}, Canvas::DrawMode::kFillAndStroke);
  EXPECT_EQ(At(65, 25), kRed);
  EXPECT_EQ(At(50, 25), kBlue);
  canvas.DrawEllipse(RectF{10, 50, 50, 70}, Canvas::DrawMode::kFill);
  EXPECT_EQ(At(30, 60), kRed);
  EXPECT_EQ(At(48, 60), kRed) << "radius 20 along x";
  EXPECT_TRUE(IsWhite(30, 72)) << "radius 10 along y";
  EXPECT_TRUE(IsWhite(11, 51)) << "corner outside the ellipse";
  canvas.DrawRoundRect(RectF{60, 50, 90, 90}, 8, 8, Canvas::DrawMode::kFill);
  EXPECT_EQ(At(61, 70), kRed);
  EXPECT_TRUE(IsWhite(60, 50)) << "rounded corner";
  EXPECT_EQ(At(61, 51), kWhite);
  EXPECT_EQ(At(67, 57), kRed);
}

TEST_F(CanvasTest, LineCaps) {
  canvas.SetStrokeColor(kBlue);
  canvas.SetStrokeWidth(10);
  struct Case {
    int32_t cap;
    bool beyondEnd;  // pixel (16, 50), 4 px before the start
    bool corner;     // pixel (15, 45): inside the square cap only
  } cases[] = {{Canvas::kCapFlat, false, false}, {Canvas::kCapSquare, true, true}, {Canvas::kCapRound, true, false},
               {7, true, false}};
  for (const auto& c : cases) {
    canvas.Clear(kWhite);
    canvas.SetLineCap(c.cap);
    canvas.DrawLine(20, 50, 80, 50);
    EXPECT_EQ(!IsWhite(16, 50), c.beyondEnd) << "cap " << c.cap;
    EXPECT_EQ(!IsWhite(15, 45), c.corner) << "cap " << c.cap;
    EXPECT_EQ(At(50, 50), kBlue);
  }
}

TEST_F(CanvasTest, LineJoins) {
  canvas.SetStrokeColor(kBlue);
  canvas.SetStrokeWidth(10);
  // Apex at (50, 20): the miter tip reaches y = 8.8, a round join y = 15, a bevel y = 17.8.
  struct Case {
    int32_t join;
    bool at12, at16;
  } cases[] = {{Canvas::kJoinMiter, true, true}, {Canvas::kJoinRound, false, true}, {Canvas::kJoinBevel, false, false}};
  for (const auto& c : cases) {
    canvas.Clear(kWhite);
    canvas.SetLineJoin(c.join);
    canvas.MoveTo(20, 80);
    canvas.LineTo(50, 20);
    canvas.LineTo(80, 80);
    canvas.EndPath(Canvas::DrawMode::kStroke);
    EXPECT_EQ(!IsWhite(50, 12), c.at12) << "join " << c.join;
    EXPECT_EQ(!IsWhite(50, 16), c.at16) << "join " << c.join;
  }
  // A miter limit below the miter ratio (2.24) turns the miter into a bevel.
  canvas.Clear(kWhite);
  canvas.SetLineJoin(Canvas::kJoinMiter);
  canvas.SetMiterLimit(2.0f);
  canvas.MoveTo(20, 80);
  canvas.LineTo(50, 20);
  canvas.LineTo(80, 80);
  canvas.EndPath(Canvas::DrawMode::kStroke);
  EXPECT_TRUE(IsWhite(50, 16));
}

TEST_F(CanvasTest, SvgArcsTakeTheRequestedSide) {
  // Chord (30, 50) -> (70, 50) with radius 25: centres at (50, 35) and (50, 65).
  struct Case {
    bool large, ccw;
    int onX, onY;    // a pixel on the arc
    int offX, offY;  // a pixel on the other circle only
  } cases[] = {
      {false, false, 50, 40, 50, 60},  // small, clockwise: over the top of the lower circle
      {true, false, 50, 10, 50, 90},   // large, clockwise: round the top of the upper circle
      {false, true, 50, 60, 50, 40},   // small, counter-clockwise: under the bottom
      {true, true, 50, 90, 50, 10},
  };
  using Size = Canvas::ArcSize;
  using Sweep = Canvas::ArcSweep;
  canvas.SetStrokeColor(kBlue);
  canvas.SetStrokeWidth(3);
  for (const auto& c : cases) {
    canvas.Clear(kWhite);
    canvas.MoveTo(30, 50);
    canvas.ArcToCircle(PointF{70, 50}, 25, c.large ? Size::kLarge : Size::kSmall,
                       c.ccw ? Sweep::kCounterClockwise : Sweep::kClockwise);
    canvas.EndPath(Canvas::DrawMode::kStroke);
    EXPECT_FALSE(IsWhite(c.onX, c.onY)) << "large " << c.large << " ccw " << c.ccw;
    EXPECT_TRUE(IsWhite(c.offX, c.offY)) << "large " << c.large << " ccw " << c.ccw;
  }
  // Radii too small to reach the end point grow just enough: a half circle of radius 20.
  canvas.Clear(kWhite);
  canvas.MoveTo(30, 50);
  canvas.ArcTo(PointF{70, 50}, 1, 1, Size::kSmall, Sweep::kClockwise);
  canvas.EndPath(Canvas::DrawMode::kStroke);
  EXPECT_FALSE(IsWhite(50, 30));
  EXPECT_TRUE(IsWhite(50, 70));
  // An elliptical arc: rx 40, ry 10 from (10, 50) to (90, 50) clockwise tops out at y = 40.
  canvas.Clear(kWhite);
  canvas.MoveTo(10, 50);
  canvas.ArcTo(PointF{90, 50}, 40, 10, Size::kSmall, Sweep::kClockwise);
  canvas.EndPath(Canvas::DrawMode::kStroke);
  EXPECT_FALSE(IsWhite(50, 40));
  EXPECT_TRUE(IsWhite(50, 30));
}

TEST_F(CanvasTest, PathEdgeCases) {
  canvas.SetStrokeColor(kBlue);
  canvas.SetStrokeWidth(4);
  canvas.SetFillColor(kRed);
  canvas.LineTo(90, 90);  // no path yet: ignored
  canvas.MoveTo(10, 10);
  canvas.LineTo(50, 10);
  canvas.LineTo(50, 50);
  canvas.MoveTo(80, 80);  // leaves the first figure open: no closing edge back to (10, 10)
  canvas.LineTo(90, 80);
  canvas.EndPath(Canvas::DrawMode::kStroke);
  EXPECT_FALSE(IsWhite(30, 10));
  EXPECT_TRUE(IsWhite(30, 30)) << "the open figure has no closing diagonal";
  EXPECT_FALSE(IsWhite(85, 80));
  EXPECT_TRUE(IsWhite(89, 89)) << "LineTo before MoveTo was ignored";

  canvas.Clear(kWhite);
  canvas.MoveTo(10, 10);
  canvas.LineTo(90, 10);
  canvas.LineTo(90, 90);
  canvas.EndPath(Canvas::DrawMode::kNone);  // discards
  canvas.EndPath(Canvas::DrawMode::kFill);  // nothing left to fill
  EXPECT_TRUE(IsWhite(80, 20));

  // A transform changed while building applies to the whole path at EndPath.
  canvas.Clear(kWhite);
  canvas.Save();
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 0);
  canvas.LineTo(10, 10);
  canvas.LineTo(0, 10);
  canvas.Translate(40, 40);
  canvas.EndPath(Canvas::DrawMode::kFill);
  canvas.Restore();
  EXPECT_EQ(At(45, 45), kRed);
  EXPECT_TRUE(IsWhite(5, 5));
}

TEST_F(CanvasTest, ClipsAntialiasedAndAliasedAndTheirStack) {
  canvas.SetFillColor(kRed);
  for (bool aliased : {false, true}) {
    canvas.Clear(kWhite);
    canvas.Save();
    canvas.PushClipRect(RectF{10.5f, 10.5f, 50.5f, 50.5f},
                        aliased ? Canvas::ClipEdges::kAliased : Canvas::ClipEdges::kAntialiased);
    canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
    canvas.Restore();
    const Color edge = At(10, 30);
    EXPECT_EQ(At(30, 30), kRed);
    EXPECT_TRUE(IsWhite(70, 30));
    if (aliased) {
      EXPECT_TRUE(edge == kRed || edge == kWhite) << "aliased edge pixel is all or nothing";
    } else {
      EXPECT_NEAR(edge.g, 128, 40) << "antialiased edge pixel is half covered";
    }
  }
  // Restore pops exactly the clips pushed since its Save.
  canvas.Clear(kWhite);
  canvas.Save();
  canvas.PushClipRect(RectF{0, 0, 60, 100});
  canvas.Save();
  canvas.PushClipRect(RectF{0, 0, 30, 100});
  canvas.PushClipRect(RectF{0, 0, 100, 20});
  EXPECT_EQ(canvas.ClipDepth(), 3);
  canvas.Restore();
  EXPECT_EQ(canvas.ClipDepth(), 1);
  canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
  EXPECT_EQ(At(45, 50), kRed);
  EXPECT_TRUE(IsWhite(70, 50));
  canvas.Restore();
  EXPECT_EQ(canvas.ClipDepth(), 0);
  canvas.SetFillColor(kBlue);
  canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
  EXPECT_EQ(At(70, 50), kBlue);
}

TEST_F(CanvasTest, TransformsComposeAndRestore) {
  canvas.SetFillColor(kRed);
  canvas.Save();
  canvas.Translate(20, 10);
  canvas.Scale(2, 2);
  canvas.DrawRect(RectF{0, 0, 10, 10}, Canvas::DrawMode::kFill);  // lands on (20, 10) - (40, 30)
  EXPECT_EQ(At(38, 28), kRed);
  EXPECT_TRUE(IsWhite(42, 28));
  EXPECT_TRUE(IsWhite(18, 12));
  canvas.Restore();
  EXPECT_EQ(canvas.GetTransform(), Matrix2D::Identity());

  canvas.Clear(kWhite);
  canvas.Save();
  Matrix2D m;
  MakeRotationAboutPoint(m, 90, 50, 50);
  canvas.Transform(m);  // clockwise: +x turns to +y
  canvas.DrawRect(RectF{50, 45, 90, 55}, Canvas::DrawMode::kFill);
  canvas.Restore();
  EXPECT_EQ(At(50, 80), kRed);
  EXPECT_TRUE(IsWhite(80, 50));

  canvas.Clear(kWhite);
  canvas.Save();
  canvas.Translate(50, 50);
  canvas.Rotate(-90);  // counter-clockwise: +x turns to -y
  canvas.DrawRect(RectF{0, -5, 40, 5}, Canvas::DrawMode::kFill);
  canvas.Restore();
  EXPECT_EQ(At(50, 20), kRed);
  EXPECT_TRUE(IsWhite(80, 50));

  // A singular transform draws nothing and does not break the canvas.
  canvas.Clear(kWhite);
  canvas.Save();
  canvas.Scale(0, 0);
  canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
  canvas.Restore();
  EXPECT_TRUE(IsWhite(50, 50));
  canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
  EXPECT_EQ(At(50, 50), kRed);
  EXPECT_TRUE(canvas.HasTarget());
}

TEST(CanvasState, UnboundCanvasIgnoresStateAndTransformCalls) {
  Canvas canvas;
  canvas.Translate(5, 5);
  canvas.Rotate(30);
  EXPECT_EQ(canvas.GetTransform(), Matrix2D::Identity());
  canvas.Save();
  EXPECT_EQ(canvas.SavedStates(), 0u);
  canvas.Restore();
  EXPECT_FALSE(canvas.HasTarget());
  Image img;
  EXPECT_FALSE(canvas.BindImage(&img)) << "an empty image cannot be a target";
  ASSERT_TRUE(img.Create(10, 10, 1));
  ASSERT_TRUE(canvas.BindImage(&img));
  EXPECT_EQ(canvas.GetTransform(), Matrix2D::Identity());
  canvas.Restore();  // empty stack: nothing
  EXPECT_EQ(canvas.SavedStates(), 0u);
  canvas.Translate(3, 4);
  EXPECT_EQ(canvas.GetTransform(), Matrix2D::Translation(3, 4));
}

TEST_F(CanvasTest, FillBrushCacheRules) {
  canvas.SetFillColor(kRed);
  canvas.DrawRect(RectF{0, 0, 1, 1}, Canvas::DrawMode::kFill);
  EXPECT_TRUE(canvas.HasFillBrush());
  canvas.SetFillColor(kRed);
  EXPECT_TRUE(canvas.HasFillBrush()) << "same colour keeps the brush";

  Image pattern;
  ASSERT_TRUE(pattern.Create(2, 2, 1));
  canvas.SetFillPattern(&pattern, Matrix2D::Identity());
  EXPECT_FALSE(canvas.HasFillBrush());
  canvas.DrawRect(RectF{0, 0, 1, 1}, Canvas::DrawMode::kFill);
  EXPECT_TRUE(canvas.HasPatternBrush());
  canvas.SetFillPattern(&pattern, Matrix2D::Identity());
  EXPECT_TRUE(canvas.HasPatternBrush()) << "same pattern and transform keep the brush";
  canvas.SetFillPattern(&pattern, Matrix2D::Scaling(2, 2));
  EXPECT_FALSE(canvas.HasPatternBrush());
  canvas.DrawRect(RectF{0, 0, 1, 1}, Canvas::DrawMode::kFill);
  canvas.SetFillColor(kRed);  // the colour held: still ends the pattern fill
  EXPECT_FALSE(canvas.HasPatternBrush());
  EXPECT_EQ(canvas.CurrentState().fillPattern, nullptr);
  EXPECT_EQ(canvas.CurrentState().patternTransform, Matrix2D::Identity());

  // Restoring an unchanged state drops nothing.
  canvas.DrawRect(RectF{0, 0, 1, 1}, Canvas::DrawMode::kFill);
  canvas.SetStrokeColor(kBlue);
  canvas.DrawLine(0, 0, 1, 1);
  canvas.Save();
  canvas.Restore();
  EXPECT_TRUE(canvas.HasFillBrush());
  EXPECT_TRUE(canvas.HasStrokeBrush());
}

TEST_F(CanvasTest, PatternFillRepeatsAndOutlivesItsImage) {
  auto pattern = std::make_unique<Image>();
  ASSERT_TRUE(pattern->Create(2, 2, 1));
  {
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(pattern.get()));
    const uint8_t red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) std::memcpy(lock.data + y * lock.stride + x * 4, (x + y) % 2 ? blue : red, 4);
  }
  canvas.Save();
  canvas.SetFillPattern(pattern.get(), Matrix2D::Scaling(10, 10));
  pattern.reset();  // the canvas holds its own reference to the pixels
  canvas.DrawRect(RectF{0, 0, 100, 100}, Canvas::DrawMode::kFill);
  auto near = [](Color a, Color b) { return std::abs(a.r - b.r) < 24 && std::abs(a.b - b.b) < 24; };
  EXPECT_TRUE(near(At(5, 5), kRed));
  EXPECT_TRUE(near(At(15, 5), kBlue));
  EXPECT_TRUE(near(At(25, 5), kRed)) << "repeats";
  EXPECT_TRUE(near(At(15, 15), kRed));
  canvas.Restore();
  EXPECT_EQ(canvas.CurrentState().fillPattern, nullptr);
}

// A 4 x 4 image whose 2 x 2 quadrants are red, green / blue, white.
void FillQuadrants(Image& img) {
  ASSERT_TRUE(img.Create(4, 4, 1));
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&img));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const Color c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
      uint8_t* p = lock.data + y * lock.stride + x * 4;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = c.a;
    }
}

TEST_F(CanvasTest, DrawImageSourceRectanglesAndOpacity) {
  Image src;
  FillQuadrants(src);
  canvas.Clear(Color{0, 0, 0, 255});
  canvas.DrawImage(&src, RectF{10, 10, 30, 30}, RectI{2, 0, 4, 2}, 1.0f);  // the green quadrant, x10
  EXPECT_EQ(At(11, 11), kGreen);
  EXPECT_EQ(At(28, 28), kGreen) << "no bleeding from the neighbouring quadrants";

  canvas.DrawImage(&src, RectF{40, 40, 40, 40}, RectI{0, 0, 0, 0}, 1.0f);  // empty: source size
  EXPECT_EQ(At(40, 40), kRed);
  EXPECT_EQ(At(43, 43), kWhite);
  EXPECT_EQ(At(44, 44), (Color{0, 0, 0, 255}));

  canvas.DrawImage(&src, RectF{60, 60, 0, 0}, RectI{4, 0, 8, 4}, 1.0f);  // left beyond the width
  EXPECT_EQ(At(60, 60), (Color{0, 0, 0, 255}));
  canvas.DrawImage(&src, RectF{60, 60, 0, 0}, RectI{-3, 2, 0, 0}, 1.0f);  // left 0, right/bottom full
  EXPECT_EQ(At(60, 60), kBlue);
  EXPECT_EQ(At(63, 61), kWhite);
  EXPECT_EQ(At(64, 60), (Color{0, 0, 0, 255}));

  canvas.Clear(kWhite);
  canvas.DrawImage(&src, RectF{0, 0, 40, 40}, RectI{0, 0, 2, 2}, 0.5f);
  const Color half = At(10, 10);
  EXPECT_EQ(half.r, 255);
  EXPECT_NEAR(half.g, 128, 2);
  EXPECT_NEAR(half.b, 128, 2);
}

TEST(CanvasImages, DeviceCopyFollowsTheTargetAndDrawing) {
  Image src, t1, t2;
  FillQuadrants(src);
  ASSERT_TRUE(t1.Create(8, 8, 1));
  ASSERT_TRUE(t2.Create(8, 8, 1));
  Canvas a, b;
  ASSERT_TRUE(a.BindImage(&t1));
  ASSERT_TRUE(b.BindImage(&t2));
  a.DrawImage(&src, RectF{}, RectI{}, 1);
  ASSERT_NE(src.DeviceBitmap(), nullptr);
  const void* first = src.DeviceTarget();
  a.DrawImage(&src, RectF{}, RectI{}, 1);
  EXPECT_EQ(src.DeviceTarget(), first) << "drawn again into the same target: no new upload";
  b.DrawImage(&src, RectF{}, RectI{}, 1);
  EXPECT_NE(src.DeviceTarget(), first) << "another target uploads again";

  Canvas onSrc;
  ASSERT_TRUE(onSrc.BindImage(&src));
  {
    onSrc.BeginDraw();
    EndDrawGuard guard(onSrc);
    onSrc.Clear(kBlue);
    EXPECT_NE(src.DeviceBitmap(), nullptr);
  }
  EXPECT_EQ(src.DeviceBitmap(), nullptr) << "ending a pass on an image drops its device copy";
  b.DrawImage(&src, RectF{}, RectI{}, 1);
  b.EndDraw();
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&t2));
  EXPECT_EQ(lock.PixelAt(0, 0), kBlue) << "the new pixels are drawn";
}

TEST(CanvasBinding, FailedSurfaceResetsTheCanvasAtEndDraw) {
  Image img;
  ASSERT_TRUE(img.Create(10, 10, 1));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&img));
  canvas.SetStrokeWidth(7);
  canvas.Save();
  canvas.BeginDraw();
  cairo_surface_finish(img.Pixels());  // the surface goes away under the canvas
  canvas.DrawRect(RectF{0, 0, 5, 5}, Canvas::DrawMode::kFill);
  canvas.EndDraw();
  EXPECT_FALSE(canvas.HasTarget());
  EXPECT_EQ(canvas.CurrentState().strokeWidth, 1.0f);
  EXPECT_EQ(canvas.SavedStates(), 0u);
}

TEST(CanvasBinding, WindowTargetResizes) {
  Canvas canvas;
  int window = 0;
  EXPECT_FALSE(canvas.ResizeWindow(10, 10)) << "not a window target";
  ASSERT_TRUE(canvas.BindWindow(&window, 64, 32));
  EXPECT_EQ(canvas.GetTargetKind(), Canvas::kTargetWindow);
  ASSERT_NE(canvas.WindowSurface(), nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(canvas.WindowSurface()), 64);
  canvas.Save();
  canvas.PushClipRect(RectF{0, 0, 1, 1});
  ASSERT_TRUE(canvas.ResizeWindow(20, 40));
  EXPECT_EQ(cairo_image_surface_get_height(canvas.WindowSurface()), 40);
  canvas.Restore();  // the clip went with the old picture: nothing to pop
  canvas.BeginDraw();
  canvas.Clear(kRed);
  canvas.EndDraw();
  const uint8_t* px = cairo_image_surface_get_data(canvas.WindowSurface());
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[19 * 4 + 39 * cairo_image_surface_get_stride(canvas.WindowSurface()) + 2], 255);
  EXPECT_TRUE(canvas.HasTarget());
}

// Direct pixel writes: drawing done through the canvas is in the pixels handed out, the pixels
// written are what the canvas draws over afterwards, and no pixels are handed out while a clip or
// a transform would make drawing coordinates other than the pixels.
TEST_F(CanvasTest, PixelWritesSeeAndKeepTheCanvasPicture) {
  canvas.SetFillColor(kRed);
  canvas.DrawRect(RectF{10, 10, 20, 20}, Canvas::DrawMode::kFill);
  Canvas::PixelWrites pixels;
  ASSERT_TRUE(canvas.BeginPixelWrites(&pixels));
  EXPECT_EQ(pixels.width, 100);
  EXPECT_EQ(pixels.height, 100);
  uint8_t* red = pixels.data + 15 * pixels.stride + 15 * 4;
  EXPECT_EQ(red[2], 255);  // B, G, R, A
  EXPECT_EQ(red[0], 0);
  uint8_t* written = pixels.data + 50 * pixels.stride + 50 * 4;
  const uint8_t blue[4] = {255, 0, 0, 255};
  std::memcpy(written, blue, 4);
  canvas.EndPixelWrites();
  // A translucent green square drawn over the written pixel blends with it.
  canvas.SetFillColor(Color{0, 255, 0, 128});
  canvas.DrawRect(RectF{45, 45, 55, 55}, Canvas::DrawMode::kFill);
  const Color mixed = At(50, 50);
  EXPECT_NEAR(mixed.b, 127, 2);
  EXPECT_NEAR(mixed.g, 128, 2);
  EXPECT_EQ(mixed.r, 0);

  canvas.Save();
  canvas.PushClipRect(RectF{0, 0, 50, 50});
  EXPECT_FALSE(canvas.BeginPixelWrites(&pixels));
  canvas.Restore();
  canvas.Save();
  canvas.Translate(3, 0);
  EXPECT_FALSE(canvas.BeginPixelWrites(&pixels));
  canvas.Restore();
  EXPECT_TRUE(canvas.BeginPixelWrites(&pixels));
  canvas.EndPixelWrites();
  Canvas unbound;
  EXPECT_FALSE(unbound.BeginPixelWrites(&pixels));
}

}  // namespace
}  // namespace Vantir
