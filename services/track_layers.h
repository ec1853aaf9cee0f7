// The two layers that draw a queried ship track as a line in the S-52 colour "PLRTE" (left open
// where two recorded positions are too far apart in time to be joined), with dots at the recorded
// positions at scales larger than 1:50,000: TrackLayer (id 10003; the ship panels fill
// and clear it; drawn while its switch is on) and PlaybackLayer (id 10005; the single-ship playback's
// track, drawn while enabled). The track is set and cleared on the user-interface thread and drawn on
// the render thread: each layer guards it with its own mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "render/frame/tracking_layer.h"
#include "services/history_records.h"

namespace Vantir {

// Scale denominator below which the track's positions are dotted.
inline constexpr double kTrackDotScale = 50000;

namespace OP {

// The track layer's display switch; off at start. Any thread.
std::atomic<bool>& TrackLayerShown();

class TrackLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  int32_t LayerId() const override { return kTrackLayerId; }
  virtual void ClearTrack();
  void SetTrack(const QueryTrackResult& track);
  // The switch turned, or the track set or cleared, since the last frame.
  bool ChangedSinceLastFrame() override;
  void DrawTrack(Canvas& canvas, const Viewport& viewport);

 private:
  std::mutex mutex_;
  QueryTrackResult track_;
  uint64_t version_ = 0;  // counts SetTrack and ClearTrack; under mutex_
  // What the last frame drew (render thread).
  bool drawn_ = false;
  bool drawnShown_ = false;
  uint64_t drawnVersion_ = 0;
};

class PlaybackLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  int32_t LayerId() const override { return kPlaybackLayerId; }
  void SetTrack(const std::vector<HistoryPoint>& points);
  // Switching off also empties the track.
  void SetEnabled(bool on);
  // What the layer would draw: whether it is on, and how many track points it holds.
  bool IsEnabled();
  size_t PointCount();
  // Switched, or the track set, since the last frame.
  bool ChangedSinceLastFrame() override;
  void DrawTrack(Canvas& canvas, const Viewport& viewport);

 private:
  std::mutex mutex_;
  std::vector<HistoryPoint> points_;
  bool enabled_ = false;
  uint64_t version_ = 0;  // counts SetTrack and SetEnabled; under mutex_
  // What the last frame drew (render thread).
  bool drawn_ = false;
  uint64_t drawnVersion_ = 0;
};

}  // namespace OP
}  // namespace Vantir
