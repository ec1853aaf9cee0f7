// The render thread with real chart views: the view-change protocol while a frame is being drawn,
// the picture shown meanwhile, pauses from other threads, the choice of the view to draw, periodic
// refresh, back-off when memory runs out, and stopping from every state.
#include "render/thread/render_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/render_handoff.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/thread/engine_lock.h"
#include "render/frame/frame_renderer.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/web_map_drawing.h"
#include "tests/render/chart_view_fixture.h"

namespace Vantir {
namespace {

using TestSupport::FindColour;
using TestSupport::kMarkerRed;
using TestSupport::MarkerLayer;

constexpr int32_t kThreadFrameWidth = 320, kThreadFrameHeight = 240;
const PointD kThreadMark{-3000, 5000};
// A safety net for a broken build only: every wait below ends on an event long before this.
constexpr auto kGiveUp = std::chrono::seconds(60);

// Waits until `done` holds, looking again whenever the chart reports a new picture or a short
// while has passed; fails the test after kGiveUp.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kGiveUp;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// A gate a layer waits at on the render thread until the test opens it; the test can wait until
// the layer has arrived.
class Gate {
 public:
  void Arrive() {
    std::unique_lock<std::mutex> lock(m_);
    ++arrived_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
  }
  void WaitArrived(int n) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return arrived_ >= n; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = false;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool open_ = true;
};

class RenderThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::EnsurePresentationLibrary();
    SmallBlockPool::Start();
    GetFrameRenderState() = FrameRenderState{};
    chart.SetSize(kThreadFrameWidth, kThreadFrameHeight);
    chart.SetScaleDenominator(20000);
    chart.CenterOn(kThreadMark.x, kThreadMark.y, false);
    chart.SetFurniture(false, false);
  }
  void TearDown() override {
    gate.Open();
    RenderThread::Stop();
    chart.SetActive(false);
    TileCache::Instance().Clear();
    SmallBlockPool::Shutdown();
    TestSupport::ReleasePresentationLibrary();
  }
  // The view with `layer` alone, looked at every `intervalMs` (0: never at a set time).
  void StartWithLayer(const std::shared_ptr<MarkerLayer>& layer, int32_t intervalMs) {
    chart.LayerList().Add(layer);
    chart.SetRefreshInterval(intervalMs);
    chart.SetActive(true);
    RenderThread::Start();
  }
  void StartWithMarker() {
    marker = std::make_shared<MarkerLayer>(kThreadMark, kMarkerRed);
    marker->onDraw = [this] {
      if (gated.load()) gate.Arrive();
    };
    chart.LayerList().Add(marker);
    chart.SetActive(true);
    RenderThread::Start();
  }
  // The render viewport equals the view's and the view is clean.
  bool Settled() {
    std::lock_guard<std::mutex> lock(EngineMutex());
    return !chart.IsDirty() && chart.Renderer()->RenderViewport().SameView(chart.ViewportRef()) &&
           chart.Renderer()->FrontPlane();
  }
  PointI MarkInPaint() {
    Image window;
    EXPECT_TRUE(window.Create(kThreadFrameWidth, kThreadFrameHeight, 1));
    Canvas canvas;
    EXPECT_TRUE(canvas.BindImage(&window));
    chart.Paint(&canvas, true);
    PointI p{-1, -1};
    FindColour(window, kMarkerRed, &p);
    return p;
  }

  Chart chart;
  std::shared_ptr<MarkerLayer> marker;
  Gate gate;
  std::atomic<bool> gated{false};
};

TEST_F(RenderThreadTest, ViewChangesNeverWaitForAFrameInProgress) {
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  // Hold the next frame inside its layer drawing.
  gate.Close();
  gated = true;
  chart.Invalidate(true);
  gate.WaitArrived(1);

  // Each of these returns while the frame is still held: none of them waits for drawing.
  chart.PanBy(30, 10);
  chart.ZoomAt(1.5, 100, 100, true);
  chart.SetRotation(2000);
  chart.SetSize(kThreadFrameWidth + 40, kThreadFrameHeight);
  chart.Invalidate(false);
  EXPECT_TRUE(chart.TakeFrameReady());

  gated = false;
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  const Viewport& rendered = chart.Renderer()->RenderViewport();
  EXPECT_EQ(rendered.rotation, 2000);
  EXPECT_EQ(rendered.screenWidth, kThreadFrameWidth + 40);
}

TEST_F(RenderThreadTest, AfterAPanThePaintShowsTheOldPictureShiftedUntilTheNewFrameIsReady) {
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  EXPECT_EQ(MarkInPaint().x, kThreadFrameWidth / 2);

  gate.Close();
  gated = true;
  chart.PanBy(-25, 15);  // the next frame is held in its layer
  gate.WaitArrived(1);
  const PointI shown = MarkInPaint();
  EXPECT_EQ(shown.x, kThreadFrameWidth / 2 - 25);
  EXPECT_EQ(shown.y, kThreadFrameHeight / 2 + 15);

  gated = false;
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  EXPECT_EQ(MarkInPaint().x, kThreadFrameWidth / 2 - 25);
}

TEST_F(RenderThreadTest, APanDuringAFrameAbandonsItAndTheViewIsDrawnAgainFirst) {
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  gate.Close();
  gated = true;
  chart.PanBy(10, 0);
  gate.WaitArrived(1);
  chart.PanBy(10, 0);  // while the frame is held: it is abandoned when the layer returns
  gated = false;
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  double x;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    double y;
    chart.Renderer()->RenderViewport().MapToScreenD(kThreadMark.x, kThreadMark.y, &x, &y);
  }
  EXPECT_NEAR(x, kThreadFrameWidth / 2 + 20, 0.5);
}

TEST_F(RenderThreadTest, APauseFromAnotherThreadEmptiesTheTileCacheAndRedraws) {
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  const int32_t tiles = static_cast<int32_t>(GetFrameRenderState().tilesRendered);
  ASSERT_GT(tiles, 0);
  const int draws = marker->Draws();

  std::atomic<bool> changed{false};
  std::thread settings([&] {
    PostToRenderThread([&] {
      // The render thread is parked while this runs.
      changed = true;
    }, nullptr);
  });
  settings.join();
  EXPECT_TRUE(changed);
  // The change was followed by an empty cache and a full redraw of the view.
  ASSERT_TRUE(WaitFor([&] { return Settled() && marker->Draws() > draws; }));
  EXPECT_EQ(GetFrameRenderState().tilesRendered, tiles);  // counted from 0 again
  EXPECT_GT(TileCache::Instance().BackgroundCount(), 0);
}

TEST_F(RenderThreadTest, TwoDirtyViewsAreDrawnInTurnAndAZeroWidthViewNever) {
  std::mutex orderMutex;
  std::vector<int> order;
  // Each view's layer makes the other view dirty: both are always due.
  auto recorder = [&](int id, Chart* other) {
    auto layer = std::make_shared<MarkerLayer>(kThreadMark, kMarkerRed);
    layer->onDraw = [&, id, other] {
      std::lock_guard<std::mutex> lock(orderMutex);
      order.push_back(id);
      other->MarkChanged();
    };
    return layer;
  };
  Chart second, empty;
  second.SetSize(100, 80);
  empty.SetSize(0, 80);
  chart.LayerList().Add(recorder(1, &second));
  second.LayerList().Add(recorder(2, &chart));
  chart.SetActive(true);
  second.SetActive(true);
  empty.SetActive(true);
  RenderThread::Start();
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(orderMutex);
    return order.size() >= 8;
  }));
  RenderThread::Stop();
  std::lock_guard<std::mutex> lock(orderMutex);
  int switches = 0;
  for (size_t i = 1; i < order.size(); ++i) switches += order[i] != order[i - 1];
  EXPECT_EQ(switches, static_cast<int>(order.size()) - 1);
  EXPECT_EQ(empty.Renderer()->FrontPlane(), nullptr);
  second.SetActive(false);
  empty.SetActive(false);
}

TEST_F(RenderThreadTest, FrameLayersAreRefreshedPeriodicallyOnlyWhenTheViewHasThem) {
  Chart bare;
  bare.SetSize(100, 80);
  bare.SetRefreshInterval(1);
  bare.SetActive(true);
  chart.SetRefreshInterval(1);
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  ASSERT_TRUE(WaitFor([&] { return !bare.IsDirty(); }));
  const int64_t bareSelected = bare.Renderer()->lastSelectTime;
  const int draws = marker->Draws();
  // Nothing changes, yet the layer is drawn again and again.
  ASSERT_TRUE(WaitFor([&] { return marker->Draws() >= draws + 5; }));
  EXPECT_EQ(bare.Renderer()->lastSelectTime, bareSelected);
  RenderThread::Stop();
  bare.SetActive(false);
}

// A frame layer that tells the render thread whether it has changed, and counts the times it was
// asked; `onAsked` runs on the render thread as it asks.
class ChangingLayer : public MarkerLayer {
 public:
  using MarkerLayer::MarkerLayer;
  bool ChangedSinceLastFrame() override {
    ++asked;
    if (onAsked) onAsked();
    return changed.exchange(false);
  }
  std::atomic<int> asked{0};
  std::atomic<bool> changed{false};
  std::function<void()> onAsked;
};

TEST_F(RenderThreadTest, AtItsRefreshTimeAViewIsDrawnAgainOnlyWhenAFrameLayerHasChanged) {
  auto layer = std::make_shared<ChangingLayer>(kThreadMark, kMarkerRed);
  StartWithLayer(layer, 1);
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  const uint64_t frames = chart.Renderer()->FramesShown();
  const int draws = layer->Draws();
  // Many refresh times pass with the layer unchanged: the view is looked at, never drawn (a frame
  // drawn meanwhile ends the wait at once).
  const auto lookedAt = [&](int times, uint64_t shown) {
    const int asked = layer->asked.load();
    return WaitFor([&] { return layer->asked.load() >= asked + times || chart.Renderer()->FramesShown() > shown; });
  };
  ASSERT_TRUE(lookedAt(20, frames));
  EXPECT_EQ(chart.Renderer()->FramesShown(), frames);
  EXPECT_EQ(layer->Draws(), draws);

  // One change: one frame, and none after it.
  layer->changed = true;
  ASSERT_TRUE(WaitFor([&] { return chart.Renderer()->FramesShown() == frames + 1 && Settled(); }));
  ASSERT_TRUE(lookedAt(20, frames + 1));
  EXPECT_EQ(chart.Renderer()->FramesShown(), frames + 1);
  EXPECT_EQ(layer->Draws(), draws + 1);
  RenderThread::Stop();
}

// New reports applied between two refresh times: the layers are asked at once, and the view is
// drawn then only when one of them has changed. The refresh time is a minute away throughout.
TEST_F(RenderThreadTest, ALookAskedForBetweenRefreshTimesDrawsTheViewOnlyWhenALayerChanged) {
  auto layer = std::make_shared<ChangingLayer>(kThreadMark, kMarkerRed);
  StartWithLayer(layer, 60000);
  ASSERT_TRUE(WaitFor([&] { return chart.FrameComplete(); }));
  const uint64_t frames = chart.Renderer()->FramesShown();
  const int draws = layer->Draws();
  chart.TakeFrameReady();

  int asked = layer->asked.load();
  chart.RequestLayerLook();
  ASSERT_TRUE(WaitFor([&] { return chart.FrameComplete(); }));
  EXPECT_GT(layer->asked.load(), asked);
  EXPECT_EQ(chart.Renderer()->FramesShown(), frames);
  EXPECT_EQ(layer->Draws(), draws);
  EXPECT_FALSE(chart.TakeFrameReady()) << "nothing new to show, yet the window was woken";

  layer->changed = true;
  asked = layer->asked.load();
  chart.RequestLayerLook();
  ASSERT_TRUE(WaitFor([&] { return chart.FrameComplete(); }));
  EXPECT_GT(layer->asked.load(), asked);
  EXPECT_EQ(chart.Renderer()->FramesShown(), frames + 1);
  EXPECT_EQ(layer->Draws(), draws + 1);
  EXPECT_TRUE(chart.TakeFrameReady());
}

// A wait for a complete frame that begins right after new reports were applied must not end on the
// picture from before them: the frame reads complete neither while the look is still to come nor
// while the layers are being asked, only once the frame drawing the change is shown.
TEST_F(RenderThreadTest, AFrameReadsCompleteOnlyOnceTheChangeALookFoundIsDrawn) {
  auto layer = std::make_shared<ChangingLayer>(kThreadMark, kMarkerRed);
  layer->onAsked = [this] {
    if (gated.load()) gate.Arrive();
  };
  StartWithLayer(layer, 60000);
  ASSERT_TRUE(WaitFor([&] { return chart.FrameComplete(); }));
  const int draws = layer->Draws();

  gate.Close();
  gated = true;
  layer->changed = true;
  chart.RequestLayerLook();
  EXPECT_FALSE(chart.FrameComplete()) << "complete before the look was taken";
  gate.WaitArrived(1);
  EXPECT_FALSE(chart.FrameComplete()) << "complete while the layers were being asked";
  gated = false;
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return chart.FrameComplete(); }));
  EXPECT_EQ(layer->Draws(), draws + 1) << "complete on a frame that did not draw the change";
}

TEST_F(RenderThreadTest, AViewChangeArrivingAsAFrameEndsIsNotLost) {
  // A view without frame layers: the web-map overlay test is where the frame looks at its overlays
  // once the viewport is taken. A pan made right then must survive the end of the frame.
  chart.SetActive(true);
  std::atomic<int> calls{0};
  WebMapDrawing web;
  web.hasOverlaySource = [&] {
    if (calls++ == 1) chart.PanBy(40, 0);
    return false;
  };
  SetWebMapDrawing(web);
  chart.SetWebMapFlags(true, false);
  RenderThread::Start();
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 1 && Settled(); }));
  chart.Invalidate(false);  // a refresh, in which the pan arrives
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 2 && Settled(); }));
  RenderThread::Stop();
  SetWebMapDrawing(WebMapDrawing{});
  double x, y;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    chart.Renderer()->RenderViewport().MapToScreenD(kThreadMark.x, kThreadMark.y, &x, &y);
  }
  EXPECT_NEAR(x, kThreadFrameWidth / 2 + 40, 0.5);
}

TEST_F(RenderThreadTest, AViewThatCannotGetItsPlanesIsRetriedAfterGrowingWaits) {
  chart.SetSize(40000, 10);  // beyond the largest picture
  StartWithMarker();
  ASSERT_TRUE(WaitFor([] { return RenderThread::BackoffMs() >= 80; }));
  EXPECT_EQ(chart.Renderer()->FrontPlane(), nullptr);
  chart.SetSize(kThreadFrameWidth, kThreadFrameHeight);
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  // The loop notes the success right after the frame.
  EXPECT_TRUE(WaitFor([] { return RenderThread::BackoffMs() == 0; }));
}

TEST_F(RenderThreadTest, StopEndsTheThreadFromEveryState) {
  // Idle.
  chart.SetActive(true);
  RenderThread::Start();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  EXPECT_TRUE(RenderThread::Stop());
  EXPECT_FALSE(RenderThread::IsRunning());
  EXPECT_FALSE(RenderThread::IsInterrupted());

  // Drawing (held inside a frame layer until after Stop has been asked for).
  chart.SetActive(false);
  StartWithMarker();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  gate.Close();
  gated = true;
  chart.Invalidate(true);
  gate.WaitArrived(1);
  std::thread opener([&] {
    while (!RenderThread::IsInterrupted() || !RenderThread::IsRunning()) std::this_thread::yield();
    gate.Open();
  });
  EXPECT_TRUE(RenderThread::Stop());
  opener.join();
  gated = false;

  // Paused: the thread is parked for a change that stops it.
  RenderThread::Start();
  bool stopped = false;
  PostToRenderThread([&] { stopped = RenderThread::Stop(); }, nullptr);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(RenderThread::IsRunning());

  // On the render thread itself, Stop is refused instead of waiting for itself.
  std::atomic<int> refused{-1};
  marker->onDraw = [&] {
    if (refused.load() < 0) refused = RenderThread::Stop() ? 0 : 1;
  };
  RenderThread::Start();
  chart.Invalidate(true);
  ASSERT_TRUE(WaitFor([&] { return refused.load() >= 0; }));
  EXPECT_EQ(refused.load(), 1);
  EXPECT_TRUE(RenderThread::Stop());
}

}  // namespace
}  // namespace Vantir
