// The ship list: row packs (made or reused), row drawing, the click rule of the selection, the
// empty-list text and the hit test that lets clicks below the last row through.
#include "panels/ship_list.h"

#include <algorithm>
#include <string>

#include "app/app_facade.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/lists/list_selection.h"
#include "ui/core/ui_pack.h"

namespace Vantir::UI {

namespace {

constexpr float kShipListRowHeightMm = 10;
constexpr float kRowInsetMm = 1;       // ends of the separator lines inside the row
constexpr float kTextGapMm = 2;        // name and MMSI start this far right of the number column
constexpr float kNumberColumn = 0.15f;  // of the row's width
constexpr float kDividerAt = 2.0f / 3;  // of the row's height: name above, MMSI below
constexpr float kNumberFont = 0.3f;     // of the row's height
constexpr float kNameFont = 0.6f;       // of the name area's height
constexpr float kMmsiFont = 0.8f;       // of the MMSI area's height
constexpr float kEmptyFontMm = 3.8f;
constexpr Color kEmptyText{200, 200, 200, 255};
constexpr const char* kShipListFont = "Consolas";
constexpr const char* kNoShips = "没有船舶";

void DrawLabel(Canvas* canvas, const std::string& text, const RectF& r, float fontSize, Canvas::TextAlign align) {
  canvas->SetFont(kShipListFont, fontSize, {.bold = false});
  canvas->DrawAlignedText(text, r, {.align = align, .vAlign = Canvas::TextVAlign::kCentre});
}

}  // namespace

// ---- ShipListModel ----

ShipListModel::ShipListModel(uiShipList* owner) : Owner(owner) {}

ShipListModel::~ShipListModel() {
  for (uiPack* p : RecycledPacks) delete p;
}

uiPack* ShipListModel::PackAt(int32_t row, float) {
  if (!InRange(row)) return nullptr;
  uiPack* pack;
  if (!RecycledPacks.empty()) {
    pack = RecycledPacks.back();
    RecycledPacks.pop_back();
  } else {
    pack = new uiPack;
  }
  uiGroup* root = pack->Root();
  root->onDraw = [this, row](uiView* v, Canvas* canvas) { DrawRow(row, v, canvas); };
  root->onClick = [this, row](uiView*, float, float) { ClickRow(row); };
  return pack;
}

void ShipListModel::Recycle(int32_t, uiPack* pack) {
  if (pack) RecycledPacks.push_back(pack);
}

void ShipListModel::ItemSize(int32_t, float&, float& height) { height = MmToPixels(kShipListRowHeightMm); }

bool ShipListModel::IsSelected(int32_t row) const {
  return InRange(row) && SelectedMmsis.count(Ships[static_cast<size_t>(row)].Mmsi) > 0;
}

void ShipListModel::SetSelected(int32_t row, bool selected) {
  if (!InRange(row)) return;
  const int32_t mmsi = Ships[static_cast<size_t>(row)].Mmsi;
  if (selected) {
    SelectedMmsis.insert(mmsi);
  } else {
    SelectedMmsis.erase(mmsi);
  }
}

void ShipListModel::ClickRow(int32_t row) {
  if (!InRange(row)) return;
  ApplyListClick(LiveKeyModifiers(), row, Count(), &AnchorRow,
                 ListSelectionOps{.selectable = {},
                                  .isSelected = [this](int32_t i) { return IsSelected(i); },
                                  .setSelected = [this](int32_t i, bool on) { SetSelected(i, on); },
                                  .clear = [this] { SelectedMmsis.clear(); }});
  // The callback may replace the rows: it gets a copy of the clicked one.
  if (Owner && Owner->OnShipClicked) Owner->OnShipClicked(TargetShip(Ships[static_cast<size_t>(row)]));
}

void ShipListModel::DrawRow(int32_t row, uiView* view, Canvas* canvas) const {
  if (!Owner || !InRange(row) || !view->Frame().HasArea()) return;
  const uiShipList& list = *Owner;
  RectF body = view->Frame();
  body.top += 1;  // a one-pixel gap above every row lets what lies beneath show as a separator
  const int32_t pointer = view->GetPointerState();
  canvas->SetFillColor(IsSelected(row)                    ? list.SelectedRowColor
                       : (pointer == 1 || pointer == 2) ? list.HotRowColor
                                                         : list.RowColor);
  canvas->DrawRect(body, Canvas::DrawMode::kFill);

  canvas->SetTextColor(list.TextColor);
  canvas->SetStrokeColor(list.LineColor);
  canvas->SetStrokeWidth(1);
  const float x = body.left + kNumberColumn * body.Width();
  canvas->DrawLine(x, body.top + MmToPixels(kRowInsetMm), x, body.bottom - MmToPixels(kRowInsetMm));
  DrawLabel(canvas, std::to_string(row + 1), RectF{body.left, body.top, x, body.bottom}, kNumberFont * body.Height(),
            Canvas::TextAlign::kCentre);

  const float y = body.top + kDividerAt * body.Height();
  canvas->DrawLine(x + MmToPixels(kRowInsetMm), y, body.right - MmToPixels(kRowInsetMm), y);

  const TargetShip& ship = Ships[static_cast<size_t>(row)];
  const RectF nameArea{x + MmToPixels(kTextGapMm), body.top, body.right, y};
  DrawLabel(canvas, ship.Name.empty() ? ShipNameById(ship.Mmsi) : ship.Name, nameArea,
            kNameFont * nameArea.Height(), Canvas::TextAlign::kLeading);
  const RectF mmsiArea{x + MmToPixels(kTextGapMm), y, body.right, body.bottom};
  DrawLabel(canvas, std::to_string(ship.Mmsi), mmsiArea, kMmsiFont * mmsiArea.Height(), Canvas::TextAlign::kLeading);
}

// ---- uiShipList ----

uiShipList::uiShipList(int32_t id) : uiList(id), model_(std::make_unique<ShipListModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
  onDrawBelow = [](uiList* list, Canvas* canvas) { static_cast<uiShipList*>(list)->DrawEmptyList(canvas); };
}

uiShipList::~uiShipList() {
  // The shown rows go back to the model, which deletes them with itself before the list part ends.
  Clear();
  SetModel(nullptr);
}

uiView* uiShipList::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  const float rowsBottom = Frame().top + static_cast<float>(model_->Count()) * MmToPixels(kShipListRowHeightMm);
  if (y >= rowsBottom) return nullptr;
  return uiList::ViewAt(x, y, predicate);
}

void uiShipList::DrawEmptyList(Canvas* canvas) const {
  const RectF& f = Frame();
  if (!f.HasArea() || model_->Count() > 0) return;
  canvas->SetTextColor(kEmptyText);
  DrawLabel(canvas, kNoShips, f, MmToPixels(kEmptyFontMm), Canvas::TextAlign::kCentre);
}

}  // namespace Vantir::UI
