// Cairo drawing of library symbols for visual checks.
#include "tools/pslib/symbol_picture.h"

#include <cairo.h>

#include <cmath>

namespace PslGen {

namespace {

using namespace Vantir;

// Paints a symbol's stroke list on a Cairo bitmap and writes it as a PNG. DrawSymbolPng sizes the
// bitmap from the symbol's bounds, sets the transform from symbol units to pixels and hands the
// strokes to DrawStrokes, which replays each path's commands as a Cairo path, fills it, then
// outlines it. A symbol call makes DrawStrokes call itself under a shifted transform. The
// functions share one Cairo context, so whatever moves or scales it for one stroke has to be
// undone before the next.
void SetColour(cairo_t* cr, const Palette* palette, const std::string& token, uint8_t alpha) {
  Color c = palette ? palette->ColourByToken(token) : Color{};
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha / 255.0);
}

// Centre of the arc from (x0, y0) to (x1, y1) of radius r (y downward; ccw on the screen when ccw).
bool ArcCentre(double x0, double y0, double x1, double y1, double r, bool large, bool ccw, double& cx, double& cy) {
  double dx = x1 - x0, dy = y1 - y0, h = std::hypot(dx, dy);
  // No circle of radius r joins the points when they coincide or lie more than 2r apart; the test
  // also keeps the root below from going negative.
  if (h == 0 || r <= 0 || h > 2 * r) return false;
  double a = std::sqrt(r * r - h * h / 4);
  // Right of the travel direction on the screen is (-dy, dx): the centre of a short clockwise arc.
  double side = (large != ccw) ? -1.0 : 1.0;
  // From (0, 0) to (6, 0) with r = 5, short and clockwise: a = 4, side = 1, centre (3, 4), below
  // the chord on the screen.
  cx = (x0 + x1) / 2 + side * a * (-dy / h);
  cy = (y0 + y1) / 2 + side * a * (dx / h);
  return true;
}

void DrawStrokes(cairo_t* cr, const PresentationLibrary& lib, const Palette* palette, const StrokeList& strokes,
                 int depth) {
  for (const auto& stroke : strokes) {
    if (stroke->kind == 2) {
      const auto& call = static_cast<const SkSC&>(*stroke);
      const Symbol* called = lib.symbols.At(lib.symbols.IndexOf(call.symbolName));
      // The depth limit ends symbols that call themselves, directly or in a ring.
      if (!called || depth >= kMaxSymbolCallDepth) continue;
      cairo_save(cr);
      // Puts the called symbol's pivot on the call point: atX 500 and pivotX 200 shift by 300, so
      // its x = 200 lands on 500.
      cairo_translate(cr, call.atX - called->pivotX, call.atY - called->pivotY);
      DrawStrokes(cr, lib, palette, called->strokes, depth + 1);
      cairo_restore(cr);
      continue;
    }
    const auto& path = static_cast<const SkPath&>(*stroke);
    cairo_new_path(cr);
    PathWalker walker(path);
    PathCommand cmd;
    // The current point, kept here because quadratic curves and arcs are computed from their
    // start.
    double cx = 0, cy = 0;
    while (walker.Next(cmd)) {
      const int16_t* p = cmd.coords;
      switch (cmd.op) {
        case kOpMove: cairo_move_to(cr, p[0], p[1]), cx = p[0], cy = p[1]; break;
        case kOpLine:
          for (int i = 0; i + 1 < cmd.count; i += 2) cairo_line_to(cr, p[i], p[i + 1]), cx = p[i], cy = p[i + 1];
          break;
        case kOpCubic: cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]), cx = p[4], cy = p[5]; break;
        case kOpQuad:
          // Cairo has only cubic curves. The equivalent controls lie two thirds of the way from
          // each end to the quadratic one: 0, 30, 60 becomes 0, 20, 40, 60.
          cairo_curve_to(cr, cx + 2.0 / 3 * (p[0] - cx), cy + 2.0 / 3 * (p[1] - cy), p[2] + 2.0 / 3 * (p[0] - p[2]),
                         p[3] + 2.0 / 3 * (p[1] - p[3]), p[2], p[3]);
          cx = p[2], cy = p[3];
          break;
        case kOpArc: {
          double ox, oy;
          if (ArcCentre(cx, cy, p[0], p[1], p[2], cmd.large, cmd.ccw, ox, oy)) {
            double a0 = std::atan2(cy - oy, cx - ox), a1 = std::atan2(p[1] - oy, p[0] - ox);
            // With y downward angles grow clockwise on the screen, so cairo_arc, which goes by
            // increasing angle, draws the clockwise case.
            if (cmd.ccw)
              cairo_arc_negative(cr, ox, oy, p[2], a0, a1);
            else
              cairo_arc(cr, ox, oy, p[2], a0, a1);
          } else {
            cairo_line_to(cr, p[0], p[1]);
          }
          cx = p[0], cy = p[1];
          break;
        }
        case kOpEllipse: {
          double rx = std::abs(p[2] - p[0]) / 2.0, ry = std::abs(p[3] - p[1]) / 2.0;
          // A zero scale would put the Cairo context into an error state and stop all later
          // drawing.
          if (rx <= 0 || ry <= 0) break;
          // Without a new sub-path Cairo would join the previous figure to the ellipse with a
          // line.
          cairo_new_sub_path(cr);
          cairo_save(cr);
          cairo_translate(cr, (p[0] + p[2]) / 2.0, (p[1] + p[3]) / 2.0);
          cairo_scale(cr, rx, ry);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          // Restored before stroking, so that the pen is not stretched with the ellipse.
          cairo_restore(cr);
          cairo_close_path(cr);
          break;
        }
        case kOpClose: cairo_close_path(cr); break;
        default: break;
      }
    }
    if (path.brush) {
      SetColour(cr, palette, path.brush->colour, path.brush->alpha);
      cairo_fill_preserve(cr);
    }
    if (path.pen) {
      SetColour(cr, palette, path.pen->colour, path.pen->alpha);
      // Pen widths are in 0.2 mm, 20 units each; width 0 draws as 1.
      cairo_set_line_width(cr, std::max(1, int{path.pen->width}) * 20.0);
      cairo_set_line_cap(cr, path.pen->cap == 1 ? CAIRO_LINE_CAP_BUTT
                                                : path.pen->cap == 2 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, path.pen->join == 1 ? CAIRO_LINE_JOIN_MITER
                                                  : path.pen->join == 2 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
  }
}

}  // namespace

bool DrawSymbolPng(const PresentationLibrary& library, const Symbol& symbol, double pixelsPerMm, uint8_t palette,
                   const std::string& path) {
  RectS box = SymbolBounds(symbol.strokes, &library);
  // Takes in the pivot, which may lie outside the ink, so that the cross is on the picture.
  box.Unite(RectS{symbol.pivotX, symbol.pivotY, symbol.pivotX, symbol.pivotY}, false);
  double scale = pixelsPerMm / 100.0;  // pixels per 0.01 mm
  int margin = 8;
  int w = static_cast<int>(std::ceil(box.Width() * scale)) + 2 * margin;
  int h = static_cast<int>(std::ceil(box.Height() * scale)) + 2 * margin;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, palette == 0 ? 1.0 : 0.1, palette == 0 ? 1.0 : 0.1, palette == 0 ? 1.0 : 0.1);
  cairo_paint(cr);
  // Points pass through these transforms last to first: with box.left 200 and scale 0.1, x = 250
  // becomes 50, then 5, then 13 pixels.
  cairo_translate(cr, margin, margin);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -box.left, -box.top);
  DrawStrokes(cr, library, library.colourTables.GetPalette(palette), symbol.strokes, 0);
  // Pivot cross.
  cairo_set_source_rgb(cr, 0.0, 0.6, 1.0);
  // Divided by the scale, the cross keeps its one-pixel line and four-pixel arms at any
  // magnification.
  cairo_set_line_width(cr, 1.0 / scale);
  double arm = 4.0 / scale;
  cairo_move_to(cr, symbol.pivotX - arm, symbol.pivotY);
  cairo_line_to(cr, symbol.pivotX + arm, symbol.pivotY);
  cairo_move_to(cr, symbol.pivotX, symbol.pivotY - arm);
  cairo_line_to(cr, symbol.pivotX, symbol.pivotY + arm);
  cairo_stroke(cr);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace PslGen
