// Band painter: recording, splitting the target into bands and the band threads.
#include "render/band_painter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vantir {

// With one band no thread is started and Submit paints on the caller's thread. Otherwise every
// band gets its own thread, which sleeps in Work until Submit starts a run.
BandPainter::BandPainter(int32_t bands) : bands_(std::clamp(bands, 1, kMaxBands)) {
  if (bands_ == 1) return;
  for (int32_t band = 0; band < bands_; ++band) workers_.emplace_back([this, band] { Work(band); });
}

BandPainter::~BandPainter() {
  // Must come before stopping_ is set: Work looks at stopping_ first on waking, so a thread that
  // had not yet begun the last run would leave its band unpainted.
  Finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

namespace {

int32_t ClampedRow(int64_t row) { return int32_t(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX)); }

}  // namespace

void BandPainter::Record(const Command& command) {
  Buffer& buffer = buffers_[recording_];
  if (buffer.recorded == buffer.capacity) {
    const size_t capacity = std::max<size_t>(4096, buffer.capacity * 2);
    std::unique_ptr<Command[]> grown(new Command[capacity]);
    if (buffer.recorded != 0) {
      std::memcpy(static_cast<void*>(grown.get()), buffer.commands.get(), buffer.recorded * sizeof(Command));
    }
    buffer.commands = std::move(grown);
    buffer.capacity = capacity;
  }
  Command* to = buffer.commands.get() + buffer.recorded++;
#if defined(__SSE2__)
  // Streamed: the line goes to memory without being fetched from the band threads' caches first.
  __m128i halves[2];
  // The record is written as two 16-byte halves, so Command has to stay 32 bytes in size, and
  // 16-byte aligned as _mm_stream_si128 requires.
  std::memcpy(halves, &command, sizeof command);
  _mm_stream_si128(reinterpret_cast<__m128i*>(to), halves[0]);
  _mm_stream_si128(reinterpret_cast<__m128i*>(to) + 1, halves[1]);
#else
  *to = command;
#endif
}

// The alphas are copied into the record, but the stamp is kept by pointer and has to live until
// Finish has seen the painting done.
void BandPainter::AddPlanes(const PixelStamp* stamp, int32_t x, int32_t y, Color colour, const uint8_t* alphas) {
  const RectI& box = stamp->Box();
  Command c{stamp, x, y, ClampedRow(int64_t{y} + box.top), ClampedRow(int64_t{y} + box.bottom), colour, {}, false};
  for (int32_t k = 0; k < stamp->Planes(); ++k) c.alphas[k] = alphas[k];
  Record(c);
}

void BandPainter::AddLayers(const PixelStamp* stamp, int32_t x, int32_t y, const Color* colours) {
  const RectI& box = stamp->Box();
  Command c{stamp, x, y, ClampedRow(int64_t{y} + box.top), ClampedRow(int64_t{y} + box.bottom), {}, {}, true};
  std::vector<Color>& layerColours = buffers_[recording_].layerColours;
  const uint32_t first = uint32_t(layerColours.size());
  // The index of the first colour travels in the four bytes of the colour field: 300 becomes r =
  // 44, g = 1, and PaintBand puts it together again. An index stays valid when layerColours grows;
  // a pointer would not.
  c.colour = Color{uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16), uint8_t(first >> 24)};
  layerColours.insert(layerColours.end(), colours, colours + stamp->Planes());
  Record(c);
}

void BandPainter::PaintBand(int32_t band) {
  StampTarget target = target_;
  target.clip = bandClips_[size_t(band)];
  if (target.clip.top >= target.clip.bottom) return;
  const Command* commands = painting_->commands.get();
  const Color* layerColours = painting_->layerColours.data();
  for (size_t i = 0; i < painting_->recorded; ++i) {
    const Command& c = commands[i];
    // Rows are half-open. A stamp across a boundary is painted by both bands, each with its own
    // clip.
    if (c.bottom <= target.clip.top || c.top >= target.clip.bottom) continue;
    if (c.layers) {
      const uint32_t first = uint32_t(c.colour.r) | uint32_t(c.colour.g) << 8 | uint32_t(c.colour.b) << 16 |
                             uint32_t(c.colour.a) << 24;
      c.stamp->PaintLayers(target, c.x, c.y, layerColours + first);
    } else {
      c.stamp->PaintPlanes(target, c.x, c.y, c.colour, c.alphas);
    }
  }
}

void BandPainter::Submit(const StampTarget& target) {
  Buffer& buffer = buffers_[recording_];
  if (buffer.recorded == 0) return;
  // The threads read target_, bandClips_ and painting_ without the lock, so the previous run has
  // to be over before these change. This also empties the other buffer, which recording moves to
  // below.
  Finish();
#if defined(__SSE2__)
  _mm_sfence();  // the streamed records reach memory before the band threads are told to read them
#endif
  target_ = target;
  const int32_t height = std::max(0, target.clip.bottom - target.clip.top);
  bandClips_.resize(size_t(bands_));
  for (int32_t band = 0; band < bands_; ++band) {
    RectI& clip = bandClips_[size_t(band)];
    clip = target.clip;
    clip.top = target.clip.top + int32_t(int64_t(height) * band / bands_);
    // One band ends where the next begins, so rows are neither missed nor painted twice: 100 rows
    // in 3 bands split at 33 and 66.
    clip.bottom = target.clip.top + int32_t(int64_t(height) * (band + 1) / bands_);
  }
  painting_ = &buffer;
  inFlight_ = true;
  recording_ ^= 1;
  if (bands_ == 1) {
    PaintBand(0);
    Finish();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = bands_;
    ++run_;
  }
  start_.notify_all();
}

void BandPainter::Finish() {
  if (!inFlight_) return;
  if (bands_ > 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
  }
  Buffer& painted = buffers_[painting_ == &buffers_[0] ? 0 : 1];
  // Only the count goes back to zero; the allocated records are kept for the next recording.
  painted.recorded = 0;
  painted.layerColours.clear();
  painting_ = nullptr;
  inFlight_ = false;
}

void BandPainter::Work(int32_t band) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // run_ moves on once per submitted run, so a spurious wake-up does not make a thread paint
      // its band twice.
      start_.wait(lock, [&] { return stopping_ || run_ != seen; });
      if (stopping_) return;
      seen = run_;
    }
    PaintBand(band);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --pending_;
    }
    done_.notify_one();
  }
}

}  // namespace Vantir
