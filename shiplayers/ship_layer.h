// The ship layer: the live targets of a target store drawn into every frame of a chart view. By the
// frame's scale: beyond 1:1,000,000 the compact positions as dots; to 1:50,000 every ship with a full
// record as a triangle; closer in, hulls (or triangles for ships short on the screen) with past
// tracks, heading lines, turn indicators, course vectors and labels. Ships are coloured by pilot
// plan, ship group, alert rule and ship type, their fill fading with the age of their last report;
// the focused target gets corner brackets. Aids to navigation are not drawn here. Each draw first
// brings the shoreline cache of the own ship's chart cell up to date.
//
// A frame layer: the chart view's render thread calls BeginFrame and Draw, and owns the layer's
// painter, clipper, text drawer, marks and kept picture, but for the hull band's walk into the kept
// picture, which BeginFrame hands to a thread of the layer's own while the layers below are drawn:
// that thread has them until a draw (or a BeginFrame that does not let the walk go on) waits for
// it. Its code, by concern:
//   ship_layer.cpp            the bands and their walks, what they record of each ship, labels and
//                             the selection mark
//   ship_layer_dots.cpp       the dots band: the compact positions walked and drawn as dots
//   ship_layer_runs.cpp       the ring of runs: the ships of a walk copied from the store a run at a
//                             time and placed by worker threads ahead of the drawing
//   ship_layer_placement.cpp  where a ship's marks go on the screen, and the boxes they ink
//   ship_layer_kept.cpp       the hull band drawn into a picture kept from frame to frame, which a
//                             pan moves instead of drawing every ship again
// The store's mutex is held only while a run of ships is copied, so the feeds wait at most for one
// run's copy, never for drawing; a removal between two runs does not hide a ship from the walk
// (RecordWalk). The marks a frame repeats are kept as stamps from frame to frame and may be painted
// by a few threads at once, each a band of the screen (ShipMarkPainter). Long walks stop when the
// render thread is asked to pause, and when the view changes but for a walk of every ship into the
// kept picture, which a pan lets go on: the frames after start from it.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shiplayers/kept_ship_picture.h"
#include "ais/record_walk.h"
#include "ais/ship_record.h"
#include "shiplayers/ship_label_places.h"
#include "shiplayers/ship_layer_frame.h"
#include "shiplayers/ship_mark_painter.h"
#include "foundation/value_types.h"
#include "render/geometry/polygon_clipper.h"
#include "render/painter/symbol_renderer.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

class ShipStore;
class WorkerPool;

class ShipLayer : public TrackingLayer {
 public:
  // Ships copied under one hold of the store's mutex.
  static constexpr size_t kShipsPerHold = 256;
  // Runs of kShipsPerHold in the ring the workers fill ahead of the drawing: a worker fills run n
  // into buffer n % kRuns once run n - kRuns has been drawn. Each buffer keeps the room of the
  // largest run it held, some 200 KB at 20,000 ships with full tracks: sixteen runs took the
  // program's memory per ship from 1.45 KiB to 1.70.
  static constexpr size_t kRuns = 8;

  // Draws the ships of `store`, which must outlive the layer. `interrupted` tells the walks to stop
  // early; it is the render thread's interrupt test unless a test passes its own.
  explicit ShipLayer(ShipStore& store, std::function<bool()> interrupted = {});
  ~ShipLayer() override;

  // Takes the draw's values (frame, switches) for `viewport` and sets the workers on the walk's
  // first runs; the draw that follows with the same viewport goes on from there.
  void BeginFrame(const Viewport& viewport) override;
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // True when the store has changed since the last frame's draw began, or the colour tables, the
  // switches or anything else its look is made of; or when that frame showed ships, one step of
  // the fade has passed since (the fills fade and the tracks are cut with the clock). Brings the
  // shoreline cache up to date first, as Draw does.
  bool ChangedSinceLastFrame() override;
  // The ships (or compact positions, in the dots band) the last draw put on the frame.
  int64_t ShipsInLastFrame() const override { return shipsInFrame_; }
  // "dots", "symbols" or "hulls" for the band the last draw drew straight onto the frame; for the
  // hull band drawn into the kept picture, "kept" (started from the picture kept from the draw
  // before), "again" (started from it, found too much changed and drew every ship after all) or
  // "whole" (drew every ship), with why it could not start from the kept picture when it had one:
  // "whole-old" (kept too long), "whole-moved" (the tracks changed too much since: a reply moved
  // the ships), "whole-view" (a zoom, a turn, a resize) or "whole-look" (settings).
  const char* HowDrawn() const override { return howDrawn_; }

  // The dots band alone (what Draw does beyond 1:1,000,000).
  void DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame);

  // The marks kept from frame to frame.
  ShipStamps& Stamps() { return marks_.Stamps(); }
  // The room the lists of the kept picture's ships take (the picture's and the next draw's).
  size_t KeptShipsBytes() const { return (keptShips_.capacity() + kept_.ShipsCapacity()) * sizeof(KeptShip); }
  // How many threads paint the marks of a frame, each a horizontal band of the screen at a time
  // (ShipMarkPainter::DefaultBands unless set). 1 paints everything on the drawing thread.
  void SetPaintBands(int32_t bands) { marks_.SetBands(bands); }
  int32_t PaintBands() const { return marks_.Bands(); }
  // How many worker threads fill the runs of a walk (DefaultFillWorkers unless set; 1 .. 8).
  // Between draws.
  static int32_t DefaultFillWorkers();
  void SetFillWorkers(int32_t workers) { fillWorkers_ = std::clamp(workers, 1, 8); }
  int32_t FillWorkers() const { return fillWorkers_; }
  // Hull-band draws so far that drew every ship on the screen, and those that started from the
  // picture kept from the draw before and drew only what a pan uncovered; and of the draws that
  // started from the kept picture, those that found too much changed part way through their walk
  // and walked all the ships again.
  struct KeptDraws {
    uint64_t full = 0, partial = 0, walkedAgain = 0;
  };
  KeptDraws HullDraws() const { return hullDraws_; }

 private:
  struct ShipCopy;
  struct HullFlags;
  struct Run;
  struct Walk;
  struct DrawValues;
  struct Label {
    PointI at;
    std::string text;
  };
  struct Dot {
    PointI at;
    int32_t mmsi;
  };
  // How a walk that records into the kept picture ended.
  enum class KeptWalk { kWhole, kInterrupted, kWalkAgain };
  // Where a walk over the store stands: the next index, or done.
  static constexpr size_t kWalkDone = SIZE_MAX;
  static constexpr size_t kNoRun = SIZE_MAX;

  bool Interrupted() const;
  // The switches of the hull band, from the ship settings, for a frame at 1:`denominator`.
  static HullFlags ReadHullFlags(double denominator);
  // Everything the marks look like beyond the ships and the view.
  void TakeLook(const ShipLayerFrame& frame, const HullFlags& flags, ShipPictureLook* look) const;
  // The values of a draw at `viewport` into values_, with no walk under way.
  void TakeDrawValues(const Viewport& viewport);
  // Draw without its bookkeeping.
  void DrawFrame(Canvas& canvas, const Viewport& viewport);
  // Stops and waits for the workers of a walk begun with a frame that was not drawn.
  void EndBegunWalk();
  // Sets the workers on a walk; StopFilling stops them and waits until they let go of it.
  // StartFilling is PrepareFilling, which readies the ring for the walk, then WakeFillers, which
  // hands the workers their part and returns how many took it (all of them, but while the pool
  // goes); between the two the walk may already be handed to the thread that draws it.
  void StartFilling(const Walk& walk);
  void PrepareFilling(const Walk& walk);
  int32_t WakeFillers(const Walk& walk);
  void StopFilling();
  // Copies the ships of run `n` of the walk that lie in its query rectangle into `run`, under the
  // store's mutex: those of indices [n, n + 1) * kShipsPerHold, or for a walk over a part, those
  // of its ships in turn. Colours them and works out the screen geometry of each shown one. Stops
  // early (leaving the run unfinished) when `stop` is set.
  void FillRun(Run& run, size_t n, const Walk& walk, const std::atomic<bool>* stop);
  // Copies record `index` into the run; the hull band's values only with `hull`, and of its coded
  // track only the length and version without `trackBytes`.
  static void CopyShip(Run& run, uint32_t index, const ShipRecord& ship, int32_t focused, const HullFlags* hull,
                       bool trackBytes = true);
  // Under the store's mutex: the coded track of `track` (none when null) for `out`, its bytes
  // appended to the run's with `bytes`, else only its length and version (trackLater).
  static void CopyTrack(Run& run, const TrackPoints* track, bool bytes, ShipCopy* out);
  // Under the store's mutex again: the coded tracks of the run's ships listed in laterTracks, each
  // as the track is now. CopyUnplacedTracks does so for the ships the workers left unplaced, which
  // the drawing thread places after all when it draws the whole screen.
  void CopyLaterTracks(Run& run);
  void CopyUnplacedTracks(Run& run);
  // For a walk over a part: copies the ships of the draw with numbers [first, end) of its list,
  // each found at its index; false when one is not there any more.
  bool CopyPartShips(Run& run, size_t first, size_t end, const Walk& walk, int32_t focused);
  void PlaceSymbol(const Walk& walk, ShipCopy& ship) const;
  // What the kept picture compares of a ship (KeptShip): the hash of its copy, its colour and
  // whether it is shown, and the boxes its marks may ink (once it is placed). Of the track only its
  // newest point counts: a cut of its oldest points is a change the kept picture may lag behind
  // (KeptShipPicture).
  static uint64_t HashOfShip(const ShipCopy& ship, const ShipColourItem& colour);
  // Also finds the track's shape (PolylineShape) on the way.
  static void MarkBoxesOf(const ShipCopy& ship, const PointI* track, const ShipLayerFrame& frame, ShipMarkBoxes* boxes,
                          PolylineShape* trackShape);
  // For a walk that may start from the kept picture: when the ship is as the kept picture drew it
  // and not drawn in the strip uncovered, takes its extent and label point from there and leaves
  // it to be placed only if it is drawn after all. False when it is to be placed now. `from` is
  // where in the kept list the ship before it was looked for: a run's ships mostly follow one
  // another there too, and are found by a few steps on from it.
  bool TakeKept(const Walk& walk, ShipCopy& ship, size_t* from) const;
  void PlaceHullShip(const Walk& walk, Run& run, ShipCopy& ship) const;
  // Goes over the runs of a walk started by StartFilling, recording each with `record` (false when
  // interrupted) as the workers fill them, and stops the workers. False when a run's recording was
  // interrupted.
  template <class Record>
  bool WalkRuns(const Walk& walk, Record record);
  // A worker's part of a walk: fills runs into the ring ahead of their drawing.
  void FillAhead(const Walk& walk);
  // Copies the compact positions of step `step` of the walk (indices [step, step + 1) *
  // kShipsPerHold, and any a removal moved past the walk) that lie inside the screen into dots_,
  // under the store's mutex, and their colours into colours_; the first focused one is noted in
  // `selected`. Returns the next step, or kWalkDone.
  size_t CopyPositions(size_t step, const Viewport& viewport, const ShipLayerFrame& frame, bool* haveSelected,
                       PointI* selected);
  // The walks; each returns the box of the focused ship's body (all zero when it was not met).
  RectI DrawSymbols(const Walk& walk);
  RectI DrawHulls(const Walk& walk);
  // The hull band drawn into the kept picture (from it after a pan, when it may) and laid over
  // `canvas`, then the labels and the selection mark on `canvas`.
  void DrawKeptHulls(Canvas& canvas, const Walk& walk);
  // What the walk of DrawKeptHulls leaves to the rest of it.
  struct KeptHullsWalk {
    KeptWalk end = KeptWalk::kInterrupted;
    RectI selected;  // the focused ship's body
    bool partial = false;
    bool again = false;  // it started from the kept picture and walked every ship again
  };
  // DrawKeptHulls in two: the walk into the picture drawn into (the bands may still be painting its
  // last runs when it returns), which reads no canvas of the frame; then the rest, on `canvas`.
  KeptHullsWalk WalkIntoPicture(const Walk& walk);
  void FinishKeptHulls(Canvas& canvas, const Walk& walk, const KeptHullsWalk& walked);
  // The walk of a frame's hull band into the kept picture, begun with the frame on a thread of the
  // layer's own (WalkIntoPicture for a picture as large as the view), so that it goes on while the
  // layers below are drawn; the frame's draw finishes it on the canvas when that is as large.
  // WaitEarlyWalk waits until the thread is done with it; DropEarlyWalk also lets go of what it
  // drew (the kept picture stays as it was) and of the bands' runs in flight.
  void StartEarlyWalk(const Viewport& viewport);
  void WaitEarlyWalk();
  void DropEarlyWalk();
  // A walk begun with a frame that walks every ship goes on when the next frame's view is the same
  // view moved (a pan cut the frame short): true, and that frame's draw waits for it, keeps its
  // picture (KeepEarlyWalk) and starts from it, rather than walking every ship again. NoteWholeWalk
  // is the walk's own word, on its thread, that it walks every ship.
  bool WholeWalkGoesOn(const Viewport& viewport);
  void KeepEarlyWalk();
  void NoteWholeWalk();
  // The walk of DrawKeptHulls, which clears the picture first with `clear`; partial is left true
  // when the picture was drawn from the kept one.
  KeptWalk WalkKeptHulls(const Walk& walk, bool clear, const ShipPicturePan* pan, RectI* selectedBox, bool* partial);
  // The ships of the walk just made drawn again within `part` of the screen (cleared first when
  // `clear`), each copied again from the store; kWalkAgain when one of them changed since.
  KeptWalk RedrawPart(const Walk& walk, const RectI& part, bool clear);
  // Puts the draw's list of ships in the store's order, should a ship met out of it (moved by a
  // removal during the walk) have broken that.
  void SortKeptShips();
  // Empties keptShips_ for a walk, with room for the ships of the last kept picture and an eighth
  // more: a list grown one ship at a time holds up to twice its ships, and the layer keeps two.
  void EmptyKeptShips();
  // Notes the labels, the focused ship's box and the kept ships of a run (once per walk).
  void NoteHullRun(const HullFlags& flags, const Run& run, RectI* selectedBox, std::vector<KeptShip>* ships);
  // Records the marks of a run's ships; false when interrupted.
  bool RecordHullRun(const Walk& walk, Run& run);
  void DrawHullShip(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags, const Run& run,
                    const ShipCopy& ship, Color colour);
  // For a ship drawn soon, placed and `shown`: brings the slots its kept stamps are searched from
  // toward the cache (ShipStamps::Ahead); some ships later, their entries (ShipStamps::Nearer);
  // some ships later again, finds the stamps (ShipStamps::Found).
  void PrefetchMarks(const ShipCopy& ship, bool shown);
  void NearerMarks(const ShipCopy& ship, bool shown);
  void FindMarks(ShipCopy& ship, bool shown);
  // Places the labels of labels_ (measured with the marks begun on any canvas that takes their
  // pixels, or on the one they go on) and draws them with their leaders where they were placed;
  // DrawLabels does both on a canvas of its own.
  void DrawLabels(const ShipLayerFrame& frame);
  void PlaceLabels(const ShipLayerFrame& frame);
  void DrawPlacedLabels(const ShipLayerFrame& frame);
  void DrawSelectionMark(const RectI& box, const ShipLayerFrame& frame);

  ShipStore& store_;
  std::function<bool()> interrupted_;
  SymbolRenderer painter_;
  PolygonClipper clipper_;
  ShipMarkPainter marks_{painter_, clipper_};
  std::vector<std::unique_ptr<Run>> runs_;
  KeptShipPicture kept_;                    // the hull band's picture
  std::vector<KeptShip> keptShips_;         // the ships of the draw under way
  bool keptInOrder_ = true;                 // keptShips_ is in the store's order
  // The numbers in keptShips_ of the ships a walk over a part copies again.
  std::vector<uint32_t> partShips_;
  // What the walk under way met of the store's ships (under the store's mutex), and what the dots
  // band's walk met of its compact positions.
  RecordWalk<uint32_t, ShipRecord> shipWalk_;
  RecordWalk<int32_t, ShipPosition> positionWalk_;
  KeptDraws hullDraws_;
  int32_t fillWorkers_ = DefaultFillWorkers();
  size_t walkStoreShips_ = 0;               // the store's ships when the last whole walk began
  std::unique_ptr<DrawValues> values_;      // the draw's, read by the workers during its walk
  bool begun_ = false;                      // a walk begun with the frame waits for its draw
  bool workersFill_ = false;                // the walk's runs are filled by the workers
  std::vector<ShipColourItem> colours_;     // the dots band's colours
  std::vector<Dot> dots_;                   // one run of compact positions in view
  std::vector<Label> labels_;               // one draw's labels
  PlacedLabels placed_;                     // one draw's placed label boxes
  struct PlacedLabel {
    size_t label;          // in labels_
    PointI at, anchor;     // the box's top-left corner; where the leader meets it
  };
  std::vector<PlacedLabel> placedLabels_;   // of them, those placed, in order
  LabelLook labelLook_;
  int64_t shipsInFrame_ = 0;                // ships the draw under way or the last one put on the frame
  const char* howDrawn_ = nullptr;          // HowDrawn of the last draw
  // What the last draw that ran to its end was made from (ChangedSinceLastFrame).
  struct {
    bool valid = false;
    Viewport viewport;
    uint64_t storeChanges = 0, colourTables = 0;
    ShipPictureLook look;
    int32_t labelType = 0;
    int64_t now = 0;     // its target clock
    bool ageing = false;  // it showed ships (which fade and whose tracks are cut with the clock)
  } shown_;
  ShipPictureLook probe_;                   // the look now, for ChangedSinceLastFrame
  // What the drawing thread and the workers share, on cache lines of its own. All but `stop` under
  // the mutex.
  struct alignas(64) {
    std::mutex mutex;
    std::condition_variable filled;           // to the drawing thread
    std::condition_variable freed;            // to the workers, when the walk stops
    size_t nextRun = 0;                       // the first run of the walk no worker has taken
    size_t runsDrawn = 0;                     // of the walk
    size_t lastRun = kNoRun;                  // the first run found to reach the store's end
    std::vector<size_t> bufferRun;            // the run each buffer holds filled, or kNoRun
    int32_t fillers = 0;                      // workers still on the walk
    bool drawerWaits = false;
    std::atomic<bool> stop{false};            // asks the workers to stop filling
  } ahead_;
  // The walk begun with the frame (StartEarlyWalk). `started` and `goesOn` (WholeWalkGoesOn let it
  // go on) are the render thread's: a walk was handed to the thread and its draw has not taken it;
  // `running` and `walked` are under the mutex, written by the thread once it is done. `whole`: it
  // walks every ship; `stop`: the layer lets go of it.
  struct {
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool goesOn = false;
    bool running = false;
    KeptHullsWalk walked;
    std::atomic<bool> whole{false};
    std::atomic<bool> stop{false};
  } early_;
  std::unique_ptr<WorkerPool> earlyThread_;
  std::unique_ptr<WorkerPool> worker_;      // last: stopped before the buffers go
};

}  // namespace Vantir
