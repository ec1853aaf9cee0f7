// The grouped monitored-area list: rows made or reused from the model's packs, their drawing, the
// click selection rule and the count-box hit.
#include "panels/group_list.h"

#include <algorithm>
#include <string>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "services/json_features.h"
#include "services/rule_tables.h"
#include "ui/core/key_state.h"
#include "ui/lists/list_selection.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/shortened_text.h"

namespace Vantir::UI {

namespace {

constexpr float kHeaderRowMm = 10;
constexpr float kAreaRowMm = 15;
constexpr float kHeaderTextInsetMm = 2;
constexpr float kNumberInsetMm = 1;
constexpr float kGroupListLineInsetMm = 1;
constexpr float kGroupListTextInsetMm = 1;
constexpr float kCountBoxWidthMm = 15;
constexpr float kCountBoxInsetMm = 1.5f;
// DrawArea places the line with this and CountBox measures the box from it, so name, box and line
// move together when it changes.
constexpr float kNameLineFraction = 0.6f;  // the line under the name, as a fraction of the row height
constexpr float kNumberColumnFraction = 0.2f;
constexpr Color kGroupListHeaderFill{128, 128, 128, 200};
constexpr Color kCountBoxOutline{255, 255, 255, 232};
constexpr Color kCountBoxHot{0, 64, 128, 255};
constexpr Color kLastChangeText{255, 255, 255, 232};
constexpr const char* kGroupListFont = "Consolas";
constexpr const char* kShipsPrefix = "船:";

bool IsHot(const uiView* row) {
  const int32_t state = row->GetPointerState();
  return state == uiWindow::kHover || state == uiWindow::kPressed;
}

// A text drawn once at the place its alignment gives in `r` (not wrapped, not clipped).
void DrawPlaced(Canvas* canvas, const std::string& text, const RectF& r, Canvas::TextAlign align) {
  canvas->DrawAlignedText(text, r, {.align = align, .vAlign = Canvas::TextVAlign::kCentre});
}

// The window's pointer in the coordinates of the row's pack; false without a pointer.
bool PointerInPack(const uiView* row, PointF* out) {
  // Row frames are in pack coordinates while the pointer is in window coordinates, so the pack's
  // offset is subtracted: a pointer at y 130 over a pack at offset 100 gives 30.
  uiWindow* window = row->GetWindow();
  uiPoint p;
  if (!window || !window->GetPrimaryPointer(&p)) return false;
  const PointF origin = row->GetPack() ? row->GetPack()->offset : PointF{};
  *out = PointF{p.x - origin.x, p.y - origin.y};
  return true;
}

}  // namespace

// ---- GroupListModel ----

GroupListModel::~GroupListModel() = default;

// Asks the store on each call and keeps no copy, so a refill changes the count at once.
int32_t GroupListModel::Count() { return OP::JsonFeatures::Instance().Count(); }

// The two closures bind the row index when the pack is taken, so a reused pack draws and answers
// clicks for its new row. An index outside the store gives null.
uiPack* GroupListModel::PackAt(int32_t index, float) {
  if (index < 0 || index >= Count()) return nullptr;
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView* v) { ClickRow(index, v); });
}

void GroupListModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

// `index` is not range-checked and must be a row of the store. The unit scale is millimetres per
// pixel, hence the division: at 0.25 an area row is 15 / 0.25 = 60 pixels high and a header 40.
void GroupListModel::ItemSize(int32_t index, float&, float& height) {
  const float mmPerPixel = list_ && list_->GetPack() ? list_->GetPack()->UnitScale() : kDefaultUnitScale;
  const bool header = OP::JsonFeatures::Instance().At(index)->isGroupHead;
  height = (header ? kHeaderRowMm : kAreaRowMm) / mmPerPixel;
}

bool GroupListModel::IsAreaRow(int32_t index) const {
  if (index < 0 || index >= OP::JsonFeatures::Instance().Count()) return false;
  return !OP::JsonFeatures::Instance().At(index)->isGroupHead;
}

// Goes from the row to its area id and looks that up in the set. Since the row number itself is
// not stored, the answer follows an area that moves to another row.
bool GroupListModel::IsSelected(int32_t row) const {
  if (row < 0 || row >= OP::JsonFeatures::Instance().Count()) return false;
  const std::shared_ptr<Feature> f = OP::JsonFeatures::Instance().At(row);
  return !f->isGroupHead && selected_.count(f->id) > 0;
}

void GroupListModel::SetSelected(int32_t row, bool on) {
  // This test keeps header ids out of `selected_`, whoever the caller is.
  if (!IsAreaRow(row)) return;
  const int32_t id = OP::JsonFeatures::Instance().At(row)->id;
  if (on) {
    selected_.insert(id);
  } else {
    selected_.erase(id);
  }
}

// With 4 pixels per millimetre, a row with top 0, right 300 and height 60 has its line at 36. The
// box then runs from 234 to 294 across and from 6 to 30 down. DrawArea, DrawCountBox and ClickRow
// share this calculation, so change the geometry here.
RectF GroupListModel::CountBox(const RectF& row) {
  const float right = row.right - MmToPixels(kCountBoxInsetMm);
  const float line = row.top + kNameLineFraction * row.Height();
  return RectF{right - MmToPixels(kCountBoxWidthMm), row.top + MmToPixels(kCountBoxInsetMm), right, line - MmToPixels(kCountBoxInsetMm)};
}

void GroupListModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) const {
  // The index was bound when the pack was taken, and the store may have become shorter since, so
  // it is tested again before At.
  if (!list_ || !row->Frame().HasArea() || index >= OP::JsonFeatures::Instance().Count()) return;
  RectF r = row->Frame();
  r.top += 1;  // a one-pixel gap between the rows
  // These are the starting colours for both kinds of row. DrawArea relies on them for the number,
  // the name and the lines, which it draws before DrawCountBox sets other colours.
  canvas->SetTextColor(list_->textColor);
  canvas->SetStrokeColor(list_->lineColor);
  const std::shared_ptr<Feature> entry = OP::JsonFeatures::Instance().At(index);
  if (entry->isGroupHead) {
    DrawHeader(*entry, r, canvas);
  } else {
    DrawArea(*entry, index, row, r, canvas);
  }
}

void GroupListModel::DrawHeader(const Feature& header, const RectF& r, Canvas* canvas) const {
  canvas->SetFont(kGroupListFont, 0.5f * r.Height());
  canvas->SetFillColor(kGroupListHeaderFill);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  const float inset = MmToPixels(kHeaderTextInsetMm);
  DrawShortenedText(canvas, header.name, RectF{r.left + inset, r.top, r.right - inset, r.bottom});
}

void GroupListModel::DrawArea(const Feature& area, int32_t index, uiView* row, const RectF& r, Canvas* canvas) const {
  const float h = r.Height();
  canvas->SetFont(kGroupListFont, 0.25f * h);
  // Selection wins over the pointer: a selected row keeps its selected colour while hovered or
  // pressed.
  const Color fill = IsSelected(index) ? list_->selectedRowColor : IsHot(row) ? list_->activeRowColor : list_->rowColor;
  canvas->SetFillColor(fill);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetLineCap(Canvas::kCapFlat);
  canvas->SetStrokeWidth(1);

  // `x` separates the number column from the texts and `y` separates the name from the last
  // change. A row 300 wide and 60 high, starting at 0, gives x = 60 and y = 36.
  const float x = r.left + kNumberColumnFraction * r.Width();
  const float y = r.top + kNameLineFraction * h;
  canvas->DrawAlignedText(std::to_string(area.indexInGroup), RectF{r.left + MmToPixels(kNumberInsetMm), r.top, x, r.bottom},
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
  canvas->DrawLine(x, r.top + MmToPixels(kGroupListLineInsetMm), x, r.bottom - MmToPixels(kGroupListLineInsetMm));
  canvas->DrawLine(x, y, r.right, y);
  // The texts keep their inset from the row's right edge, and the name from the count box when
  // one is drawn.
  const float inset = MmToPixels(kGroupListTextInsetMm);
  // Counted once and used twice, so the room left beside the name and the box drawn there agree.
  const int32_t ships = CountShipsInArea(area.id);
  const float nameRight = ships > 0 ? CountBox(r).left - inset : r.right - inset;
  DrawShortenedText(canvas, area.name, RectF{x + inset, r.top, nameRight, y});
  // Must follow the name and the lines, because it changes the font, text colour and stroke
  // colour. The last-change text below sets its font and colour again for the same reason.
  DrawCountBox(area.id, ships, row, r, y, canvas);
  if (!area.lastChange.empty()) {
    canvas->SetFont(kGroupListFont, 0.25f * h);
    canvas->SetTextColor(kLastChangeText);
    DrawShortenedText(canvas, area.lastChange, RectF{x + inset, y, r.right - inset, r.bottom});
  }
}

void GroupListModel::DrawCountBox(int32_t areaId, int32_t ships, uiView* row, const RectF& r, float y,
                                  Canvas* canvas) const {
  if (ships <= 0) return;
  RuleSettings rule;
  ReadAreaRule(areaId, rule);
  canvas->SetFont(kGroupListFont, 0.4f * (y - r.top));
  canvas->SetTextColor(rule.color);
  const RectF box = CountBox(r);
  canvas->SetStrokeColor(kCountBoxOutline);
  canvas->DrawRect(box, Canvas::DrawMode::kStroke);
  // On a hovered or pressed row the box is filled: highlighted when the pointer is inside it, in
  // the plain row colour otherwise. The fill would cover the count, so the text is drawn after it.
  if (IsHot(row)) {
    PointF p;
    const bool over = PointerInPack(row, &p) && box.Contains(p.x, p.y);
    canvas->SetFillColor(over ? kCountBoxHot : list_->rowColor);
    canvas->DrawRect(box, Canvas::DrawMode::kFillAndStroke);
  }
  DrawPlaced(canvas, kShipsPrefix + std::to_string(ships), box, Canvas::TextAlign::kCentre);
}

// The selection is updated before a handler runs, so the handler sees the new state through
// Model(). The callbacks give ApplyListClick access to the selection by row while the set itself
// holds ids.
void GroupListModel::ClickRow(int32_t index, uiView* row) {
  ApplyListClick(LiveKeyModifiers(), index, Count(), &anchor_,
                 {.selectable = [this](int32_t row) { return IsAreaRow(row); },
                  .isSelected = [this](int32_t row) { return IsSelected(row); },
                  .setSelected = [this](int32_t row, bool on) { SetSelected(row, on); },
                  .clear = [this] { selected_.clear(); }});
  uiWindow* window = row->GetWindow();
  // Without a window the selection has still changed, but there is no repaint and no handler call.
  if (!window || !list_) return;
  // One click can change several rows, such as a Shift range or the rows it deselects, so the
  // whole window is repainted.
  window->Invalidate();
  PointF p;
  // Without a pointer position the click counts as one outside the box and goes to the row
  // handler.
  const bool inBox = PointerInPack(row, &p) && CountBox(row->Frame()).Contains(p.x, p.y);
  const std::function<void(int32_t)>& handler = inBox ? list_->onCountClick : list_->onRowClick;
  if (handler) handler(index);
}

// ---- uiGroupList ----

uiGroupList::uiGroupList(int32_t id) : uiList(id), model_(std::make_unique<GroupListModel>(this)) {
  orientation = kVertical;
  // The list receives a plain pointer; `model_` keeps the ownership.
  SetModel(model_.get());
}

uiGroupList::~uiGroupList() {
  // The shown rows go back to the model, which deletes them with itself before the list part ends.
  Clear();
  // Members are destroyed before the base class, so the base must not keep a pointer to the model
  // while its own destructor runs.
  SetModel(nullptr);
}

}  // namespace Vantir::UI
