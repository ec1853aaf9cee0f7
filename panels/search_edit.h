// UI::SearchEdit: the search box of the side panels that search by text (the ship search and the
// pilot plan panels): an outlined strip with the magnifier icon, a one-line edit with a grey
// placeholder, and a "清除" button. With a search callback set, every change of the text goes to
// it and nothing else happens; without one the box drives the ship search: a non-empty text is
// handed to the shell's ship search (and the AIS feed is checked two seconds later), an empty text
// shows the search history in the panel's result list.
//
// Calling order: construct, set the callbacks, add to the panel's pack, Build (once), then
// SetResultList when the panel has a list for the history. UI thread only; the box and its views
// belong to the panel's pack, the result list to the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/search_history.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiEditView;
class uiViewList;
class uiWindow;

namespace UI {

inline constexpr int32_t kSearchEditId = 17;
inline constexpr int32_t kSearchEditFieldId = 4;
inline constexpr int32_t kSearchEditClearId = 14;
inline constexpr float kSearchEditHeightMm = 6.8f;
// A card's slot in the result list, and the gap above the card in it.
inline constexpr float kSearchCardSlotMm = 15;
inline constexpr float kSearchCardGapMm = 1;

class SearchEdit : public uiGroup {
 public:
  explicit SearchEdit(std::string placeholder = "请输入船名/呼号/IMO/MMSI查询");
  ~SearchEdit() override;

  // Creates the edit and the clear button in the box's pack; once, after the box was added.
  void Build();
  void SetResultList(uiViewList* list) { resultList_ = list; }

  std::function<void(const std::string& text)> onSearch;
  std::function<void(const OP::SearchItem& item)> onHistoryPicked;

  bool HistoryShown() const { return historyShown_; }
  uiEditView* Edit() const { return edit_; }

  // The edit's text-changed handler.
  void OnTextChanged(uiEditView* edit);
  // Lists the history (newest first) and the clear-history row in the result list.
  void ShowHistory();
  // The clear-history row's click: empties the list and the history, and stores the empty history.
  void ClearHistory();

 private:
  void DrawBox(Canvas* canvas);
  void DrawField(Canvas* canvas) const;
  // Takes the list's rows out; they are deleted after its next reload.
  void EmptyList();

  std::string placeholder_;
  uiEditView* edit_ = nullptr;
  uiViewList* resultList_ = nullptr;
  bool historyShown_ = false;
};

// The toast that a feed status ([state, age]) deserves two seconds after a search; empty when the
// feed is connected.
std::string FeedStatusMessage(const std::vector<int32_t>& status);
// Reads the server AIS feed's status and shows FeedStatusMessage in the window when there is one.
void CheckFeedStatus(uiWindow* window);

// Stores the shell's search history under "SearchHistory" when the configuration store is open.
void StoreSearchHistory();

}  // namespace UI
}  // namespace Vantir
