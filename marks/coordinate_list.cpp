// Rows of the vertex list: drawing, clicks and the recycled packs.
#include "marks/coordinate_list.h"

#include <string>

#include "app/engine_tick.h"
#include "chartdata/mercator.h"
#include "foundation/lat_lon_text.h"
#include "marks/mark_edit_state.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/lists/list_selection.h"
#include "ui/core/ui_pack.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Shows the edited mark's vertices as list rows without holding a copy of them: counting, drawing
// and clicking all read MarkEditState at the moment they run. The list asks its model for a pack
// by row index, and the pack calls back into the model to paint or to take a click. A click
// changes the selection inside the editing state, asks for a repaint and then tells the listener.
// Packs that leave the view return to the model for reuse, so the list must release them while the
// model still exists.
constexpr Color kSelectedFill{51, 133, 255, 64};
constexpr Color kHotFill{15, 134, 154, 64};
constexpr Color kRowText{75, 73, 59, 200};
constexpr Color kRowLine{128, 128, 128, 255};
constexpr float kCoordinateNumberColumn = 0.2f;     // fraction of the row width
constexpr float kLongitudeColumn = 0.6f;

void DrawCell(Canvas* canvas, const std::string& text, const RectF& r, Canvas::TextAlign align) {
  canvas->DrawAlignedText(text, r, {.align = align, .vAlign = Canvas::TextVAlign::kCentre});
}

}  // namespace

CCoordModel::~CCoordModel() = default;

int32_t CCoordModel::Count() { return static_cast<int32_t>(MarkEditState::Instance().vertices.size()); }

// Both callbacks are made anew for the requested index, so a pack taken from the reuse store works
// for its new row, not its former one. An index outside 0 to Count() - 1 gives null.
uiPack* CCoordModel::PackAt(int32_t index, float) {
  if (index < 0 || index >= Count()) return nullptr;
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView*) { ClickRow(index); });
}

void CCoordModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

void CCoordModel::ItemSize(int32_t, float&, float& height) {
  // Millimetres divided by millimetres per pixel give pixels: an 8 mm row on 0.25 mm pixels is 32
  // pixels high. The width is left as the caller set it.
  height = static_cast<float>(list_->RowHeightMm()) / GetPixelSizeMm();
}

void CCoordModel::DrawRow(int32_t row, uiView* view, Canvas* canvas) const {
  const MarkEditState& state = MarkEditState::Instance();
  double x = 0, y = 0;
  const RectF r = view->Frame();
  // The vertex is looked up again at paint time, so a row whose vertex has since gone draws
  // nothing.
  if (!state.GetVertex(row, &x, &y) || !r.HasArea()) return;
  double lon = 0, lat = 0;
  GetMercator().Inverse(x, y, &lon, &lat);

  const int32_t pointer = view->GetPointerState();
  // Selection wins over hover and press; a selected row keeps its own fill under the pointer.
  if (state.IsVertexSelected(row)) {
    canvas->SetFillColor(kSelectedFill);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  } else if (pointer == uiWindow::kHover || pointer == uiWindow::kPressed) {
    canvas->SetFillColor(kHotFill);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  }
  canvas->SetFont(std::string(), r.Height() / 2);
  canvas->SetTextColor(kRowText);
  // The two fractions split the row into three cells: in a row 300 pixels wide starting at 0, the
  // number ends at 60, latitude runs to 180 and longitude takes the rest.
  const float numberRight = r.left + kCoordinateNumberColumn * r.Width();
  const float lonLeft = r.left + kLongitudeColumn * r.Width();
  DrawCell(canvas, std::to_string(row + 1), RectF{r.left, r.top, numberRight, r.bottom}, Canvas::TextAlign::kCentre);
  DrawCell(canvas, LatitudeToDegMin(lat), RectF{numberRight, r.top, lonLeft, r.bottom}, Canvas::TextAlign::kLeading);
  DrawCell(canvas, LongitudeToDegMin(lon), RectF{lonLeft, r.top, r.right, r.bottom}, Canvas::TextAlign::kLeading);
  canvas->SetStrokeWidth(1);
  canvas->SetStrokeColor(kRowLine);
  canvas->DrawLine(r.left, r.bottom, r.right, r.bottom);
}

void CCoordModel::ClickRow(int32_t row) {
  MarkEditState& state = MarkEditState::Instance();
  // The clicked indexes go straight into the state's set, editing or not.
  ListSelectionOps ops;
  ops.isSelected = [&state](int32_t i) { return state.IsVertexSelected(i); };
  ops.setSelected = [&state](int32_t i, bool on) {
    if (on) {
      state.selectedVertices.insert(i);
    } else {
      state.selectedVertices.erase(i);
    }
  };
  ops.clear = [&state] { state.selectedVertices.clear(); };
  ApplyListClick(LiveKeyModifiers(), row, Count(), &anchor_, ops);
  // The repaint is requested before the listener runs, and a list without a window skips it.
  if (uiWindow* w = list_->GetWindow()) w->Invalidate();
  if (list_->onRowClicked) list_->onRowClicked(row);
}

CCoordList::CCoordList(uint32_t rowHeightMm, int32_t id)
    : uiList(id), rowHeightMm_(rowHeightMm), model_(std::make_unique<CCoordModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
  onDrawBelow = [](uiList* list, Canvas* canvas) {
    if (!list->Frame().HasArea()) return;
    canvas->SetFillColor(UiPalette::white);
    canvas->DrawRect(list->Frame(), Canvas::DrawMode::kFill);
  };
}

CCoordList::~CCoordList() {
  // The shown rows go back to the model before it goes.
  Clear();
  // model_ is destroyed before the base class destructor runs, so the base must not keep its
  // pointer to it.
  SetModel(nullptr);
}

void CCoordList::ClearSelection() { model_->SetAnchor(-1); }

void CCoordList::SetVertexSelected(int32_t vertex, bool on) { MarkEditState::Instance().SetVertexSelected(vertex, on); }

}  // namespace Vantir::UI
