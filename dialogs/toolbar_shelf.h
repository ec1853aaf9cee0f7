// A toolbar: a row (or column) shelf of ToolbarItem entries on a translucent strip. The main
// toolbar along the top of the window (view 1, left of the application title bar) is one, built by
// Build with the entries that open every side panel and carry the chart tools; the status bar is
// another, filled by the shell with text entries.
//
// UI thread only. The shelf's model owns the entries.
#pragma once

#include <cstdint>

#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

class ToolbarItem;

class ToolbarShelf : public uiShelf {
 public:
  // The lengths of the main toolbar's entries ("设置", the first, is a narrow one).
  static constexpr float kNarrowEntryMm = 18;
  static constexpr float kWideEntryMm = 26;

  // A row shelf with the toolbar background, empty head and tail, clicks between entries stopped.
  explicit ToolbarShelf(int32_t id);
  ~ToolbarShelf() override = default;

  // Appends the entries of the main toolbar with their actions and reloads.
  void Build();

  // The entry at a model index (null out of range or for another kind of block).
  ToolbarItem* ItemAt(int32_t index) const;
};

}  // namespace Vantir::UI
