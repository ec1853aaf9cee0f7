// Paints runs of pixel stamps into a picture split into horizontal bands, one band per thread: the
// stamps are recorded in order, then every band paints those that reach into it, clipped to its
// rows, at the same time as the others. Bands share no pixel, so the picture is the one painting
// the stamps one after the other would give.
//
// Owned by one drawing thread, which records, calls Paint and paints the first band itself; the
// band painter's own threads paint the others and wait between runs. Recorded stamps must stay
// alive and unchanged until Paint returns.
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
  size_t Recorded() const { return recorded_; }
  // Paints what was recorded into the target, band by band, and forgets it.
  void Paint(const StampTarget& target);

  int32_t Bands() const { return bands_; }

 private:
  // One record, 32 bytes. A stamp painted in layers has its colours in layerColours_ from `colour`
  // (as an index) on.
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
  void Record(const Command& command);
  void PaintBand(int32_t band);
  void Work(int32_t band);

  int32_t bands_;
  std::unique_ptr<Command[]> commands_;
  size_t recorded_ = 0, capacity_ = 0;
  std::vector<Color> layerColours_;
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
