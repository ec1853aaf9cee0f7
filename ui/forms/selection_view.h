// UI::SelectionView: a pick-one group that a side panel places inside its own block: a single-
// choice list above "取消" and "确定" (the playback panels choose their replay speed with it).
// "确定" reports the selected item (the empty item when nothing is selected) through OnChosen,
// "取消" reports the dismissal through OnDismissed; both pass the group's view id. The group never
// removes itself: the host removes (and deletes) it from either callable.
//
// How a host uses it: give the group its view id and anchors, add it to the block's pack, Build,
// SetItems, lay the pack out, SelectValue with the current value, then assign the callables.
// UI thread only; the group and its children belong to the host's pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/form_text_view.h"
#include "ui/lists/selection_list.h"
#include "ui/core/ui_view.h"

namespace Vantir::UI {

class SelectionView : public uiGroup {
 public:
  explicit SelectionView(int32_t id = INT_MAX);
  ~SelectionView() override;

  std::function<void(uint32_t viewId)> OnDismissed;
  std::function<void(uint32_t viewId, OP::SelectionItem item)> OnChosen;

  uiSelectionList* ListView = nullptr;  // null until built
  TextView* OkView = nullptr;
  TextView* CancelView = nullptr;

  // Creates each child that does not exist yet; needs the group's id and a pack.
  void Build();
  // The list's choices become `items` and the list reloads; nothing without a list.
  void SetItems(std::vector<OP::SelectionItem> items);
  // Selects the first item within 1e-6 of `value` (keeps the selection when none is), then
  // ScrollToValue.
  void SelectValue(float value);
  // Scrolls the first item exactly equal to `value` to the top of the list; nothing when none is.
  void ScrollToValue(float value);

 private:
  void Choose();
  void Dismiss();
};

// The replay speeds both playback panels offer: "1x" 1, "2x" 2, "4x" 4, ... "64x" 64.
const std::vector<OP::SelectionItem>& ReplaySpeedChoices();
// How a playback panel shows a replay speed: "8x" for 8; a fraction keeps one decimal ("0.5x").
std::string ReplaySpeedLabel(float speed);

}  // namespace Vantir::UI
