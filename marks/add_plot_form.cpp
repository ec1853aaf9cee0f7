// The add-plot form: layout, style pages, the name check and the creation of the mark.
#include "marks/add_plot_form.h"

#include "app/root_parts.h"
#include "marks/mark_edit_state.h"
#include "marks/panel_layout.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/style_pickers.h"
#include "marks/user_mark_store.h"
#include "presentation/mark_styles.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/forms/confirm_form.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/option_list.h"
#include "ui/forms/side_panel.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Builds a dialog of three labelled rows and one style picker per geometry, then turns the choices
// into a stored mark without vertices. Selecting a geometry runs ShowStylePage, which forgets the
// chosen style and shows or creates that page's picker; the picker's callback then sets
// chosenStyle_ from the matching catalogue. OnOk validates, stores the mark, prepares
// MarkEditState and pops the form. Page numbers, geometry option indices and mark kinds are tied
// together by order, so they must change together.
constexpr float kWidthMm = 100;
constexpr float kHeightMm = 120;
constexpr Color kNameEditErrorFrame{230, 0, 0, 255};
constexpr Color kNameEditFrame{255, 255, 255, 255};

// The catalogue each geometry page lists.
const MarkStyleCatalog& PageCatalog(int32_t page) {
  // Circles have no catalogue of their own: kCirclePage takes the default branch and lists the
  // line styles, as kLinePage does.
  switch (page) {
    case AddObjectForm::kPointPage: return PointMarkStyles();
    case AddObjectForm::kAreaPage: return AreaMarkStyles();
    default: return LineMarkStyles();
  }
}

TextView* MakeRowLabel(int32_t id, const char* text) { return MakePanelLabel(id, std::string("  ") + text); }

}  // namespace

AddObjectForm::AddObjectForm() : uiForm(kViewId) {
  PlaceDialog(this, kWidthMm, kHeightMm);
  // The centre of the window, not the dialogs' usual 0.45.
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  onClick = [](uiView*, float, float) {};
  Pack().Root()->onDraw = FillDialogBody;
  AddClosableTitle(Pack(), "添加标绘", [this] { Close(); });
  BuildRows();
  BuildButtons();
  // Comes after BuildRows because the picker is laid out below the geometry row, and because
  // nothing has made the first page yet.
  ShowStylePage(kPointPage);
}

AddObjectForm::~AddObjectForm() = default;

void AddObjectForm::BuildRows() {
  uiPack& pack = Pack();
  struct Row {
    int32_t labelId;
    const char* label;
    int32_t aboveId;
    float gapMm;
  };
  // Each row hangs from the bottom of the view named by aboveId. With 6 mm rows and gaps of 1, 3
  // and 3 mm, the tops lie 1, 10 and 19 mm below the title.
  const Row rows[] = {{kNameLabelId, "名称", kFormTitleId, 1},
                      {kPlotTypeLabelId, "标绘类型", kNameLabelId, 3},
                      {kGeometryLabelId, "几何类型", kPlotTypeLabelId, 3}};
  for (const Row& row : rows) {
    TextView* label = MakeRowLabel(row.labelId, row.label);
    SpanX(label, LayoutRef(0, 0), 0, LayoutRef(0, 0.3f), 0);
    TopAndHeight(label, LayoutRef(row.aboveId, 1), row.gapMm, 6);
    pack.AddView(label);
  }
  nameEdit_ = MakePanelEdit(kNameEditId);
  nameEdit_->SetText("未命名");
  nameEdit_->onDraw = [this](uiView*, Canvas* canvas) { DrawNameEdit(canvas); };
  SpanX(nameEdit_, LayoutRef(kNameLabelId, 1), 0, LayoutRef(0, 1), -5);
  TopAndHeight(nameEdit_, LayoutRef(kNameLabelId, 0), 0, 6);
  pack.AddView(nameEdit_);

  geometry_ = new uiOptionList(kGeometryId);
  geometry_->orientation = uiList::kHorizontal;
  SpanX(geometry_, LayoutRef(kGeometryLabelId, 1), 0, LayoutRef(0, 1), -5);
  TopAndHeight(geometry_, LayoutRef(kGeometryLabelId, 0), 0, 6);
  pack.AddView(geometry_);
  // The option order must follow the Page enum, since the selected index is passed unchanged to
  // ShowStylePage.
  for (const char* option : {"点", "线", "面", "圆"}) geometry_->AddOption(option);
  // Selected before selectionChanged is assigned, so this cannot build a page while the rows are
  // still being made.
  geometry_->Select(0);
  geometry_->selectionChanged = [this](int32_t index) { ShowStylePage(index); };

  plotType_ = new uiOptionList(kPlotTypeId);
  plotType_->orientation = uiList::kHorizontal;
  SpanX(plotType_, LayoutRef(kPlotTypeLabelId, 1), 0, LayoutRef(0, 1), -5);
  TopAndHeight(plotType_, LayoutRef(kPlotTypeLabelId, 0), 0, 6);
  pack.AddView(plotType_);
  for (const char* option : {"自由标绘", "预警标绘"}) plotType_->AddOption(option);
  plotType_->Select(0);
}

void AddObjectForm::BuildButtons() {
  TextView* cancel = MakeDialogButton(kCancelId, "取消");
  // Cancel runs from 16.5 to 5.5 mm left of the form's right edge, which makes it 11 mm wide.
  cancel->SetXAnchor1(PointAnchor(0, LayoutRef(0, 1), LayoutLength::Mm(-16.5f)));
  cancel->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-5.5f)));
  BottomAndHeight(cancel, LayoutRef(0, 1), -3, 6);
  cancel->onClick = [this](uiView*, float, float) { Close(); };
  Pack().AddView(cancel);
  TextView* ok = MakeDialogButton(kOkId, "确定");
  PlaceLeftOfButton(ok, kCancelId);
  ok->onClick = [this](uiView*, float, float) { OnOk(); };
  ok->onDoubleClick = [](uiView*, float, float) {};
  Pack().AddView(ok);
}

uiStylePicker* AddObjectForm::PageList(int32_t page) const {
  switch (page) {
    case kPointPage: return pointPage_;
    case kLinePage: return linePage_;
    case kAreaPage: return areaPage_;
    case kCirclePage: return circlePage_;
    default: return nullptr;
  }
}

uiStylePicker* AddObjectForm::MakePage(int32_t page) {
  // The page is captured by value, so a picker's index is looked up in its own catalogue whichever
  // page is current. chosenStyle_ points at the catalogue's entry and owns nothing.
  auto choose = [this, page](int32_t index) { chosenStyle_ = PageCatalog(page).At(index); };
  uiStylePicker* list = nullptr;
  if (page == kPointPage) {
    pointPage_ = new uiPointStyleList(kPointPageId);
    pointPage_->onSelected = choose;
    list = pointPage_;
  } else {
    // Indexed by page; slot 0 is a filler because the point page is handled by the other branch.
    static constexpr int32_t kIds[] = {0, kLinePageId, kAreaPageId, kCirclePageId};
    auto* symbols = new uiSymbolList(page == kAreaPage ? 3 : 2, kIds[page]);
    symbols->onSelected = choose;
    (page == kLinePage ? linePage_ : page == kAreaPage ? areaPage_ : circlePage_) = symbols;
    list = symbols;
  }
  SpanX(list, LayoutRef(0, 0), 2, LayoutRef(0, 1), -2);
  // The bottom 12 mm stay free for the buttons, which are 6 mm high and end 3 mm above the edge,
  // leaving a 3 mm gap.
  SpanY(list, LayoutRef(kGeometryId, 1), 3, LayoutRef(0, 1), -12);
  Pack().AddView(list);
  return list;
}

void AddObjectForm::ShowStylePage(int32_t page) {
  // A page outside 0 to 3 changes nothing: the current page and its chosen style stay.
  if (page < kPointPage || page > kCirclePage) return;
  page_ = page;
  // The old choice belongs to the previous page's catalogue; kept, it could give a line mark a
  // point style.
  chosenStyle_ = nullptr;
  for (int32_t other = kPointPage; other <= kCirclePage; ++other) {
    // Pages not shown yet have no picker, hence the null test.
    if (uiStylePicker* list = PageList(other); list && other != page) list->HideAndClear(true);
  }
  if (uiStylePicker* list = PageList(page)) {
    list->Show(false);
    list->Reload();
  } else {
    MakePage(page);
  }
  Pack().Layout();
  if (uiWindow* w = Pack().Window()) w->Invalidate();
}

void AddObjectForm::FlagMissingStyle() {
  if (uiStylePicker* list = PageList(page_)) list->SetErrorFrame(true);
}

bool AddObjectForm::IsBlankName(const std::string& text) {
  // An empty text and one of spaces both give npos; " a" gives 1 and is a name. Other whitespace,
  // such as a tab, counts as text.
  return text.find_first_not_of(' ') == std::string::npos;
}

void AddObjectForm::OnOk() {
  const std::string name = nameEdit_->Text();
  const int32_t g = geometry_->GetSelected();
  const int32_t t = plotType_->GetSelected();
  // The name is checked before the style, so one press of OK reports one problem at a time.
  if (IsBlankName(name)) {
    if (!name.empty()) nameEdit_->ClearText();
    nameError_ = true;
    if (uiWindow* w = Pack().Window()) w->Invalidate();
    return;
  }
  if (!chosenStyle_) {
    FlagMissingStyle();
    return;
  }
  UserMark mark;
  // Kinds start at 1 while option indices start at 0: point 0 becomes 1, circle 3 becomes 4.
  mark.kind = static_cast<uint8_t>(g + 1);
  mark.markName = name;
  mark.markType = t;
  mark.toDistance = kDefaultWarningDistance;
  mark.active = false;
  const int32_t id = UserMarkStore::Instance().Add(mark, &chosenStyle_->name);
  // On -1 the form stays open with its entries, and the editing state has not been touched.
  if (id == -1) {
    ShowMessage("添加标绘", "添加标绘失败");
    return;
  }
  // Set before onAdded runs, so the callback already finds the new mark being edited. Clearing the
  // vertices keeps those of an earlier mark out of it.
  MarkEditState& state = MarkEditState::Instance();
  state.editing = true;
  state.editedMarkId = id;
  state.addMode = MarkEditState::kAddAppend;
  state.kind = mark.kind;
  state.vertices.clear();
  if (onAdded) onAdded(id);
  uiWindow* window = Pack().Window();
  if (!window) return;
  if (auto* panel = static_cast<BkObjectList*>(ShelfBlockOfType(FindSideShelf(window), BkObjectList::kTypeId))) {
    panel->GetList()->Rebuild();
    panel->GetList()->Reload();
  }
  // Must come last: the window owns the form only until the pop, so no member may be used
  // afterwards.
  window->PopForm();
}

void AddObjectForm::ShowMessage(const std::string& title, const std::string& message) {
  if (uiWindow* window = Pack().Window()) ShowConfirm(window, title, message, nullptr);
}

void AddObjectForm::Close() {
  if (uiWindow* window = Pack().Window()) window->PopForm();
}

// The error flag is cleared while drawing, so NameError() stays true until the edit is next
// painted in its editing state.
void AddObjectForm::DrawNameEdit(Canvas* canvas) {
  if (nameEdit_->IsEditing()) nameError_ = false;  // typing again clears the complaint
  DrawPanelEdit(nameEdit_, canvas, nameError_ ? kNameEditErrorFrame : kNameEditFrame, "请输入名称");
}

}  // namespace Vantir::UI
