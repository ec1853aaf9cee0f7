// The selection form: its buttons and list, its height from the number of choices, its exits.
#include "ui/forms/selection_form.h"

#include "render/canvas/display_units.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Shows a list above two half-width buttons and reports the choice in two ways: OnSelect when the
// list signals a pick, OnOk when the choice is confirmed. The constructor starts at the greatest
// height and SetItems then fits it to the rows. SelectByValue searches the items already present,
// so SetItems has to come first.
constexpr float kSelectionFormWidthMm = 40;
constexpr float kMaxHeightMm = 45;
constexpr float kRowMm = 8;
constexpr float kButtonMm = 7;
constexpr size_t kRowsWithoutScrolling = 4;

TextView* MakeButton(int32_t id, const char* text) {
  TextView* b = MakeChoiceButton(id, text);
  b->TextScale = 0.35f;
  b->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  b->SetYSize(SizeAnchor(LayoutLength::Mm(kButtonMm)));
  return b;
}

}  // namespace

SelectionForm::SelectionForm(bool modal) : uiForm(kViewId), modal_(modal) {
  PlaceDialog(this, kSelectionFormWidthMm, kMaxHeightMm);

  TextView* ok = MakeButton(kOkId, "确定");
  ok->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  ok->SetXAnchor2(PointAnchor(1, LayoutRef(0, 0.5f)));
  ok->onClick = [this](uiView*, float, float) { Accept(); };

  listView_ = new uiSelectionList(kListId);
  FillPackRoot(listView_);
  // This replaces the bottom edge set by FillPackRoot, so it must follow that call. The cancel
  // button is named by id and may be created later.
  listView_->SetYAnchor2(PointAnchor(1, LayoutRef(kCancelId, 0)));
  listView_->OnSelect = [this] {
    // The callback is looked up at the time of the pick, so the owner can assign it after
    // construction.
    if (OnSelect) OnSelect(listView_->Model().GetSelectedItem());
  };

  TextView* cancel = MakeButton(kCancelId, "取消");
  cancel->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0.5f)));
  cancel->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  cancel->onClick = [this](uiView*, float, float) { Close(); };

  Pack().AddView(ok);
  Pack().AddView(listView_);
  Pack().AddView(cancel);
}

SelectionForm::~SelectionForm() = default;

void SelectionForm::SetItems(std::vector<OP::SelectionItem> items) {
  if (items.empty()) return;
  // Three items give 8 * 3 + 7 = 31 mm and four give 39; five would need 47, so from there the
  // limit of 45 applies. The count must be read before the items are moved away below.
  const float heightMm =
      items.size() > kRowsWithoutScrolling ? kMaxHeightMm : kRowMm * static_cast<float>(items.size()) + kButtonMm;
  listView_->Model().Items = std::move(items);
  SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
  listView_->Reload();
  // A form filled before it is shown has no window yet and skips this step.
  if (uiWindow* w = GetWindow()) {
    w->Layout();
    w->Invalidate();
  }
}

void SelectionForm::SelectByValue(float x) {
  uiSelectionModel& model = listView_->Model();
  for (size_t i = 0; i < model.Items.size(); ++i) {
    if (NearlyEqualF(model.Items[i].Value, x, 1e-6)) {
      model.Selected = static_cast<int32_t>(i);
      return;
    }
  }
}

void SelectionForm::Accept() {
  // The item must be handed over before Close, which can delete the form and its list.
  if (OnOk) OnOk(listView_->Model().GetSelectedItem());
  Close();
}

void SelectionForm::Close() {
  uiWindow* window = GetWindow();
  if (!window) return;
  // Both delete this form: nothing of it is touched afterwards.
  if (modal_) {
    window->PopForm();
  } else {
    window->CloseModeless(kViewId);
  }
}

}  // namespace Vantir::UI
