// Canvas text on Pango: fonts, colour, alignment, point and boxed text, measuring, and labels
// shortened to fit a rectangle.
//
// Layouts are made in a context of the thread's own font map with an identity matrix and metric
// hinting off, so that measuring does not depend on the transform a text is later drawn under.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/canvas/canvas.h"
#include "render/thread/graphics_thread.h"

namespace Vantir {

namespace {

// Face drawn for a family name: the monospaced stand-in for "Consolas" (also the empty name),
// with the Chinese face behind every family for the glyphs it lacks.
std::string PangoFamilyList(const std::string& family) {
  std::string name = family;
  if (name.empty() || g_ascii_strcasecmp(name.c_str(), "Consolas") == 0) name = "DejaVu Sans Mono";
  return name + ",WenQuanYi Micro Hei";
}

bool SameFamily(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return (a.empty() && b == "Consolas") || (b.empty() && a == "Consolas");
}

struct Extents {
  float x, y, w, h;
};

Extents LogicalExtents(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const float s = static_cast<float>(PANGO_SCALE);
  return Extents{logical.x / s, logical.y / s, logical.width / s, logical.height / s};
}

// Byte offsets of the characters of a UTF-8 text, plus the text's length at the end. Invalid
// bytes count as one character each, so that cutting never splits a valid sequence.
std::vector<size_t> CharacterOffsets(std::string_view text) {
  std::vector<size_t> offsets;
  size_t i = 0;
  while (i < text.size()) {
    offsets.push_back(i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > text.size()) len = 1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = 1;
    i += len;
  }
  offsets.push_back(text.size());
  return offsets;
}

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026

// Hands a text to a layout. Texts come from the network and from files too: bytes that are not
// UTF-8 are shown as U+FFFD instead of reaching Pango, which would refuse the whole text.
void SetLayoutText(PangoLayout* layout, std::string_view text) {
  const size_t limit = 1 << 20;  // a layout of a megabyte of text is nothing anyone can read
  if (text.size() > limit) text = text.substr(0, limit);
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return;
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);
}

}  // namespace

void Canvas::DropTextFormats() {
  if (pointLayout_) g_object_unref(pointLayout_);
  if (boxLayout_) g_object_unref(boxLayout_);
  if (fontDesc_) pango_font_description_free(fontDesc_);
  pointLayout_ = boxLayout_ = nullptr;
  fontDesc_ = nullptr;
}

void Canvas::SetFont(const std::string& family, float size, FontStyle style) {
  const bool italic = style.italic, bold = style.bold;
  if (SameFamily(family, state_.fontFamily) && size == state_.fontSize && italic == state_.italic &&
      bold == state_.bold)
    return;
  state_.fontFamily = family;
  state_.fontSize = size;
  state_.italic = italic;
  state_.bold = bold;
  DropTextFormats();
}

void Canvas::SetTextColor(Color color) {
  if (color == state_.textColor) return;
  state_.textColor = color;
  DropTextBrush();
}

void Canvas::SetTextAlign(TextAlign align) {
  const int32_t value = static_cast<int32_t>(align);
  if (value == state_.textAlign) return;
  state_.textAlign = value;
  if (boxLayout_) ApplyBoxSettings(boxLayout_);
}

void Canvas::SetTextVAlign(TextVAlign align) {
  // Vertical placement is applied when a boxed text is laid out; nothing is cached for it.
  state_.textVAlign = static_cast<int32_t>(align);
}

void Canvas::SetSingleLine(bool singleLine) {
  if (singleLine == state_.singleLine) return;
  state_.singleLine = singleLine;
  if (boxLayout_) ApplyBoxSettings(boxLayout_);
}

PangoContext* Canvas::TextContext() {
  if (textContext_) return textContext_;
  PangoFontMap* map = ComThreadResources::Get().FontMap();
  if (!map) return nullptr;
  textContext_ = pango_font_map_create_context(map);
  if (!textContext_) return nullptr;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(textContext_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(textContext_, FALSE);
  return textContext_;
}

PangoFontDescription* Canvas::FontDescription() {
  if (fontDesc_) return fontDesc_;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, PangoFamilyList(state_.fontFamily).c_str());
  // Absolute pixel size: 96 dots per inch whatever the font configuration says.
  const float size = std::isfinite(state_.fontSize) && state_.fontSize > 0 ? state_.fontSize : 0.0f;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, state_.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, state_.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(d, PANGO_STRETCH_NORMAL);
  fontDesc_ = d;
  return d;
}

PangoLayout* Canvas::PointLayout() {
  if (pointLayout_) return pointLayout_;
  PangoContext* ctx = TextContext();
  if (!ctx) return nullptr;
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_font_description(layout, FontDescription());
  pango_layout_set_width(layout, -1);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  pointLayout_ = layout;
  return layout;
}

void Canvas::ApplyBoxSettings(PangoLayout* layout) {
  const auto a = static_cast<TextAlign>(state_.textAlign);
  pango_layout_set_alignment(layout, a == TextAlign::kCentre     ? PANGO_ALIGN_CENTER
                                     : a == TextAlign::kTrailing ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
  if (state_.singleLine) {
    // One line per paragraph, trimmed at a character with an ellipsis.
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -1);
  } else {
    // Wrapped at words, and between characters where a word is too long or has no spaces
    // (Chinese).
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
}

PangoLayout* Canvas::BoxLayout() {
  if (boxLayout_) return boxLayout_;
  PangoContext* ctx = TextContext();
  if (!ctx) return nullptr;
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_font_description(layout, FontDescription());
  ApplyBoxSettings(layout);
  boxLayout_ = layout;
  return layout;
}

bool Canvas::LayoutBoxText(float w, float h, std::string_view text, PangoLayout** out, float* dx, float* dy,
                           float* lw, float* lh) {
  if (!cr_) return false;
  if (!textBrush_) textBrush_ = cairo_pattern_create_rgba(state_.textColor.r / 255.0, state_.textColor.g / 255.0,
                                                          state_.textColor.b / 255.0, state_.textColor.a / 255.0);
  PangoLayout* layout = BoxLayout();
  if (!layout) return false;
  const float width = std::isfinite(w) && w > 0 ? w : 0.0f;
  pango_layout_set_width(layout, static_cast<int>(std::min(width, 1e6f) * PANGO_SCALE));
  SetLayoutText(layout, text);
  const Extents e = LogicalExtents(layout);
  float y = 0;
  const auto vAlign = static_cast<TextVAlign>(state_.textVAlign);
  if (vAlign == TextVAlign::kBottom) y = h - e.h;
  else if (vAlign == TextVAlign::kCentre) y = (h - e.h) * 0.5f;
  *out = layout;
  *dx = e.x;
  *dy = y + e.y;
  *lw = e.w;
  *lh = e.h;
  return true;
}

void Canvas::ShowLayout(PangoLayout* layout, float x, float y) {
  if (!ApplyTransform()) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, x, y);
  cairo_set_source(cr_, textBrush_);
  pango_cairo_show_layout(cr_, layout);
  cairo_new_path(cr_);
}

void Canvas::DrawText(float x, float y, std::string_view text) {
  if (!cr_) return;
  if (!textBrush_) textBrush_ = cairo_pattern_create_rgba(state_.textColor.r / 255.0, state_.textColor.g / 255.0,
                                                          state_.textColor.b / 255.0, state_.textColor.a / 255.0);
  PangoLayout* layout = PointLayout();
  if (!layout) return;
  SetLayoutText(layout, text);
  ShowLayout(layout, x, y);
}

void Canvas::DrawTextInBox(float x, float y, float w, float h, std::string_view text) {
  PangoLayout* layout;
  float dx, dy, lw, lh;
  if (!LayoutBoxText(w, h, text, &layout, &dx, &dy, &lw, &lh)) return;
  // The layout places lines horizontally within its width itself; only the vertical alignment
  // moves its origin.
  ShowLayout(layout, x, y + (dy - LogicalExtents(layout).y));
}

RectF Canvas::MeasureText(float x, float y, std::string_view text) {
  if (!cr_) return RectF{};
  if (!textBrush_) textBrush_ = cairo_pattern_create_rgba(state_.textColor.r / 255.0, state_.textColor.g / 255.0,
                                                          state_.textColor.b / 255.0, state_.textColor.a / 255.0);
  PangoLayout* layout = PointLayout();
  if (!layout) return RectF{};
  SetLayoutText(layout, text);
  const Extents e = LogicalExtents(layout);
  return RectF{x + e.x, y + e.y, x + e.x + e.w, y + e.y + e.h};
}

RectF Canvas::MeasureTextInBox(float x, float y, float w, float h, std::string_view text, MeasureWidth measure) {
  PangoLayout* layout;
  float dx, dy, lw, lh;
  if (!LayoutBoxText(w, h, text, &layout, &dx, &dy, &lw, &lh)) return RectF{};
  const float top = y + dy;
  if (measure == MeasureWidth::kTight) return RectF{x + dx, top, x + dx + lw, top + lh};
  const float width = std::isfinite(w) && w > 0 ? w : 0.0f;
  return RectF{x, top, x + width, top + lh};
}

void Canvas::DrawAlignedText(std::string_view text, const RectF& rect, const LabelStyle& style) {
  if (!cr_) return;
  const float rw = rect.Width(), rh = rect.Height();
  if (!style.boxed) {
    const RectF m = MeasureText(0, 0, text);
    const float tw = m.right - m.left, th = m.bottom - m.top;
    float x = rect.left - m.left;
    if (style.align == TextAlign::kCentre) x += (rw - tw) * 0.5f;
    else if (style.align == TextAlign::kTrailing) x += rw - tw;
    float y = rect.top - m.top;
    if (style.vAlign == TextVAlign::kCentre) y += (rh - th) * 0.5f;
    else if (style.vAlign == TextVAlign::kBottom) y += rh - th;
    DrawText(x, y, text);
    return;
  }

  SetTextAlign(style.align);
  SetTextVAlign(style.vAlign);
  SetSingleLine(style.singleLine);
  if (style.singleLine) {
    DrawTextInRect(rect, text);
    return;
  }
  std::string label;
  if (FitTextToBox(text, rw, rh, style.ellipsis ? Ellipsis::kAppend : Ellipsis::kNone, &label))
    DrawTextInRect(rect, label);
}

bool Canvas::FitTextToBox(std::string_view given, float rw, float rh, Ellipsis ellipsisMode, std::string* label) {
  const bool ellipsis = ellipsisMode == Ellipsis::kAppend;
  label->clear();
  if (!cr_) return false;
  // Cut whole characters of valid UTF-8 only: the label is a prefix of the repaired text.
  std::string repaired;
  std::string_view text = given;
  if (!g_utf8_validate(given.data(), static_cast<gssize>(given.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(given.data(), static_cast<gssize>(given.size()));
    repaired = valid;
    g_free(valid);
    text = repaired;
  }
  auto heightOf = [&](const std::string& s) {
    const RectF m = MeasureTextInBox(0, 0, rw, rh, ellipsis ? s + kEllipsis : s, MeasureWidth::kBox);
    return m.bottom - m.top;
  };
  const RectF whole = MeasureTextInBox(0, 0, rw, rh, text, MeasureWidth::kBox);
  double th = whole.bottom - whole.top;
  if (whole.bottom == 0 && whole.top == 0 && whole.right == 0) return false;
  if (rh >= th) {
    label->assign(text);
    return true;
  }

  // The longest prefix that, with the ellipsis when asked, fits the rectangle's height.
  const std::vector<size_t> offsets = CharacterOffsets(text);
  const int32_t n = static_cast<int32_t>(offsets.size()) - 1;
  int32_t a = n;
  int32_t v = n;
  std::string work(text);
  for (;;) {
    if (work.empty()) return false;
    double guess = th > 0 ? std::round(rh / th * a) - 1 : a - 1;
    if (!std::isfinite(guess)) guess = a - 1;
    v = static_cast<int32_t>(std::clamp<double>(guess, 0, std::max(0, a - 1)));
    work.assign(text.substr(0, offsets[v]));
    const double hgt = heightOf(work);
    if (hgt > rh) {
      a = v;
      th = hgt;
      continue;
    }
    break;
  }
  while (v < n) {
    work.assign(text.substr(0, offsets[v + 1]));
    if (heightOf(work) > rh) {
      work.assign(text.substr(0, offsets[v]));
      break;
    }
    ++v;
  }
  if (ellipsis) work += kEllipsis;
  *label = std::move(work);
  return true;
}

}  // namespace Vantir
