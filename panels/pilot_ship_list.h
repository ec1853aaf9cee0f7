// The list of the pilot plan panel: UI::PilotShipModel holds the plans now shown (those of the
// current document that match the filter text) and the selected row, and draws each plan as an
// 18 mm card: Chinese name and dynamic on the left, pilots, plan time and route on the right.
// UI::PilotShipList is the vertical list bound to such a model; a click on a card selects it and
// hands a copy of its plan to the pick callback (or, in the card's button area, to the button
// callback when one is set).
//
// The model's plans and filter text are read and written under its mutex. The list owns its model;
// the model owns the card packs it keeps for reuse. UI thread only otherwise.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/pilot_plan.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/recycled_packs.h"

namespace Vantir::UI {

class PilotShipList;

inline constexpr float kPilotRowMm = 18;

class PilotShipModel : public uiListModel {
 public:
  explicit PilotShipModel(PilotShipList* list) : list_(list) {}
  ~PilotShipModel() override;

  int32_t Count() override;
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  void ItemSize(int32_t index, float& width, float& height) override;

  // Shows the items that match the filter text; the selection stays only when the shown plans are
  // the same as before, one for one.
  void SetItems(const std::vector<PilotItem>& items);
  // Takes effect at the next SetItems.
  void SetFilter(const std::string& text);

  int32_t Selected() const;
  std::vector<PilotItem> ShownItems() const;

 private:
  bool Matches(const PilotItem& item) const;
  void DrawRow(int32_t index, uiView* row, Canvas* canvas);
  void ClickRow(int32_t index, uiView* row, float x, float y);

  PilotShipList* list_;
  RecycledPacks rowPacks_;
  mutable std::mutex mutex_;
  int32_t selected_ = -1;
  std::vector<PilotItem> shown_;
  std::string filter_;
};

class PilotShipList : public uiList {
 public:
  explicit PilotShipList(int32_t id = INT_MAX);
  ~PilotShipList() override;

  std::function<void(PilotItem item)> onPick;
  std::function<void(PilotItem item)> onButton;
  Color selectedColor{51, 133, 255, 232};

  PilotShipModel& Model() { return *model_; }

 private:
  std::unique_ptr<PilotShipModel> model_;
};

// The texts of a plan's card, as drawn.
std::string PilotsText(const PilotItem& item);
std::string RouteText(const PilotItem& item);
std::string PlanTimeText(const PilotItem& item);

}  // namespace Vantir::UI
