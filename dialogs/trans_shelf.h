// A shelf with a translucent background that can be switched off, and a slot where its owner
// records the shelf's height: the side shelf of the main window (the column of side panels at the
// right, view 201) and the list of setting rows of the settings page.
//
// UI thread only. The shelf's model owns its blocks (the remembered information block excepted,
// see ui_info_block.h).
#pragma once

#include <cstdint>

#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

class TransShelf : public uiShelf {
 public:
  TransShelf();
  explicit TransShelf(int32_t id);
  ~TransShelf() override = default;

  void SetBackgroundVisible(bool visible) { backgroundVisible_ = visible; }
  bool BackgroundVisible() const { return backgroundVisible_; }

  // The shelf's height in whole logical pixels as last recorded by its owner; -1 until then. Side
  // panels that fill the shelf's height take it as their block height.
  int32_t PanelHeight() const { return panelHeight_; }
  void SetPanelHeight(int32_t height) { panelHeight_ = height; }

 private:
  void Init();

  int32_t panelHeight_ = -1;
  bool backgroundVisible_ = true;
};

}  // namespace Vantir::UI
