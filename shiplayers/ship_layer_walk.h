// What the files of the ship layer share and nothing else includes: the copy of a ship and where its
// marks go, the hull band's switches, a run of ships, the values a walk reads, and the walk over
// the runs of the ring as the workers fill them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "ais/ship_record.h"
#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/geometry/chart_projection.h"
#include "shiplayers/kept_ship_picture.h"
#include "shiplayers/ship_layer.h"
#include "shiplayers/ship_layer_frame.h"

namespace Vantir {

inline PointI RoundedScreenPoint(double x, double y) {
  return PointI{RoundToInt32(std::clamp(x, -2147483647.0, 2147483647.0)),
                RoundToInt32(std::clamp(y, -2147483647.0, 2147483647.0))};
}

// The values of one ship, copied under the store's mutex, and where its marks go on the screen.
struct ShipLayer::ShipCopy {
  uint32_t index = 0;  // in the store's list
  int32_t mmsi = 0;
  bool selected = false;
  uint8_t type = 0;
  double x = 0, y = 0;
  uint16_t hdg = 0, cog = 0;
  int64_t posTime = 0;
  // Hull band only.
  uint16_t speed = 0;  // mm/s, 0 when not available
  int16_t rateOfTurn = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  double latitude = 0;
  uint32_t codedFirst = 0, codedBytes = 0, codedPoints = 0;  // the coded track in the run's trackBytes
  uint32_t trackVersion = 0;  // TrackPoints::Version: changes when the track changed beside a cut
  uint32_t trackFirst = 0, trackCount = 0;  // screen points in the run's trackPoints
  // Where the track breaks into strokes (points too far apart in time to be joined): the run's
  // trackBreaks from breakFirst hold, for each stroke after the first, the index of its first point.
  uint32_t breakFirst = 0, breakCount = 0;
  // Hull band only: the track's screen points' box and largest step, found with its marks' boxes.
  PolylineShape trackShape;
  char label[sizeof(ShipRecord::name)] = {};

  // The body: its outline round (0, 0), moved to `at`, and the moved box.
  PointI outline[8];
  int32_t outlineCount = 4;
  PointI at;
  RectI box;
  bool bodyShown = false;  // not wholly outside the screen
  uint8_t alpha = 0;
  // Hull band only: the track's points inside the screen (in the run's trackDots from dotFirst, but
  // for a track wholly inside, whose dotCount is its trackCount: its own points), the heading line
  // to `headEnd` with its turn indicator to `turnEnd`, and the course vector to `vectorEnd`
  // (exactly at (ex, ey)) along `course` degrees.
  uint32_t dotFirst = 0, dotCount = 0;
  bool headLine = false, turnLine = false, vector = false;
  PointI headEnd, turnEnd, vectorEnd;
  double ex = 0, ey = 0, course = 0;
  // Hull band only: what the kept picture compares (KeptShip), and whether the screen geometry
  // above is worked out (a ship unchanged since the kept picture's draw is placed only where it is
  // drawn; its extent and `at` are the kept ones moved).
  uint64_t hash = 0;
  ShipMarkBoxes boxes;
  KeptMarkBoxes keptBoxes;  // the boxes as the kept list holds them, packed by the worker
  bool placed = false;
  // The coded track is not copied yet (only its length and version): CopyLaterTracks copies it
  // before the ship is placed.
  bool trackLater = false;
  // Hull band only: the keys the stamps of the body and of the heading line are found by, where
  // they go by one (built with the geometry, mostly by a worker), and the stamps the drawing thread
  // found by them a few ships before it draws this one (null: not found, or not looked for).
  StampKey bodyKey, headKey;
  bool bodyKeyed = false, headKeyed = false;
  const PixelStamp* bodyStamp = nullptr;
  const PixelStamp* headStamp = nullptr;
  // A walk over a part: the hash the walk drew the ship with.
  uint64_t drawnHash = 0;
};

// The hull band's switches, read once per draw.
struct ShipLayer::HullFlags {
  bool headLine = true;
  bool vecLine = true;
  int32_t vecPeriod = 0;
  bool pastTrack = true;
  int32_t labelType = 0;
  bool labelsAndDots = false;  // closer than 1:100,000
};

// One run of ships. On cache lines of its own: the worker grows one run's vectors while the drawing
// thread reads another's.
struct alignas(64) ShipLayer::Run {
  std::vector<ShipCopy> copies;
  std::vector<ShipColourItem> colours;  // the copies' colours
  std::vector<uint8_t> trackBytes;      // their coded tracks, as copied from the store
  std::vector<PointI> trackPoints;      // their tracks on the screen
  std::vector<uint32_t> trackBreaks;    // where their tracks break (ShipCopy::breakFirst)
  std::vector<PointI> trackDots;        // the track points inside the screen, of tracks not wholly so
  std::vector<uint32_t> laterTracks;    // copies to be placed whose coded tracks are copied later
  size_t next = 0;                      // where the walk goes on after the run
  bool changed = false;                 // a walk over a part found a ship changed since it was drawn
};

// What one walk reads, on either thread; set by the drawing thread before the walk and not changed
// until it ends.
struct ShipLayer::Walk {
  const Viewport& viewport;
  const ShipLayerFrame& frame;
  const Mercator& projection;
  const Ellipsoid& ellipsoid;
  RectD query;
  const HullFlags* hull = nullptr;  // null in the symbol band
  // When the draw may start from the kept picture: how, and the kept ships.
  const ShipPicturePan* pan = nullptr;
  const std::vector<KeptShip>* kept = nullptr;
  // A walk over a part of the screen after the draw's walk: only the ships of that walk (`drawn`)
  // whose numbers there are listed in `part`, in the store's order.
  const std::vector<KeptShip>* drawn = nullptr;
  const std::vector<uint32_t>* part = nullptr;
};

// What the walks of one draw read, taken once for the draw (at the frame's start when the renderer
// begins it, else when the layer draws).
struct ShipLayer::DrawValues {
  uint64_t storeChanges = 0;  // the store's change count before the walk
  uint64_t trackChanges = 0;  // the tracks' changes but cuts before the walk (ChangesBesideCutsSoFar)
  uint64_t colourTables = 0;  // the colour tables' version
  Viewport viewport;
  ShipLayerFrame frame;
  HullFlags flags;
  RectD query;
  bool hulls = false;  // the hull band, else the symbol band (or the dots band, which has no walk)
  ShipPictureLook look;
  std::optional<ShipPicturePan> pan;
  KeptRefusal refusal = KeptRefusal::kNothingKept;  // why there is no pan
  const std::vector<KeptShip>* kept = nullptr;

  Walk MakeWalk() const {
    return Walk{viewport, frame, ChartProjection(), ChartEllipsoid(), query, hulls ? &flags : nullptr,
                pan ? &*pan : nullptr, pan ? kept : nullptr};
  }
};

template <class Record>
bool ShipLayer::WalkRuns(const Walk& walk, Record record) {
  // Record takes a Run&: the hull band places, on the drawing thread, the ships the workers left
  // unplaced, into the run being drawn (which no worker touches until the drawing has moved on).
  if (!workersFill_) {
    // Only while the layer goes: the runs are filled here, one at a time.
    bool whole = true;
    for (size_t n = 0; whole; ++n) {
      FillRun(*runs_[0], n, walk, nullptr);
      whole = record(*runs_[0]);
      if (runs_[0]->next == kWalkDone) break;
    }
    StopFilling();
    return whole;
  }
  bool whole = true;
  // The walk's runs end with the first that reached the store's end; but the workers may have
  // filled runs after it before it was known, while the store was longer, and what they copied is
  // drawn too (the walk counts it as met).
  size_t end = kNoRun;
  for (size_t n = 0; n < end; ++n) {
    {
      std::unique_lock<std::mutex> lock(ahead_.mutex);
      // Waiting for the workers, the drawing thread paints runs of the bands waiting for painting,
      // one at a time, as long as there are any: no run is submitted while it waits, so once there
      // is none left it sleeps until the run comes.
      while (ahead_.bufferRun[n % kRuns] != n && ahead_.fillers != 0) {
        lock.unlock();
        const bool painted = marks_.PaintWaiting();
        lock.lock();
        if (!painted) break;
      }
      if (ahead_.bufferRun[n % kRuns] != n) {
        ahead_.drawerWaits = true;
        // Every run taken is filled before its worker lets go of the walk: with none left on it, a
        // run not filled is not coming (no worker took the walk).
        ahead_.filled.wait(lock, [&] { return ahead_.bufferRun[n % kRuns] == n || ahead_.fillers == 0; });
        ahead_.drawerWaits = false;
        if (ahead_.bufferRun[n % kRuns] != n) {
          whole = false;
          break;
        }
      }
    }
    Run& run = *runs_[n % kRuns];
    whole = record(run);
    if (!whole) break;
    // The workers find the buffer freed when they next look (FillAhead): none is woken from here.
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    // Once a run reached the end, no worker takes another: the runs taken are all there are.
    if (run.next == kWalkDone && end == kNoRun) end = ahead_.nextRun;
    ahead_.runsDrawn = n + 1;
  }
  StopFilling();
  return whole;
}

}  // namespace Vantir
