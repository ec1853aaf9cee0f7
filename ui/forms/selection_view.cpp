// The pick-one group: its list above the cancel / OK pair, choosing, dismissing and scrolling.
#include "ui/forms/selection_view.h"

#include <cmath>
#include <cstdio>

#include "render/canvas/display_units.h"
#include "ui/forms/dialog_frame.h"

namespace Vantir::UI {

namespace {

// Height of the cancel and OK pair. Build also uses it as the list's bottom inset, so the list
// ends where the buttons begin; change one use without the other and they overlap or leave a gap.
constexpr float kSelectionViewButtonMm = 7;
constexpr double kSelectionViewValueTolerance = 1e-6;

// A button of the pair with its bottom on the group's bottom, between two fractions of its width.
TextView* MakePairButton(int32_t group, const char* text, float from, float to) {
  // The halves 0 to 0.5 and 0.5 to 1 meet at the group's middle. Only the bottom is anchored; the
  // fixed height places the top.
  TextView* b = MakeChoiceButton(INT_MAX, text);
  b->SetXAnchor1(PointAnchor(0, LayoutRef(group, from)));
  b->SetXAnchor2(PointAnchor(1, LayoutRef(group, to)));
  b->SetYAnchor1(PointAnchor(1, LayoutRef(group, 1)));
  b->SetYSize(SizeAnchor(LayoutLength::Mm(kSelectionViewButtonMm)));
  return b;
}

// Stores the child in its slot only once the group has accepted it. A refused child is deleted and
// the slot stays null, so a later Build tries again.
template <typename V>
bool Adopt(uiGroup* group, V* child, V** slot) {
  if (group->AddChild(child)) {
    *slot = child;
    return true;
  }
  delete child;
  return false;
}

}  // namespace

SelectionView::SelectionView(int32_t id) : uiGroup(id) {}

SelectionView::~SelectionView() {
  OnDismissed = nullptr;
  OnChosen = nullptr;
}

void SelectionView::Build() {
  const int32_t self = Id();
  // Each child is guarded by its own pointer, so a repeated Build adds only what is missing.
  if (!ListView) {
    auto* list = new uiSelectionList;
    list->SetXAnchor1(PointAnchor(0, LayoutRef(self, 0)));
    list->SetXAnchor2(PointAnchor(1, LayoutRef(self, 1)));
    list->SetYAnchor1(PointAnchor(0, LayoutRef(self, 0)));
    list->SetYAnchor2(PointAnchor(1, LayoutRef(self, 1), LayoutLength::Mm(-kSelectionViewButtonMm)));
    Adopt(this, list, &ListView);
  }
  if (!CancelView) {
    TextView* cancel = MakePairButton(self, "取消", 0, 0.5f);
    cancel->onClick = [this](uiView*, float, float) { Dismiss(); };
    Adopt(this, cancel, &CancelView);
  }
  if (!OkView) {
    TextView* ok = MakePairButton(self, "确定", 0.5f, 1);
    ok->onClick = [this](uiView*, float, float) { Choose(); };
    Adopt(this, ok, &OkView);
  }
}

void SelectionView::SetItems(std::vector<OP::SelectionItem> items) {
  if (!ListView) return;
  // The items must be in the model before Reload, which has to see the new ones.
  ListView->Model().Items = std::move(items);
  ListView->Reload();
}

void SelectionView::SelectValue(float value) {
  if (!ListView) return;
  uiSelectionModel& model = ListView->Model();
  for (const OP::SelectionItem& item : model.Items) {
    // Checked first so that a value matching no item leaves the current selection alone.
    if (NearlyEqualF(item.Value, value, kSelectionViewValueTolerance)) {
      model.SelectByValue(value);
      break;
    }
  }
  ScrollToValue(value);
}

void SelectionView::ScrollToValue(float value) {
  if (!ListView) return;
  const std::vector<OP::SelectionItem>& items = ListView->Model().Items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Value == value) {
      ListView->SetScrollOffset(ListView->ItemOffset(static_cast<int32_t>(i)), false);
      return;
    }
  }
}

void SelectionView::Choose() {
  if (!ListView) return;
  // Taken by value: if the host deletes the group, the list and its model go with it, and a
  // reference would dangle.
  const OP::SelectionItem chosen = ListView->Model().GetSelectedItem();
  // The host usually deletes this group from the callable: nothing of it is touched afterwards.
  if (OnChosen) {
    // Deleting the group also destroys OnChosen. The local copy keeps the running callable and its
    // captures alive until it returns.
    auto report = OnChosen;
    report(static_cast<uint32_t>(Id()), chosen);
  }
}

void SelectionView::Dismiss() {
  if (OnDismissed) {
    // Copied for the same reason as in Choose: the host may delete the group from inside the call.
    auto report = OnDismissed;
    report(static_cast<uint32_t>(Id()));
  }
}

const std::vector<OP::SelectionItem>& ReplaySpeedChoices() {
  static const std::vector<OP::SelectionItem> choices = {{"1x", 1},   {"2x", 2},   {"4x", 4},  {"8x", 8},
                                                          {"16x", 16}, {"32x", 32}, {"64x", 64}};
  return choices;
}

std::string ReplaySpeedLabel(float speed) {
  char text[32];
  // Near-whole speeds print as integers: 7.9996 is within 0.001 of 8 and gives "8x", while 0.5 is
  // 0.5 away from its rounded value and gives "0.5x".
  if (std::fabs(speed - std::round(speed)) < 1e-3f) {
    std::snprintf(text, sizeof text, "%dx", int(std::lround(speed)));
  } else {
    std::snprintf(text, sizeof text, "%.1fx", speed);
  }
  return text;
}

}  // namespace Vantir::UI
