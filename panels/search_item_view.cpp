// The ship search card: its labels, separator and pointer overlay, and the card background.
#include "panels/search_item_view.h"

#include <climits>
#include <string>

#include "app/app_facade.h"
#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/core/layout_anchor.h"
#include "ui/widgets/search_label_view.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

constexpr float kSearchItemViewCornerMm = 1.5f;
constexpr float kSeparatorMm = 0.5f;
// Where the MMSI, IMO and call sign columns start and end, as fractions of the name's width.
constexpr float kColumnEdges[4] = {0, 0.35f, 0.7f, 1};

std::string NumberText(int32_t value) { return value == INT_MAX ? std::string() : std::to_string(value); }

void PlaceBetween(uiView* v, uiView* horizontal, float from, float to) {
  v->SetXAnchor1(PointAnchor(0, LayoutRef(horizontal, from)));
  v->SetXAnchor2(PointAnchor(1, LayoutRef(horizontal, to)));
}

void DrawItemSeparator(uiView* v, Canvas* canvas) {
  const RectF& r = v->Frame();
  const float middle = (r.top + r.bottom) / 2;
  canvas->SetStrokeColor(UiPalette::lightGray);
  canvas->SetStrokeWidth(r.Height() / 2);
  canvas->DrawLine(r.left, middle, r.right, middle);
}

}  // namespace

SearchItemView::SearchItemView(const OP::SearchItem& item) : item_(item), highlight_(ShipSearchText()) {
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawBackground(canvas); };
  // A click that reaches the card itself is taken here and does nothing.
  onClick = [](uiView*, float, float) {};
  Build(item);
}

SearchItemView::~SearchItemView() = default;

void SearchItemView::Build(const OP::SearchItem& item) {
  auto* name = new LabelView(LabelView::kName, item.name);
  name->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(Margin)));
  name->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-Margin)));
  name->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  name->SetYAnchor2(PointAnchor(1, LayoutRef(0, 0.5f)));
  Pack().AddView(name);

  auto* separator = new uiView;
  PlaceBetween(separator, name, 0, 1);
  separator->SetYAnchor1(PointAnchor(0, LayoutRef(name, 1)));
  separator->SetYSize(SizeAnchor(LayoutLength::Mm(kSeparatorMm)));
  separator->onDraw = DrawItemSeparator;
  Pack().AddView(separator);

  const std::pair<int32_t, std::string> fields[3] = {
      {LabelView::kMmsi, NumberText(item.mmsi)},
      {LabelView::kImo, ImoNumberText(item.imo)},
      {LabelView::kCallSign, item.callSign},
  };
  LabelView* labels[4] = {name, nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    auto* label = new LabelView(fields[i].first, fields[i].second);
    PlaceBetween(label, name, kColumnEdges[i], kColumnEdges[i + 1]);
    label->SetYAnchor1(PointAnchor(0, LayoutRef(separator, 1)));
    label->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
    Pack().AddView(label);
    labels[i + 1] = label;
  }
  for (LabelView* label : labels) label->SetHighlight(highlight_);

  // Drawn last: it reads the pointer state for the next repaint of the background and takes every
  // click on the card, text or margin.
  auto* overlay = new uiView;
  FillPackRoot(overlay);
  overlay->onDraw = [this](uiView* v, Canvas*) { hot_ = IsHovered(v) || IsUnderActivePointer(v); };
  overlay->onClick = [this](uiView*, float, float) {
    if (OnItemClicked) OnItemClicked(item_);
  };
  Pack().AddView(overlay);
}

void SearchItemView::DrawBackground(Canvas* canvas) {
  const RectF r = Pack().Root()->Frame();
  const float radius = kSearchItemViewCornerMm / ViewUnitScale(this);
  canvas->SetFillColor(UiPalette::panelBack);
  canvas->DrawRoundRect(r, radius, radius, Canvas::DrawMode::kFill);
  if (!hot_) return;
  canvas->SetFillColor(UiPalette::accent);
  canvas->DrawRoundRect(r, radius, radius, Canvas::DrawMode::kFill);
}

}  // namespace Vantir::UI
