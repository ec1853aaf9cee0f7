// The ship layer's marks, from stamps or through the painter.
#include "shiplayers/ship_mark_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/processors.h"
#include "shiplayers/ship_drawing.h"
#include "render/geometry/clipped_segment.h"
#include "render/geometry/dash_walk.h"
#include "render/geometry/polygon_clipper.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

// What is recorded before the bands paint it (a stamp counts one, an expanded track or row of dots
// one for each of its points): a hundred or so ships' marks. Each run handed over costs the bands a
// wake-up, which on this kind of machine is a large part of a small run's painting; and each of the
// band painter's buffers keeps the room of the largest run it held, a record of 32 bytes and a
// point of 8 for each, as long as the layer lives.
constexpr size_t kRecordedStamps = 16384;

// How far beyond a segment's ends its stamp may ink: a segment whose box this far round it misses
// the screen is left out.
int32_t SegmentMargin(float width) { return int32_t(width) + 2; }

// The offset from `from` to `to`, each coordinate held within one pixel beyond a stamp's reach (a
// segment that long has no stamp, and the true offset may not fit in an int32_t).
PointI SegmentOffset(PointI from, PointI to) {
  constexpr int64_t far = ShipStamps::kMaxReach + 1;
  return PointI{int32_t(std::clamp<int64_t>(int64_t{to.x} - from.x, -far, far)),
                int32_t(std::clamp<int64_t>(int64_t{to.y} - from.y, -far, far))};
}

// What one pass over a polyline's points tells of its segments: the box of its points, whether
// every step from a point to the next lies within `reach` in x and in y, and the index of its last
// distinct point (0 when every point is the same), as ForEachJoinedSegment walks them.
struct LineSteps {
  int32_t left, top, right, bottom;  // of the points, inclusive
  bool withinReach;
  int32_t last;
};

// Whether no two points of the box lie further apart than any int32_t offset: then no step between
// them wraps.
bool Narrow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return int64_t{right} - left <= INT32_MAX && int64_t{bottom} - top <= INT32_MAX;
}

// The index of the last point that is not the one before it again (0 when every point is the same).
int32_t LastDistinct(const PointI* points, int32_t n) {
  int32_t last = n - 1;
  while (last > 0 && SamePoint(points[last], points[last - 1])) --last;
  return last;
}

LineSteps MeasureSteps(const PointI* points, int32_t n, int32_t reach) {
  int32_t left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
  uint32_t far = 0;
  const uint32_t span = 2 * uint32_t(reach);
  // Branch-free and in 32-bit lanes so that the compiler does several points at once. A step is
  // taken modulo 2^32: it is within the reach when its wrapped value is, unless its points lie
  // further apart than any int32_t offset, which the box tells.
  for (int32_t i = 1; i < n; ++i) {
    const uint32_t dx = uint32_t(points[i].x) - uint32_t(points[i - 1].x);
    const uint32_t dy = uint32_t(points[i].y) - uint32_t(points[i - 1].y);
    far |= uint32_t(dx + uint32_t(reach) > span) | uint32_t(dy + uint32_t(reach) > span);
    left = std::min(left, points[i].x);
    right = std::max(right, points[i].x);
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  return LineSteps{left, top, right, bottom, far == 0 && Narrow(left, top, right, bottom), LastDistinct(points, n)};
}

// The same from what the caller found of the points: each step within the reach when the largest
// is (a box that narrow holds no step that wraps).
LineSteps StepsOf(const PolylineShape& shape, const PointI* points, int32_t n, int32_t reach) {
  return LineSteps{shape.left, shape.top, shape.right, shape.bottom,
                   Narrow(shape.left, shape.top, shape.right, shape.bottom) && shape.step <= reach,
                   LastDistinct(points, n)};
}

}  // namespace

ShipMarkPainter::ShipMarkPainter(SymbolRenderer& painter, PolygonClipper& clipper)
    : painter_(painter), clipper_(clipper), bands_(MadeBands(DefaultBands())) {}

std::unique_ptr<BandPainter> ShipMarkPainter::MadeBands(int32_t threads) {
  return std::make_unique<BandPainter>(threads * kBandsPerThread, threads);
}

int32_t ShipMarkPainter::DefaultBands() {
  // Threads paint while the drawing thread records the next runs: two, and three with eight
  // processors. While only four runs could wait for the bands, a third band did not help (the
  // drawing thread and the bands waited for each other in turn, run by run); with the course
  // vectors' dashes, the clearing and the compositing of the kept picture now theirs, the bands
  // paint in a frame over 20,000 moving ships about twice what the drawing thread records, and
  // three of them keep up with it. A fourth or fifth thread gave no shorter frame (the drawing
  // thread, three fill workers and the painting threads then outnumber the processors). Counted
  // are the processors the program may run on, not the machine's.
  const int32_t processors = Platform::UsableProcessors();
  return processors >= 8 ? 3 : std::clamp(processors / 2, 1, 2);
}

void ShipMarkPainter::SetBands(int32_t bands) {
  if (bands != bands_->Threads()) bands_ = MadeBands(bands);
}

void ShipMarkPainter::Put(const PixelStamp& stamp, PointI at, Color colour, const uint8_t* alphas) {
  const RectI& box = stamp.Box();
  if (!MeetsClip(int64_t{at.x} + box.left, int64_t{at.y} + box.top, int64_t{at.x} + box.right,
                 int64_t{at.y} + box.bottom)) {
    return;
  }
  if (bands_->Bands() == 1) {
    stamp.PaintPlanes(target_, at.x, at.y, colour, alphas);
    return;
  }
  bands_->AddPlanes(&stamp, at.x, at.y, colour, alphas);
  SubmitWhenFull();
}

void ShipMarkPainter::SubmitWhenFull() {
  if (bands_->Load() >= kRecordedStamps && writing_) bands_->Submit(target_);
}

void ShipMarkPainter::PutLayers(const PixelStamp& stamp, PointI at, const Color* colours) {
  const RectI& box = stamp.Box();
  if (!MeetsClip(int64_t{at.x} + box.left, int64_t{at.y} + box.top, int64_t{at.x} + box.right,
                 int64_t{at.y} + box.bottom)) {
    return;
  }
  if (bands_->Bands() == 1) {
    stamp.PaintLayers(target_, at.x, at.y, colours);
    return;
  }
  bands_->AddLayers(&stamp, at.x, at.y, colours);
  SubmitWhenFull();
}

void ShipMarkPainter::Flush() {
  if (writing_) bands_->Paint(target_);
}

void ShipMarkPainter::Begin(const RectI& screen, const RectI& clip) {
  End();
  canvas_ = painter_.BoundCanvas();
  screen_ = screen;
  clip_ = RectI{std::max(screen.left, clip.left), std::max(screen.top, clip.top), std::min(screen.right, clip.right),
                std::min(screen.bottom, clip.bottom)};
  Resume();
}

bool ShipMarkPainter::PushClip() {
  if (canvas_ == nullptr || (clip_.left == screen_.left && clip_.top == screen_.top && clip_.right == screen_.right &&
                             clip_.bottom == screen_.bottom)) {
    return false;
  }
  canvas_->Save();
  canvas_->PushClipRect(RectF{float(clip_.left), float(clip_.top), float(clip_.right), float(clip_.bottom)},
                        Canvas::ClipEdges::kAliased);
  return true;
}

void ShipMarkPainter::End() {
  Suspend();
  canvas_ = nullptr;
}

void ShipMarkPainter::Suspend() {
  Flush();
  if (writing_ && canvas_ != nullptr) canvas_->EndPixelWrites();
  writing_ = false;
}

void ShipMarkPainter::Resume() {
  Canvas::PixelWrites pixels;
  if (canvas_ == nullptr || !canvas_->BeginPixelWrites(&pixels)) return;
  writing_ = true;
  target_.data = pixels.data;
  target_.stride = pixels.stride;
  target_.clip = RectI{std::max(0, clip_.left), std::max(0, clip_.top), std::min(pixels.width, clip_.right),
                       std::min(pixels.height, clip_.bottom)};
}

void ShipMarkPainter::Body(const PointI* outline, int32_t count, PointI anchor, const RectI& box, Color colour,
                           uint8_t fillAlpha, float lineWidth, const StampKey* key, const PixelStamp* found) {
  if (writing_) {
    if (found == nullptr) {
      found = key != nullptr ? stamps_.Body(*key, outline, count, lineWidth) : stamps_.Body(outline, count, lineWidth);
    }
    if (const PixelStamp* stamp = found) {
      const uint8_t alphas[3] = {fillAlpha, fillAlpha, colour.a};
      Put(*stamp, anchor, colour, alphas);
      return;
    }
  }
  std::vector<PointI> placed(outline, outline + count);
  for (PointI& p : placed) p = PointI{p.x + anchor.x, p.y + anchor.y};
  OnCanvas([&] {
    DrawShipBody(painter_, placed.data(), count, box, ShipBodyPaint{colour, fillAlpha, lineWidth}, clipper_.ClipWindow(),
                 clipper_);
  });
}

void ShipMarkPainter::Stretch(const PointI* points, int32_t n, Color colour, float width, int32_t cap,
                              int32_t join) {
  if (writing_) {
    if (const PixelStamp* stamp = stamps_.Polyline(points, n, width, cap, join)) {
      Put(*stamp, points[0], colour, &colour.a);
      return;
    }
  }
  OnCanvas([&] { painter_.DrawPolylineEx(points, n, width, colour, cap, join); });
}

void ShipMarkPainter::Straight(PointI from, PointI to, Color colour, float width, int32_t cap, int32_t join) {
  const PointI line[2] = {from, to};
  if (writing_ && ShipStamps::WithinReach(line, 2)) {
    if (const PixelStamp* stamp = stamps_.Segment(PointI{to.x - from.x, to.y - from.y}, width, cap, false)) {
      Put(*stamp, from, colour, &colour.a);
      return;
    }
  }
  OnCanvas([&] { painter_.DrawPolylineEx(line, 2, width, colour, cap, join); });
}

void ShipMarkPainter::Line(PointI from, PointI to, Color colour, float width, int32_t cap, int32_t join,
                           const PixelStamp* found) {
  if (writing_ && found != nullptr) {
    Put(*found, from, colour, &colour.a);
    return;
  }
  Straight(from, to, colour, width, cap, join);
}

void ShipMarkPainter::Line(const PointI* points, int32_t n, Color colour, float width, int32_t cap, int32_t join,
                           const PolylineShape* shape) {
  if (points == nullptr || n < 2) return;
  if (n == 2) {
    Straight(points[0], points[1], colour, width, cap, join);
    return;
  }
  if (writing_ && colour.a == 255 && join == Canvas::kJoinRound) {
    Segments(points, n, colour, width, cap, shape);
    return;
  }
  if (!writing_ || ShipStamps::WithinReach(points, n)) {
    Stretch(points, n, colour, width, cap, join);
    return;
  }
  for (int32_t start = 0; start + 1 < n;) {
    int32_t end = start + 1;
    while (end + 1 < n && ShipStamps::WithinReach(points + start, end + 2 - start)) ++end;
    Stretch(points + start, end + 1 - start, colour, width, cap, join);
    if (end + 1 < n && join == Canvas::kJoinRound) Dot(points[end], width / 2, colour);
    start = end;
  }
}

// A line stroked with round joins is its segments with a disc of half the width at each point
// where two of them meet. An opaque colour laid twice where they overlap is the colour once, so the
// segments go one by one, each from a stamp its offset keys (shared by every line with a segment of
// that offset): a line that grows at one end and loses the other costs no new stamp.
void ShipMarkPainter::Segments(const PointI* points, int32_t n, Color colour, float width, int32_t cap,
                               const PolylineShape* shape) {
  const int32_t margin = SegmentMargin(width);
  int32_t last = -1;
  if (bands_->Bands() > 1) {
    last = RecordSegments(points, n, colour, width, cap, nullptr, shape);
    SubmitWhenFull();
  }
  if (last < 0) {
    last = ForEachJoinedSegment(points, n, margin, clip_, [&](PointI from, PointI to, bool roundStart) {
      if (const PixelStamp* stamp = stamps_.Segment(SegmentOffset(from, to), width, cap, roundStart)) {
        Put(*stamp, from, colour, &colour.a);
        return true;
      }
      const PointI line[2] = {from, to};
      OnCanvas([&] { painter_.DrawPolylineEx(line, 2, width, colour, cap, Canvas::kJoinRound); });
      if (roundStart) Dot(from, width / 2, colour);
      return true;
    });
  }
  // A closed line joins its last segment to its first as well.
  if (last != 0 && SamePoint(points[0], points[n - 1])) Dot(points[0], width / 2, colour);
}

// The whole line as one record the bands expand, when every segment on the screen has its stamp
// in this frame's table: those missing are made first, so that the bands find each one they read
// filled. The index of the line's last distinct point, or -1 when some segment reaches beyond the
// table or has no stamp (the line then goes segment by segment).
int32_t ShipMarkPainter::RecordSegments(const PointI* points, int32_t n, Color colour, float width, int32_t cap,
                                        KeptPoints* kept, const PolylineShape* shape) {
  const SegmentStamps table = stamps_.SegmentTable(width, cap);
  if (!table.Valid()) return -1;
  // A track's steps are short: when each lies within the reach the table holds whole, every slot
  // the bands will read is filled, and one pass over the points says so without visiting each
  // segment.
  int32_t filledTop = 0, filledBottom = 0;
  const int32_t filled = stamps_.FilledReach(width, cap, &filledTop, &filledBottom);
  if (filled > 0) {
    const LineSteps steps = shape != nullptr ? StepsOf(*shape, points, n, filled) : MeasureSteps(points, n, filled);
    if (steps.withinReach) {
      const int32_t margin = SegmentMargin(width);
      const bool inClip = MeetsClip(int64_t{steps.left} - margin, int64_t{steps.top} - margin,
                                    int64_t{steps.right} + margin + 1, int64_t{steps.bottom} + margin + 1);
      if (steps.last > 0 && inClip) {
        const int32_t index = bands_->AddSegments(points, n, table, margin, clip_, colour,
                                                  int64_t{steps.top} + filledTop, int64_t{steps.bottom} + filledBottom);
        if (kept != nullptr) *kept = KeptPoints{index, steps.top, steps.bottom};
      }
      return steps.last;
    }
  }
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  const int32_t last =
      ForEachJoinedSegment(points, n, SegmentMargin(width), clip_, [&](PointI from, PointI to, bool roundStart) {
        const PixelStamp* const* slot = table.Slot(from, to, roundStart);
        if (slot == nullptr) return false;
        const PixelStamp* stamp = *slot;
        if (stamp == nullptr) stamp = stamps_.Segment(SegmentOffset(from, to), width, cap, roundStart);
        if (stamp == nullptr || stamp->Empty()) return false;
        top = std::min<int64_t>(top, int64_t{from.y} + stamp->Box().top);
        bottom = std::max<int64_t>(bottom, int64_t{from.y} + stamp->Box().bottom);
        return true;
      });
  if (last < 0) return -1;
  if (top < bottom) bands_->AddSegments(points, n, table, SegmentMargin(width), clip_, colour, top, bottom);
  return last;
}

void ShipMarkPainter::Track(const PointI* points, int32_t n, Color colour, float width, float radius,
                            Color dotColour, const PolylineShape* shape) {
  if (points == nullptr || n < 1) return;
  // What Line and then Dots record, but for the dots' copy of the points: with more than two points
  // an opaque line goes by Segments, which records it whole when it can, and opaque dots go as one
  // record at the same points.
  if (n > 2 && writing_ && bands_->Bands() > 1 && colour.a == 255) {
    KeptPoints kept;
    const int32_t last = RecordSegments(points, n, colour, width, Canvas::kCapFlat, &kept, shape);
    if (last >= 0) {
      // A closed line's join at its start goes between (and may hand the run to the bands).
      const bool closed = last != 0 && SamePoint(points[0], points[n - 1]);
      if (closed) Dot(points[0], width / 2, colour);
      const PixelStamp* disc = dotColour.a == 255 && !closed && kept.index >= 0 ? stamps_.Disc(radius) : nullptr;
      if (disc != nullptr) {
        bands_->AddDiscsAt(disc, kept.index, kept.top, kept.bottom, dotColour);
        SubmitWhenFull();
      } else {
        SubmitWhenFull();
        Dots(points, n, radius, dotColour);
      }
      return;
    }
  }
  Line(points, n, colour, width, Canvas::kCapFlat, Canvas::kJoinRound, shape);
  Dots(points, n, radius, dotColour);
}

void ShipMarkPainter::DashedLine(PointI from, PointI to, Color colour, float width) {
  const PointI line[2] = {from, to};
  if (!writing_) {
    canvas_->SetStrokeWidth(width);
    canvas_->SetStrokeColor(colour);
    canvas_->SetLineCap(Canvas::kCapFlat);
    canvas_->SetLineJoin(Canvas::kJoinRound);
    painter_.DrawDashedPolyline(line, 2, painter_.DashLength(), painter_.DashGap());
    return;
  }
  // Dashes are short: most are found in this frame's table of segments, the rest as any line. A
  // dash is cut where the line leaves the walked area, which lies far enough beyond the screen that
  // no cut dash reaches it: the dashes on the screen do not depend on where its edges are.
  const SegmentStamps table = stamps_.SegmentTable(width, Canvas::kCapFlat);
  const int32_t beyond = painter_.DashLength() + painter_.DashGap() + 2 * int32_t(width) + 4;
  const RectI area{screen_.left - beyond, screen_.top - beyond, screen_.right + beyond, screen_.bottom + beyond};
  if (bands_->Bands() > 1 && table.Valid() && RecordDashes(from, to, colour, width, table, area)) {
    SubmitWhenFull();
    return;
  }
  // Painting on this thread, the dashes found in the table are painted a batch at a time.
  const bool batched = bands_->Bands() == 1;
  PlacedStamps batch(target_, colour);
  WalkDashes(line, 2, painter_.DashLength(), painter_.DashGap(), area,
             [&](const PointI*, int32_t, PointI first, PointI last) {
               const PixelStamp* const* slot = table.Valid() ? table.Slot(first, last, false) : nullptr;
               if (slot == nullptr || *slot == nullptr) {
                 batch.Flush();
                 Straight(first, last, colour, width, Canvas::kCapFlat, Canvas::kJoinRound);
                 return;
               }
               const PixelStamp& stamp = **slot;
               const RectI& box = stamp.Box();
               if (!batched || stamp.Planes() != 1) {
                 batch.Flush();
                 Put(stamp, first, colour, &colour.a);
               } else if (MeetsClip(int64_t{first.x} + box.left, int64_t{first.y} + box.top,
                                    int64_t{first.x} + box.right, int64_t{first.y} + box.bottom)) {
                 batch.Add(&stamp, first);
               }
             });
}

// A dash starts and ends at points rounded half away from zero, each within half a pixel of where
// it lies on the line: a dash `along` pixels long in the direction (ux, uy) has an offset whose x
// lies within a pixel of along * ux, and its y of along * uy. The dashes of a straight line that
// the walk does not cut are all `on` long but the last, which the line's end may cut short (`rest`
// long, the line's length modulo the pattern's), or begin a hair before the end. So a few slots
// of the table hold every dash's stamp, whatever the walk's rounding.
bool ShipMarkPainter::RecordDashes(PointI from, PointI to, Color colour, float width, const SegmentStamps& table,
                                   const RectI& area) {
  const int32_t on = painter_.DashLength(), off = painter_.DashGap();
  if (on <= 0 || off <= 0) return false;
  // Ends well inside the walked area: no dash is cut by it.
  const auto inside = [&](PointI p) {
    return p.x > area.left && p.x < area.right - 1 && p.y > area.top && p.y < area.bottom - 1;
  };
  if (!inside(from) || !inside(to)) return false;
  const double length = SegmentLength(from, to);
  if (!(length > 0)) return false;
  const int32_t margin = SegmentMargin(width);
  const int64_t top = int64_t{std::min(from.y, to.y)} - margin, bottom = int64_t{std::max(from.y, to.y)} + margin + 1;
  if (!MeetsClip(int64_t{std::min(from.x, to.x)} - margin, top, int64_t{std::max(from.x, to.x)} + margin + 1,
                 bottom)) {
    return true;  // no dash reaches the clip
  }
  const double period = double(on) + off;
  // A dash's offset lies within a pixel of its length along the line in x and in y, and no dash is
  // longer than `on` (but for a hair): with every first segment's slot within on + 1 filled, so is
  // every slot of the line's dashes. Else the slots its dashes take are worked out and looked at.
  if (!stamps_.FirstSlotsFilled(width, Canvas::kCapFlat, on + 1)) {
    const double ux = (double(to.x) - from.x) / length, uy = (double(to.y) - from.y) / length;
    constexpr double kSlack = 1e-3;
    const auto filled = [&](double along) {
      const double bx = along * ux, by = along * uy;
      for (int32_t dy = int32_t(std::ceil(by - 1 - kSlack)); dy <= int32_t(std::floor(by + 1 + kSlack)); ++dy) {
        for (int32_t dx = int32_t(std::ceil(bx - 1 - kSlack)); dx <= int32_t(std::floor(bx + 1 + kSlack)); ++dx) {
          const PixelStamp* const* slot = table.Slot(PointI{0, 0}, PointI{dx, dy}, false);
          if (slot == nullptr) return false;
          if (*slot == nullptr) stamps_.Segment(PointI{dx, dy}, width, Canvas::kCapFlat, false);
          if (*slot == nullptr) return false;
        }
      }
      return true;
    };
    const double rest = std::fmod(length, period);
    if (!filled(on)) return false;
    if (rest < on + kSlack && !filled(rest)) return false;
    if ((rest < kSlack || rest > period - kSlack) && !filled(0)) return false;
  }
  bands_->AddDashes(from, to, on, off, area, table, margin, colour, top, bottom, int32_t(length / period) + 1);
  return true;
}

void ShipMarkPainter::SubmitPictureOp() {
  // One band paints every other mark as it comes: this one too.
  if (bands_->Bands() == 1) {
    bands_->Submit(target_);
  } else {
    SubmitWhenFull();
  }
}

bool ShipMarkPainter::ClearScreen() {
  if (!writing_ || !(clip_ == screen_)) return false;
  bands_->AddClear(target_.clip);
  SubmitPictureOp();
  return true;
}

bool ShipMarkPainter::CompositeOnto(uint8_t* onto, int32_t ontoStride) {
  if (!writing_ || onto == nullptr || !(clip_ == screen_)) return false;
  bands_->AddComposite(onto, ontoStride, target_.clip);
  SubmitPictureOp();
  return true;
}

void ShipMarkPainter::Dot(PointI at, float radius, Color colour) {
  if (writing_) {
    if (const PixelStamp* stamp = stamps_.Disc(radius)) {
      Put(*stamp, at, colour, &colour.a);
      return;
    }
  }
  OnCanvas([&] {
    canvas_->SetFillColor(colour);
    canvas_->DrawEllipse(RectF{at.x - radius, at.y - radius, at.x + radius, at.y + radius}, Canvas::DrawMode::kFill);
  });
}

void ShipMarkPainter::SetTextLook(const LabelLook& look) {
  textDrawer_.BindCanvas(canvas_);
  textDrawer_.SetPixelSizeMm(look.pixelSizeMm);
  textDrawer_.SetFont("", look.points, false, false);
  textDrawer_.halo = true;
  textDrawer_.SetColor(look.text);
  textDrawer_.haloColor = look.halo;
}

void ShipMarkPainter::Dots(const PointI* centres, int32_t n, float radius, Color colour) {
  if (centres == nullptr || n < 1) return;
  // Opaque discs one by one give what they give drawn together, and share one stamp; a disc on the
  // point of the one before it adds nothing.
  if (writing_ && colour.a == 255) {
    if (bands_->Bands() > 1) {
      if (const PixelStamp* disc = stamps_.Disc(radius)) {
        int64_t left = centres[0].x, top = centres[0].y, right = left, bottom = top;
        for (int32_t i = 1; i < n; ++i) {
          left = std::min<int64_t>(left, centres[i].x);
          right = std::max<int64_t>(right, centres[i].x);
          top = std::min<int64_t>(top, centres[i].y);
          bottom = std::max<int64_t>(bottom, centres[i].y);
        }
        const RectI& box = disc->Box();
        if (!MeetsClip(left + box.left, top + box.top, right + box.right, bottom + box.bottom)) return;
        bands_->AddDiscs(disc, centres, n, colour);
        SubmitWhenFull();
        return;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      if (i == 0 || !SamePoint(centres[i], centres[i - 1])) Dot(centres[i], radius, colour);
    }
    return;
  }
  if (writing_) {
    if (const PixelStamp* stamp = stamps_.Discs(centres, n, radius)) {
      Put(*stamp, centres[0], colour, &colour.a);
      return;
    }
  }
  for (int32_t i = 0; i < n; ++i) Dot(centres[i], radius, colour);
}

PointI ShipMarkPainter::MeasureLabel(std::string_view text, const LabelLook& look) {
  PointI size;
  if (writing_) return stamps_.LabelSize(text, look);
  if (canvas_ == nullptr) return size;
  SetTextLook(look);
  const RectF measured = textDrawer_.MeasureText(0, 0, text, kJustifyStart, kJustifyStart, 0, 0);
  textDrawer_.UnbindCanvas();
  return RoundedLabelSize(measured);
}

void ShipMarkPainter::Label(std::string_view text, const LabelLook& look, PointI at) {
  if (writing_) {
    PointI size;
    if (const PixelStamp* stamp = stamps_.Label(text, look, &size)) {
      Color colours[2];
      colours[kLabelHalo] = look.halo;
      colours[kLabelText] = look.text;
      PutLayers(*stamp, at, colours);
      return;
    }
  }
  if (canvas_ == nullptr) return;
  OnCanvas([&] {
    SetTextLook(look);
    textDrawer_.DrawText(float(at.x), float(at.y), text, kJustifyStart, kJustifyStart, 0, 0);
    textDrawer_.UnbindCanvas();
  });
}

}  // namespace Vantir
