// The card of one ship in the ship search panel (a search result or a history entry): the name on
// the upper half and, below a thin separator, the MMSI, the IMO number and the call sign side by
// side, each with the first occurrence of the search text (as it was when the card was built)
// highlighted. The card lights up while the pointer hovers or presses it; a click anywhere on it
// hands a copy of its ship to OnItemClicked.
//
// UI thread only. The card is a form: it owns its views through its own pack and is owned by the
// pack it is added to (the search panel's result list).
#pragma once

#include <functional>
#include <string>

#include "app/search_history.h"
#include "ui/core/ui_form.h"

namespace Vantir::UI {

class SearchItemView : public uiForm {
 public:
  explicit SearchItemView(const OP::SearchItem& item);
  ~SearchItemView() override;

  float Margin = 1.5f;  // mm between the name and the card's left and right edges
  std::function<void(OP::SearchItem)> OnItemClicked;

  const OP::SearchItem& Item() const { return item_; }
  // The search text the card highlights (the one of its making).
  const std::string& Highlight() const { return highlight_; }
  // The pointer hovered or pressed the card at its last repaint.
  bool IsHot() const { return hot_; }

 private:
  void Build(const OP::SearchItem& item);
  void DrawBackground(Canvas* canvas);

  bool hot_ = false;
  OP::SearchItem item_;
  std::string highlight_;
};

}  // namespace Vantir::UI
