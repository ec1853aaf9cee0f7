// UI::Settings: the settings side panel (block type 3) that the main toolbar puts into the side
// shelf. Under its title bar a UI::PageRoot shows one page at a time: the main page with one row
// per setting or action, and the ship display page with four switches, reached from the row
// "船舶设置" and left with the title bar's back button. Pages are built from the current values
// whenever they are shown; a page that is left is deleted.
//
// UI thread only. The block's pack owns the title bar, the page root and the page shown; the shelf
// model owns the block. Views and dialogs opened from a row belong to the row's window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_view.h"

namespace Vantir::UI {

inline constexpr int32_t kSettingsMainPage = 1;
inline constexpr int32_t kSettingsShipPage = 2;
inline constexpr int32_t kPageRootId = 65536;

// The page navigator: holds the page shown (its view id is its page type) and the pages to go
// back to.
class PageRoot : public uiGroup {
 public:
  PageRoot();
  ~PageRoot() override;

  std::string PageTitle;                // UTF-8
  std::vector<int32_t> PageStack;       // page types to go back to, the most recent last
  std::vector<std::string> TitleStack;  // their titles, in the same order

  // Shows a new page of `type`, keeping the page shown (its type and title) to go back to.
  // Nothing outside a pack, for an unknown type, or while two pages are held.
  void PushPage(int32_t type, const std::string& title);
  // Goes back to the most recent page kept; nothing when none is kept.
  void PopPage();

 private:
  void Show(uiView* page);
};

// A new page view of the type (1 main, 2 ship display), built from the current values; null for
// another type.
uiView* CreateSettingsPage(int32_t type);

class Settings : public uiBlock {
 public:
  Settings();
  ~Settings() override;

  int32_t TypeId() const override;
  // The height its side shelf records (0 until recorded); 100 mm outside a shelf.
  float Height() const override;

  UI::PageRoot* PageRoot = nullptr;
};

}  // namespace Vantir::UI
