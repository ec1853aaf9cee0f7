// The panel lists' click rule on a list of six rows whose row 3 is a group header: each case is a
// run of clicks with their modifier keys and the selection and anchor it must leave.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ui/lists/list_selection.h"

namespace Vantir {
namespace {

struct Click {
  int32_t row;
  bool ctrl, shift;
};

struct Case {
  const char* name;
  std::vector<Click> clicks;
  std::set<int32_t> selected;
  int32_t anchor;
};

ListSelectionOps OpsOn(std::set<int32_t>* selected, int32_t header) {
  return ListSelectionOps{.selectable = [header](int32_t i) { return i != header; },
                          .isSelected = [selected](int32_t i) { return selected->count(i) > 0; },
                          .setSelected =
                              [selected](int32_t i, bool on) {
                                if (on) {
                                  selected->insert(i);
                                } else {
                                  selected->erase(i);
                                }
                              },
                          .clear = [selected] { selected->clear(); }};
}

TEST(ListSelectionTest, ClickTable) {
  const Case cases[] = {
      {"plain selects one", {{1, false, false}, {4, false, false}}, {4}, 4},
      {"ctrl toggles and moves the anchor", {{1, false, false}, {4, true, false}, {1, true, false}}, {4}, 1},
      {"shift replaces with the range, skipping the header", {{0, true, false}, {1, false, false}, {5, false, true}},
       {1, 2, 4, 5}, 1},
      {"ctrl+shift adds the range", {{0, false, false}, {5, true, false}, {2, true, true}}, {0, 2, 4, 5}, 5},
      {"shift without an anchor starts at the clicked row", {{2, false, true}}, {2}, 2},
      {"plain click on the header changes nothing", {{1, false, false}, {3, false, false}}, {1}, 1},
      {"ctrl on the header moves the anchor only", {{1, false, false}, {3, true, false}}, {1}, 3},
      {"a row outside the list changes nothing", {{1, false, false}, {9, false, false}, {-1, true, false}}, {1}, 1},
      {"shift outside the list only empties", {{1, false, false}, {9, false, true}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int32_t> selected;
    int32_t anchor = -1;
    const ListSelectionOps ops = OpsOn(&selected, 3);
    for (const Click& k : c.clicks) ApplyListClick(KeyModifiers{k.ctrl, k.shift}, k.row, 6, &anchor, ops);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(anchor, c.anchor);
  }
}

// An anchor left behind by rows that went away is replaced by the clicked row.
TEST(ListSelectionTest, StaleAnchorBecomesTheClickedRow) {
  std::set<int32_t> selected;
  int32_t anchor = 40;
  ApplyListClick(KeyModifiers{false, true}, 2, 5, &anchor, OpsOn(&selected, -1));
  EXPECT_EQ(selected, (std::set<int32_t>{2}));
  EXPECT_EQ(anchor, 2);
}

}  // namespace
}  // namespace Vantir
