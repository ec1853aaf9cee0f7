// The single-choice list: its model's rows (packs made or reused, drawing, clicks) and the list's
// empty state.
#include "ui/lists/selection_list.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Shows a vertical list of labelled choices and records which one was clicked. The list asks the
// model for a pack per row; the model binds drawing and clicking to the row's index and takes the
// pack back for reuse. A click stores the index in Selected, repaints the window and then runs the
// list's OnSelect. With no items, the list paints a placeholder over its frame instead.
constexpr float kRowHeightMm = 8;
constexpr float kEmptyFontMm = 3.8f;
constexpr double kValueTolerance = 1e-6;
constexpr Color kSelectedFill{51, 133, 255, 232};
constexpr Color kHotFill{15, 134, 154, 232};
constexpr Color kRowFill{75, 73, 59, 232};
constexpr Color kRowText{255, 255, 255, 232};
constexpr Color kEmptyFill{75, 73, 59, 200};
constexpr Color kEmptyText{200, 200, 200, 255};
constexpr const char* kNoData = "没有数据";

}  // namespace

// ---- uiSelectionModel ----

uiSelectionModel::~uiSelectionModel() = default;

uiPack* uiSelectionModel::PackAt(int32_t index, float) {
  if (!InRange(index)) return nullptr;
  // The handlers hold the index, not the item, so a row paints whatever Items has at that place
  // when it is drawn.
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView*) { ClickRow(index); });
}

void uiSelectionModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

// Millimetres divided by the size of a pixel: at 0.25 mm per pixel a row is 32 pixels tall.
void uiSelectionModel::ItemSize(int32_t, float&, float& height) { height = kRowHeightMm / GetPixelSizeMm(); }

OP::SelectionItem uiSelectionModel::ItemAt(int32_t index) const {
  // A Selected of -1, or one left past the end after Items shrank, therefore reads as an empty
  // item.
  return InRange(index) ? Items[static_cast<size_t>(index)] : OP::SelectionItem();
}

void uiSelectionModel::SelectByValue(float x) {
  // Cleared first, so a value that matches nothing leaves no selection; among equal values the
  // lowest index wins.
  Selected = -1;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (NearlyEqualF(Items[i].Value, x, kValueTolerance)) {
      Selected = static_cast<int32_t>(i);
      return;
    }
  }
}

void uiSelectionModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) const {
  // The owner edits Items directly, so a row bound earlier can have an index that no longer
  // exists.
  if (!InRange(index) || !row->Frame().HasArea()) return;
  RectF r = row->Frame();
  r.top += 1;  // a one-pixel gap between the rows
  const int32_t pointer = row->GetPointerState();
  const Color fill = index == Selected                 ? kSelectedFill
                     : (pointer == 1 || pointer == 2) ? kHotFill
                                                       : kRowFill;
  canvas->SetFillColor(fill);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetFont("Consolas", r.Height() / 2);
  canvas->SetTextColor(kRowText);
  // TextAlign is cast unchecked, so its numbers must stay in step with the enumerators of
  // Canvas::TextAlign.
  canvas->DrawAlignedText(Items[static_cast<size_t>(index)].Label, r,
                          {.align = static_cast<Canvas::TextAlign>(TextAlign),
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

void uiSelectionModel::ClickRow(int32_t index) {
  if (!InRange(index)) return;
  // Set before OnSelect runs, because the owner reads the new choice from the model there.
  Selected = index;
  if (list_) {
    if (uiWindow* w = list_->GetWindow()) w->Invalidate();
    if (list_->OnSelect) list_->OnSelect();
  }
}

// ---- uiSelectionList ----

uiSelectionList::uiSelectionList(int32_t id) : uiList(id), model_(std::make_unique<uiSelectionModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
  onDrawBelow = [](uiList* list, Canvas* canvas) { static_cast<uiSelectionList*>(list)->DrawEmptyState(canvas); };
}

uiSelectionList::~uiSelectionList() {
  // The shown rows go back to the model, which deletes them with itself before the list part ends.
  Clear();
  // Members are destroyed before the base class, so the uiList part must let go of the model
  // before model_ deletes it.
  SetModel(nullptr);
}

void uiSelectionList::DrawEmptyState(Canvas* canvas) {
  const RectF& f = Frame();
  // The list's frame is painted only while there are no rows; a missing model counts as empty.
  if (!f.HasArea() || (GetModel() && GetModel()->Count() > 0)) return;
  canvas->SetFillColor(kEmptyFill);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
  canvas->SetFont("Consolas", kEmptyFontMm / GetPixelSizeMm(), {.bold = false});
  canvas->SetTextColor(kEmptyText);
  canvas->DrawAlignedText(kNoData, f,
                          {.align = Canvas::TextAlign::kCentre,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

}  // namespace Vantir::UI
