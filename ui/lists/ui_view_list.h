// The view list: a list for short, mixed content. Its owner appends ready-made views, one view or a
// group of views per item, each with a length rule (fixed pixels or millimetres, or a callable of
// the window's millimetres per pixel); the list wraps an item's views in a pack of its own the
// first time the item scrolls into view and keeps that pack for reuse until the next Reload.
//
// Ownership: the list owns the views of its items (its destructor deletes them) and its model,
// which owns the packs it made. Panels build their scrolling content this way. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <variant>
#include <vector>

#include "ui/core/layout_anchor.h"
#include "ui/lists/ui_list.h"

namespace Vantir {

class uiViewList;

struct uiViewItem {
  using Length = std::variant<LayoutLength, std::function<float(float mmPerPixel)>>;

  std::variant<uiView*, std::vector<uiView*>> views;
  Length length;  // the item's extent along the list's axis
};

// The view list's own model: the packs made for its items, cached per index once recycled.
class uiViewListModel : public uiListModel {
 public:
  explicit uiViewListModel(uiViewList* list) : list_(list) {}
  ~uiViewListModel() override { DropPacks(); }

  int32_t Count() override;
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  void ItemSize(int32_t index, float& width, float& height) override;
  // Deletes every cached pack after taking the item views out of it (they belong to the list).
  void DropPacks();
  size_t CachedPackCount() const { return packs_.size(); }

 private:
  uiViewList* list_;
  std::map<int32_t, uiPack*> packs_;
};

class uiViewList : public uiList {
 public:
  uiViewList();
  explicit uiViewList(int32_t id);
  ~uiViewList() override;

  // The owner appends items here (AppendItem for an item of one view), then calls Reload (or
  // ReloadLater).
  std::vector<uiViewItem> items;
  void AppendItem(uiView* view, uiViewItem::Length length);

  // Clear, drop every cached pack, lay the items out again, repaint.
  void Reload() override;
  // The item's view or views, in order; empty out of range.
  std::vector<uiView*> ItemViews(int32_t index) const;
  // The first item that is the view or holds it in its list; -1 when none.
  int32_t IndexOfView(const uiView* view) const;
  // Replaces the length of the item that holds the view (no reload); false when none holds it.
  bool SetItemSize(const uiView* view, const uiViewItem::Length& length);
  // Moves every view of every item, in order, to the caller and empties the items. The views stay in
  // their packs until the next Reload (or ReloadLater with them).
  std::vector<uiView*> TakeItems();

 private:
  uiViewListModel* model_;
};

}  // namespace Vantir
