// Rows of the ship information form: placement below the previous row, label and value drawing,
// and the value texts.
#include "panels/ship_info_rows.h"

#include <cstdio>
#include <vector>

#include "ais/motion_text.h"
#include "app/app_facade.h"
#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/forms/text_sizes.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

constexpr float kShipInfoRowsRowHeightMm = 8;
constexpr float kLabelFraction = 0.4f;       // of the group's width
constexpr float kStaticLabelFont = 0.45f;    // of the row's height
constexpr float kDynamicLabelFont = 0.5f;
constexpr float kValueFont = 0.5f;
constexpr int32_t kHeadingUnavailableAbove = 35900;
constexpr size_t kStaticLineCount = 10;
constexpr size_t kMotionValueCount = 8;
constexpr const char* kShipInfoRowsFont = "Consolas";
constexpr const char* kNoText = "---";
constexpr const char* kShipInfoRowsDegree = "°";

std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

void DrawRowText(Canvas* canvas, const std::string& text, const RectF& r, float fontFraction, Color colour,
                 Canvas::TextAlign align) {
  canvas->SetFont(kShipInfoRowsFont, fontFraction * r.Height(), {.bold = false});
  canvas->SetTextColor(colour);
  canvas->DrawAlignedText(text, r,
                          {.align = align, .vAlign = Canvas::TextVAlign::kCentre, .boxed = true, .singleLine = true});
}

// A value too long for its row (a ship type such as "疏浚或水下作业") is drawn smaller, down to the
// least text size of the forms, rather than cut off; still one line.
void DrawFittedValue(uiView* v, Canvas* canvas, const std::string& text) {
  const RectF& r = v->Frame();
  const float smallest = kSmallestTextMm / ViewUnitScale(v);
  FittingTextSize(canvas, kShipInfoRowsFont, text, r.Width(), kValueFont * r.Height(), smallest);
  canvas->SetTextColor(UiPalette::white);
  canvas->DrawAlignedText(text, r,
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

void DrawLabel(uiView* v, Canvas* canvas, const std::string& label, float fontFraction) {
  if (!v->Frame().HasArea()) return;
  DrawRowText(canvas, label + "：", v->Frame(), fontFraction, UiPalette::lightGray, Canvas::TextAlign::kTrailing);
}

// The text of static line `line` of the focused ship; empty unless the store gives all ten lines.
std::string StaticRowText(int32_t line, const std::string& unit) {
  std::vector<std::string> lines;
  ShipStaticInfoLines(&lines);
  if (lines.size() != kStaticLineCount || line < 0 || static_cast<size_t>(line) >= lines.size()) return std::string();
  return StaticValueText(lines[static_cast<size_t>(line)], unit);
}

// The text of motion value `index` of the focused ship; empty unless the store gives all eight.
std::string MotionRowText(int32_t index) {
  std::vector<int32_t> values;
  OwnShipVector(&values);
  if (values.size() != kMotionValueCount || index < 0 || static_cast<size_t>(index) >= values.size()) {
    return std::string();
  }
  return MotionValueText(index, values[static_cast<size_t>(index)]);
}

void DrawValue(uiView* v, Canvas* canvas) {
  const std::string text = static_cast<ShipValueView*>(v)->Text();
  if (text.empty() || !v->Frame().HasArea()) return;
  DrawFittedValue(v, canvas, text);
}

// Adds the label and the value view of a row below `lastRowId` and returns the label's id.
int32_t AddRowViews(uiGroup* group, int32_t lastRowId, uiDrawHandler drawLabel,
                    std::function<std::string()> valueText) {
  auto* label = new uiView;
  label->SetXAnchor1(PointAnchor(0, LayoutRef(group, 0)));
  label->SetXAnchor2(PointAnchor(1, LayoutRef(group, kLabelFraction)));
  label->SetYAnchor1(lastRowId == INT_MAX ? PointAnchor(0, LayoutRef(group, 0)) : PointAnchor(0, LayoutRef(lastRowId, 1)));
  label->SetYSize(SizeAnchor(LayoutLength::Mm(kShipInfoRowsRowHeightMm)));
  if (!group->AddChild(label)) {
    delete label;
    return lastRowId;
  }
  label->onDraw = std::move(drawLabel);

  auto* value = new ShipValueView(std::move(valueText));
  value->SetXAnchor1(PointAnchor(0, LayoutRef(label, 1)));
  value->SetXAnchor2(PointAnchor(1, LayoutRef(group, 1)));
  value->SetYAnchor1(PointAnchor(0, LayoutRef(label, 0)));
  value->SetYAnchor2(PointAnchor(1, LayoutRef(label, 1)));
  if (!group->AddChild(value)) delete value;
  return label->Id();
}

}  // namespace

std::string StaticValueText(const std::string& line, const std::string& unit) {
  return (line.empty() ? std::string(kNoText) : line) + " " + unit;
}

std::string MotionValueText(int32_t index, int32_t value) {
  switch (index) {
    case kValueHeading:
      return value > kHeadingUnavailableAbove ? "-.-" : Printf("%05.1f", value / 100.0) + kShipInfoRowsDegree;
    case kValueSpeed:
      return FormatSpeedKnots(value / 1000.0) + "节";
    case kValueCourse:
      return Printf("%.1f", value / 100.0) + kShipInfoRowsDegree;
    case kValueLatitude:
      return FormatLatitude(value);
    case kValueLongitude:
      return FormatLongitude(value);
    case kValueAge:
      return std::to_string(value) + "s";
    case kValueNavStatus:
      return NavStatusName(value);
    default:
      return std::string();
  }
}

ShipValueView::ShipValueView(std::function<std::string()> text) : text_(std::move(text)) { onDraw = DrawValue; }

ShipValueView::~ShipValueView() = default;

ShipStaGroup::~ShipStaGroup() = default;

void ShipStaGroup::AddRow(const std::string& label, int32_t line, const std::string& unit) {
  LastRowId = AddRowViews(
      this, LastRowId, [label](uiView* v, Canvas* c) { DrawLabel(v, c, label, kStaticLabelFont); },
      [line, unit] { return StaticRowText(line, unit); });
}

ShipDynGroup::~ShipDynGroup() = default;

void ShipDynGroup::AddRow(const std::string& label, int32_t index) {
  LastRowId = AddRowViews(
      this, LastRowId, [label](uiView* v, Canvas* c) { DrawLabel(v, c, label, kDynamicLabelFont); },
      [index] { return MotionRowText(index); });
}

}  // namespace Vantir::UI
