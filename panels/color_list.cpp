// The colour chooser: its twelve swatches, their packs, drawing and clicks, and the selection.
#include "panels/color_list.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_pack.h"

namespace Vantir::UI {

namespace {

// Supplies a list with fixed colour swatches and tracks the chosen one. The list asks the model
// for a pack by index, and the pack's callbacks carry that index back to DrawRow and ClickRow;
// Recycle hands packs back for reuse. List and model point at each other, so their teardown order
// matters.
constexpr float kSwatchMm = 15;

}  // namespace

const std::array<Color, ColorListModel::kColorCount>& ColorListModel::Colors() {
  static const std::array<Color, kColorCount> colors{{
      {255, 0, 0, 255},
      {0, 255, 0, 255},
      {0, 0, 255, 255},
      {255, 255, 0, 255},
      {255, 0, 255, 255},
      {0, 255, 255, 255},
      {128, 128, 128, 255},
      {0, 128, 0, 255},
      {35, 111, 179, 255},
      {255, 128, 0, 255},
      {0, 159, 161, 255},
      {166, 202, 240, 255},
  }};
  return colors;
}

ColorListModel::~ColorListModel() = default;

uiPack* ColorListModel::PackAt(int32_t index, float) {
  if (index < 0 || index >= kColorCount) return nullptr;
  return rowPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                        [this, index](uiView*) { ClickRow(index); });
}

void ColorListModel::Recycle(int32_t, uiPack* pack) { rowPacks_.Keep(pack); }

void ColorListModel::ItemSize(int32_t, float& width, float& height) {
  // Millimetres divided by millimetres per pixel give pixels: at 0.25 mm per pixel a swatch is 60
  // long. Only the size along the list is written.
  const float length = kSwatchMm / GetPixelSizeMm();
  if (list_ && list_->orientation == uiList::kHorizontal) {
    width = length;
  } else {
    height = length;
  }
}

void ColorListModel::SelectColor(const Color& color) {
  // Stays -1 without a match, and the list does not scroll: {255, 0, 0, 128} differs from the red
  // swatch in its last byte.
  selected_ = -1;
  const auto& colors = Colors();
  for (int32_t i = 0; i < kColorCount; ++i) {
    if (colors[static_cast<size_t>(i)] == color) {
      selected_ = i;
      if (list_) list_->SetScrollOffset(list_->ItemOffset(i), false);
      return;
    }
  }
}

Color ColorListModel::SelectedColor() const {
  int32_t index = selected_;
  // Scrolling does not update selected_, so a snapping list is asked for its position instead.
  if (list_ && list_->paging) index = static_cast<int32_t>(list_->CurrentIndex());
  if (index < 0 || index >= kColorCount) return Color{0, 0, 0, 0};
  return Colors()[static_cast<size_t>(index)];
}

void ColorListModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) const {
  RectF r = row->Frame();
  if (!list_ || index < 0 || index >= kColorCount || r.Width() <= 0 || r.Height() <= 0) return;
  r.top += 1;  // a one-pixel gap between the swatches of a vertical list
  canvas->SetFillColor(Colors()[static_cast<size_t>(index)]);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
}

// Leaves selected_ alone; an owner that wants a click to select must call SetSelectedIndex from
// its handler.
void ColorListModel::ClickRow(int32_t index) const {
  if (list_ && list_->onItemClick) list_->onItemClick(index);
}

ColorList::ColorList(const Color& color, int32_t id)
    : uiList(id), model_(std::make_unique<ColorListModel>(this)), initialColor_(color) {
  SetModel(model_.get());
}

ColorList::~ColorList() {
  // The shown swatches go back to the model, which deletes them with itself.
  Clear();
  // model_ is destroyed before the uiList base, so the base must drop its pointer first.
  SetModel(nullptr);
}

}  // namespace Vantir::UI
