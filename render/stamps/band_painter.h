// Paints runs of pixel stamps into a picture split into horizontal bands: the stamps are recorded
// in order, then every band paints those that reach into it, clipped to its rows, at the same time
// as the others. Bands share no pixel, so the picture is the one painting the stamps one after the
// other would give.
//
// Owned by one drawing thread, which records and hands runs of records to the band painter's own
// threads: Submit hands a run to the bands and returns, so that the drawing thread records the next
// run meanwhile (into another buffer); Finish waits for every run submitted; Paint does both. There
// may be more bands than threads: a thread paints one run of one band at a time, then takes the
// band furthest behind that no other thread is painting. A band's runs are painted in order and by
// one thread at a time (its pixels are its own, so only its own order matters), while the bands of
// a run are painted by whichever threads come to them: the stamps of the runs in flight may crowd
// a few rows for a stretch of runs (ships that follow one another in the store often follow one
// route), and then the threads share the crowded bands instead of one thread painting them while
// the others wait for runs. Threads that find no band to paint sleep, and are woken a few runs at
// a time (kWakeRuns) and whenever the drawing thread waits for the bands. Up to kRuns - 1 runs may
// be waiting or being painted while the next is recorded. The drawing thread, when it waits for the
// bands (every buffer in flight, or Finish), paints the runs of bands no thread is painting in the
// meantime, and so may it while it waits for something else (PaintWaiting): with the bands behind
// the recording, a frame is as fast as its painting, and a drawing thread asleep would leave a
// processor idle while the band threads catch up. With one thread everything is painted on the
// drawing thread at Submit, as one band. Recorded stamps must stay alive and unchanged until Finish,
// and the target's pixels untouched by anyone else meanwhile.
//
// The bands begin as equal slices of the clip's rows, but ships and their tracks crowd some rows
// and leave others empty, and the band painted last sets when a frame is done. So the threads add
// up what they paint of each band's runs, in the work its stamps make (a stamp's fixed cost and its
// rows within the band, plane by plane, a wide row more than a short one), and Finish, when no run
// is in flight, moves the boundaries toward equal cost (BalanceRows) for the runs submitted after
// it. The work is counted, not timed: the processor time a band takes sways with what else the
// machine runs, and a split that chased it would follow the load rather than the stamps. A run is
// painted in the bands it was submitted with, held in its buffer, and the boundaries move only
// while no run is in flight (a run over another clip waits for those before it): a band may be
// painting one run while another paints the next, and no two threads may paint the same rows at
// once. The boundaries belong to the drawing thread; the costs are written by the threads under
// the mutex and taken by the drawing thread under it.
//
// A drawing thread may go from one clip to another and back within a frame (the whole screen, a
// part of it that changed, the whole screen again): the boundaries found for the last few clips
// are kept, and a clip seen again starts from its own, not from even slices.
//
// The records are written past the drawing thread's cache: the band threads read every one of them,
// and a write to a line they hold would otherwise wait for it to be taken back from them, record by
// record.
//
// A polyline's segments (AddSegments) and a row of discs (AddDiscs) are recorded as one record each,
// their points copied into the recording buffer, and the bands expand them into their stamps: a
// track of sixty points costs the drawing thread one record, not a hundred and twenty; dots at the
// track's own points share its copy (AddDiscsAt); a dashed straight line (AddDashes) is recorded
// by its two ends and the bands walk its dashes. The picture painted into may also be cleared
// (AddClear) and laid over another (AddComposite) by the bands, each its own rows, in the order of
// the records. Who owns
// what while a run is painted:
//   - the records, the copied points and the layered colours belong to their buffer: written by
//     the drawing thread while it records, read by the band threads once it is submitted, and
//     cleared by the drawing thread when every band is done with it (the mutex orders each hand-over);
//   - the stamps and the tables of segment stamps belong to the recorder. A band reads a stamp or a
//     table slot only where the recorder knew it filled before the run was submitted (by its own
//     walk of the same points, ForEachJoinedSegment, or by every step of the points lying within a
//     part of the table it keeps filled); the recorder may fill other slots meanwhile (another
//     memory location), never change a filled one, and never empty a table while it is painted.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "foundation/value_types.h"
#include "render/stamps/band_balance.h"
#include "render/geometry/clipped_segment.h"
#include "render/stamps/pixel_stamp.h"

namespace Vantir {

// A table of one-plane stamps of straight segments, found by the segment's offset (dx, dy) when
// both lie within `reach`: `first` holds those of a polyline's first segment, `joined` those of a
// later one, which carry the round join where they start. Slot (dy + reach) * (2 reach + 1) +
// dx + reach; an empty slot is null. The table belongs to whoever hands it out.
struct SegmentStamps {
  const PixelStamp* const* first = nullptr;
  const PixelStamp* const* joined = nullptr;
  int32_t reach = 0;

  bool Valid() const { return first != nullptr && joined != nullptr; }
  // The slot of the segment from `from` to `to`; null when the offset lies beyond reach.
  const PixelStamp* const* Slot(PointI from, PointI to, bool joinedStart) const {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    if (dx < -reach || dx > reach || dy < -reach || dy > reach) return nullptr;
    const int64_t side = 2 * int64_t{reach} + 1;
    return (joinedStart ? joined : first) + (dy + reach) * side + dx + reach;
  }
};

// Walks the segments of an opaque polyline with round joins as they are stamped: a point repeated
// adds nothing, and every segment after the first carries the join where it starts. Calls
// visit(from, to, joinedStart) for each segment whose box, `margin` pixels round its ends, meets
// `area`; a visit returning false stops the walk. Returns the index of the last distinct point (0
// when there is no segment: every point the same), or -1 when a visit stopped the walk.
template <class Visit>
int32_t ForEachJoinedSegment(const PointI* points, int32_t n, int32_t margin, const RectI& area, Visit visit) {
  int32_t last = 0;
  for (int32_t i = 1; i < n; ++i) {
    const PointI from = points[last], to = points[i];
    if (SamePoint(from, to)) continue;
    const bool joinedStart = last != 0;
    last = i;
    const int64_t left = int64_t{std::min(from.x, to.x)} - margin, right = int64_t{std::max(from.x, to.x)} + margin + 1;
    const int64_t top = int64_t{std::min(from.y, to.y)} - margin, bottom = int64_t{std::max(from.y, to.y)} + margin + 1;
    if (left >= area.right || right <= area.left || top >= area.bottom || bottom <= area.top) continue;
    if (!visit(from, to, joinedStart)) return -1;
  }
  return last;
}

class BandPainter {
 public:
  // Most bands a picture is split into.
  static constexpr int32_t kMaxBands = 16;

  // How long the spare buffers keep their pages after the last frame that needed them, and how
  // long every buffer keeps the pages of runs larger than those it has held since.
  static constexpr int64_t kSparesKeptNs = 10'000'000'000;

  // `bands` is clamped into 1..kMaxBands, `threads` (as many as bands when not given) into
  // 1..bands; with one thread everything is painted on the calling thread, as one band. The spare
  // buffers keep their pages for `sparesKeptNs` after the last frame that needed them (0: they
  // give them back at the end of every such frame), and every buffer gives back, once in each
  // such time, the pages its runs in that time did not reach (0: at the end of every frame).
  explicit BandPainter(int32_t bands = 1, int32_t threads = 0, int64_t sparesKeptNs = kSparesKeptNs);
  ~BandPainter();
  BandPainter(const BandPainter&) = delete;
  BandPainter& operator=(const BandPainter&) = delete;

  // Records a stamp painted in one colour, each plane at its alpha (PixelStamp::PaintPlanes).
  void AddPlanes(const PixelStamp* stamp, int32_t x, int32_t y, Color colour, const uint8_t* alphas);
  // Records a stamp painted plane by plane in colours[k] (PixelStamp::PaintLayers).
  void AddLayers(const PixelStamp* stamp, int32_t x, int32_t y, const Color* colours);
  // Records the segments of an opaque polyline with round joins (n points), each from its slot of
  // `table` in `colour`, for those ForEachJoinedSegment(points, n, margin, area) visits: every one
  // of those slots must hold a stamp until the run is finished. `top` and `bottom` bound the rows
  // the stamps cover (kept within the int32 range here, as for the other records). The points are
  // copied; returns the copy's number in this run (for AddDiscsAt), or -1 when nothing was recorded.
  int32_t AddSegments(const PointI* points, int32_t n, const SegmentStamps& table, int32_t margin, const RectI& area,
                      Color colour, int64_t top, int64_t bottom);
  // Records the one-plane `stamp` in `colour` at each of `centres`, but for a centre equal to the
  // one before it. The centres are copied.
  void AddDiscs(const PixelStamp* stamp, const PointI* centres, int32_t n, Color colour);
  // Records the dashes of the straight line from `from` to `to` as WalkDashes finds them for the
  // pattern `on` pixels drawn, `off` left out, within `area`, each the stamp of its slot of
  // `table` (the first segment's slots) in `colour`: every slot of a dash whose box, `margin`
  // pixels round its ends, meets the clip of a later Submit must hold a stamp until the run is
  // finished. `top` and `bottom` bound the rows the stamps cover, `dashes` is how many there are
  // about (the record's load).
  void AddDashes(PointI from, PointI to, int32_t on, int32_t off, const RectI& area, const SegmentStamps& table,
                 int32_t margin, Color colour, int64_t top, int64_t bottom, int32_t dashes);
  // Records making `area` of the target transparent (where the clip of the Submit meets it).
  void AddClear(const RectI& area);
  // Records laying the target's pixels within `area` (where the clip of the Submit meets it) over
  // the same pixels of the picture at `onto` with `ontoStride` bytes a row: both premultiplied
  // BGRA, source over (CompositeRow). The picture must stay until the run is finished.
  void AddComposite(uint8_t* onto, int32_t ontoStride, const RectI& area);
  // AddDiscs at the points AddSegments copied as `kept` in this run (no Submit since), without
  // copying them again; `top` and `bottom` are the least and the greatest y among them.
  void AddDiscsAt(const PixelStamp* stamp, int32_t kept, int32_t top, int32_t bottom, Color colour);
  // Records of the run being recorded, and the stamps they paint (a polyline's or discs' record
  // counting one for each of its points).
  size_t Recorded() const { return Recording().commands.size; }
  size_t Load() const { return Recording().load; }
  // Starts painting what was recorded into the target, band by band, after the runs before it,
  // and forgets it: the next records go to another buffer (waiting, when every buffer is taken,
  // until the bands are done with the oldest run).
  void Submit(const StampTarget& target);
  // Waits until every run submitted is painted.
  void Finish();
  // The room of every buffer's records and points, in bytes (not all of it in memory: pages
  // never written take none).
  size_t BufferBytes() const;
  // Of that room, the bytes written since their pages were last given back: what it holds in
  // memory at most.
  size_t WrittenBytes() const;
  // For a drawing thread waiting for something else: paints one run of a band no thread paints,
  // when one has a run submitted and not painted; false when none has.
  bool PaintWaiting();
  // Submit and Finish.
  void Paint(const StampTarget& target) {
    Submit(target);
    Finish();
  }

  int32_t Bands() const { return bands_; }
  // Runs of a band painted on the drawing thread while it waited (for the bands at Submit and
  // Finish, or for something else at PaintWaiting): with more bands than threads, it paints those
  // no thread is painting rather than idle.
  uint64_t RunsPaintedWhileWaiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorderRuns_;
  }
  int32_t Threads() const { return threads_; }
  // Where the bands of the next run split the clip last submitted: band k paints rows [Rows()[k],
  // Rows()[k + 1]). Even slices of a clip not among the last few submitted.
  std::span<const int32_t> Rows() const { return {rows_, size_t(bands_) + 1}; }

 private:
  enum class Kind : uint8_t { kPlanes, kLayers, kSegments, kDiscs, kDashes, kClear, kComposite };
  // One record, 32 bytes. A stamp painted in layers has its colours in its buffer's layerColours,
  // from `colour` (as an index) on; a polyline's or discs' record has its points and the rest in
  // its buffer's expansions[x].
  struct alignas(32) Command {
    const PixelStamp* stamp;
    int32_t x, y;
    // The rows the stamp covers in the picture, so that a band passes over the stamps outside it
    // without reading them.
    int32_t top, bottom;
    Color colour;
    uint8_t alphas[PixelStamp::kMaxPlanes];
    Kind kind;
  };
  static_assert(sizeof(Command) == 32);
  // What a band needs to expand a polyline's, discs' or dashed line's record: one cache line,
  // written past the drawing thread's cache as the records are.
  struct alignas(64) Expansion {
    uint32_t first = 0;  // of its points in the buffer's points
    int32_t count = 0;
    SegmentStamps table;  // segments and dashes only
    int32_t margin = 0;
    RectI area;
    int32_t on = 0, off = 0;  // dashes only
  };
  static_assert(sizeof(Expansion) == 64);
  // What a band needs to clear or lay over another picture a part of the target.
  struct PictureOp {
    RectI area;
    uint8_t* onto = nullptr;  // composites only
    int32_t ontoStride = 0;
  };
  // Items the band threads read, written past the drawing thread's cache; kept for a run. The room
  // is taken raw, in blocks large enough for a mapping of their own (Platform::kOwnMappingBytes),
  // and its items are made only as they are written: a buffer's pages are those its runs wrote,
  // not all that its room could hold, and a block outgrown or let go goes back to the system whole.
  // The items are plain data (copied byte for byte).
  template <class T>
  struct Streamed {
    struct Release {
      void operator()(T* items) const { ::operator delete[](items, std::align_val_t(alignof(T))); }
    };
    std::unique_ptr<T[], Release> items;
    size_t size = 0, capacity = 0;
    // The most items the room's pages have held since they were last given back, and the most a
    // run submitted since then held.
    size_t written = 0, recent = 0;
    // Room for n more at the end: where they go, not yet written.
    T* Grow(size_t n);
    // Counts the items of the run just submitted.
    void NoteRun() {
      recent = std::max(recent, size);
      written = std::max(written, size);
    }
    // Gives back the pages written beyond what the runs since the last trim held, when that is
    // kTrimmedBytes or more, and starts counting those runs anew. No band may be reading it.
    void Trim();
    // Lets the room go.
    void Empty() {
      items.reset();
      size = capacity = written = recent = 0;
    }
  };
  // The least a buffer's pages past its recent runs' need are worth giving back: fewer would come
  // back as page faults for little memory.
  static constexpr size_t kTrimmedBytes = 32 * 1024;
  // Records, the colours of the layered ones and the points of the expanded ones, one run's worth,
  // and where the run is painted.
  struct Buffer {
    Streamed<Command> commands;
    size_t load = 0;
    std::vector<Color> layerColours;
    Streamed<Expansion> expansions;
    // The last expansion added, as it was written (AddDiscsAt reads it without reading back the
    // streamed line); index -1: none.
    int32_t lastExpansion = -1;
    Expansion last;
    Streamed<PointI> points;
    std::vector<PictureOp> pictureOps;
    StampTarget target;
    RectI bandClips[kMaxBands];
  };
  // Buffers: the one being recorded and those of runs in flight. Runs differ in what they cost the
  // bands and the drawing thread (a run of hulls is mostly painting, one of long tracks mostly
  // recording): with only a few in flight, each side waits for the other in turn, and where the
  // stamps of a stretch of runs crowd a few bands (ships that follow one another in the store
  // often follow one route), the band painted last holds back the oldest buffer while the other
  // threads have nothing left to paint. At 20,000 ships, 32 buffers took the drawing thread's
  // waits for one from 12 ms a frame to 7, and 64 to 2. A frame records into the buffers from the
  // first on (ringStart_), so that one of a few runs uses only a few of them. The first kKeptRuns
  // keep the pages their largest run of the last sparesKeptNs wrote from frame to frame (some 100
  // to 160 KB for a run of tracks at 20,000 ships; the runs of the first minutes, when the tracks
  // are still short, hold many more ships and so many more records, and that room goes back once
  // such runs stop coming); the others, the spares, serve only the frames of more runs. They keep
  // their pages too while such frames keep coming, and give them back at the end of a frame once
  // none has needed them for sparesKeptNs: at 20,000 moving ships every reply's frame records
  // about a hundred runs, and giving the spares' 2 to 3 MB back after each frame cost the next
  // some 600 page faults on the recording thread, and the giving back itself a shootdown of the
  // other processors' address caches for each mapping: together a fifth of the frame's time on a
  // virtual machine, where a page fault or a shootdown costs many times what it does on bare
  // hardware.
  static constexpr int32_t kRuns = 32, kKeptRuns = 12;
  // A thread that finds every band painted up to the runs submitted sleeps until a band no thread
  // paints has this many more waiting, or until the drawing thread waits for the bands: waking a
  // thread costs the drawing thread and the woken one about as much as painting a small run, and a
  // thread woken for each run would sleep again after each.
  static constexpr uint64_t kWakeRuns = 4;
  Buffer& Recording() { return buffers_[(submitted_ - ringStart_) % kRuns]; }
  const Buffer& Recording() const { return buffers_[(submitted_ - ringStart_) % kRuns]; }
  static void Clear(Buffer& buffer);
  void Record(const Command& command);
  // Keeps a copy of n points in the recording buffer: `expansion` receives where they are.
  void KeepPoints(const PointI* points, int32_t n, Expansion* expansion);
  // Adds an expansion to the recording buffer; its index.
  int32_t AddExpansion(const Expansion& expansion);
  // Paints band `band` of a submitted buffer (the whole clip when there is one band); the work it
  // painted (StampWork).
  static int64_t PaintBand(const Buffer& buffer, int32_t band);
  static int64_t PaintSegments(const Buffer& buffer, const StampTarget& target, const Command& c);
  static int64_t PaintDiscs(const Buffer& buffer, const StampTarget& target, const Command& c);
  static int64_t PaintDashes(const Buffer& buffer, const StampTarget& target, const Command& c);
  static void PaintPictureOp(const Buffer& buffer, const StampTarget& target, const Command& c);
  void AddPictureOp(const PictureOp& op, Kind kind);
  // Takes the boundaries for a clip other than the last: those kept for it, or even slices.
  void SplitClip(const RectI& clip);
  // Waits until every band has painted the first `runs` runs, waking the threads asleep first, and
  // meanwhile paints the runs of bands no thread paints.
  void WaitForBands(uint64_t runs);
  // Under the mutex: the band a thread that last painted `last` paints next (-1: none waits): of
  // those no thread paints with a run waiting, the one furthest behind, `last` among equals.
  int32_t NextBand(int32_t last) const;
  // Under the mutex: the bands no thread paints that have a submitted run waiting.
  int32_t FreeBandsWaiting() const;
  // Paints the next run of `band`, which no thread paints, with the mutex (held by `lock`) let go
  // meanwhile.
  void PaintOneRun(int32_t band, std::unique_lock<std::mutex>& lock);
  // The drawing thread's share: paints the next run of the band NextBand(-1) gives, counted in
  // RunsPaintedWhileWaiting, with the mutex (held by `lock`) let go meanwhile; false when no band
  // has a run waiting.
  bool PaintFreeRun(std::unique_lock<std::mutex>& lock);
  // Under the mutex: whether a thread is asleep while a band no thread paints has painted fewer
  // than `runs` runs.
  bool SleeperBefore(uint64_t runs) const;
  // Under the mutex: the fewest runs any band has painted.
  uint64_t LeastPainted() const { return *std::min_element(painted_, painted_ + bands_); }
  // Moves the boundaries toward equal cost once the bands have painted enough to tell; with no run
  // in flight.
  void Balance();
  void Work();

  int32_t bands_, threads_;
  Buffer buffers_[kRuns];
  // Where the bands of the next run split the rows (bands_ + 1 of them), and how far each
  // boundary between them goes at the next step.
  int32_t rows_[kMaxBands + 1] = {};
  BoundaryStep steps_[kMaxBands - 1];
  // The boundaries last found for other clips (by their top and bottom rows), the one used longest
  // ago replaced first.
  struct KeptSplit {
    int32_t rows[kMaxBands + 1] = {};
    BoundaryStep steps[kMaxBands - 1];
    uint64_t used = 0;  // 0: empty
  };
  static constexpr int32_t kKeptSplits = 4;
  KeptSplit kept_[kKeptSplits];
  uint64_t clipChanges_ = 0;
  // The drawing thread's: when a frame last recorded into the spare buffers, and when the buffers
  // last gave back the pages that the runs before had written and those since have not reached
  // (SteadyClockNs).
  const int64_t sparesKeptNs_;
  int64_t sparesNeededNs_ = 0;
  int64_t trimmedNs_ = 0;
  // Shared with the band threads: written under the mutex, and read under it but by the drawing
  // thread, which alone writes submitted_.
  mutable std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t submitted_ = 0;            // runs submitted; run r is painted from buffers_[(r - ringStart_) % kRuns]
  // The run recorded into buffers_[0]: moved on to the next run whenever Finish leaves none in
  // flight, so that frames of a few runs use (and keep the room of) a few buffers.
  uint64_t ringStart_ = 0;
  uint64_t painted_[kMaxBands] = {};  // runs each band has painted
  bool taken_[kMaxBands] = {};        // a thread paints the band's next run
  int32_t asleep_ = 0;                // threads waiting for a band to paint
  uint64_t awaited_ = 0;              // runs the drawing thread waits for every band to have painted
  uint64_t recorderRuns_ = 0;         // runs of a band the drawing thread painted (RunsPaintedWhileWaiting)
  double costs_[kMaxBands] = {};      // the work each band has painted
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Vantir
