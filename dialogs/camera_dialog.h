// UI::CameraDialog: the window of one camera's live video, opened by a click on a camera marker
// of the chart (camera_items.h). A title bar with the camera's name and a close box above the
// video area, in which the dialog's player (camera_player.h) shows the video or, as on this
// system, its message that no video player is available. A window holds at most one camera
// dialog: the next camera click retitles it and hands its player the new description. The close
// box stops the player and hides the dialog, which stays for the next camera.
//
// UI thread only. The window owns the dialog once shown (its pack owns the views); the dialog
// owns its player. Pointers returned here live until the window removes the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/core/ui_form.h"

namespace Vantir {
class LayerList;
class uiWindow;
struct CameraItem;
struct Mercator;
struct Viewport;
}  // namespace Vantir

namespace Vantir::UI {

class CameraPlayer;
class FormTitle;

inline constexpr int32_t kCameraDialogId = 1041;

class CameraDialog : public uiForm {
 public:
  explicit CameraDialog(std::unique_ptr<CameraPlayer> player);
  // Stops the player.
  ~CameraDialog() override;

  // Creates the title bar and the video area; once, before the dialog is shown.
  void Build();
  // Titles the dialog with the camera's name, shows it and starts the camera's video.
  void PlayCamera(const CameraItem& camera);
  // Stops the player and hides the dialog (the close box).
  void Close();

  const std::string& Title() const;
  CameraPlayer& Player() const { return *player_; }

 private:
  void DrawVideoArea(const uiView* area, Canvas* canvas) const;

  std::unique_ptr<CameraPlayer> player_;
  FormTitle* titleBar_ = nullptr;
};

using CameraPlayerFactory = std::function<std::unique_ptr<CameraPlayer>()>;

// The window's camera dialog, made (with a player from `makePlayer`, the unavailable player when
// empty) and shown modelessly when it has none, then playing `camera`.
CameraDialog* OpenCameraDialog(uiWindow& window, const CameraItem& camera,
                               const CameraPlayerFactory& makePlayer = nullptr);

// Opens the camera under the click (x, y in the chart's screen pixels) of the first camera layer
// of `layers`, in list order, that has one; false, opening nothing, when none has.
bool OpenCameraAt(uiWindow& window, const LayerList& layers, const Viewport& viewport, const Mercator& mercator,
                  float pixelSizeMm, float x, float y, const CameraPlayerFactory& makePlayer = nullptr);

// Lets clicks on the main chart's camera markers open the camera dialog.
void RegisterCameraDialog();

}  // namespace Vantir::UI
