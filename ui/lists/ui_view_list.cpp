// uiViewList and its model: item views wrapped in cached packs, item lengths by rule.
#include "ui/lists/ui_view_list.h"

#include "ui/core/gesture_recognizers.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

bool HasNoAnchors(const uiView* v) {
  for (int32_t place = 0; place < 4; ++place) {
    if (v->Anchor(place)) return false;
  }
  return true;
}

float LengthInPixels(const uiViewItem::Length& length, float mmPerPixel) {
  if (const auto* fixed = std::get_if<LayoutLength>(&length)) return fixed->ToPixels(mmPerPixel);
  const auto& rule = std::get<std::function<float(float)>>(length);
  return rule ? rule(mmPerPixel) : 0.0f;
}

}  // namespace

// ---- uiViewListModel ----

int32_t uiViewListModel::Count() { return list_ ? static_cast<int32_t>(list_->items.size()) : 0; }

uiPack* uiViewListModel::PackAt(int32_t index, float) {
  if (auto it = packs_.find(index); it != packs_.end()) return it->second;
  if (index < 0 || index >= Count()) return nullptr;
  const std::vector<uiView*> views = list_->ItemViews(index);
  if (views.empty() || !views.front()) return nullptr;
  auto* pack = new uiPack;
  for (uiView* v : views) {
    // A view without any anchor fills its item rather than stay unplaced.
    if (v && HasNoAnchors(v)) FillPackRoot(v);
    // Root's AddChild, not AddView: a refused view stays the list's, not the pack's.
    if (!v || !pack->Root()->AddChild(v)) {
      // A view already shown elsewhere (or null) cannot join: give back what joined.
      pack->RemoveView(0, false);
      delete pack;
      return nullptr;
    }
  }
  return pack;
}

void uiViewListModel::Recycle(int32_t index, uiPack* pack) {
  uiPack*& slot = packs_[index];
  if (slot && slot != pack) {
    slot->RemoveView(0, false);
    delete slot;
  }
  slot = pack;
}

void uiViewListModel::ItemSize(int32_t index, float& width, float& height) {
  const uiWindow* w = list_ ? list_->GetWindow() : nullptr;
  if (!w || index < 0 || index >= Count()) return;
  const float length = LengthInPixels(list_->items[index].length, w->GetUnitScale());
  (list_->IsVertical() ? height : width) = length;
}

void uiViewListModel::DropPacks() {
  std::map<int32_t, uiPack*> packs;
  packs.swap(packs_);
  for (auto& [index, pack] : packs) {
    pack->RemoveView(0, false);
    delete pack;
  }
}

// ---- uiViewList ----

uiViewList::uiViewList() : model_(new uiViewListModel(this)) {
  SetModel(model_);
}

uiViewList::uiViewList(int32_t id) : uiList(id), model_(new uiViewListModel(this)) { SetModel(model_); }

uiViewList::~uiViewList() {
  Clear();
  SetModel(nullptr);
  delete model_;
  for (uiView* v : TakeItems()) {
    if (!v) continue;
    if (uiPack* p = v->GetPack()) {
      p->RemoveView(v->Id(), true);
    } else {
      delete v;
    }
  }
}

void uiViewList::Reload() {
  Clear();
  model_->DropPacks();
  Relayout();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

void uiViewList::AppendItem(uiView* view, uiViewItem::Length length) {
  // Filled in place: moving a whole temporary item into the vector makes GCC 12 (-O2 and up) warn
  // that the vector alternative of `views` may be used uninitialized, which it never is.
  uiViewItem& item = items.emplace_back();
  item.views = view;
  item.length = std::move(length);
}

std::vector<uiView*> uiViewList::ItemViews(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
  const auto& views = items[index].views;
  if (const auto* one = std::get_if<uiView*>(&views)) return {*one};
  return std::get<std::vector<uiView*>>(views);
}

int32_t uiViewList::IndexOfView(const uiView* view) const {
  if (!view) return -1;
  for (size_t i = 0; i < items.size(); ++i) {
    for (const uiView* v : ItemViews(static_cast<int32_t>(i))) {
      if (v == view) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool uiViewList::SetItemSize(const uiView* view, const uiViewItem::Length& length) {
  const int32_t index = IndexOfView(view);
  if (index < 0) return false;
  items[index].length = length;
  return true;
}

std::vector<uiView*> uiViewList::TakeItems() {
  std::vector<uiView*> taken;
  for (size_t i = 0; i < items.size(); ++i) {
    for (uiView* v : ItemViews(static_cast<int32_t>(i))) taken.push_back(v);
  }
  items.clear();
  return taken;
}

}  // namespace Vantir
