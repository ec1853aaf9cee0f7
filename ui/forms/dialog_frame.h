// The common frame of the small modal dialogs and panels' button rows: the place of a dialog in
// its window, the mask it is pushed with, its body fill and the plain bordered push buttons of its
// OK / cancel pairs. UI thread only; the views made here belong to the pack they are added to.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value_types.h"
#include "ui/widgets/form_text_view.h"

namespace Vantir {
class uiEditView;
class uiForm;
}

namespace Vantir::UI {

// What the dialogs are pushed with: a dim mask that a click does not close.
inline constexpr Color kDialogMaskColor{0, 0, 0, 80};
// The translucent dark fill of a dialog's body.
inline constexpr Color kDialogFillColor{75, 73, 59, 200};

// Anchors the form `widthMm` x `heightMm`, centred horizontally in its holder's root with its
// vertical centre at 0.45 of the root's height.
void PlaceDialog(uiForm* form, float widthMm, float heightMm);

// A push button of the dialogs: a bordered label with the dialog fill, white text and the blue
// hover and pressed fills. Its long press is swallowed; the caller anchors it and sets onClick.
TextView* MakeDialogButton(int32_t id, const std::string& text);

// The flat button pair under a pick-one list ("确定" / "取消"): near-white text on a purple fill
// with the blue hover and pressed fills, no border. The caller anchors it and sets onClick.
TextView* MakeChoiceButton(int32_t id, const std::string& text);

// The height of a dialog's push buttons.
inline constexpr float kDialogButtonHeightMm = 6;

// Places a dialog button 11 mm wide and 6 mm high with its right edge 5.5 mm inside the right
// edge of its pack's root and its top `gapMm` below the bottom of view `aboveId`.
void PlaceRightButton(uiView* button, int32_t aboveId, float gapMm);
// Places a dialog button 11 mm wide and 6 mm high with its right edge 5.5 mm inside the right edge
// of its pack's root and its bottom `bottomGapMm` above the root's bottom.
void PlaceBottomRightButton(uiView* button, float bottomGapMm);
// Places a dialog button 11.5 mm wide and 6 mm high ending 2 mm left of view `rightId`, vertically
// centred on it: the accept button of an OK / cancel pair.
void PlaceLeftOfButton(uiView* button, int32_t rightId);

// The text fields of the dialogs: 4.32 mm "Consolas", white text on dark grey while edited.
inline constexpr float kDialogFieldFontMm = 4.32f;
// Gives the field the dialogs' font and the colours of its native control while it is edited.
void StyleDialogField(uiEditView* field);
// Draws the field's text, or the grey placeholder while it is empty, on one line 1 mm inside its
// left edge and vertically centred (part of a field's draw handler; the frame is the caller's).
void DrawDialogFieldText(Canvas* canvas, const uiEditView* field, const std::string& placeholder);
// A whole draw handler of a dialog field without placeholder: unless the field is being edited, a
// dark-red tint when `refused` and a 0.2 mm light outline; then its text. Nothing for a field
// without a positive width and height.
void DrawDialogField(Canvas* canvas, const uiEditView* field, bool refused);

// Fills the view's frame with the dialog fill (a draw handler for a form's root group).
void FillDialogBody(uiView* view, Canvas* canvas);

}  // namespace Vantir::UI
