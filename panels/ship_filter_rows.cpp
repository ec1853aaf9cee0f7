// The header and type rows of the ship filter panel.
#include "panels/ship_filter_rows.h"

#include "panels/color_list.h"
#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/switch_view.h"
#include "ui/widgets/text_view.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

// Builds the two kinds of filter row from child views over a painted background and turns clicks
// into callbacks. A type row updates its own item_ first and then hands out a copy, while a header
// hands out its mode and flips it afterwards. The colour chooser is set up in two stages: it is
// created with the row, but it is loaded and moved to the type's colour by a tick once it has a
// window. Until the first colour step, a colour outside the chooser's own is painted over it.
constexpr Color kHeaderBack{128, 128, 128, 200};
constexpr Color kTypeBack{75, 73, 59, 200};
constexpr Color kRowText{255, 255, 255, 232};
constexpr float kShipFilterRowsTextInsetMm = 2;
constexpr float kHeaderFont = 0.6f;  // of the row height
constexpr float kTypeFont = 0.4f;
constexpr float kChooserMm = 6;
constexpr float kChooserStepSeconds = 0.5f;
constexpr const char* kInvertText = "反选";
constexpr const char* kShowAllText = "全选";

void FillFrame(uiView* v, Canvas* canvas, Color colour) {
  canvas->SetFillColor(colour);
  canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
}

// The text of a row: left-aligned `insetMm` in, vertically centred, at `fontShare` of the height.
void DrawRowText(uiView* v, Canvas* canvas, const std::string& text, float fontShare, bool wrap) {
  RectF r = v->Frame();
  // A row that has not been laid out has no area, and its height would give a font size of zero.
  if (text.empty() || r.Width() <= 0 || r.Height() <= 0) return;
  const float height = r.Height();
  // The scale is millimetres per pixel, so dividing turns millimetres into pixels: at 0.25 the 2
  // mm inset is 8 pixels.
  r.left += kShipFilterRowsTextInsetMm / ViewUnitScale(v);
  // The font follows the row's height: an 8 mm header gets 4.8 mm, and a type row of 10 mm less
  // its 0.2 mm gap gets about 3.9 mm.
  canvas->SetFont("Consolas", fontShare * height);
  canvas->SetTextColor(kRowText);
  canvas->DrawAlignedText(text, r, {.vAlign = Canvas::TextVAlign::kCentre, .boxed = wrap});
}

// Pins the view's middle to the pack's middle, so a 6 mm button in an 8 mm header leaves 1 mm
// above and below.
void CentreVertically(uiView* v, float heightMm) {
  v->SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  v->SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
}

}  // namespace

// ---- header ----

BkGroupItem::BkGroupItem(std::string groupName) : name_(std::move(groupName)) {
  Pack().Root()->onDraw = [this](uiView* row, Canvas* canvas) { DrawRow(row, canvas); };
  button_ = new uiTextView;
  button_->text = std::string(kInvertText);
  button_->textColor = kRowText;
  button_->borderColor = kRowText;
  button_->hoverBackgroundColor = ChromeColor::buttonHover;
  button_->SetXAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-3)));
  button_->SetXSize(SizeAnchor(LayoutLength::Mm(12)));
  CentreVertically(button_, 6);
  button_->onClick = [this](uiView*, float, float) {
    // The handler gets the mode the label announced at the click. Only then does the mode flip,
    // and the label names what the next click will do: the first click inverts, the second shows
    // all, the third inverts again.
    const bool before = mode_;
    if (onGroupButton) onGroupButton(this, before);
    mode_ = !before;
    button_->text = std::string(mode_ ? kShowAllText : kInvertText);
    if (uiWindow* w = button_->GetWindow()) w->Invalidate();
  };
  Pack().AddView(button_);
}

BkGroupItem::~BkGroupItem() = default;

void BkGroupItem::DrawRow(uiView* row, Canvas* canvas) const {
  FillFrame(row, canvas, kHeaderBack);
  DrawRowText(row, canvas, name_, kHeaderFont, false);
}

// ---- type row ----

BkShipSettingItem::BkShipSettingItem(const ShipItem& item) : item_(item) {
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillFrame(v, canvas, kTypeBack); };

  chooser_ = new ColorList(Color{0, 0, 0, 0});
  chooser_->paging = true;
  chooser_->loop = true;
  chooser_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(1)));
  chooser_->SetXSize(SizeAnchor(LayoutLength::Mm(kChooserMm)));
  CentreVertically(chooser_, kChooserMm);
  // The index of the clicked swatch is ignored: a click anywhere on the chooser moves on by one
  // colour.
  chooser_->onItemClick = [this](int32_t) { StepColor(); };
  // A type coloured outside the chooser's twelve shows its own colour until one is chosen.
  chooser_->onDrawAbove = [this](uiList* list, Canvas* canvas) {
    if (!ownColourShown_ || !list->Frame().HasArea()) return;
    canvas->SetFillColor(ownColour_);
    canvas->DrawRect(list->Frame(), Canvas::DrawMode::kFill);
  };
  Pack().AddView(chooser_);

  switch_ = new uiSwitch;
  switch_->on = item_.visible;
  switch_->SetXAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  switch_->SetXSize(SizeAnchor(LayoutLength::Mm(10)));
  CentreVertically(switch_, 5);
  switch_->onClick = [this](uiView*, float, float) { ToggleVisible(); };
  Pack().AddView(switch_);

  auto* name = new uiView;
  // The name takes the space between chooser and switch, so both must exist before these anchors
  // refer to them.
  name->SetXAnchor1(PointAnchor(0, LayoutRef(chooser_, 1)));
  name->SetXAnchor2(PointAnchor(1, LayoutRef(switch_, 0)));
  name->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  name->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  name->onDraw = [this](uiView* v, Canvas* canvas) { DrawRowText(v, canvas, item_.name, kTypeFont, true); };
  // The chooser can scroll to the type's colour only once it is in a window.
  name->onTick = [this](uiView*) {
    // The tick keeps running, so the flag limits the set-up to one run; a second one would put the
    // chooser back on the type's colour.
    if (!chooserInitialised_ && chooser_->GetWindow()) InitChooser();
  };
  Pack().AddView(name);
}

BkShipSettingItem::~BkShipSettingItem() = default;

// Only the switch follows the new item. The chooser is not moved, so a caller should pass the
// row's current colour, as ApplyGroupButton does by editing a copy of GetItem.
void BkShipSettingItem::SetItem(const ShipItem& item) {
  item_ = item;
  switch_->on = item_.visible;
  if (uiWindow* w = switch_->GetWindow()) w->Invalidate();
}

void BkShipSettingItem::InitChooser() {
  chooser_->Reload();
  // A colour of fewer than three components (none given) selects nothing.
  if (item_.color.size() >= 3) {
    // The components are stored as chars, which may be signed: 200 can read as -56, and the cast
    // restores 200.
    const auto byte = [this](size_t i) { return static_cast<uint8_t>(item_.color[i]); };
    ownColour_ = Color{byte(0), byte(1), byte(2), 255};
    chooser_->Model().SelectColor(ownColour_);
    // A negative index after SelectColor means that no swatch has this colour, so it is painted
    // over the chooser instead.
    ownColourShown_ = chooser_->Model().SelectedIndex() < 0;
  }
  chooserInitialised_ = true;
}

void BkShipSettingItem::StepColor() {
  uiWindow* w = chooser_->GetWindow();
  // Clicks during a press or a running scroll are dropped, because the current index is the
  // starting point of the step and has to be settled.
  if (!w || w->IsPointerDown() || chooser_->IsScrollAnimating()) return;
  const int32_t count = ColorListModel::kColorCount;
  const int32_t current = static_cast<int32_t>(chooser_->CurrentIndex());
  int32_t next = current;
  if (ownColourShown_) {
    // From the type's own colour the step goes to the swatch the chooser already stands on.
    ownColourShown_ = false;
  } else {
    // The index wraps: with twelve colours, 11 is followed by 12 % 12 = 0.
    next = (current + 1) % count;
    // In the ring the first colour follows the last one: step forward onto it.
    const float target = next == 0 ? chooser_->ContentLength() : chooser_->ItemOffset(next);
    chooser_->ScrollTo(target, kChooserStepSeconds);
  }
  const Color c = ColorListModel::Colors()[static_cast<size_t>(next)];
  // The brace list always makes a string of three bytes, even when a component is 0, so the size
  // check in InitChooser still holds. The item takes the new colour at once, while the chooser may
  // still be scrolling.
  item_.color = std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  if (onColorChanged) onColorChanged(item_);
}

void BkShipSettingItem::ToggleVisible() {
  switch_->on = !switch_->on;
  // The item is updated before the callback, which receives a copy and would otherwise report the
  // old visibility.
  item_.visible = switch_->on;
  if (uiWindow* w = switch_->GetWindow()) w->Invalidate();
  if (onVisibilityChanged) onVisibilityChanged(item_);
}

}  // namespace Vantir::UI
