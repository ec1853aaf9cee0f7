// uiTextView: the toolkit's text label: one line of text (a literal, a callable evaluated at every
// draw, or a text key) over an optional filled and outlined shape (rectangle, rounded rectangle,
// ellipse, or circle of the smaller side), with hover and pressed background colours. The owner
// sets the public fields directly; they take effect at the next repaint. Millimetres are at the
// window's scale (ViewUnitScale, 0.2 without a window); a colour whose four bytes are 0 is not
// drawn. UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/value_types.h"
#include "ui/widgets/text_keys.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiTextView : public uiView {
 public:
  enum Shape : int32_t { kRectangle = 0, kRoundedRectangle = 1, kEllipse = 2, kCircle = 3 };

  explicit uiTextView(int32_t id = INT_MAX);
  ~uiTextView() override;

  TextSource text = std::string();
  Color backgroundColor;
  Color textColor{0, 0, 255, 255};
  Color borderColor;
  float borderWidthMm = 0.3f;
  std::string fontFamily;  // empty: the canvas's default, "Consolas"
  float fontSize = 0.5f;   // a fraction of the view's height, or millimetres with fontSizeInMm
  bool fontSizeInMm = false;
  bool italic = false;
  bool bold = false;
  int32_t shape = kRectangle;
  float cornerRadiusXMm = 1.0f;  // rounded rectangle only
  float cornerRadiusYMm = 1.0f;
  int32_t hAlign = 1;  // 0 leading, 1 centre, 2 trailing
  int32_t vAlign = 2;  // 0 top, 1 bottom, 2 centre
  float textOffsetXMm = 0;
  float textOffsetYMm = 0;
  Color hoverBackgroundColor;    // instead of the background while the mouse hovers
  Color pressedBackgroundColor;  // instead of the background while the view looks pressed
  // On: laid out in its rectangle on one line, shortened with "…" when it does not fit. Off:
  // measured and placed by the alignments.
  bool fitText = false;

 private:
  void Draw(Canvas* canvas);
  void DrawShape(Canvas* canvas, const RectF& r, int32_t mode) const;
};

}  // namespace Vantir
