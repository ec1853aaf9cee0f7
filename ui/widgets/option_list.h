// uiOptionList: a row of mutually exclusive options (radio buttons) sharing the list's width
// equally; a click selects one option and reports its index. It is a shelf whose blocks are
// uiOptionItem; the owner sets the orientation to horizontal. Select from code calls nothing; a
// click calls selectionChanged once (also for the option already selected), unless the list is
// locked. UI thread only; the shelf owns its options.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

class uiOptionItem : public uiBlock {
 public:
  uiOptionItem(int32_t index, const std::string& label);
  ~uiOptionItem() override;

  // In an option list: an equal share of the list's width and its height. Elsewhere 12 mm wide
  // and 0 high.
  float Width() const override;
  float Height() const override;

  std::function<void(int32_t)> clicked;  // with the option's index
  int32_t index = -1;                    // an option with a negative index is not drawn
  std::string label;                     // UTF-8
  bool selected = false;

 private:
  void Draw(Canvas* canvas);
};

class uiOptionList : public uiShelf {
 public:
  explicit uiOptionList(int32_t id = INT_MAX);
  ~uiOptionList() override;

  std::function<void(int32_t)> selectionChanged;  // after a click selected an option
  bool locked = false;                            // clicks change nothing while set

  // Appends an option with the next index and reloads the list.
  void AddOption(const std::string& label);
  // Every option's selected flag becomes whether its index is `index`; the list's selected index
  // changes only when an option has it. Nothing is called.
  void Select(int32_t index);
  int32_t GetSelected() const { return selected_; }
  // The list's size at its last layout.
  float StoredWidth() const { return width_; }
  float StoredHeight() const { return height_; }

 private:
  void OnOptionClicked(int32_t index);

  int32_t nextIndex_ = 0;
  int32_t selected_ = -1;
  float height_ = 0;
  float width_ = 0;
};

}  // namespace Vantir::UI
