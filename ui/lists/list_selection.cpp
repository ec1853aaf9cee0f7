// The anchor-and-range selection rule of the multi-select lists.
#include "ui/lists/list_selection.h"

#include <algorithm>

namespace Vantir {
namespace {

// Turns one click into calls on the list's own selection operations: ApplyListClick picks the case
// from the held keys, SelectRange walks from anchor to row, and every row about to be selected
// passes this bounds and selectable check first.
bool Selectable(const ListSelectionOps& ops, int32_t row, int32_t count) {
  return row >= 0 && row < count && (!ops.selectable || ops.selectable(row));
}

void SelectRange(int32_t row, int32_t count, int32_t* anchor, const ListSelectionOps& ops) {
  if (*anchor < 0 || *anchor >= count) *anchor = row;
  const int32_t from = std::min(*anchor, row);
  const int32_t to = std::max(*anchor, row);
  // With the anchor at 5, a click on row 2 selects 2 to 5 and leaves the anchor at 5, so the next
  // range starts from the same row.
  for (int32_t r = from; r <= to; ++r) {
    if (Selectable(ops, r, count)) ops.setSelected(r, true);
  }
}

}  // namespace

void ApplyListClick(const KeyModifiers& keys, int32_t row, int32_t count, int32_t* anchor,
                    const ListSelectionOps& ops) {
  const bool inList = row >= 0 && row < count;
  if (keys.ctrl && keys.shift) {
    if (inList) SelectRange(row, count, anchor, ops);
  } else if (keys.ctrl) {
    if (!inList) return;
    *anchor = row;
    if (ops.isSelected(row)) {
      ops.setSelected(row, false);
    } else if (Selectable(ops, row, count)) {
      ops.setSelected(row, true);
    }
  } else if (keys.shift) {
    // A Shift click outside the list still empties the selection.
    ops.clear();
    if (inList) SelectRange(row, count, anchor, ops);
  } else if (Selectable(ops, row, count)) {
    ops.clear();
    *anchor = row;
    ops.setSelected(row, true);
  }
}

}  // namespace Vantir
