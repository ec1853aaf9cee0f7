// Drawing of a search result line: prefix and text, the first match of the search in red.
#include "ui/widgets/search_label_view.h"

#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

// Paints one search result line, either in a single call or as three pieces set side by side. The
// kind and text are fixed at construction, while the searched text can be replaced and counts from
// the next draw. The first match splits the line, and the measured width of each piece places the
// next.
constexpr float kFontScale = 0.45f;

const char* PrefixOf(int32_t kind) {
  switch (kind) {
    case LabelView::kMmsi:
      return "mmsi：";
    case LabelView::kImo:
      return "imo：";
    case LabelView::kCallSign:
      return "呼号：";
    default:
      return "";
  }
}

}  // namespace

LabelView::LabelView(int32_t kind, const std::string& text, int32_t id) : uiView(id), kind_(kind), text_(text) {
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<LabelView*>(v)->Draw(canvas); };
}

LabelView::~LabelView() = default;

void LabelView::Draw(Canvas* canvas) {
  RectF r = Frame();
  const float margin = marginMm / ViewUnitScale(this);
  r.left += margin;
  r.right -= margin;
  if (r.Height() <= 0 || (kind_ != kName && text_.empty())) return;
  textColor_ = kind_ == kName ? UiPalette::white : UiPalette::lightGray;
  canvas->SetFont("Consolas", kFontScale * r.Height());
  // The search compares bytes, so "ever" does not match "EVER". The empty check is needed because
  // find would report an empty string at position 0.
  const size_t at = highlight_.empty() ? std::string::npos : text_.find(highlight_);
  const std::string prefix = PrefixOf(kind_);
  const Canvas::LabelStyle style{.vAlign = Canvas::TextVAlign::kCentre};
  if (at == std::string::npos) {
    canvas->SetTextColor(textColor_);
    canvas->DrawAlignedText(prefix + text_, r, style);
    return;
  }
  // Head, match and tail, each starting where the one before it ends.
  const std::string pieces[3] = {prefix + text_.substr(0, at), highlight_, text_.substr(at + highlight_.size())};
  // With "EVER GREEN" and "GR" the pieces are "EVER ", "GR" and "EEN". The prefix belongs to the
  // head, so it keeps the text colour.
  const Color colours[3] = {textColor_, highlightColor, textColor_};
  RectF box = r;
  for (int i = 0; i < 3; ++i) {
    canvas->SetTextColor(colours[i]);
    canvas->DrawAlignedText(pieces[i], box, style);
    // Only the left edge moves; the right edge stays at the margin for all pieces.
    box.left += canvas->MeasureText(0, 0, pieces[i]).Width();
  }
}

}  // namespace Vantir::UI
