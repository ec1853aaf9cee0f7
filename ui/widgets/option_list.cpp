// The option list: option sizes, the click rule and the drawing of one option (marker, selection
// dot, label).
#include "ui/widgets/option_list.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Sizes, paints and selects the options of a radio button row. An option asks the list that holds
// it for its share of the size the list stored at its last layout. A click travels from the
// option's root view through its clicked callback to the list's OnOptionClicked, then to Select
// and selectionChanged. Indexes are handed out in the order of adding, and the selected flag that
// Select writes is what the drawing reads.
constexpr float kMarkerMm = 4;
constexpr float kDotInsetMm = 1;
constexpr float kLabelGapMm = 1;
constexpr float kMarkerLineMm = 0.5f;
constexpr float kLooseWidthMm = 12;
constexpr float kOptionLabelScale = 0.6f;
constexpr Color kHoverFill{15, 134, 154, 232};
constexpr Color kMarkerOutline{75, 73, 59, 200};
constexpr Color kDot{0, 64, 128, 255};

}  // namespace

// ---- uiOptionItem ----

uiOptionItem::uiOptionItem(int32_t index, const std::string& label) : index(index), label(label) {
  uiView* root = Pack().Root();
  root->onDraw = [this](uiView*, Canvas* canvas) { Draw(canvas); };
  root->onClick = [this](uiView*, float, float) {
    if (clicked) clicked(this->index);
  };
}

uiOptionItem::~uiOptionItem() = default;

// The list is looked up at each call, so the width follows both its layout and its number of
// blocks: a list 300 pixels wide with 3 options gives each 100. The count check avoids a division
// by zero.
float uiOptionItem::Width() const {
  const auto* list = dynamic_cast<const uiOptionList*>(GetShelf());
  if (!list) return MmToPixels(kLooseWidthMm);
  const int32_t count = list->GetModel()->Count();
  return count > 0 ? list->StoredWidth() / count : 0;
}

float uiOptionItem::Height() const {
  const auto* list = dynamic_cast<const uiOptionList*>(GetShelf());
  return list ? list->StoredHeight() : 0;
}

void uiOptionItem::Draw(Canvas* canvas) {
  const RectF r = Pack().Root()->Frame();
  const float d = MmToPixels(kMarkerMm);
  // The marker needs its full 4 mm both ways, so in a smaller option nothing is drawn, not even
  // the label.
  if (r.Width() <= 0 || r.Height() <= 0 || r.Width() < d || r.Height() < d || index < 0) return;
  Color fill = UiPalette::white;
  uiPoint pointer;
  if (const uiWindow* w = Pack().Window(); w && !w->TouchMode() && w->GetPrimaryPointer(&pointer)) {
    const PointF o = Pack().offset;
    // The pack's offset is taken off to bring the pointer into the frame's coordinates: a pointer
    // at x 130 with an offset of 100 is tested at 30.
    if (r.Contains(pointer.x - o.x, pointer.y - o.y)) fill = kHoverFill;
  }
  const float cy = r.Center().y;
  // With a centre at y 20 and d of 16 pixels the circle spans y 12 to 28. It starts at x 0, and
  // the label's left edge below is counted from the same origin.
  const RectF marker{0, cy - d / 2, d, cy + d / 2};
  canvas->SetFillColor(fill);
  canvas->SetStrokeColor(kMarkerOutline);
  canvas->SetStrokeWidth(kMarkerLineMm / ViewUnitScale(Pack().Root()));
  canvas->DrawEllipse(marker, Canvas::DrawMode::kFillAndStroke);
  if (selected) {
    const float inset = MmToPixels(kDotInsetMm);
    canvas->SetFillColor(kDot);
    // An inset of 1 mm on each side of the 4 mm marker leaves a dot 2 mm across.
    canvas->DrawEllipse(RectF{marker.left + inset, marker.top + inset, marker.right - inset, marker.bottom - inset},
                        Canvas::DrawMode::kFill);
  }
  if (label.empty()) return;
  RectF text = r;
  text.left = d + MmToPixels(kLabelGapMm);
  canvas->SetFont("Consolas", kOptionLabelScale * r.Height());
  canvas->SetTextColor(UiPalette::white);
  canvas->DrawAlignedText(label, text, {.vAlign = Canvas::TextVAlign::kCentre});
}

// ---- uiOptionList ----

uiOptionList::uiOptionList(int32_t id) : uiShelf(id) {
  onLayout = [](uiView* v) {
    auto* list = static_cast<uiOptionList*>(v);
    // The size is stored before the reload, so options asked for their Width or Height from then
    // on answer with the new layout.
    list->height_ = list->Frame().Height();
    list->width_ = list->Frame().Width();
    list->Reload();
  };
}

uiOptionList::~uiOptionList() = default;

void uiOptionList::AddOption(const std::string& label) {
  auto* option = new uiOptionItem(nextIndex_, label);
  // A refused option is still owned here and is deleted. The early return also leaves nextIndex_
  // alone, so the indexes stay without gaps.
  if (!GetModel()->Append(option)) {
    delete option;
    return;
  }
  Reload();
  option->clicked = [this](int32_t index) { OnOptionClicked(index); };
  ++nextIndex_;
}

void uiOptionList::Select(int32_t index) {
  for (uiBlock* b : GetModel()->Blocks()) {
    auto* option = dynamic_cast<uiOptionItem*>(b);
    if (!option) continue;  // a reorder placeholder
    // The loop visits every block without stopping at the match, since the option selected before
    // must lose its flag too. With options 0 to 2, Select(7) clears all the flags and leaves
    // selected_ as it was.
    option->selected = option->index == index;
    if (option->selected) selected_ = index;
  }
}

void uiOptionList::OnOptionClicked(int32_t index) {
  if (locked) return;
  // Selecting comes before the callback, so a handler that calls GetSelected sees the new index.
  Select(index);
  if (selectionChanged) selectionChanged(index);
}

}  // namespace Vantir::UI
