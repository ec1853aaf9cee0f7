// A chart frame drawn without a window, through the real chart view and render thread.
#include "render/frame/headless_frame.h"

#include <chrono>
#include <thread>

#include "foundation/render_handoff.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/frame/frame_renderer.h"
#include "render/canvas/image.h"
#include "render/thread/render_thread.h"

namespace Vantir {
namespace {

// The largest square, 16384 x 16384 pixels at 4 bytes each, takes 2^30 bytes (1 GiB).
constexpr int32_t kMaxFrameSide = 16384;
constexpr auto kPollInterval = std::chrono::milliseconds(1);

// Centre and scale are tested as a negated "inside the range", so NaN, which fails every
// comparison, is refused too.
bool CheckRequest(const HeadlessFrameRequest& r, std::string* error) {
  if (r.width < 1 || r.height < 1 || r.width > kMaxFrameSide || r.height > kMaxFrameSide) {
    *error = "frame size out of range (1 to 16384 pixels)";
  } else if (!(r.latitude >= -85 && r.latitude <= 85 && r.longitude >= -180 && r.longitude <= 180)) {
    *error = "centre out of range";
  } else if (!(r.scaleDenominator >= 100 && r.scaleDenominator <= 1e8)) {
    *error = "scale out of range (1:100 to 1:100000000)";
  } else if (r.tileSize < 16 || r.tileSize > 4096) {
    *error = "tile size out of range (16 to 4096)";
  } else {
    return true;
  }
  return false;
}

}  // namespace

bool RenderHeadlessFrame(const HeadlessFrameRequest& request, Image* picture, std::string* error) {
  std::string ignored;
  // With a null `error` the reasons go to a local string, so later steps write without checking.
  if (!error) error = &ignored;
  if (!picture || !CheckRequest(request, error)) return false;
  if (!picture->Create(request.width, request.height, ImageBase::kBgraPremultiplied)) {
    *error = "cannot allocate the picture";
    return false;
  }

  // Read before anything starts the thread: only a thread started by this call is stopped at the
  // end.
  const bool startedHere = !RenderThread::IsRunning();
  PostToRenderThread(
      [&] {
        DisplaySettings::Instance().paletteId = request.palette;
        GetFrameRenderState().tileSize = request.tileSize;
      },
      nullptr);

  Chart chart;
  double x, y;
  ChartProjection().Forward(request.longitude, request.latitude, &x, &y);
  chart.SetSize(request.width, request.height);
  chart.SetScaleDenominator(request.scaleDenominator);
  // Size, scale, centre and rotation are set while the view is still inactive, so a thread started
  // below finds them complete.
  chart.CenterOn(x, y, false);
  chart.SetRotation(request.rotation);
  chart.SetActive(true);
  if (startedHere) RenderThread::Start();
  chart.Invalidate(false);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.timeoutMs);
  bool complete = false;
  // Completion is tested before the time, so a frame already finished counts even with a timeout
  // of 0.
  while (!(complete = chart.FrameComplete()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  if (complete) {
    Canvas canvas;
    if (canvas.BindImage(picture)) {
      chart.Paint(&canvas, true);
    } else {
      // A failed bind falls through to the common exit, so the view and thread are still wound
      // down.
      complete = false;
    }
  }
  if (!complete) *error = "the frame was not complete in time";
  // Runs on success and failure alike, and before `chart` is destroyed on return.
  chart.SetActive(false);
  if (startedHere) RenderThread::Stop();
  return complete;
}

}  // namespace Vantir
