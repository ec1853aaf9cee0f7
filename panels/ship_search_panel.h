// UI::AIS: the ship search side panel (block type 1). The operator types part of a ship's name,
// call sign, IMO number or MMSI; the shell asks the AIS position service, and once that service has
// answered the panel runs the four object searches on the tile server with the same text and lists
// each distinct (MMSI, name) as a result card. With an empty text the panel lists the search
// history. Picking a card focuses the ship, keeps it in the history (results only) and locates it
// on the chart, opening its information form when found.
//
// The rows a refresh replaces stay until the first of its replies that lists ships (or until all
// four replies have come with none), and a ship listed again with the same highlight keeps its card:
// a press on a card outlives the refresh when the card comes back where it was, as it does when
// the same text is searched again.
//
// UI thread only. The panel is owned by the side shelf; its views by its pack, the spare cards of
// a refresh by the panel until the list takes them for deletion. Replies of its searches that
// arrive after the panel is gone, or that belong to an earlier refresh than the list now shows,
// never reach it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/search_history.h"
#include "panels/ship_locator.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {

class uiViewList;

namespace OP {
class SearchTask;
}

namespace UI {

class SearchEdit;
class SearchItemView;

inline constexpr int32_t kShipSearchBlockType = 1;
inline constexpr int32_t kSearchResultListId = 18;

class AIS : public uiBlock {
 public:
  AIS();
  ~AIS() override;

  int32_t TypeId() const override { return kShipSearchBlockType; }
  float Height() const override;

  // Opens the information form of the located ship; the program's form by default.
  std::function<void()> openShipInfo;

  // The search box's tick: once the position service has answered a search, starts the four
  // object searches whose results replace the rows.
  void RefreshResults();
  // The reply of one object search (empty when it failed or found nothing). Each search task drops
  // the replies of its earlier queries, so only replies of the latest refresh arrive here.
  void AddResults(const std::vector<OP::SearchItem>& items);
  void OnResultPicked(const OP::SearchItem& item);
  void OnHistoryPicked(const OP::SearchItem& item);
  // The title bar's tick: one locate attempt.
  void LocateTick();

  SearchEdit* Box() const { return box_; }
  uiViewList* ResultList() const { return list_; }
  bool LocateDone() const { return locator_.Done(); }
  // Refreshes begun so far, and whether every reply of the latest one has come.
  uint64_t Refreshes() const { return refreshes_; }
  bool RepliesIn() const { return repliesDue_ == 0; }

 private:
  static constexpr int kQueryKinds = 4;

  void Build();
  // Takes the rows shown out of the list; they stay as spares until the refresh's replies are in.
  void RetireRows();
  // The card of a result: a spare that shows the same ship with the same highlight, or a new one.
  SearchItemView* ResultCard(const OP::SearchItem& item);
  // Hands the spares to the list, which deletes them at its next tick or with itself.
  void DropSpares();

  SearchEdit* box_ = nullptr;
  uiViewList* list_ = nullptr;
  std::array<std::unique_ptr<OP::SearchTask>, kQueryKinds> tasks_;
  std::unordered_map<int32_t, std::string> shownShips_;
  uint64_t refreshes_ = 0;
  int repliesDue_ = 0;          // replies of the latest refresh still to come
  bool rowsOutgoing_ = false;   // the rows shown are those the latest refresh replaces
  std::vector<uiView*> spares_;  // cards of the replaced rows, out of the list
  ShipLocator locator_;
};

}  // namespace UI
}  // namespace Vantir
