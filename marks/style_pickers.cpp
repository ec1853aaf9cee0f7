// The style pickers: the point-style grid and the rows of line, area and point previews.
#include "marks/style_pickers.h"

#include <algorithm>
#include <string>

#include "foundation/text_convert.h"
#include "presentation/instruction.h"
#include "presentation/mark_styles.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/painter/mark_instruction_painters.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// Shows the mark styles of the presentation library for the user to pick from, either as a grid of
// point symbols or as a list of preview rows. The grid is a single list item that holds all cells,
// while the row list has one item per style and reuses its packs. A click in either ends in
// uiStylePicker::Choose, which stores the index and tells onSelected. Drawing goes through a
// SymbolRenderer that must have synced its settings and be bound to the canvas first, and is
// unbound afterwards. MergedSymbolBox gives the size used to centre symbols and to set row
// heights.
constexpr int32_t kColumns = 5;
constexpr float kCellGapMm = 2;
constexpr float kRowGapMm = 2;
constexpr float kMinPointRowMm = 8;
constexpr float kLineRowMm = 10;
constexpr float kAreaRowMm = 20;
constexpr float kSeparatorMm = 0.2f;
constexpr float kLabelShare = 0.2f;   // label height as a share of the cell height
constexpr float kLabelBottomGap = 5;  // pixels between the label band and the cell's bottom
constexpr float kLabelBandGap = 2;    // pixels between the symbols' room and the label band
constexpr const char* kPickerFont = "Consolas";
constexpr const char* kEllipsis = "...";

constexpr Color kPickerBack{255, 255, 255, 255};
constexpr Color kPickerText{0, 0, 0, 255};
constexpr Color kCellOutline{192, 192, 192, 255};
constexpr Color kCellHover{156, 156, 156, 128};
constexpr Color kCellPressed{64, 64, 64, 128};
constexpr Color kCellSelected{30, 30, 200, 255};
constexpr Color kRowSelected{51, 133, 255, 64};
constexpr Color kRowHot{15, 134, 154, 64};
constexpr Color kSeparator{128, 128, 128, 255};
constexpr Color kPickerErrorFrame{230, 0, 0, 255};
constexpr Color kPlainFrame{128, 128, 128, 255};

bool IsHot(const uiView* v) {
  const int32_t s = v->GetPointerState();
  return s == uiWindow::kHover || s == uiWindow::kPressed;
}

// The name, cut short from its end with "..." until it fits `width`; "..." alone at the least.
std::string FittedName(Canvas* canvas, const std::string& name, float width) {
  // Shortening works on wide characters because removing single bytes could cut a UTF-8 sequence
  // in two.
  std::u16string chars = Utf8ToWide(name);
  std::string label = name;
  bool shortened = false;
  while (true) {
    const RectF m = canvas->MeasureText(0, 0, label);
    // The second condition ends the loop when nothing but the dots is left, however narrow the
    // width. "Anchor" is tried as "Anchor", "Ancho...", "Anch..." and so on.
    if (m.Width() <= width || (shortened && chars.empty())) return label;
    if (!chars.empty()) chars.pop_back();
    label = WideToUtf8(chars) + kEllipsis;
    shortened = true;
  }
}

}  // namespace

// Unites the boxes of the style's symbol instructions and returns false, leaving *box alone, when
// none has one. Callers sync the painter's settings first.
bool MergedSymbolBox(SymbolRenderer& painter, const MarkStyle& style, RectS* box) {
  bool any = false;
  for (const auto& inst : style.instructions) {
    if (!inst || (inst->type != kInstSY && inst->type != kInstSYD)) continue;
    const auto& sy = static_cast<const InstSY&>(*inst);
    // A negative index has to be dropped before the cast below, where -1 would turn into 65535.
    if (sy.symbol < 0) continue;
    // Only the SYD form carries a rotation; a plain SY is measured unrotated.
    const double degrees = inst->type == kInstSYD ? static_cast<const InstSYD&>(*inst).rotation : 0.0;
    RectS one;
    if (!painter.GetSymbolBox(static_cast<uint16_t>(sy.symbol), ReverseDegrees(degrees), &one, true)) continue;
    // The second argument is true until a first box has been found, as *box holds nothing to unite
    // with before that.
    box->Unite(one, !any);
    any = true;
  }
  return any;
}

// ---- both pickers ----

uiStylePicker::uiStylePicker(int32_t id) : uiList(id) {
  orientation = kVertical;
  onDrawBelow = [](uiList* l, Canvas* canvas) {
    if (!l->Frame().HasArea()) return;
    canvas->SetFillColor(kPickerBack);
    canvas->DrawRect(l->Frame(), Canvas::DrawMode::kFill);
  };
  onDrawAbove = [](uiList* l, Canvas* canvas) {
    if (!l->Frame().HasArea()) return;
    // The cast holds because this constructor alone installs the callback here, on a
    // uiStylePicker. The flag is read at draw time, so SetErrorFrame needs no more than a repaint.
    const bool error = static_cast<uiStylePicker*>(l)->errorFrame_;
    canvas->SetStrokeWidth(error ? 3 : 1);
    canvas->SetStrokeColor(error ? kPickerErrorFrame : kPlainFrame);
    canvas->DrawRect(l->Frame(), Canvas::DrawMode::kStroke);
  };
}

uiStylePicker::~uiStylePicker() = default;

void uiStylePicker::SetErrorFrame(bool on) {
  errorFrame_ = on;
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

void uiStylePicker::HideAndClear(bool collapse) {
  Hide(collapse);
  errorFrame_ = false;
  // -1 matches no style, so nothing is marked as chosen when the picker is shown again. onSelected
  // is not called.
  SetSelectedIndex(-1);
}

// Making a choice also clears the error frame. The handler is called last, so it finds the new
// state in place and may itself hide or clear the picker.
void uiStylePicker::Choose(int32_t index) {
  errorFrame_ = false;
  SetSelectedIndex(index);
  if (uiWindow* w = GetWindow()) w->Invalidate();
  if (onSelected) onSelected(index);
}

// ---- point-style grid ----

uiPointStyleListModel::~uiPointStyleListModel() = default;

uiPack* uiPointStyleListModel::PackAt(int32_t index, float) {
  // The whole grid is item 0; any other index has no pack.
  if (!list_ || !ProcessPresentationLibrary() || index >= 1 || index < 0 || !painter_.SyncSettings()) return nullptr;
  const float w = list_->Frame().Width() / kColumns;
  const float g = MmToPixels(kCellGapMm);
  auto* pack = new uiPack;
  const int32_t count = PointMarkStyles().Count();
  for (int32_t i = 0; i < count; ++i) {
    auto* cell = new uiPointStyleView(i, this);
    // With a list 250 pixels wide, w is 50, and cell 7 lands in column 2 of row 1: left 100, top
    // 50 plus the gap.
    const float left = static_cast<float>(i % kColumns) * w;
    const float top = static_cast<float>(i / kColumns) * (w + g);
    cell->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(left)));
    cell->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(top)));
    // The cell takes in the gap below it, which leaves height for the label under a square symbol
    // area.
    cell->SetFixedSize(w, w + g);
    pack->AddView(cell);
  }
  return pack;
}

// Unlike the row list, the grid keeps no packs: PackAt builds a new one each time, so this one is
// freed.
void uiPointStyleListModel::Recycle(int32_t, uiPack* pack) { delete pack; }

void uiPointStyleListModel::ItemSize(int32_t, float& width, float& height) {
  // Rounds up to whole rows: 11 styles need (11 + 4) / 5 = 3. The row height must agree with the
  // one PackAt lays out, so kRowGapMm and kCellGapMm have to change together.
  const int32_t rows = (PointMarkStyles().Count() + kColumns - 1) / kColumns;
  height = static_cast<float>(rows) * (width / kColumns + MmToPixels(kRowGapMm));
}

uiPointStyleView::uiPointStyleView(int32_t index, uiPointStyleListModel* model)
    : uiView(index + 1), index_(index), model_(model) {
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiPointStyleView*>(v)->DrawCell(canvas); };
  onClick = [](uiView* v, float, float) {
    auto* cell = static_cast<uiPointStyleView*>(v);
    cell->model_->list_->Choose(cell->index_);
  };
}

uiPointStyleView::~uiPointStyleView() = default;

// Paints from back to front: background, outline, pointer tint, selection frame, symbols, label.
// The tints are half transparent and come before the symbols, so they do not dim them.
void uiPointStyleView::DrawCell(Canvas* canvas) {
  const RectF cell = Frame();
  SymbolRenderer& painter = model_->painter_;
  const MarkStyle* style = PointMarkStyles().At(index_);
  if (!cell.HasArea() || !painter.SyncSettings() || !style) return;
  // The inset is a twelfth of the width but at least one pixel: 5 in a cell 60 wide, 1 in a cell 6
  // wide.
  const float m = std::max(1.0f, cell.Width() / 12);
  canvas->SetFillColor(kPickerBack);
  canvas->DrawRect(cell, Canvas::DrawMode::kFill);
  canvas->SetStrokeWidth(1);
  canvas->SetStrokeColor(kCellOutline);
  canvas->DrawRect(cell, Canvas::DrawMode::kStroke);
  canvas->DrawRect(RectF{cell.left + m, cell.top + m, cell.right - m, cell.bottom - m}, Canvas::DrawMode::kFill);
  const int32_t pointer = GetPointerState();
  if (pointer == uiWindow::kHover || pointer == uiWindow::kPressed) {
    canvas->SetFillColor(pointer == uiWindow::kHover ? kCellHover : kCellPressed);
    canvas->DrawRect(cell, Canvas::DrawMode::kFill);
  }
  if (index_ == model_->selectedIndex) {
    // The frame runs along the second pixel row and column inside the cell.
    canvas->SetStrokeColor(kCellSelected);
    canvas->DrawRect(RectF{cell.left + 1.5f, cell.top + 1.5f, cell.right - 1.5f, cell.bottom - 1.5f},
                     Canvas::DrawMode::kStroke);
  }
  canvas->SetTextColor(kPickerText);
  painter.BindCanvas(canvas);
  RectS box;
  // A style without a symbol box shows its name alone. This path returns early and so must unbind
  // the canvas itself.
  if (!MergedSymbolBox(painter, *style, &box)) {
    DrawLabel(canvas, style->name, cell, cell.Height() * kLabelShare);
    painter.UnbindCanvas();
    return;
  }
  // The symbols share the room above the label band, centred as a group.
  RectF room = cell;
  // In a cell 60 pixels high this takes off 12 + 2, leaving 46 for the symbols; the label below is
  // then 9.2 high.
  room.bottom -= cell.Height() * kLabelShare + kLabelBandGap;
  const PointI boxCentre = box.Center();
  // Symbols are drawn relative to an origin that need not be the middle of their box, so the box
  // centre is subtracted. With the room's centre at 30 and the box's at 4, the origin goes to 26.
  const int32_t x = RoundToInt32((room.left + room.right) / 2) - boxCentre.x;
  const int32_t y = RoundToInt32((room.top + room.bottom) / 2) - boxCentre.y;
  DrawSymbolInstructions(painter, x, y, style->instructions);
  DrawLabel(canvas, style->name, cell, room.Height() * kLabelShare);
  painter.UnbindCanvas();
}

void uiPointStyleView::DrawLabel(Canvas* canvas, const std::string& name, const RectF& cell, float textHeight) const {
  // The font must be set before FittedName runs, as that measures the name with the canvas's
  // current font.
  canvas->SetFont(kPickerFont, textHeight);
  const float bottom = cell.bottom - kLabelBottomGap;
  // For a cell bottom at 60 and a text height of 9.2, the band runs from 45.8 to 55.
  const RectF band{cell.left, bottom - textHeight, cell.right, bottom};
  canvas->DrawAlignedText(FittedName(canvas, name, cell.Width()), band,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

uiPointStyleList::uiPointStyleList(int32_t id)
    : uiStylePicker(id), model_(std::make_unique<uiPointStyleListModel>(this)) {
  SetModel(model_.get());
}

uiPointStyleList::~uiPointStyleList() {
  // The model is a member and goes before the uiList base does, so the list must let go of it
  // here.
  Clear();
  SetModel(nullptr);
}

// ---- symbol previews ----

// The two views of a preview row: the (empty) name and the preview itself.
class NameView : public uiView {
 public:
  NameView() : uiView(1) {}
  ~NameView() override = default;
};

class CSYsView : public uiView {
 public:
  // Id 2 is how PackAt finds the preview in a pack; the two must stay the same.
  CSYsView() : uiView(2) {}
  ~CSYsView() override = default;
};

uiSymbolModel::~uiSymbolModel() = default;

const MarkStyleCatalog* uiSymbolModel::Catalog() const {
  switch (kind_) {
    case 1: return &PointMarkStyles();
    case 2: return &LineMarkStyles();
    case 3: return &AreaMarkStyles();
    // An unknown kind has no catalogue. Count then returns 0, which makes PackAt stop before it
    // uses the null pointer.
    default: return nullptr;
  }
}

int32_t uiSymbolModel::Count() {
  const MarkStyleCatalog* catalog = Catalog();
  return catalog ? catalog->Count() : 0;
}

uiPack* uiSymbolModel::PackAt(int32_t index, float) {
  if (index < 0 || index >= Count() || !Catalog()->At(index)) return nullptr;
  uiPack* pack = recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRowBackground(index, v, canvas); },
                                     [this, index](uiView*) { list_->Choose(index); });
  // A reused pack already has both views, so they are added only when the preview is absent.
  if (!pack->FindView(2)) {
    auto* name = new NameView;
    SpanAnchor zeroWidth;
    zeroWidth.ref1 = LayoutRef(0, 0);
    zeroWidth.ref2 = LayoutRef(0, 1);
    // The name takes none of the row's width. It starts at 1 mm and the preview 1 mm after its
    // end, so the preview begins 2 mm into the row.
    zeroWidth.weight = 0;
    name->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(1)));
    name->SetXSpan(zeroWidth);
    name->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(1)));
    name->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-1)));
    pack->AddView(name);
    auto* preview = new CSYsView;
    preview->SetXAnchor1(PointAnchor(0, LayoutRef(1, 1), LayoutLength::Mm(1)));
    preview->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-1)));
    preview->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
    preview->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
    pack->AddView(preview);
  }
  // Set on each call, also for a reused pack, whose old callback would still draw the style of its
  // former index.
  pack->FindView(2)->onDraw = [this, index](uiView* v, Canvas* canvas) { DrawPreview(index, v, canvas); };
  return pack;
}

void uiSymbolModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

// Line and area rows have fixed heights. A point row grows with its symbols, which are measured
// here in the same way as DrawPreview does.
void uiSymbolModel::ItemSize(int32_t index, float&, float& height) {
  if (kind_ == 2) {
    height = MmToPixels(kLineRowMm);
    return;
  }
  if (kind_ != 1) {
    height = MmToPixels(kAreaRowMm);
    return;
  }
  height = MmToPixels(kMinPointRowMm);
  const MarkStyle* style = index < Count() ? Catalog()->At(index) : nullptr;
  RectS box;
  if (style && painter_.SyncSettings() && MergedSymbolBox(painter_, *style, &box)) {
    // With pixels of 0.25 mm the least height is 32; a symbol box 40 high needs 40 + 8 = 48. If
    // the symbols cannot be measured, the least height stays.
    height = std::max(height, static_cast<float>(box.Height()) + MmToPixels(kCellGapMm));
  }
}

void uiSymbolModel::DrawRowBackground(int32_t index, uiView* row, Canvas* canvas) const {
  const RectF& r = row->Frame();
  if (!r.HasArea()) return;
  // Selection wins over the pointer's highlight. Other rows are not filled, so the picker's white
  // background shows through.
  if (index == selectedIndex || IsHot(row)) {
    canvas->SetFillColor(index == selectedIndex ? kRowSelected : kRowHot);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  }
  canvas->SetStrokeWidth(MmToPixels(kSeparatorMm));
  canvas->SetStrokeColor(kSeparator);
  canvas->DrawLine(r.left, r.bottom, r.right, r.bottom);
}

void uiSymbolModel::DrawPreview(int32_t index, uiView* view, Canvas* canvas) {
  const RectF& r = view->Frame();
  const MarkStyle* style = index < Count() ? Catalog()->At(index) : nullptr;
  if (!r.HasArea() || !style || !painter_.SyncSettings()) return;
  // No path returns between here and the unbinding at the end, so the painter does not keep the
  // canvas.
  painter_.BindCanvas(canvas);
  if (kind_ == 1) {
    RectS box;
    if (MergedSymbolBox(painter_, *style, &box)) {
      const PointI c = box.Center();
      DrawSymbolInstructions(painter_, RoundToInt32((r.left + r.right) / 2) - c.x,
                             RoundToInt32((r.top + r.bottom) / 2) - c.y, style->instructions);
    }
  } else if (kind_ == 2) {
    const int32_t y = RoundToInt32((r.top + r.bottom) / 2);
    // The sample line runs across the full width of the view at half its height.
    const PointI line[2] = {{RoundToInt32(r.left), y}, {RoundToInt32(r.right), y}};
    DrawLineInstructions(painter_, line, 2, style->instructions);
  } else {
    // The sample area is set in by a quarter of the height on all four sides. A view 200 wide and
    // 80 high has d = 20, giving a ring from 20 to 180 by 20 to 60.
    const int32_t d = RoundToInt32(r.Height() / 4);
    const int32_t l = RoundToInt32(r.left) + d, t = RoundToInt32(r.top) + d;
    const int32_t rt = RoundToInt32(r.right) - d, b = RoundToInt32(r.bottom) - d;
    // The first corner is repeated as the fifth point to close the ring.
    const PointI ring[5] = {{l, t}, {rt, t}, {rt, b}, {l, b}, {l, t}};
    DrawInstructionList(painter_, ring, 5, style->instructions);
  }
  painter_.UnbindCanvas();
}

uiSymbolList::uiSymbolList(int32_t kind, int32_t id)
    : uiStylePicker(id), model_(std::make_unique<uiSymbolModel>(this, kind)) {
  SetModel(model_.get());
}

uiSymbolList::~uiSymbolList() {
  // As in the grid's destructor, the list is detached before model_ is destroyed.
  Clear();
  SetModel(nullptr);
}

}  // namespace Vantir
