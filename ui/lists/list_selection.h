// The selection rule of the panels' multi-select lists (plots, monitored areas, vertices): a plain
// click selects only the clicked row and makes it the anchor; Ctrl toggles the row and makes it the
// anchor; Shift empties the selection and selects the range from the anchor to the row; Ctrl+Shift
// adds that range to the selection. An anchor outside the list first becomes the clicked row. Rows
// the list says cannot be selected (group headers) are never selected, and a plain click on one
// changes nothing.
//
// The list keeps its selection its own way; the rule reaches it through the operations below.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/core/key_state.h"

namespace Vantir {

struct ListSelectionOps {
  std::function<bool(int32_t row)> selectable;  // empty: every row of the list
  std::function<bool(int32_t row)> isSelected;
  std::function<void(int32_t row, bool on)> setSelected;
  std::function<void()> clear;
};

// Applies a click on `row` of a list of `count` rows with `keys` held; `anchor` is the list's
// anchor row (-1 none) and is updated.
void ApplyListClick(const KeyModifiers& keys, int32_t row, int32_t count, int32_t* anchor,
                    const ListSelectionOps& ops);

}  // namespace Vantir
