// Paints runs of pixel stamps into a picture split into horizontal bands, one band per thread: the
// stamps are recorded in order, then every band paints those that reach into it, clipped to its
// rows, at the same time as the others. Bands share no pixel, so the picture is the one painting
// the stamps one after the other would give.
//
// Owned by one drawing thread, which records and hands runs of records to the band painter's own
// threads, one per band: Submit starts painting a run and returns, so that the drawing thread
// records the next run meanwhile (into a second buffer); Finish waits for the run; Paint does both.
// With one band everything is painted on the drawing thread at Submit. Recorded stamps must stay
// alive and unchanged until their run is finished, and the target's pixels untouched by anyone
// else meanwhile.
//
// The records are written past the drawing thread's cache: the band threads read every one of them,
// and a write to a line they hold would otherwise wait for it to be taken back from them, record by
// record.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/value_types.h"
#include "render/pixel_stamp.h"

namespace Vantir {

class BandPainter {
 public:
  // Most bands a picture is split into.
  static constexpr int32_t kMaxBands = 8;

  // `bands` is clamped into 1..kMaxBands; with 1 everything is painted on the calling thread.
  explicit BandPainter(int32_t bands = 1);
  ~BandPainter();
  BandPainter(const BandPainter&) = delete;
  BandPainter& operator=(const BandPainter&) = delete;

  // Records a stamp painted in one colour, each plane at its alpha (PixelStamp::PaintPlanes).
  void AddPlanes(const PixelStamp* stamp, int32_t x, int32_t y, Color colour, const uint8_t* alphas);
  // Records a stamp painted plane by plane in colours[k] (PixelStamp::PaintLayers).
  void AddLayers(const PixelStamp* stamp, int32_t x, int32_t y, const Color* colours);
  size_t Recorded() const { return buffers_[recording_].recorded; }
  // Starts painting what was recorded into the target, band by band, after the run before it is
  // finished, and forgets it: the next records go to the other buffer.
  void Submit(const StampTarget& target);
  // Waits until the run submitted last is painted.
  void Finish();
  // Submit and Finish.
  void Paint(const StampTarget& target) {
    Submit(target);
    Finish();
  }

  int32_t Bands() const { return bands_; }

 private:
  // One record, 32 bytes. A stamp painted in layers has its colours in its buffer's layerColours,
  // from `colour` (as an index) on.
  struct alignas(32) Command {
    const PixelStamp* stamp;
    int32_t x, y;
    // The rows the stamp covers in the picture, so that a band passes over the stamps outside it
    // without reading them.
    int32_t top, bottom;
    Color colour;
    uint8_t alphas[PixelStamp::kMaxPlanes];
    bool layers;
  };
  static_assert(sizeof(Command) == 32);
  // Records and the colours of the layered ones, one run's worth.
  struct Buffer {
    std::unique_ptr<Command[]> commands;
    size_t recorded = 0, capacity = 0;
    std::vector<Color> layerColours;
  };
  void Record(const Command& command);
  // Paints band `band` of the buffer painting_ (the whole clip when there is one band).
  void PaintBand(int32_t band);
  void Work(int32_t band);

  int32_t bands_;
  Buffer buffers_[2];
  int32_t recording_ = 0;              // the buffer records go to
  const Buffer* painting_ = nullptr;   // the buffer of the run being painted
  bool inFlight_ = false;              // a run was submitted and not finished
  // One run: the target split into bands, painted by the threads.
  StampTarget target_;
  std::vector<RectI> bandClips_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t run_ = 0;        // counts runs; a worker paints when it sees a new one
  int32_t pending_ = 0;     // bands of this run not painted yet
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Vantir
