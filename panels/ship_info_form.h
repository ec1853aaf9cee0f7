// The ship information form (view 1007): a small modeless form that always shows the ship focused
// in the target store at the moment it is drawn: the name in the title bar, static data in the
// left column, motion data in the right one, and three buttons: "定位" (centre the chart on the
// ship), "关注"/"取消关注" (follow or unfollow it) and "历史轨迹" (open the single-ship track
// playback panel in the side shelf). There is at most one; ShowShipInfoNear (or ShowShipInfoAt)
// opens it or moves the open one.
//
// UI thread only. The window owns the form once shown; its views belong to its pack. Closed (and
// deleted) only by its title bar's close button.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "panels/ship_info_place.h"
#include "ui/core/ui_form.h"

namespace Vantir {
class uiBlock;
class uiWindow;
}  // namespace Vantir

namespace Vantir::UI {

class FormTitle;
class TextView;

inline constexpr int32_t kShipInfoFollowButtonId = 100;

class ShipInfoForm : public uiForm {
 public:
  // Builds the whole form, 100 x 75 mm centred in its window until the opener places it.
  ShipInfoForm();
  ~ShipInfoForm() override;

  // Shows the focused ship again: title, follow button text. The opener calls it when it moves an
  // open form; every drawing of the follow button does it as well.
  void RefreshFollowButton();

  // The ship shown at the last refresh (INT_MAX none) and its name then.
  int32_t ShownMmsi() const { return shownMmsi_; }
  const std::string& ShipName() const { return shipName_; }
  FormTitle* TitleBar() const { return titleBar_; }

 private:
  void BuildTitleBar();
  void BuildColumns();
  void BuildButtons(uiView* staticColumn);
  // A dialog button 15 mm wide, added to the pack (the caller anchors the rest).
  TextView* AddButton(const std::string& text, int32_t id = INT_MAX);
  static void PlaceRightOf(TextView* button, uiView* left);
  void RefreshShownShip();
  void Locate(uiView* button);
  void FollowOrUnfollow(uiView* button);
  void OpenShipPlayback(uiView* button);

  int32_t shownMmsi_ = INT_MAX;
  std::string shipName_;  // UTF-8
  FormTitle* titleBar_ = nullptr;
};

// Opens the form with its top-left corner at (left, top) of the root window (pixels), or moves
// and refreshes the open one; either way it is draggable at 100 x 90 mm.
void ShowShipInfoAt(uiWindow& root, float left, float top);
// The same with the form near `ship` (root-window pixels) and clear of it, inside the window
// below the main toolbar (ShipInfoFormCorner).
void ShowShipInfoNear(uiWindow& root, const ShipOnScreen& ship);

// What "历史轨迹" puts into the side shelf: a new, built single-ship track playback panel (null:
// nothing happens). Registered at start-up.
void SetShipPlaybackPanelMaker(std::function<uiBlock*()> make);

}  // namespace Vantir::UI
