// Draws the marks of the ship layer on a frame's canvas: bodies, lines, dashed course vectors, dots
// and labels. Each mark is composited from its stamp (ShipStamps) straight into the canvas's pixels
// when the canvas allows that, and drawn through the S-52 painter otherwise, or when the mark is too
// large to keep as a stamp. Either way the picture is the one the painter draws, within a pixel.
//
// Stamps may be painted by several threads at once, the screen split into horizontal bands
// (BandPainter): they are then recorded as the marks come and painted some thousands at a time while
// the next are recorded, and all of them before anything is drawn on the canvas directly. An opaque
// track line with round joins and a row of opaque dots are recorded whole, one record each, and the
// band threads expand them into their stamps: the line's from this frame's table of segment stamps,
// every slot it needs filled by the drawing thread before the record is made (ShipStamps says why
// the bands may read the table while the drawing thread fills other slots).
//
// Drawing may be held to a part of the screen (a clip): marks wholly outside it are dropped before
// they reach the bands, and the bands and the painter draw only within it.
//
// One per ship layer, on its drawing thread. Begin binds it to the painter's canvas for one draw;
// End gives the pixels back to the canvas. In between, drawing on the canvas directly goes through
// OnCanvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "shiplayers/ship_stamps.h"
#include "foundation/value_types.h"
#include "render/stamps/band_painter.h"
#include "render/canvas/canvas.h"
#include "render/painter/chart_text_drawer.h"

namespace Vantir {

class PolygonClipper;
class SymbolRenderer;

// What one pass over a polyline's points found, when its caller made that pass anyway: the box of
// the points (inclusive) and the largest step from a point to the next, in x or in y. Recording the
// line then reads its points only to copy them.
struct PolylineShape {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t step = 0;
};

class ShipMarkPainter {
 public:
  // Draws with `painter` (bound to the frame's canvas during a draw); `clipper` clips bodies that
  // cross the screen's edge when they are drawn through the painter. Neither is owned.
  ShipMarkPainter(SymbolRenderer& painter, PolygonClipper& clipper);
  ~ShipMarkPainter() { End(); }
  ShipMarkPainter(const ShipMarkPainter&) = delete;
  ShipMarkPainter& operator=(const ShipMarkPainter&) = delete;

  // Starts drawing on the painter's canvas within `screen`; on a canvas that gives no pixels
  // (Canvas::BeginPixelWrites) everything goes through the painter. With `clip`, only the pixels
  // within it (a part of the screen) are drawn, and marks wholly outside it are dropped before
  // they cost anything more; what is drawn and where stays what the whole screen decides.
  void Begin(const RectI& screen) { Begin(screen, screen); }
  void Begin(const RectI& screen, const RectI& clip);
  void End();
  // For the drawing thread while it waits for something else during a draw: paints one run of a
  // band no painting thread is on, when one is waiting; false when none is.
  bool PaintWaiting() { return bands_->PaintWaiting(); }

  // A body whose outline points are given relative to `anchor`; `box` is its bounding box on the
  // screen. Filled with `colour` at `fillAlpha` with a 2-pixel edge of the fill, outlined in
  // `colour` `lineWidth` wide.
  // With `key` (ShipStamps::BodyKey of the outline and line width), its stamp is found by it; with
  // `found`, the stamp ShipStamps::Found gave for that key is taken as it is.
  void Body(const PointI* outline, int32_t count, PointI anchor, const RectI& box, Color colour, uint8_t fillAlpha,
            float lineWidth, const StampKey* key = nullptr, const PixelStamp* found = nullptr);
  // A solid polyline (screen points), `width` wide, with cap and join (Canvas constants). An opaque
  // one with round joins goes segment by segment, the joins with them; another long one as
  // stretches that each fit a stamp, a round join drawn as a dot where two stretches meet. `shape`,
  // when given, is the points' (PolylineShape).
  void Line(const PointI* points, int32_t n, Color colour, float width, int32_t cap, int32_t join,
            const PolylineShape* shape = nullptr);
  // A two-point Line whose stamp ShipStamps::Found gave (for ShipStamps::FarSegmentKey of the
  // line's offset, width and cap); null: as Line.
  void Line(PointI from, PointI to, Color colour, float width, int32_t cap, int32_t join, const PixelStamp* found);
  // A track: its line as Line draws it with flat caps and round joins, then a dot of `radius` in
  // `dotColour` at each of its points as Dots draws them. An opaque line recorded whole for the
  // bands lends its points to the dots. `shape`, when given, is the points' (PolylineShape).
  void Track(const PointI* points, int32_t n, Color colour, float width, float radius, Color dotColour,
             const PolylineShape* shape = nullptr);
  // A dashed segment from `from` to `to` with the painter's dash and gap, its phase from `from`.
  void DashedLine(PointI from, PointI to, Color colour, float width);
  // A filled disc of `radius` round `at`.
  void Dot(PointI at, float radius, Color colour);
  // Filled discs of `radius` round each of `centres`, one after the other (an opaque colour disc by
  // disc, a translucent one as one stamp, so that where discs overlap it does not darken).
  void Dots(const PointI* centres, int32_t n, float radius, Color colour);

  // The measured width (x) and height (y) of a label text, as placement rounds them.
  PointI MeasureLabel(std::string_view text, const LabelLook& look);
  // The label text with its halo, its measured box's top-left corner at `at`.
  void Label(std::string_view text, const LabelLook& look, PointI at);

  // Makes the picture drawn on transparent over the whole screen before the marks that follow, or
  // lays it over the picture at `onto` (`ontoStride` bytes a row, as large) within the screen
  // after the marks before, as the bands paint: each band its own rows. False when the marks do not
  // go into the pixels, or the clip is less than the screen (nothing is done then).
  bool ClearScreen();
  bool CompositeOnto(uint8_t* onto, int32_t ontoStride);

  // Runs `draw` while the canvas is free to draw on (pixel writes suspended), within the clip.
  template <class Draw>
  void OnCanvas(Draw draw) {
    Suspend();
    const bool clipped = PushClip();
    draw();
    if (clipped) canvas_->Restore();
    Resume();
  }

  ShipStamps& Stamps() { return stamps_; }
  // Paints stamps on `bands` threads at once, each painting one horizontal band of the screen at
  // a time, of kBandsPerThread bands a thread (1: on the drawing thread alone). Not during a draw.
  void SetBands(int32_t bands);
  int32_t Bands() const { return bands_->Threads(); }
  // The threads a layer paints with by default: three with eight processors or more, else two
  // (one where there are fewer than four).
  static int32_t DefaultBands();
  // The part of the screen drawn on (Begin).
  const RectI& Clip() const { return clip_; }
  // Whether the marks of this draw go into the pixels directly.
  bool Stamping() const { return writing_; }

 private:
  void Suspend();
  void Resume();
  // Clips the canvas to the clip when it is less than the screen (undone by canvas_->Restore);
  // false when there is nothing to undo.
  bool PushClip();
  // Whether a box (right and bottom outside) meets the clip.
  bool MeetsClip(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    return left < clip_.right && right > clip_.left && top < clip_.bottom && bottom > clip_.top;
  }
  // A two-point line, from the stamp of its offset or through the painter.
  void Straight(PointI from, PointI to, Color colour, float width, int32_t cap, int32_t join);
  // One stretch of a line, from a stamp or through the painter.
  void Stretch(const PointI* points, int32_t n, Color colour, float width, int32_t cap, int32_t join);
  // An opaque polyline with round joins (Line), segment by segment.
  void Segments(const PointI* points, int32_t n, Color colour, float width, int32_t cap, const PolylineShape* shape);
  // Where a line recorded whole keeps its points in the bands' run (BandPainter::AddSegments), and
  // their least and greatest y; index -1 when it is not known.
  struct KeptPoints {
    int32_t index = -1;
    int32_t top = 0, bottom = 0;
  };
  // The same line as one record the bands expand; the index of its last distinct point, or -1 when
  // it has to go segment by segment. `kept`, when given, receives where its points are kept. Hands
  // nothing to the bands (the caller does, once what follows the record is recorded too).
  int32_t RecordSegments(const PointI* points, int32_t n, Color colour, float width, int32_t cap, KeptPoints* kept,
                         const PolylineShape* shape);
  // A dashed line within `area` as one record the bands expand, when every dash that may reach the
  // screen has its stamp in this frame's table (those missing are made first); false when it has to
  // go dash by dash. Hands nothing to the bands.
  bool RecordDashes(PointI from, PointI to, Color colour, float width, const SegmentStamps& table, const RectI& area);
  void SetTextLook(const LabelLook& look);
  // Paints a stamp now or records it for the bands.
  void Put(const PixelStamp& stamp, PointI at, Color colour, const uint8_t* alphas);
  void PutLayers(const PixelStamp& stamp, PointI at, const Color* colours);
  // Hands what is recorded to the bands once it is a run's worth.
  void SubmitWhenFull();
  // After a clear or a composite is recorded: paints it now with one band, else as SubmitWhenFull.
  void SubmitPictureOp();
  // Paints what the bands have recorded and waits until it is painted.
  void Flush();

  SymbolRenderer& painter_;
  PolygonClipper& clipper_;
  ShipStamps stamps_;
  std::unique_ptr<BandPainter> bands_;
  // Bands of rows per painting thread: the threads take whichever band waits, so that they share
  // the work also while the stamps of the runs in flight crowd a few rows.
  static constexpr int32_t kBandsPerThread = 2;
  static std::unique_ptr<BandPainter> MadeBands(int32_t threads);
  ChartTextDrawer textDrawer_;  // labels drawn on the canvas
  Canvas* canvas_ = nullptr;
  RectI screen_;
  RectI clip_;  // within the screen
  bool writing_ = false;
  StampTarget target_;
};

}  // namespace Vantir
