// The video player of the camera dialog. A player takes a camera's description (whatever the
// camera source put there: device, stream and account data) and shows its video in the dialog's
// body, or says why it cannot. This system has no video player: UnavailableCameraPlayer is the one
// player it has, and it only says so. Nothing plays.
//
// UI thread only; the dialog owns its player.
#pragma once

#include <string>

namespace Vantir::UI {

class CameraPlayer {
 public:
  virtual ~CameraPlayer() = default;
  // Stops what plays and starts the camera the description names.
  virtual void Play(const std::string& description) = 0;
  // Stops playing (the dialog is closed or goes).
  virtual void Stop() = 0;
  // What the dialog's body shows in place of the video; empty while video shows.
  virtual std::string Message() const = 0;
};

inline constexpr const char* kNoVideoPlayerText = "本系统没有可用的视频播放器，无法播放摄像头视频";

class UnavailableCameraPlayer : public CameraPlayer {
 public:
  void Play(const std::string&) override {}
  void Stop() override {}
  std::string Message() const override { return kNoVideoPlayerText; }
};

}  // namespace Vantir::UI
