// Band painter: recording, splitting the target into bands and the band threads.
#include "render/band_painter.h"

#include <algorithm>

namespace Vantir {

BandPainter::BandPainter(int32_t bands) : bands_(std::clamp(bands, 1, kMaxBands)) {
  for (int32_t band = 1; band < bands_; ++band) workers_.emplace_back([this, band] { Work(band); });
}

BandPainter::~BandPainter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void BandPainter::AddPlanes(const PixelStamp* stamp, int32_t x, int32_t y, Color colour, const uint8_t* alphas) {
  Command c{stamp, x, y, {colour, colour, colour}, {}, false};
  for (int32_t k = 0; k < stamp->Planes(); ++k) c.alphas[k] = alphas[k];
  commands_.push_back(c);
}

void BandPainter::AddLayers(const PixelStamp* stamp, int32_t x, int32_t y, const Color* colours) {
  Command c{stamp, x, y, {}, {}, true};
  for (int32_t k = 0; k < stamp->Planes(); ++k) c.colours[k] = colours[k];
  commands_.push_back(c);
}

void BandPainter::PaintBand(int32_t band) {
  StampTarget target = target_;
  target.clip = bandClips_[size_t(band)];
  if (target.clip.top >= target.clip.bottom) return;
  for (const Command& c : commands_) {
    if (c.layers) {
      c.stamp->PaintLayers(target, c.x, c.y, c.colours);
    } else {
      c.stamp->PaintPlanes(target, c.x, c.y, c.colours[0], c.alphas);
    }
  }
}

void BandPainter::Paint(const StampTarget& target) {
  if (commands_.empty()) return;
  target_ = target;
  const int32_t height = std::max(0, target.clip.bottom - target.clip.top);
  bandClips_.resize(size_t(bands_));
  for (int32_t band = 0; band < bands_; ++band) {
    RectI& clip = bandClips_[size_t(band)];
    clip = target.clip;
    clip.top = target.clip.top + int32_t(int64_t(height) * band / bands_);
    clip.bottom = target.clip.top + int32_t(int64_t(height) * (band + 1) / bands_);
  }
  if (bands_ > 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = bands_ - 1;
      ++run_;
    }
    start_.notify_all();
  }
  PaintBand(0);
  if (bands_ > 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
  }
  commands_.clear();
}

void BandPainter::Work(int32_t band) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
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
