// The coordinate editor panel: layout, the four buttons, the vertex list's selection and closing.
#include "marks/coordinate_editor.h"

#include <cmath>
#include <vector>

#include "app/engine_tick.h"
#include "app/root_parts.h"
#include "chartdata/mercator.h"
#include "foundation/lat_lon_text.h"
#include "marks/coordinate_list.h"
#include "marks/degree_text.h"
#include "marks/mark_edit_state.h"
#include "marks/panel_layout.h"
#include "marks/plot_list.h"
#include "marks/user_mark_store.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Edits the vertices of one mark, held in MarkEditState as projected chart coordinates. Add and
// Insert only switch the add mode; Delete and Modify build a changed copy of all vertices and pass
// it to SaveVertices, which updates the store first and the state after it. Selecting a row
// converts the vertex to degrees for the two edits, and Modify converts the typed degrees back.
// Closing resets the editing state before it reports and hands the shelf place to a plot list.
constexpr float kEditorOutsideShelfHeightMm = 120;
constexpr uint32_t kRowHeightMm = 6;
inline constexpr char kSaveFailed[] = "保存失败";
inline constexpr char kLatitudeUnreadable[] = "纬度格式错误";
inline constexpr char kLongitudeUnreadable[] = "经度格式错误";
inline constexpr char kLatitudeOutOfRange[] = "纬度应在-90°到90°之间";
inline constexpr char kLongitudeOutOfRange[] = "经度应在-180°到180°之间";
constexpr double kMaxLatitude = 90;
constexpr double kMaxLongitude = 180;
constexpr Color kCoordinateEditFrame{255, 255, 255, 255};

uiEditView* MakeCoordEdit(int32_t id) {
  uiEditView* edit = MakePanelEdit(id);
  edit->onDraw = [](uiView* v, Canvas* canvas) {
    // The cast holds because this handler is installed only on the edit created above.
    auto* e = static_cast<uiEditView*>(v);
    DrawPanelEdit(e, canvas, kCoordinateEditFrame, std::string());
  };
  return edit;
}

// Reads one typed coordinate; on a text that does not parse or lies beyond ±limit, says why and fails.
bool ReadTypedDegrees(uiView* view, const std::string& text, double limit, const char* unreadable,
                      const char* outOfRange, double* degrees) {
  if (!ParseDegreeText(text, degrees)) {
    ShowStandardToast(view, unreadable);
    return false;
  }
  // The projection would quietly clamp a latitude of 999 to the edge of the chart.
  if (!(std::fabs(*degrees) <= limit)) {
    ShowStandardToast(view, outOfRange);
    return false;
  }
  return true;
}

}  // namespace

BkCoor::BkCoor() {
  uiPack& pack = Pack();
  pack.Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawSidePanelBackground(this, canvas); };
  AddClosableTitle(pack, "坐标编辑", [this] { Close(); });
  BuildButtons();
  BuildEditors();
}

// Also covers a panel that is destroyed without Close having run.
BkCoor::~BkCoor() { MarkEditState::Instance().Reset(); }

float BkCoor::Height() const { return SidePanelHeight(this, kEditorOutsideShelfHeightMm); }

void BkCoor::BuildButtons() {
  AddButtonRow(Pack(),
               {{kAddId, "添加", 0, 0.3f, [this] { OnAdd(); }},
                {kInsertId, "插入", 0.3f, 0.7f, [this] { OnInsert(); }},
                {kDeleteId, "删除", 0.7f, 1, [this] { OnDelete(); }}},
               [](uiView* v) { TopAndHeight(v, LayoutRef(kFormTitleId, 1), 0, 6); });
  TextView* modify = MakePanelButton(kModifyId, "修改");
  modify->TextScale = 0.3f;
  modify->SetXAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  modify->SetXSize(SizeAnchor(LayoutLength::Mm(12)));
  // 13 mm is the height of the two 6 mm coordinate rows plus the 1 mm spacer. BuildEditors aligns
  // the rows to this button's top, so a new row height must be changed in both places.
  BottomAndHeight(modify, LayoutRef(0, 1), -1, 13);
  modify->onClick = [this](uiView*, float, float) { OnModify(); };
  Pack().AddView(modify);
}

void BkCoor::BuildEditors() {
  uiPack& pack = Pack();
  TextView* latLabel = MakePanelLabel(kLatitudeLabelId, "LAT");
  latLabel->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  latLabel->SetXSize(SizeAnchor(LayoutLength::Mm(6)));
  TopAndHeight(latLabel, LayoutRef(kModifyId, 0), 0, 6);
  pack.AddView(latLabel);

  auto* spacer = new uiView(kSpacerId);
  SpanX(spacer, LayoutRef(0, 0), 0, LayoutRef(kModifyId, 1), 0);
  TopAndHeight(spacer, LayoutRef(kLatitudeLabelId, 1), 0, 1);
  pack.AddView(spacer);

  TextView* lonLabel = MakePanelLabel(kLongitudeLabelId, "LON");
  SpanX(lonLabel, LayoutRef(kLatitudeLabelId, 0), 0, LayoutRef(kLatitudeLabelId, 1), 0);
  TopAndHeight(lonLabel, LayoutRef(kSpacerId, 1), 0, 6);
  pack.AddView(lonLabel);

  latitude_ = MakeCoordEdit(kLatitudeEditId);
  SpanX(latitude_, LayoutRef(kLatitudeLabelId, 1), 1, LayoutRef(kModifyId, 0), -1);
  TopAndHeight(latitude_, LayoutRef(kModifyId, 0), 0, 6);
  pack.AddView(latitude_);

  longitude_ = MakeCoordEdit(kLongitudeEditId);
  SpanX(longitude_, LayoutRef(kLatitudeEditId, 0), 0, LayoutRef(kLatitudeEditId, 1), 0);
  TopAndHeight(longitude_, LayoutRef(kLongitudeLabelId, 0), 0, 6);
  pack.AddView(longitude_);

  list_ = new CCoordList(kRowHeightMm, kListId);
  SpanX(list_, LayoutRef(0, 0), 0, LayoutRef(0, 1), 0);
  SpanY(list_, LayoutRef(kAddId, 1), 0, LayoutRef(kLatitudeLabelId, 0), -1);
  list_->onRowClicked = [this](int32_t row) { OnVertexSelected(row); };
  pack.AddView(list_);
}

// A point mark holds at most one vertex, so Add and Insert do nothing once it has one. Modify can
// still move it, and after a Delete a new one can be added.
bool BkCoor::IsPointWithVertex() const {
  const MarkEditState& state = MarkEditState::Instance();
  return state.kind == kMarkPoint && !state.vertices.empty();
}

void BkCoor::OnAdd() {
  if (IsPointWithVertex()) return;
  MarkEditState::Instance().SetAddMode(MarkEditState::kAddAppend);
}

void BkCoor::OnInsert() {
  MarkEditState& state = MarkEditState::Instance();
  // Insertion needs one unambiguous position, so no selection or several selected vertices leave
  // the mode as it was.
  if (IsPointWithVertex() || state.selectedVertices.size() != 1) return;
  state.SetAddMode(MarkEditState::kAddInsert);
}

bool BkCoor::SaveVertices(const std::vector<PointD>& vertices) {
  MarkEditState& state = MarkEditState::Instance();
  UserMarkStore& store = UserMarkStore::Instance();
  // The vertices do not carry a circle's radius, yet UpdateGeometry takes one with them. The
  // stored radius is read back and passed on, or editing a circle's vertices would set it to 0.
  double radius = 0;
  if (state.kind == kMarkCircle) {
    if (const UserMark* mark = store.FindById(state.editedMarkId)) radius = mark->radius;
  }
  // The store receives a converted copy while the state keeps the chart coordinates. Saving comes
  // first, so a refusal leaves the state, the list and the chart as they were.
  if (!store.UpdateGeometry(state.editedMarkId, VerticesInCentimetres(vertices), radius)) {
    ShowStandardToast(list_, kSaveFailed);
    return false;
  }
  state.vertices = vertices;
  // Row numbers may mean other vertices after a deletion, so the list's selection is dropped
  // before it reloads.
  list_->ClearSelection();
  list_->Reload();
  MainChart().Invalidate(false);
  return true;
}

void BkCoor::OnDelete() {
  MarkEditState& state = MarkEditState::Instance();
  if (state.selectedVertices.empty()) return;
  // Collecting the survivors keeps the selected indices valid throughout the loop: with A, B, C, D
  // and 1 and 3 selected, A and C remain.
  std::vector<PointD> kept;
  for (size_t i = 0; i < state.vertices.size(); ++i) {
    if (!state.IsVertexSelected(static_cast<int32_t>(i))) kept.push_back(state.vertices[i]);
  }
  // After a refused save the vertices are unchanged, so the selected indices still fit and are
  // kept for another try.
  if (SaveVertices(kept)) state.selectedVertices.clear();
}

void BkCoor::OnModify() {
  MarkEditState& state = MarkEditState::Instance();
  if (!state.editing || state.selectedVertices.size() != 1) return;
  const int32_t k = *state.selectedVertices.begin();
  // The selection is held apart from the vertices, so the index is checked before it is used on
  // them.
  if (k < 0 || k >= static_cast<int32_t>(state.vertices.size())) return;
  double lon = 0, lat = 0;
  // Longitude is read first and the test stops at the first failure, so at most one toast appears.
  // Nothing has been changed at that point.
  if (!ReadTypedDegrees(longitude_, longitude_->Text(), kMaxLongitude, kLongitudeUnreadable, kLongitudeOutOfRange,
                        &lon) ||
      !ReadTypedDegrees(latitude_, latitude_->Text(), kMaxLatitude, kLatitudeUnreadable, kLatitudeOutOfRange, &lat)) {
    return;
  }
  state.SetAddMode(MarkEditState::kAddAppend);
  // Works on a copy, so a refused save leaves the vertex where it was.
  std::vector<PointD> moved = state.vertices;
  GetMercator().Forward(lon, lat, &moved[static_cast<size_t>(k)].x, &moved[static_cast<size_t>(k)].y);
  SaveVertices(moved);
}

void BkCoor::OnVertexSelected(int32_t row) {
  MarkEditState& state = MarkEditState::Instance();
  state.SetAddMode(MarkEditState::kAddNone);
  if (!GetShelf() || !GetShelf()->GetWindow()) return;
  double x = 0, y = 0;
  // A row without a vertex leaves the edits and the chart's position alone, though adding has
  // already been switched off.
  if (!state.GetVertex(row, &x, &y)) return;
  ShowVertex(row);
  MainChart().CenterOn(x, y, false);
  MainChart().Invalidate(false);
}

void BkCoor::ShowVertex(int32_t vertex) {
  MarkEditState& state = MarkEditState::Instance();
  // Recorded before the lookup, so an index without a vertex is stored as well, while the edits
  // keep their text.
  state.highlightedVertex = vertex;
  double x = 0, y = 0;
  if (!state.GetVertex(vertex, &x, &y)) return;
  double lon = 0, lat = 0;
  GetMercator().Inverse(x, y, &lon, &lat);
  // OnModify reads these texts back through ParseDegreeText, so whatever format is written here
  // must remain one it accepts.
  longitude_->SetText(LongitudeToDegMin(lon));
  latitude_->SetText(LatitudeToDegMin(lat));
}

void BkCoor::Close() {
  uiShelf* shelf = GetShelf();
  uiWindow* window = shelf ? shelf->GetWindow() : nullptr;
  if (!window) return;
  // Reset before the callback, so onClosed finds editing already ended.
  MarkEditState::Instance().Reset();
  if (onClosed) onClosed(closeCode_);
  uiShelf* side = FindSideShelf(window);
  // Only a panel on the side shelf is replaced; on another shelf closing ends the editing and
  // reports, and the panel stays.
  if (!side || side != shelf) return;
  uiBlock* plotList = ShelfBlockOfType(side, BkObjectList::kTypeId);
  // A plot list already on the shelf is reused, which avoids having two of them there.
  if (!plotList) plotList = new BkObjectList;
  // This panel is deleted at the next tick: its close button's click is still being handled.
  ReplaceShelfBlockLater(this, plotList);
}

}  // namespace Vantir::UI
