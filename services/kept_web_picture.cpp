// The kept composition and screen picture of one web tile source in one chart view.
#include "services/kept_web_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/canvas/image_stretch.h"

namespace Vantir {
namespace {

constexpr Color kTransparent{0, 0, 0, 0};
// The serial of a square whose pixels are not yet laid: no picture has it.
constexpr uint64_t kUnlaid = UINT64_MAX;

// Moves the pixels by (dx, dy); what the move uncovers becomes transparent.
void ShiftPixels(Image& image, int32_t dx, int32_t dy) {
  ImageLock pixels;
  if (!pixels.Lock(&image)) return;
  const int32_t w = image.Width(), h = image.Height();
  const size_t rowBytes = size_t(w) * 4;
  const int32_t keep = w - std::abs(dx);
  auto moveRow = [&](int32_t to, int32_t from) {
    uint8_t* out = pixels.data + size_t(to) * pixels.stride;
    const uint8_t* in = pixels.data + size_t(from) * pixels.stride;
    if (dx >= 0) {
      std::memmove(out + size_t(dx) * 4, in, size_t(keep) * 4);
      std::memset(out, 0, size_t(dx) * 4);
    } else {
      std::memmove(out, in + size_t(-dx) * 4, size_t(keep) * 4);
      std::memset(out + size_t(keep) * 4, 0, size_t(-dx) * 4);
    }
  };
  if (dy > 0) {
    for (int32_t y = h - 1; y >= dy; --y) moveRow(y, y - dy);
    for (int32_t y = 0; y < dy; ++y) std::memset(pixels.data + size_t(y) * pixels.stride, 0, rowBytes);
  } else {
    for (int32_t y = 0; y < h + dy; ++y) moveRow(y, y - dy);
    for (int32_t y = std::max(0, h + dy); y < h; ++y) std::memset(pixels.data + size_t(y) * pixels.stride, 0, rowBytes);
  }
}

}  // namespace

int64_t KeptWebPicture::Bytes() const {
  auto bytes = [](const Image& image) { return image.Pixels() ? int64_t{image.Stride()} * image.Height() : 0; };
  return (composition_ ? bytes(*composition_) : 0) + (spare_ ? bytes(*spare_) : 0) + bytes(screen_);
}

bool KeptWebPicture::MakeComposition(const Grid& grid) {
  // The composition before last is reused when it has the size: a drag changes the tiles in view
  // every few steps, and fresh pages of that size cost as much as laying the squares.
  std::unique_ptr<Image> made = std::move(spare_);
  if (!made) made = std::make_unique<Image>();
  if (!made->Create(int32_t(grid.Columns()) * grid.side, int32_t(grid.Rows()) * grid.side,
                    ImageBase::kBgraPremultiplied)) {
    return false;
  }
  ImageLock to;
  if (!to.Lock(made.get())) return false;
  // Squares not taken over hold stale pixels until UpdateComposition lays or clears them.
  std::vector<uint64_t> serials(size_t(grid.Columns()) * grid.Rows(), kUnlaid);
  // The squares both compositions hold keep their pixels.
  if (composition_ && grid_.z == grid.z && grid_.side == grid.side) {
    ImageLock from;
    if (!from.Lock(composition_.get())) return false;
    const size_t rowBytes = size_t(grid.side) * 4;
    for (uint32_t y = std::max(grid.y0, grid_.y0); y <= std::min(grid.y1, grid_.y1); ++y) {
      for (uint32_t x = std::max(grid.x0, grid_.x0); x <= std::min(grid.x1, grid_.x1); ++x) {
        const uint64_t serial = serials_[grid_.Slot(x, y)];
        if (serial == 0 || serial == kUnlaid) continue;
        serials[grid.Slot(x, y)] = serial;
        for (int32_t row = 0; row < grid.side; ++row) {
          const size_t fromRow = size_t(y - grid_.y0) * grid.side + row, toRow = size_t(y - grid.y0) * grid.side + row;
          std::memcpy(to.data + toRow * to.stride + size_t(x - grid.x0) * rowBytes,
                      from.data + fromRow * from.stride + size_t(x - grid_.x0) * rowBytes, rowBytes);
        }
      }
    }
  }
  to.Unlock();
  spare_ = std::move(composition_);
  composition_ = std::move(made);
  grid_ = grid;
  serials_ = std::move(serials);
  return true;
}

void KeptWebPicture::LaySquare(const Grid& grid, uint32_t x, uint32_t y, const Image* picture) {
  ImageLock to;
  if (!composition_ || !to.Lock(composition_.get())) return;
  const size_t rowBytes = size_t(grid.side) * 4;
  uint8_t* corner = to.data + size_t(y - grid.y0) * grid.side * to.stride + size_t(x - grid.x0) * rowBytes;
  ImageLock from;
  if (!picture || !from.Lock(const_cast<Image*>(picture))) {
    for (int32_t row = 0; row < grid.side; ++row) std::memset(corner + size_t(row) * to.stride, 0, rowBytes);
    return;
  }
  for (int32_t row = 0; row < grid.side; ++row)
    std::memcpy(corner + size_t(row) * to.stride, from.data + size_t(row) * from.stride, rowBytes);
}

bool KeptWebPicture::UpdateComposition(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures,
                                       int32_t side) {
  const Grid grid{layout.range.z, side, layout.visibleX0, layout.visibleY0, layout.visibleX1, layout.visibleY1};
  if (!(grid == grid_) || !composition_) {
    if (!MakeComposition(grid)) {
      composition_.reset();
      serials_.clear();
      screenDrawn_ = false;
      return false;
    }
  }
  // What each square should hold: the visible tiles' pictures, transparent elsewhere.
  std::vector<const WebTilePicture*> wanted(serials_.size(), nullptr);
  for (size_t i = 0; i < layout.visible.size() && i < pictures.size(); ++i) {
    const TileKey& key = layout.visible[i];
    wanted[grid.Slot(key.x, key.y)] = &pictures[i];
  }
  for (uint32_t y = grid.y0; y <= grid.y1; ++y) {
    for (uint32_t x = grid.x0; x <= grid.x1; ++x) {
      const WebTilePicture* want = wanted[grid.Slot(x, y)];
      const bool drawn = want && want->picture;
      const uint64_t serial = drawn ? want->serial : 0;
      uint64_t& held = serials_[grid.Slot(x, y)];
      if (held == serial) continue;
      LaySquare(grid, x, y, drawn ? want->picture : nullptr);
      held = serial;
      changedSinceScreen_.push_back(Square{x, y});
    }
  }
  return true;
}

RectI KeptWebPicture::SquareOnScreen(const StretchOfPart& stretch, const Grid& grid, uint32_t x, uint32_t y) {
  const double sx = double(stretch.dest.Width()) / stretch.size.x, sy = double(stretch.dest.Height()) / stretch.size.y;
  // A screen pixel blends the two source pixels nearest its sample, or takes an edge pixel beyond
  // the composition: one source pixel round the square, and a pixel more for rounding.
  const int32_t mx = int32_t(std::ceil(sx)) + 1, my = int32_t(std::ceil(sy)) + 1;
  const double l = double(stretch.at.x) + double(x - grid.x0) * grid.side;
  const double t = double(stretch.at.y) + double(y - grid.y0) * grid.side;
  return RectI{stretch.dest.left + int32_t(std::floor(l * sx)) - mx, stretch.dest.top + int32_t(std::floor(t * sy)) - my,
               stretch.dest.left + int32_t(std::ceil((l + grid.side) * sx)) + mx,
               stretch.dest.top + int32_t(std::ceil((t + grid.side) * sy)) + my};
}

void KeptWebPicture::RingOnScreen(const StretchOfPart& stretch, const Grid& grid, std::vector<RectI>* out) {
  for (uint32_t y = grid.y0; y <= grid.y1; ++y)
    for (uint32_t x = grid.x0; x <= grid.x1; ++x)
      if (x == grid.x0 || x == grid.x1 || y == grid.y0 || y == grid.y1) out->push_back(SquareOnScreen(stretch, grid, x, y));
}

void KeptWebPicture::ClearScreenPart(const RectI& part) {
  if (!part.HasArea()) return;
  screenCanvas_.BeginDraw();
  EndDrawGuard end(screenCanvas_);
  screenCanvas_.Save();
  screenCanvas_.PushClipRect(RectF::FromRectI(part), Canvas::ClipEdges::kAliased);
  screenCanvas_.Clear(kTransparent);
  screenCanvas_.Restore();
}

void KeptWebPicture::ClearOutside(const RectI& dest, const RectI& whole) {
  const int32_t top = std::clamp(dest.top, whole.top, whole.bottom);
  const int32_t bottom = std::clamp(dest.bottom, top, whole.bottom);
  ClearScreenPart(RectI{whole.left, whole.top, whole.right, top});
  ClearScreenPart(RectI{whole.left, bottom, whole.right, whole.bottom});
  ClearScreenPart(RectI{whole.left, top, std::clamp(dest.left, whole.left, whole.right), bottom});
  ClearScreenPart(RectI{std::clamp(dest.right, whole.left, whole.right), top, whole.right, bottom});
}

void KeptWebPicture::DrawScreenPart(const StretchOfPart& stretch, const RectI& clip) {
  ClearScreenPart(clip);
  StretchImageInto(*composition_, stretch, screen_, clip);
}

void KeptWebPicture::ForgetScreen() {
  screenDrawn_ = false;
  changedSinceScreen_.clear();
}

Image* KeptWebPicture::UpdateScreen(const WebTileLayout& layout, int32_t width, int32_t height) {
  if (!composition_) return nullptr;
  if (screen_.Width() != width || screen_.Height() != height || !screen_.Pixels()) {
    screenCanvas_.Reset();
    if (!screen_.Create(width, height, ImageBase::kBgraPremultiplied) || !screenCanvas_.BindImage(&screen_)) {
      screen_.Release();
      screenDrawn_ = false;
      return nullptr;
    }
    screenDrawn_ = false;
  }
  const StretchOfPart stretch = layout.AnchoredStretch(grid_.side);
  const Grid anchor{grid_.z, grid_.side, layout.anchorX0, layout.anchorY0, layout.anchorX1, layout.anchorY1};
  const RectI& dest = stretch.dest;
  const RectI whole{0, 0, width, height};
  const int64_t dx = int64_t{dest.left} - screenStretch_.dest.left, dy = int64_t{dest.top} - screenStretch_.dest.top;
  const bool moved = screenDrawn_ && screenAnchor_ == anchor && dest.Width() == screenStretch_.dest.Width() &&
                     dest.Height() == screenStretch_.dest.Height() && std::llabs(dx) < width && std::llabs(dy) < height;
  if (!moved) {
    // The stretch replaces every pixel it covers: only the rest is cleared.
    ClearOutside(stretch.cover, whole);
    StretchImageInto(*composition_, stretch, screen_, whole);
  } else {
    std::vector<RectI> parts;
    if (dx != 0 || dy != 0) {
      ShiftPixels(screen_, int32_t(dx), int32_t(dy));
      if (dx > 0) parts.push_back(RectI{0, 0, int32_t(dx), height});
      if (dx < 0) parts.push_back(RectI{width + int32_t(dx), 0, width, height});
      if (dy > 0) parts.push_back(RectI{0, 0, width, int32_t(dy)});
      if (dy < 0) parts.push_back(RectI{0, height + int32_t(dy), width, height});
    }
    for (const Square& s : changedSinceScreen_) parts.push_back(SquareOnScreen(stretch, grid_, s.x, s.y));
    // Other tiles in view: the composition's edges, where its pixels end and its cover with them,
    // moved.
    if (!(screenGrid_ == grid_)) {
      RingOnScreen(screenStretch_, screenGrid_, &parts);
      RingOnScreen(stretch, grid_, &parts);
    }
    for (const RectI& part : parts) {
      const RectI shown{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, width),
                        std::min(part.bottom, height)};
      if (shown.HasArea()) DrawScreenPart(stretch, shown);
    }
  }
  changedSinceScreen_.clear();
  screenDrawn_ = true;
  screenGrid_ = grid_;
  screenAnchor_ = anchor;
  screenStretch_ = stretch;
  return &screen_;
}

}  // namespace Vantir
