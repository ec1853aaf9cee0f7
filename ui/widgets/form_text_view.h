// UI::TextView: the plain text label of forms and panels, also used as a push button by giving it
// colours and a click handler: an optional background (plain or rounded), hover and pressed fills,
// one line of aligned text drawn whole (neither wrapped nor shortened) and an optional border. The
// owner sets the public members directly; they take effect at the next repaint. A colour counts as
// set when any of its four bytes is not 0. An owner that wants another look replaces onDraw; the
// members still hold what it reads. UI thread only; owned by the pack it is registered in.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir::UI {

class TextView : public uiView {
 public:
  explicit TextView(int32_t id = INT_MAX);
  ~TextView() override;

  std::string Text;  // UTF-8
  Color BackColor;
  Color TextColor;
  Color BorderColor;
  float BorderWidth = 1;  // pixels
  std::string FontName = "Consolas";
  float TextScale = 0.5f;  // font pixel size as a fraction of the label's height
  bool Italic = false;
  bool Bold = false;
  bool Rounded = false;
  float CornerRadiusX;  // pixels; 1 mm at the display pixel size of construction time
  float CornerRadiusY;
  int32_t HAlign = 1;  // 0 left, 1 centre, 2 right
  int32_t VAlign = 2;  // 0 top, 1 bottom, 2 centre
  PointF TextOffset;   // pixels
  Color HoverColor;
  Color PressedColor;

  // The label's own drawing (what the constructor installs as onDraw).
  void DrawLabel(Canvas* canvas) const;

 private:
  void FillShape(Canvas* canvas, const RectF& r, Color colour) const;
};

// True when any byte of the colour is not 0.
inline bool IsColorSet(Color c) { return c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0; }

}  // namespace Vantir::UI
