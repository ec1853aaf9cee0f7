// UI::BkFeatureList: the monitored-area list, the side shelf's remembered panel. It lists the areas
// of the feature store grouped by group name (panels/group_list.h); a click on an area zooms the
// main chart to it, a click on its ship count opens the rule-matched ships form (view 27).
//
// It is also the one receiver of the server-data outcomes (ServerDataCallback), whether or not the
// panel is on screen: a new area list refills the feature store from AreaTables (which the area
// layers and the region tools read) and reloads the list; new rules and rule matches refresh the
// rule-matched ships shown and the rows' ship counts (the tables themselves follow the poll). The
// list is reloaded or repainted only when a row would show something else than before. Failed
// area adds and area lists are told in toasts. A failed area list, at every failed poll, empties
// the list (ship counts kept from before would look current while the server is gone); the
// selection and the picked area are kept for the next list, which fills the rows again.
//
// UI thread only. The shell creates one panel for the life of the main interface; the side shelf
// (or the remembered-block slot) owns it. The list returned by List() lives as long as the panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {
class uiWindow;
}

namespace Vantir::UI {

class uiGroupList;

inline constexpr int32_t kFeatureListTypeId = 9;
inline constexpr int32_t kGroupListViewId = 203;

inline constexpr char kAddAreaFailedText[] = "添加物标失败";
inline constexpr char kAreaListFailedText[] = "更新物标列表失败";

class BkFeatureList : public uiBlock {
 public:
  explicit BkFeatureList(uiWindow* window);
  // Uninstalls its notification function.
  ~BkFeatureList() override;

  int32_t TypeId() const override { return kFeatureListTypeId; }
  // The height of the shelf that holds it in whole pixels, or 100 mm outside a shelf.
  float Height() const override;

  // Builds the list and installs the handlers and the notification function; once.
  void Build();
  uiGroupList* List() const { return list_; }

  // The server-data notification: `code` is the task type of the request.
  void OnServerData(int32_t code, bool ok);
  void OnAreaClick(int32_t row);
  void OnAreaCountClick(int32_t row);
  // Lets an open rule-matched ships form show the area, or opens one when `open` is set.
  void ShowRuleShips(int32_t areaId, bool open);

 private:
  void DrawBackground(Canvas* canvas);
  // The list's window, when the panel is in a shelf shown in one.
  uiWindow* ShownWindow() const;
  // Where its toasts and the rule-matched ships form go: the window showing the panel, else the
  // one it was made for, else the main window (it waits off the shelf while another panel holds it).
  uiWindow* OwnerWindow() const;
  void OnAreaList(bool ok);
  void RefreshRuleShips();
  // What one row of the list shows: a group head's name, or an area's number, name, last change and
  // ship count in its rule's colour.
  struct RowShown {
    bool head = false;
    int32_t number = 0;
    std::string name;
    std::string lastChange;
    int32_t ships = 0;
    Color colour;
    bool operator==(const RowShown&) const = default;
  };
  // Whether the rows the list would show now differ from those it was last given; they become the
  // rows given.
  bool TakeRowsChanged();

  uiWindow* window_;
  uiGroupList* list_ = nullptr;
  // The area picked when a failed area list emptied the store, picked again by the next list; 0
  // when none.
  int32_t heldPick_ = 0;
  // The rows the list was last given (reloaded or repainted for): a reply that leaves them as they
  // are brings no repaint of the window.
  std::vector<RowShown> rowsShown_;
};

}  // namespace Vantir::UI
