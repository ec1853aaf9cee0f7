// The pilot plan list: the filtered plans, their cards and clicks.
#include "panels/pilot_ship_list.h"

#include "foundation/clock.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr float kTopGapMm = 0.8f;
constexpr float kPilotShipListCornerMm = 1.5f;
constexpr float kPilotShipListLineInsetMm = 0.5f;
constexpr float kLineWidthMm = 0.2f;
constexpr float kLeftShare = 0.3f;
constexpr float kPilotShipListButtonWidthMm = 15;
constexpr float kButtonInsetMm = 1.5f;
constexpr float kButtonBottomShare = 0.6f;
constexpr Color kHotBack{0, 64, 128, 255};
constexpr Color kPlainBack{75, 73, 59, 200};
constexpr Color kLines{200, 200, 200, 200};
constexpr Color kText{255, 255, 255, 232};
constexpr const char* kNone = "---";

// The font size is a share of the cell's height, so the text scales with the card.
void DrawCellText(Canvas* canvas, const std::string& text, const RectF& cell, float fontShare) {
  canvas->SetFont("", fontShare * cell.Height());
  canvas->SetTextColor(kText);
  canvas->DrawAlignedText(text, cell,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre, .boxed = true});
}

}  // namespace

std::string PilotsText(const PilotItem& item) {
  if (item.pilots.empty()) return kNone;
  std::string text;
  // The comma depends on the text gathered so far, so the first name gets none: "A" and "B" give
  // "A,B".
  for (const std::string& pilot : item.pilots) text += (text.empty() ? "" : ",") + pilot;
  return text;
}

std::string RouteText(const PilotItem& item) {
  // A plan without an end position shows its start alone, with no trailing dash.
  return item.endPos.empty() ? item.startPos : item.startPos + "-" + item.endPos;
}

std::string PlanTimeText(const PilotItem& item) {
  std::string text;
  Time::FromSeconds(item.planTime).Format(text, "%Y-%m-%d %H:%M", true);
  return text;
}

// ---- model ----

PilotShipModel::~PilotShipModel() = default;

// Takes the mutex, which is not recursive, so code that already holds it must read `shown_`
// directly instead of calling this.
int32_t PilotShipModel::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(shown_.size());
}

uiPack* PilotShipModel::PackAt(int32_t index, float) {
  if (index < 0 || index >= Count()) return nullptr;
  uiPack* pack = rowPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); }, nullptr);
  // The click needs its point (the card's button area), which the pool's row click does not pass.
  pack->Root()->onClick = [this, index](uiView* v, float x, float y) { ClickRow(index, v, x, y); };
  // Set again on each take, because a reused pack would otherwise still report the row it showed
  // before.
  return pack;
}

void PilotShipModel::Recycle(int32_t, uiPack* pack) { rowPacks_.Keep(pack); }

void PilotShipModel::ItemSize(int32_t, float&, float& height) { height = kPilotRowMm / GetPixelSizeMm(); }

// Reads `filter_` without locking; SetItems calls it with the mutex held. The search is a plain
// byte comparison, so letter case matters. An empty filter matches every plan.
bool PilotShipModel::Matches(const PilotItem& item) const {
  if (filter_.empty()) return true;
  const auto has = [this](const std::string& text) { return text.find(filter_) != std::string::npos; };
  if (has(item.nameZH) || has(item.dynamic)) return true;
  for (const std::string& pilot : item.pilots) {
    if (has(pilot)) return true;
  }
  return false;
}

// Filters into a local list, compares it with the rows shown so far and then replaces them, all
// under one lock, so a reader never meets new rows with an old selection.
void PilotShipModel::SetItems(const std::vector<PilotItem>& items) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PilotItem> shown;
  for (const PilotItem& item : items) {
    if (Matches(item)) shown.push_back(item);
  }
  // The selection names a row: it survives only when every row still shows the same plan.
  bool same = shown.size() == shown_.size();
  // Compares row by row and stops at the first difference. The same plans in another order count
  // as changed, since the selected index would then point at a different plan.
  for (size_t i = 0; same && i < shown.size(); ++i) same = !shown[i].NotEquals(shown_[i]);
  if (!same) selected_ = -1;
  shown_ = std::move(shown);
}

// Stores the text and leaves the shown rows alone; they change at the next SetItems, so a caller
// has to supply the items again.
void PilotShipModel::SetFilter(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  filter_ = text;
}

int32_t PilotShipModel::Selected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selected_;
}

std::vector<PilotItem> PilotShipModel::ShownItems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

// Copies the plan and its selected state under the lock and paints from the copies, so the mutex
// is not held during drawing and a concurrent SetItems cannot change the card halfway.
void PilotShipModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) {
  if (!row->GetWindow()) return;
  PilotItem item;
  bool selected;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= static_cast<int32_t>(shown_.size())) return;
    item = shown_[static_cast<size_t>(index)];
    selected = index == selected_;
  }
  // The view's scale is millimetres per pixel, so its inverse is pixels per millimetre: 0.25 gives
  // 4, and the 0.8 mm gap becomes 3.2 pixels.
  const float mm = 1 / ViewUnitScale(row);
  RectF r = row->Frame();
  r.top += kTopGapMm * mm;
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const int32_t pointer = row->GetPointerState();
  const bool hot = pointer == uiWindow::kHover || pointer == uiWindow::kPressed;
  // The selected colour takes precedence over the hover colour.
  canvas->SetFillColor(selected ? list_->selectedColor : hot ? kHotBack : kPlainBack);
  canvas->DrawRoundRect(r, kPilotShipListCornerMm * mm, kPilotShipListCornerMm * mm, Canvas::DrawMode::kFill);

  // A card 300 wide and 60 high has its border 90 from the left and thirds of 20. The left column
  // holds the name over two thirds and the dynamic below; the right column holds pilots, time and
  // route, one third each.
  const float border = r.left + r.Width() * kLeftShare;
  const float third = r.Height() / 3;
  const float inset = kPilotShipListLineInsetMm * mm;
  canvas->SetStrokeColor(kLines);
  canvas->SetStrokeWidth(kLineWidthMm * mm);
  canvas->DrawLine(border, r.top + inset, border, r.bottom - inset);
  canvas->DrawLine(r.left + inset, r.top + 2 * third, r.right - inset, r.top + 2 * third);
  canvas->DrawLine(border + inset, r.top + third, r.right - inset, r.top + third);

  // The name cell is twice as high as the others, so half the font share gives the same size: 0.3
  // of 40 and 0.6 of 20 are both 12.
  DrawCellText(canvas, item.nameZH, RectF{r.left, r.top, border, r.top + 2 * third}, 0.3f);
  DrawCellText(canvas, item.dynamic.empty() ? kNone : item.dynamic, RectF{r.left, r.top + 2 * third, border, r.bottom},
               0.6f);
  DrawCellText(canvas, PilotsText(item), RectF{border, r.top, r.right, r.top + third}, 0.6f);
  DrawCellText(canvas, PlanTimeText(item), RectF{border, r.top + third, r.right, r.top + 2 * third}, 0.6f);
  DrawCellText(canvas, RouteText(item), RectF{border, r.top + 2 * third, r.right, r.bottom}, 0.6f);
}

void PilotShipModel::ClickRow(int32_t index, uiView* row, float x, float y) {
  PilotItem item;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list may have been refilled since this row was bound, so the index is checked again
    // under the lock.
    if (index < 0 || index >= static_cast<int32_t>(shown_.size())) return;
    item = shown_[static_cast<size_t>(index)];
  }
  // The click arrives in window coordinates, the row's frame is in its pack's.
  const PointF o = row->GetPack()->offset;
  const RectF f = row->Frame();
  const float mm = 1 / ViewUnitScale(row);
  // With 4 pixels per millimetre, a frame with top 0, right 300 and height 60 gives a button from
  // 240 to 300 across and from 6 to 30 down.
  const RectF button{f.right - kPilotShipListButtonWidthMm * mm, f.top + kButtonInsetMm * mm, f.right,
                     f.top + f.Height() * kButtonBottomShare - kButtonInsetMm * mm};
  const bool inButton = button.Contains(x - o.x, y - o.y);
  // A click in the button area without a button handler calls nothing; it does not fall back to
  // `onPick`.
  if (inButton && list_->onButton) {
    list_->onButton(item);
  } else if (!inButton && list_->onPick) {
    list_->onPick(item);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is taken anew after the handler, because a handler that reads the model would block
    // on a mutex already held. While the handler runs, Selected() still gives the earlier row.
    selected_ = index;
  }
  if (uiWindow* w = row->GetWindow()) w->Invalidate();
}

// ---- list ----

PilotShipList::PilotShipList(int32_t id) : uiList(id), model_(std::make_unique<PilotShipModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
}

PilotShipList::~PilotShipList() {
  // Clear comes first, while the model is still there to take the shown rows back. The pointer is
  // then dropped, because `model_` is destroyed before the base list.
  Clear();
  SetModel(nullptr);
}

}  // namespace Vantir::UI
