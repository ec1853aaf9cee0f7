// Placement shorthands and the push buttons shared by the mark panels and forms: edges of a view
// tied to points of other views (pack-root id 0) with millimetre offsets, and the violet panel
// buttons with the blue hover and pressed fills. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "ui/core/layout_anchor.h"

namespace Vantir {
class Canvas;
class uiEditView;
class uiPack;
class uiView;
namespace UI {
class TextView;
}

// Left edge on `left` + leftMm, right edge on `right` + rightMm.
void SpanX(uiView* view, LayoutRef left, float leftMm, LayoutRef right, float rightMm);
// Top edge on `top` + topMm, bottom edge on `bottom` + bottomMm.
void SpanY(uiView* view, LayoutRef top, float topMm, LayoutRef bottom, float bottomMm);
// Top edge on `top` + topMm, `heightMm` high.
void TopAndHeight(uiView* view, LayoutRef top, float topMm, float heightMm);
// Bottom edge on `bottom` + bottomMm, `heightMm` high.
void BottomAndHeight(uiView* view, LayoutRef bottom, float bottomMm, float heightMm);

// The text colour of panel texts on dark ground, and the grey of their labels.
inline constexpr Color kPanelTextColor{255, 255, 255, 232};
inline constexpr Color kPanelLabelColor{200, 200, 200, 200};
inline constexpr Color kPanelButtonFill{80, 73, 119, 232};

// A push button of the side panels: white text on the violet fill, blue when hovered or pressed.
UI::TextView* MakePanelButton(int32_t id, const std::string& text);
// One button of a row across a panel: its id, text, span (fractions of the panel's width) and
// click action.
struct PanelButtonSpec {
  int32_t id;
  const char* text;
  float from, to;
  std::function<void()> onClick;
};
// Adds panel buttons spanning their fractions of the pack's width, each placed vertically by
// `placeY`; returns them in the order given.
std::vector<UI::TextView*> AddButtonRow(uiPack& pack, const std::vector<PanelButtonSpec>& buttons,
                                        const std::function<void(uiView*)>& placeY);
// A one-line edit field of the panels, styled as the dialogs' fields.
uiEditView* MakePanelEdit(int32_t id);
// Draws such a field: its fill, a 0.2 mm frame in `frame` unless the operator is typing in it,
// and its text (or the placeholder while empty).
void DrawPanelEdit(uiEditView* edit, Canvas* canvas, Color frame, const std::string& placeholder);
// A left-aligned grey label ("LAT", "  名称").
UI::TextView* MakePanelLabel(int32_t id, const std::string& text);

}  // namespace Vantir
