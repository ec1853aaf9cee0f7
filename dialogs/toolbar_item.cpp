// Toolbar entries: size along the shelf, drawing of the four kinds, click.
#include "dialogs/toolbar_item.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/canvas/resource_image_cache.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Draws a toolbar entry and tells the shelf how large it is. The root view's draw handler leads to
// Draw, which paints a separator by itself, or else the state fills first and then the content for
// the entry's kind inside a small inset. A text entry with auto size may lengthen itself while
// drawing; it then asks the shelf for a later reload and leaves its caption out of that pass, so
// that the next layout reads the new length through Width.
constexpr float kInsetMm = 1.0f;
constexpr float kSeparatorStrokeMm = 0.5f;
// A caption fits when it is this much shorter than the entry: the text keeps 1 mm (the entry's
// inset) and another 1 mm (the text's) from each end.
constexpr float kAutoSizeSlackMm = 4 * kInsetMm;
constexpr float kAutoSizeMarginMm = 8.0f;  // room a grown entry gives its caption
constexpr float kCaptionScale = 0.5f;      // caption font size as a fraction of the entry's height
constexpr const char* kToolbarItemFont = "Consolas";

RectF Inset(const RectF& r, float d) { return RectF{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

// Both handlers capture this and live in the entry's own view. The action is looked up at click
// time, so SetAction may be called or repeated after construction, and a click without an action
// does nothing.
ToolbarItem::ToolbarItem(int32_t kind, std::string caption, int32_t iconId)
    : kind_(kind), caption_(std::move(caption)), iconId_(iconId) {
  View()->onDraw = [this](uiView*, Canvas* canvas) { Draw(canvas); };
  View()->onClick = [this](uiView*, float, float) {
    if (action_) action_();
  };
}

// False in a column, but also in no shelf, so DrawSeparator has to tell these two apart itself.
bool ToolbarItem::InRow() const { return GetShelf() && GetShelf()->orientation == uiList::kHorizontal; }

// The millimetre length is converted on each call, so a length changed by SetLength or DrawText
// counts as soon as the shelf asks again.
float ToolbarItem::Width() const {
  const uiShelf* shelf = GetShelf();
  if (!shelf) return 0;
  if (shelf->orientation == uiList::kHorizontal) return MmToPixels(lengthMm_);
  if (shelf->orientation == uiList::kVertical) return shelf->Frame().Width();
  return 0;
}

float ToolbarItem::Height() const {
  const uiShelf* shelf = GetShelf();
  if (!shelf) return 0;
  if (shelf->orientation == uiList::kHorizontal) return shelf->Frame().Height();
  if (shelf->orientation == uiList::kVertical) return MmToPixels(lengthMm_);
  return 0;
}

void ToolbarItem::Draw(Canvas* canvas) {
  const RectF full = View()->Frame();
  if (full.Width() <= 0 || full.Height() <= 0) return;
  // Leaves before the fills, so a separator shows no hover, pressed or active look.
  if (kind_ == kSeparatorItem) {
    DrawSeparator(canvas, full);
    return;
  }
  DrawFills(canvas, full);
  const RectF inner = Inset(full, MmToPixels(kInsetMm));
  switch (kind_) {
    case kIconItem:
      DrawIcon(canvas, inner);
      break;
    case kTextItem:
      DrawText(canvas, inner);
      break;
    case kIconCaptionItem:
      DrawIconAndCaption(canvas, full, inner);
      break;
    default:
      break;
  }
}

// Hover or pressed fill from the pointer, then the active fill over the whole entry.
void ToolbarItem::DrawFills(Canvas* canvas, const RectF& full) {
  const int32_t state = View()->GetPointerState();
  if (state == uiWindow::kHover || state == uiWindow::kPressed) {
    canvas->SetFillColor(state == uiWindow::kHover ? UiPalette::hover : UiPalette::pressed);
    canvas->DrawRect(full, Canvas::DrawMode::kFill);
  }
  if (active_) {
    canvas->SetFillColor(UiPalette::pressed);
    canvas->DrawRect(full, Canvas::DrawMode::kFill);
  }
}

void ToolbarItem::DrawIcon(Canvas* canvas, const RectF& inner) {
  Image* icon = ResourceImageCache::Instance().GetImage(iconId_);
  // The whole image is stretched over the inset area; its proportions are not kept here, unlike in
  // DrawIconAndCaption.
  if (icon) canvas->DrawImage(icon, inner, RectI{0, 0, icon->Width(), icon->Height()}, 1.0f);
}

void ToolbarItem::DrawText(Canvas* canvas, const RectF& inner) {
  const RectF text = Inset(inner, MmToPixels(kInsetMm));
  canvas->SetTextColor(UiPalette::white);
  // Two insets of 1 mm per side leave 6 mm of a 10 mm high entry, which becomes the font size. The
  // font must be set before the caption is measured below.
  canvas->SetFont(kToolbarItemFont, text.Height(), {.bold = true});
  if (autoSize_ && InRow()) {
    const float captionMm = canvas->MeasureText(0, 0, caption_).Width() * GetPixelSizeMm();
    // A 20 mm caption needs 24 mm, so an 18 mm entry grows to 28 mm and passes this test on the
    // next draw. The margin must not fall below the slack, or every draw would ask for another
    // reload. A shorter caption never shrinks the entry.
    if (captionMm + kAutoSizeSlackMm > lengthMm_) {
      // Grow, and let the shelf lay the entries out again before the caption is drawn.
      lengthMm_ = captionMm + kAutoSizeMarginMm;
      GetShelf()->ReloadLater();
      return;
    }
  }
  canvas->DrawAlignedText(caption_, text,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true, .singleLine = true});
}

void ToolbarItem::DrawIconAndCaption(Canvas* canvas, const RectF& full, const RectF& inner) {
  if (Image* icon = ResourceImageCache::Instance().GetImage(iconId_); icon && icon->Height() > 0) {
    // A 64 by 32 icon gets twice the height used here as its width. The height check above keeps
    // the division from zero.
    const float width = (Height() - MmToPixels(kInsetMm)) * icon->Width() / icon->Height();
    canvas->DrawImage(icon, RectF{inner.left, inner.top, inner.left + width, inner.bottom},
                      RectI{0, 0, icon->Width(), icon->Height()}, 1.0f);
  }
  canvas->SetTextColor(ChromeColor::caption);
  canvas->SetFont(kToolbarItemFont, full.Height() * kCaptionScale, {.bold = true});
  const float captionWidth = canvas->MeasureText(0, 0, caption_).Width();
  RectF text = full;
  // Places the caption so that it ends one inset before the right edge: with a right edge at 100,
  // a 40 pixel caption and a 4 pixel inset, it starts at 56.
  text.left = full.right - captionWidth - MmToPixels(kInsetMm);
  canvas->DrawAlignedText(caption_, text, {.align = Canvas::TextAlign::kLeading, .vAlign = Canvas::TextVAlign::kCentre});
}

void ToolbarItem::DrawSeparator(Canvas* canvas, const RectF& full) {
  // Save and Restore keep the cap, stroke width and colour from leaking into later drawing.
  canvas->Save();
  canvas->SetLineCap(Canvas::kCapSquare);
  canvas->SetStrokeWidth(kSeparatorStrokeMm / ViewUnitScale(View()));
  canvas->SetStrokeColor(UiPalette::lightGray);
  const float inset = MmToPixels(kInsetMm);
  const float cx = (full.left + full.right) / 2, cy = (full.top + full.bottom) / 2;
  if (InRow()) {
    canvas->DrawLine(cx, full.top + inset, cx, full.bottom - inset);
  } else if (GetShelf()) {
    canvas->DrawLine(full.left + inset, cy, full.right - inset, cy);
  }
  canvas->Restore();
}

}  // namespace Vantir::UI
