// The focused-areas form: its views, the rows of its list, picking, jumping and deleting.
#include "panels/focused_areas.h"

#include <algorithm>

#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/engine_geodesy.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr int32_t kTitleBarViewId = 312;
constexpr float kGapToTitleMm = 5;
constexpr float kFormWidthMm = 50;
constexpr float kFormHeightMm = 60;
constexpr float kFocusedAreasCornerMm = 5;
constexpr float kHeaderHeightMm = 10;
constexpr float kHeaderFontMm = 5;
constexpr float kDeleteInsetMm = 2;
constexpr float kDeleteLineMm = 1;
constexpr float kFocusedAreasRowHeightMm = 10;
constexpr float kRowWidthMm = 50;
constexpr float kRowGapMm = 0.2f;
constexpr Color kFocusedAreasFormFill{75, 73, 59, 200};
constexpr Color kFocusedAreasHeaderFill{128, 128, 128, 208};
constexpr Color kFocusedAreasLightText{255, 255, 255, 232};
constexpr Color kPickedRow{0, 64, 128, 255};

// Fills the rectangle with its two top corners rounded.
void FillTopRounded(Canvas* canvas, const RectF& r, float radius, Color colour) {
  // A rectangle 4 wide and 10 high with radius 5 gets radius 2, so the two arcs meet in the middle
  // of the top edge instead of crossing.
  radius = std::min({radius, r.Width() / 2, r.Height()});
  canvas->SetFillColor(colour);
  // The outline runs clockwise from the bottom left corner. Each arc is given its end point, so
  // the line before it must stop one radius short of the corner.
  canvas->MoveTo(r.left, r.bottom);
  canvas->LineTo(r.left, r.top + radius);
  canvas->ArcToCircle(PointF{r.left + radius, r.top}, radius, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
  canvas->LineTo(r.right - radius, r.top);
  canvas->ArcToCircle(PointF{r.right, r.top + radius}, radius, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
  canvas->LineTo(r.right, r.bottom);
  canvas->ClosePath();
  canvas->EndPath(Canvas::DrawMode::kFill);
}

}  // namespace

// ---- FocusedAreaListModel ----

FocusedAreaListModel::~FocusedAreaListModel() = default;

uiPack* FocusedAreaListModel::PackAt(int32_t index, float) {
  if (!InRange(index)) return nullptr;
  // Both callbacks hold the row's index, not its item, so they show and report whatever items
  // holds when they run. Since items can be replaced by a shorter list in the meantime, DrawRow
  // and ClickRow check the index again.
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView*) { ClickRow(index); });
}

void FocusedAreaListModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

// Sets only the size along the scrolling direction and leaves the other as the caller passed it.
// The unit scale is millimetres per unit: at 0.25, a 10 mm row becomes 40 units high.
void FocusedAreaListModel::ItemSize(int32_t, float& width, float& height) {
  uiWindow* window = list_ ? list_->GetWindow() : nullptr;
  if (!window) return;
  if (list_->IsVertical()) {
    height = kFocusedAreasRowHeightMm / window->GetUnitScale();
  } else {
    width = kRowWidthMm / window->GetUnitScale();
  }
}

// The upper bound matters as well as -1: Reload replaces items without touching selectedRow, which
// may then lie past the end of a shorter list.
OP::AreaItem FocusedAreaListModel::SelectedItem() const {
  return selectedRow >= 0 && selectedRow < static_cast<int32_t>(items.size()) ? items[size_t(selectedRow)]
                                                                             : OP::AreaItem{};
}

void FocusedAreaListModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) {
  if (!InRange(index) || !row->Frame().HasArea()) return;
  const float gap = kRowGapMm / ViewUnitScale(row);
  RectF r = row->Frame();
  // Each row gives up 0.2 mm at its top and bottom, so neighbours lie 0.4 mm apart. The first
  // row's top and the last row's bottom give up another 0.2 mm, which makes the margin at the ends
  // of the list 0.4 mm too. A single row gets both. A paging list fills the whole frame.
  if (list_ && !list_->paging) {
    if (index == 0) r.top += gap;
    if (index == Count() - 1) r.bottom -= gap;
    r.top += gap;
    r.bottom -= gap;
  }
  // The selected and pressed looks win over hovering, so moving the pointer over the picked row
  // does not change its colour.
  const Color fill = index == selectedRow || IsPressedLook(row) ? selectedColor
                     : IsHovered(row)                         ? hoverColor
                                                              : backColor;
  canvas->SetFillColor(fill);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  const OP::AreaItem& item = items[size_t(index)];
  if (item.name.empty()) return;
  const float mm = 1 / ViewUnitScale(row);
  // By default the text is 0.7 of the row height, 28 units in a 40-unit row. It is measured on the
  // full frame, not on the rectangle narrowed by the gaps, so first and last rows get the same
  // text size as the others.
  const float size = absoluteSize ? textHeight * mm : row->Frame().Height() * textHeight;
  canvas->SetFont(fontName, size, {.italic = italic, .bold = bold});
  canvas->SetTextColor(textColor);
  // Opposite edges move by the same offset, which shifts the text without changing the space it is
  // aligned in.
  const RectF textRect{r.left + textOffset.x * mm, r.top + textOffset.y * mm, r.right + textOffset.x * mm,
                       r.bottom + textOffset.y * mm};
  canvas->DrawAlignedText(item.name, textRect,
                          {.align = static_cast<Canvas::TextAlign>(hAlign),
                           .vAlign = static_cast<Canvas::TextVAlign>(vAlign)});
}

void FocusedAreaListModel::ClickRow(int32_t index) {
  if (!InRange(index)) return;
  // Set before the report, so that a receiver asking for SelectedItem already gets the clicked
  // row.
  selectedRow = index;
  // A copy, because the receiver may replace items during the call and a reference into the vector
  // would then dangle.
  const OP::AreaItem item = items[size_t(index)];
  if (list_ && list_->onItem) list_->onItem(item);
}

// ---- FocusedAreaList ----

FocusedAreaList::FocusedAreaList(int32_t id) : uiList(id), model_(std::make_unique<FocusedAreaListModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
}

// The model is a member and is destroyed before the uiList base, so the base has to let go of it
// here, while it still exists.
FocusedAreaList::~FocusedAreaList() {
  Clear();
  SetModel(nullptr);
}

// ---- FocusedArea ----

FocusedArea::FocusedArea() : uiForm(kFocusedAreaFormViewId) {
  // The form's right edge lies 5 mm left of the title bar's left edge, and its top 5 mm below the
  // title bar's bottom.
  SetXAnchor1(PointAnchor(1, LayoutRef(kTitleBarViewId, 0), LayoutLength::Mm(-kGapToTitleMm)));
  SetXSize(SizeAnchor(LayoutLength::Mm(kFormWidthMm)));
  SetYAnchor1(PointAnchor(0, LayoutRef(kTitleBarViewId, 1), LayoutLength::Mm(kGapToTitleMm)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kFormHeightMm)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    if (v->Frame().HasArea()) FillTopRounded(canvas, v->Frame(), kFocusedAreasCornerMm / ViewUnitScale(v), kFocusedAreasFormFill);
  };
  Pack().Root()->onClick = [](uiView*, float, float) {};
  // There is one receiver slot, and a form that finds it taken leaves it alone. registered_
  // remembers who took it, so that destroying a second form does not cut off the first. The lambda
  // holds a bare this, which the destructor must remove from the slot.
  if (!FocusedAreasChanged()) {
    FocusedAreasChanged() = [this] { OnAreasChanged(); };
    registered_ = true;
  }
}

FocusedArea::~FocusedArea() {
  if (registered_) FocusedAreasChanged() = nullptr;
}

FocusedAreaList* FocusedArea::List() const {
  return static_cast<FocusedAreaList*>(const_cast<FocusedArea*>(this)->Pack().FindView(kFocusedAreaListId));
}

// The delete button covers the left 10 mm of the header and is added after it. Layout comes last,
// once all three views are in the pack.
void FocusedArea::Build() {
  AddHeader();
  AddDeleteButton();
  AddList();
  Pack().Layout();
}

void FocusedArea::AddHeader() {
  auto* header = new uiView;
  header->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  header->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  header->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  header->SetYSize(SizeAnchor(LayoutLength::Mm(kHeaderHeightMm)));
  header->onDraw = [](uiView* v, Canvas* canvas) {
    if (!v->Frame().HasArea()) return;
    const float mm = 1 / ViewUnitScale(v);
    FillTopRounded(canvas, v->Frame(), kFocusedAreasCornerMm * mm, kFocusedAreasHeaderFill);
    canvas->SetFont("Consolas", kHeaderFontMm * mm);
    canvas->SetTextColor(kFocusedAreasLightText);
    canvas->DrawAlignedText(kFocusedAreasTitle, v->Frame(),
                            {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
  };
  Pack().AddView(header);
}

void FocusedArea::AddDeleteButton() {
  auto* button = new uiView;
  button->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  button->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  button->SetXSize(SizeAnchor(LayoutLength::Mm(kHeaderHeightMm)));
  button->SetYSize(SizeAnchor(LayoutLength::Mm(kHeaderHeightMm)));
  button->onDraw = [this](uiView* v, Canvas* canvas) { DrawDeleteButton(v, canvas); };
  button->onClick = [this](uiView*, float, float) { OnDeleteClick(); };
  Pack().AddView(button);
}

void FocusedArea::AddList() {
  auto* list = new FocusedAreaList(kFocusedAreaListId);
  list->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  list->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // The header has no view id to anchor to, so the list starts at the same height constant the
  // header uses.
  list->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kHeaderHeightMm)));
  list->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  list->head = std::make_shared<uiHeadTail>();
  list->tail = std::make_shared<uiHeadTail>();
  FocusedAreaListModel& model = list->Model();
  model.backColor = kFocusedAreasFormFill;
  model.textColor = kFocusedAreasLightText;
  model.selectedColor = kPickedRow;
  list->onItem = [this](const OP::AreaItem& item) { OnAreaPicked(item); };
  Pack().AddView(list);
}

// Before a pick nothing is drawn, but the button still takes clicks, which is why OnDeleteClick
// tests areaPicked_ itself. In the 10 mm button the line runs from 2 to 8 mm.
void FocusedArea::DrawDeleteButton(uiView* button, Canvas* canvas) const {
  const RectF& r = button->Frame();
  if (!areaPicked_ || !r.HasArea()) return;
  const float mm = 1 / ViewUnitScale(button);
  const float y = (r.top + r.bottom) / 2;
  canvas->SetStrokeColor(kFocusedAreasLightText);
  canvas->SetStrokeWidth(kDeleteLineMm * mm);
  canvas->DrawLine(r.left + kDeleteInsetMm * mm, y, r.right - kDeleteInsetMm * mm, y);
}

// The items are copied even when the store is empty, so a collapsed form does not keep the deleted
// rows. Show is called only from the collapsed state.
void FocusedArea::Reload() {
  FocusedAreaList* list = List();
  if (!list) return;
  if (FocusedAreas().empty()) {
    Hide(true);
  } else if (visibility == kCollapsed) {
    Show(false);
  }
  list->Model().items = FocusedAreas();
  list->Reload();
}

void FocusedArea::OnAreasChanged() {
  // The constructor registers for changes, but the list exists only after Build, so a change in
  // between is skipped.
  if (List()) Reload();
}

void FocusedArea::OnAreaPicked(const OP::AreaItem& item) {
  JumpToArea(item);
  areaPicked_ = true;
  // The repaint makes the minus sign appear after the first pick.
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

// The stored degrees are first projected, as the chart is centred in Mercator coordinates.
// Mercator stretches with latitude, twofold at 60 degrees compared with the equator, so the scale
// denominator is set for this very point and not for the chart as a whole.
void FocusedArea::JumpToArea(const OP::AreaItem& item) {
  double x = 0, y = 0;
  EngineMercator().Forward(item.lon, item.lat, &x, &y);
  Chart& chart = MainChart();
  chart.CenterOn(x, y, false);
  chart.SetScaleDenominatorAt(item.scale, x, y, false);
  chart.SetRotation(item.rotation);
}

void FocusedArea::OnDeleteClick() {
  FocusedAreaList* list = List();
  if (!areaPicked_ || !list) return;
  const OP::AreaItem picked = list->Model().SelectedItem();
  std::vector<OP::AreaItem>& areas = FocusedAreas();
  // The row holds a copy, so the area is looked up in the shared list by its name, which is unique
  // there. With A, B and C listed and B picked, B is erased, no row stays selected and the minus
  // sign goes.
  auto it = std::find_if(areas.begin(), areas.end(), [&](const OP::AreaItem& a) { return a.name == picked.name; });
  if (it != areas.end()) {
    areas.erase(it);
    list->Model().selectedRow = -1;
    areaPicked_ = false;
  }
  // Called directly instead of through FocusedAreasChanged, so it also works for a form that did
  // not get the receiver slot. Deleting the last area collapses the form here.
  Reload();
  Save();
}

void FocusedArea::Save() {
  // A failed write does not bring the area back: it is gone from the list in memory, while the
  // stored list may still have it.
  if (!SaveFocusedAreas()) ShowStandardToast(static_cast<uiView*>(this), kFocusedAreasNotSavedText);
}

}  // namespace Vantir::UI
