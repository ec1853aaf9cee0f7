// uiTabHeader: a strip of equal-width tabs with an accent bar under them marking the selected tab.
// The owner adds the titles, attaches the header, builds it once, listens for tab changes and may
// rewrite the selected tab's title. The header takes an id drawn at attachment like any view; its
// bar and tabs refer to it by pointer. Setting `selected` from code calls nothing; a click on a tab
// selects it and calls tabChanged, also when it was selected already. UI thread only; owned by its
// pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiTabHeader : public uiGroup {
 public:
  explicit uiTabHeader(int32_t id = INT_MAX);
  ~uiTabHeader() override;

  std::function<void(int32_t)> tabChanged;
  int32_t selected = 0;
  Color accentColor{255, 139, 0, 255};

  // Appends a title (UTF-8). Titles added after Build get no tab.
  void AddTab(const std::string& title) { titles_.push_back(title); }
  // Creates the bar and one tab per title. False when a child cannot be added (the header is in
  // no pack, or an id clashes); call it once, after the titles are added and the header attached.
  bool Build();
  int32_t GetSelected() const { return selected; }
  // Replaces the title of the selected tab; the next draw shows it.
  void SetCurrentTitle(const std::string& text);
  std::vector<std::string> GetTitles() const { return titles_; }

 private:
  void DrawBar(const uiView* bar, Canvas* canvas) const;
  void DrawTab(const uiView* tab, int32_t index, Canvas* canvas) const;

  std::vector<std::string> titles_;
};

}  // namespace Vantir
