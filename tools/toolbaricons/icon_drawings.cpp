// The toolbar icons, each a short sequence of shapes in the unit square.
#include "tools/toolbaricons/icon_drawings.h"

#include <cmath>
#include <initializer_list>

#include "render/canvas/canvas.h"

namespace Vantir {

namespace {

// Holds the toolbar icons as drawing functions, listed by ToolbarIconDrawings with their ids and
// file names. The functions draw in a unit square with y downward, so the caller must scale the
// canvas to the picture size first. They are built from small helpers for pens, polygons, circles
// and arrowheads. Colours and pen settings stay on the canvas until replaced, so they are set
// before the shape that uses them, and later shapes paint over earlier ones.
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlue{80, 193, 251, 255};
constexpr Color kOrange{253, 173, 74, 255};
constexpr Color kRed{255, 86, 86, 255};
constexpr Color kGreen{96, 224, 120, 255};
constexpr Color kYellow{255, 220, 64, 255};
constexpr float kLine = 0.07f;  // the common stroke, about 0.5 mm on the toolbar
constexpr float kPi = 3.14159265f;

using Mode = Canvas::DrawMode;

// Sets the whole stroke state but leaves the fill colour alone, so it can be called before or
// after SetFillColor. It also resets the cap to round; a different cap must be set after it.
void Pen(Canvas& c, Color color, float width = kLine) {
  c.SetStrokeColor(color);
  c.SetStrokeWidth(width);
  c.SetLineCap(Canvas::kCapRound);
  c.SetLineJoin(Canvas::kJoinRound);
}

// Joins the points in the order given. With `closed` false the last point is not joined to the
// first, as for the handle of the bin and the chart axes.
void Polygon(Canvas& c, std::initializer_list<PointF> points, Mode mode, bool closed = true) {
  bool first = true;
  for (const PointF& p : points) {
    if (first) c.MoveTo(p.x, p.y);
    else c.LineTo(p.x, p.y);
    first = false;
  }
  if (closed) c.ClosePath();
  c.EndPath(mode);
}

void Circle(Canvas& c, float cx, float cy, float r, Mode mode) {
  c.DrawEllipse(RectF{cx - r, cy - r, cx + r, cy + r}, mode);
}

// Angles start at the right and grow clockwise on the screen, as y points down: 0 is right, 90
// bottom, -90 top. Around (0.5, 0.5) with r = 0.29, -90 gives (0.5, 0.21).
PointF OnCircle(float cx, float cy, float r, float degrees) {
  const float a = degrees * kPi / 180;
  return PointF{cx + r * std::cos(a), cy + r * std::sin(a)};
}

// A filled arrowhead with its tip at `tip`, pointing along `degrees` (screen angles, y down).
void ArrowHead(Canvas& c, PointF tip, float degrees, float size, Color color) {
  // The back corners lie `size` away from the tip, 28 degrees to either side of the direction
  // opposite to the pointing one.
  const PointF back1 = OnCircle(tip.x, tip.y, size, degrees + 180 - 28);
  const PointF back2 = OnCircle(tip.x, tip.y, size, degrees + 180 + 28);
  c.SetFillColor(color);
  Polygon(c, {tip, back1, back2}, Mode::kFill);
}

// A trapezium 0.2 high with its upper edge at `top`, narrowing from 0.84 to 0.56. It changes the
// fill colour of the canvas.
void Hull(Canvas& c, float top, Color color) {
  c.SetFillColor(color);
  Polygon(c, {{0.08f, top}, {0.92f, top}, {0.78f, top + 0.2f}, {0.22f, top + 0.2f}}, Mode::kFill);
}

void Settings(Canvas& c) {
  c.SetFillColor(kWhite);
  for (int i = 0; i < 8; ++i) {
    // Each tooth starts from the saved transform; otherwise the rotations would add up from tooth
    // to tooth.
    c.Save();
    c.Translate(0.5f, 0.5f);
    c.Rotate(45.0f * i);
    c.DrawRect(RectF{-0.065f, -0.43f, 0.065f, -0.25f}, Mode::kFill);
    c.Restore();
  }
  // Stroked 0.13 wide at radius 0.2, the ring covers 0.135 to 0.265 and so overlaps the teeth,
  // which begin at 0.25.
  Pen(c, kWhite, 0.13f);
  Circle(c, 0.5f, 0.5f, 0.2f, Mode::kStroke);
}

void Refresh(Canvas& c) {
  Pen(c, kWhite, 0.08f);
  // Clockwise from the top (-90) to 200 is 290 degrees, hence the large arc; the gap of 70 degrees
  // at the upper left is for the arrowhead.
  const PointF start = OnCircle(0.5f, 0.5f, 0.29f, -90);
  const PointF end = OnCircle(0.5f, 0.5f, 0.29f, 200);
  c.MoveTo(start.x, start.y);
  c.ArcToCircle(end, 0.29f, Canvas::ArcSize::kLarge, Canvas::ArcSweep::kClockwise);
  c.EndPath(Mode::kStroke);
  // Travelling clockwise, the arc leaves its end at 200 + 90 degrees.
  ArrowHead(c, OnCircle(0.5f, 0.5f, 0.29f, 212), 290, 0.22f, kBlue);
}

void Ruler(Canvas& c) {
  c.Save();
  c.Translate(0.5f, 0.5f);
  c.Rotate(-40);
  c.SetFillColor(Color{253, 173, 74, 90});
  Pen(c, kWhite, 0.06f);
  c.DrawRect(RectF{-0.44f, -0.13f, 0.44f, 0.13f}, Mode::kFillAndStroke);
  Pen(c, kWhite, 0.04f);
  for (int i = 0; i < 7; ++i) {
    // Seven ticks from -0.33 to 0.33, symmetric about the middle; even ones are 0.14 long, odd
    // ones 0.08.
    const float x = -0.33f + 0.11f * i;
    c.DrawLine(x, -0.13f, x, i % 2 ? -0.05f : 0.01f);
  }
  c.Restore();
}

// Stacked chart layers: one for the base display, two for standard, three for all.
void Layers(Canvas& c, int count) {
  const float gap = 0.17f;
  // Centres the stack on 0.5: three layers lie at 0.67, 0.5 and 0.33, a single one at 0.5.
  const float firstY = 0.5f + gap * (count - 1) / 2;  // the lowest layer is drawn first
  for (int i = 0; i < count; ++i) {
    const float y = firstY - gap * i;
    // The last layer drawn is the top one and gets the accent colour; those below are translucent
    // blue. The diamonds are 0.3 high but only 0.17 apart, so they overlap.
    c.SetFillColor(i == count - 1 ? kOrange : Color{80, 193, 251, 200});
    Pen(c, kWhite, 0.05f);
    Polygon(c, {{0.5f, y - 0.15f}, {0.9f, y}, {0.5f, y + 0.15f}, {0.1f, y}}, Mode::kFillAndStroke);
  }
}

void Ships(Canvas& c) {
  Pen(c, kWhite, 0.05f);
  c.SetFillColor(kBlue);
  c.DrawRect(RectF{0.3f, 0.36f, 0.56f, 0.52f}, Mode::kFillAndStroke);
  c.DrawRect(RectF{0.62f, 0.26f, 0.7f, 0.52f}, Mode::kFillAndStroke);
  // Drawn after the superstructure, so that it covers the lower outlines standing on the deck
  // line.
  Hull(c, 0.52f, kWhite);
  Pen(c, kBlue, 0.05f);
  c.MoveTo(0.1f, 0.86f);
  c.CubicTo({0.25f, 0.8f}, {0.35f, 0.92f}, {0.5f, 0.86f});
  // The control points on both sides of (0.5, 0.86) mirror each other, (0.35, 0.92) and (0.65,
  // 0.8), so the wave has no kink where the curves meet.
  c.CubicTo({0.65f, 0.8f}, {0.75f, 0.92f}, {0.9f, 0.86f});
  c.EndPath(Mode::kStroke);
}

// Belongs last in an icon, since its filled disc has to cover the lower right corner of the
// drawing.
void PlusBadge(Canvas& c, Color color) {
  c.SetFillColor(color);
  Circle(c, 0.72f, 0.72f, 0.2f, Mode::kFill);
  Pen(c, kWhite, 0.07f);
  c.DrawLine(0.72f, 0.62f, 0.72f, 0.82f);
  c.DrawLine(0.62f, 0.72f, 0.82f, 0.72f);
}

void AddArea(Canvas& c) {
  c.SetFillColor(Color{80, 193, 251, 90});
  Pen(c, kWhite, 0.06f);
  Polygon(c, {{0.14f, 0.3f}, {0.48f, 0.1f}, {0.82f, 0.3f}, {0.7f, 0.5f}, {0.3f, 0.74f}}, Mode::kFillAndStroke);
  PlusBadge(c, Color{0, 150, 60, 255});
}

void Delete(Canvas& c) {
  Pen(c, kWhite, 0.065f);
  c.DrawLine(0.2f, 0.25f, 0.8f, 0.25f);
  // Left open, as the feet of the handle already stand on the lid line at 0.25.
  Polygon(c, {{0.4f, 0.25f}, {0.42f, 0.15f}, {0.58f, 0.15f}, {0.6f, 0.25f}}, Mode::kStroke, false);
  c.SetFillColor(Color{255, 86, 86, 110});
  Polygon(c, {{0.27f, 0.32f}, {0.73f, 0.32f}, {0.67f, 0.86f}, {0.33f, 0.86f}}, Mode::kFillAndStroke);
  Pen(c, kWhite, 0.05f);
  for (float x : {0.41f, 0.5f, 0.59f}) c.DrawLine(x, 0.42f, x, 0.76f);
}

void Statistics(Canvas& c) {
  Pen(c, kWhite, 0.065f);
  Polygon(c, {{0.14f, 0.12f}, {0.14f, 0.86f}, {0.88f, 0.86f}}, Mode::kStroke, false);
  const float heights[] = {0.3f, 0.55f, 0.42f};
  const Color colours[] = {kBlue, kOrange, kGreen};
  for (int i = 0; i < 3; ++i) {
    const float left = 0.25f + 0.21f * i;
    c.SetFillColor(colours[i]);
    // Bars grow upward from 0.8, just clear of the axis at 0.86: height 0.3 spans 0.5 to 0.8. They
    // are 0.15 wide at steps of 0.21, which leaves gaps of 0.06.
    c.DrawRect(RectF{left, 0.8f - heights[i], left + 0.15f, 0.8f}, Mode::kFill);
  }
}

void TrackPlayback(Canvas& c) {
  Pen(c, kWhite, 0.065f);
  // From 200 clockwise round to 150 is 310 degrees, so the large arc is needed; the 50 degrees
  // left open are at the left.
  const PointF start = OnCircle(0.52f, 0.52f, 0.32f, 200);
  const PointF end = OnCircle(0.52f, 0.52f, 0.32f, 150);
  c.MoveTo(start.x, start.y);
  c.ArcToCircle(end, 0.32f, Canvas::ArcSize::kLarge, Canvas::ArcSweep::kClockwise);
  c.EndPath(Mode::kStroke);
  // The open end at the left carries an arrow turning back against the clock.
  ArrowHead(c, OnCircle(0.52f, 0.52f, 0.32f, 190), 280, 0.2f, kBlue);
  Pen(c, kOrange, 0.065f);
  c.DrawLine(0.52f, 0.52f, 0.52f, 0.32f);
  c.DrawLine(0.52f, 0.52f, 0.66f, 0.6f);
}

void RegionPlayback(Canvas& c) {
  Pen(c, kWhite, 0.06f);
  // Pen has just set round caps, which would lengthen each dash by 0.03 at both ends and narrow
  // the gaps.
  c.SetLineCap(Canvas::kCapFlat);
  // A dashed square: three dashes per side.
  const float lo = 0.12f, hi = 0.88f, dash = (hi - lo) / 5;
  // Of five equal parts the first, third and fifth are drawn: 0.12 to 0.272, 0.424 to 0.576 and
  // 0.728 to 0.88. Every side thus ends in a dash and the corners are closed.
  for (int i = 0; i < 5; i += 2) {
    const float a = lo + dash * i, b = a + dash;
    c.DrawLine(a, lo, b, lo);
    c.DrawLine(a, hi, b, hi);
    c.DrawLine(lo, a, lo, b);
    c.DrawLine(hi, a, hi, b);
  }
  c.SetFillColor(kGreen);
  Polygon(c, {{0.38f, 0.3f}, {0.72f, 0.5f}, {0.38f, 0.7f}}, Mode::kFill);
}

void PilotShips(Canvas& c) {
  Pen(c, kWhite, 0.05f);
  c.DrawLine(0.4f, 0.12f, 0.4f, 0.56f);
  c.SetFillColor(kWhite);
  c.DrawRect(RectF{0.4f, 0.12f, 0.56f, 0.36f}, Mode::kFill);
  c.SetFillColor(kRed);
  c.DrawRect(RectF{0.56f, 0.12f, 0.72f, 0.36f}, Mode::kFill);
  Hull(c, 0.56f, kWhite);
}

// Goes round in steps of 36 degrees from the top, alternating outer and inner radius. It only
// builds the path; the caller must finish it with EndPath.
void Star(Canvas& c, float cx, float cy, float outer, float inner) {
  for (int i = 0; i < 10; ++i) {
    const PointF p = OnCircle(cx, cy, i % 2 ? inner : outer, -90 + 36.0f * i);
    if (i == 0) c.MoveTo(p.x, p.y);
    else c.LineTo(p.x, p.y);
  }
  c.ClosePath();
}

void FollowedShips(Canvas& c) {
  c.SetFillColor(kYellow);
  Pen(c, kWhite, 0.04f);
  Star(c, 0.5f, 0.53f, 0.42f, 0.18f);
  c.EndPath(Mode::kFillAndStroke);
}

void ShipFilter(Canvas& c) {
  c.SetFillColor(Color{80, 193, 251, 120});
  Pen(c, kWhite, 0.065f);
  Polygon(c, {{0.12f, 0.16f}, {0.88f, 0.16f}, {0.58f, 0.5f}, {0.58f, 0.84f}, {0.42f, 0.74f}, {0.42f, 0.5f}},
          Mode::kFillAndStroke);
}

void FocusedArea(Canvas& c) {
  c.SetFillColor(kOrange);
  Pen(c, kWhite, 0.05f);
  // The arc runs clockwise from the lower left (150) over the top to the lower right (30), 240
  // degrees and therefore the large one. ClosePath then adds the right-hand side down to the point
  // at 0.9.
  const PointF left = OnCircle(0.5f, 0.38f, 0.26f, 150), right = OnCircle(0.5f, 0.38f, 0.26f, 30);
  c.MoveTo(0.5f, 0.9f);
  c.LineTo(left.x, left.y);
  c.ArcToCircle(right, 0.26f, Canvas::ArcSize::kLarge, Canvas::ArcSweep::kClockwise);
  c.ClosePath();
  c.EndPath(Mode::kFillAndStroke);
  c.SetFillColor(kWhite);
  Circle(c, 0.5f, 0.38f, 0.09f, Mode::kFill);
}

void Plotting(Canvas& c) {
  c.Save();
  c.Translate(0.5f, 0.5f);
  // The pencil is laid out upright around the origin, tip at y = 0.42, and tilted as a whole.
  c.Rotate(45);
  Pen(c, kWhite, 0.05f);
  c.SetFillColor(kOrange);
  c.DrawRect(RectF{-0.1f, -0.42f, 0.1f, 0.2f}, Mode::kFillAndStroke);
  c.SetFillColor(Color{240, 220, 180, 255});
  Polygon(c, {{-0.1f, 0.2f}, {0.1f, 0.2f}, {0.0f, 0.42f}}, Mode::kFillAndStroke);
  c.Restore();
}

// The program's logo (the about form's footer): a ship on a blue disc under a radar sweep.
void Logo(Canvas& c) {
  c.SetFillColor(Color{0, 120, 200, 255});
  Circle(c, 0.5f, 0.5f, 0.47f, Mode::kFill);
  Pen(c, kWhite, 0.05f);
  c.MoveTo(0.2f, 0.4f);
  // The ends are 0.6 apart, so the radius must be at least 0.3 to reach both; 0.33 gives a little
  // less than a half circle. The inner arc keeps the same rule with 0.36 and 0.22.
  c.ArcToCircle(PointF{0.8f, 0.4f}, 0.33f, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
  c.EndPath(Mode::kStroke);
  c.MoveTo(0.32f, 0.44f);
  c.ArcToCircle(PointF{0.68f, 0.44f}, 0.22f, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
  c.EndPath(Mode::kStroke);
  c.SetFillColor(kWhite);
  c.DrawRect(RectF{0.44f, 0.5f, 0.58f, 0.6f}, Mode::kFill);
  Hull(c, 0.6f, kWhite);
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. The category icons use lambdas because `draw` takes only a canvas, while Layers also
// needs its count.
const std::vector<IconDrawing>& ToolbarIconDrawings() {
  static const std::vector<IconDrawing> icons = {
      {135, "delete.png", Delete},
      {136, "settings.png", Settings},
      {137, "category_base.png", [](Canvas& c) { Layers(c, 1); }},
      {140, "category_all.png", [](Canvas& c) { Layers(c, 3); }},
      {142, "category_standard.png", [](Canvas& c) { Layers(c, 2); }},
      {143, "ships.png", Ships},
      {144, "add_area.png", AddArea},
      {150, "refresh.png", Refresh},
      {151, "logo.png", Logo},
      {153, "statistics.png", Statistics},
      {176, "pilot_ships.png", PilotShips},
      {178, "track_playback.png", TrackPlayback},
      {179, "region_playback.png", RegionPlayback},
      {180, "followed_ships.png", FollowedShips},
      {181, "plotting.png", Plotting},
      {182, "ship_filter.png", ShipFilter},
      {183, "focused_area.png", FocusedArea},
      {185, "ruler.png", Ruler},
  };
  return icons;
}

}  // namespace Vantir
