// The kept screen picture and composition of one web tile source in one chart view.
#include "services/kept_web_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vantir {
namespace {

// A part is stretched in bands of at most this many screen rows, so that the tile pixels copied
// together for one stretch stay a few hundred kilobytes even when the whole screen is drawn.
constexpr int32_t kBandRows = 64;

RectI Clipped(const RectI& r, const RectI& to) {
  return RectI{std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
               std::min(r.bottom, to.bottom)};
}

// The parts of `a` outside `b`, at most four.
void AddDifference(const RectI& a, const RectI& b, std::vector<RectI>* out) {
  const RectI inner = Clipped(b, a);
  if (!inner.HasArea()) {
    out->push_back(a);
    return;
  }
  out->push_back(RectI{a.left, a.top, a.right, inner.top});
  out->push_back(RectI{a.left, inner.bottom, a.right, a.bottom});
  out->push_back(RectI{a.left, inner.top, inner.left, inner.bottom});
  out->push_back(RectI{inner.right, inner.top, a.right, inner.bottom});
}

int32_t Floor(double v) { return int32_t(std::floor(v)); }
int32_t Ceil(double v) { return int32_t(std::ceil(v)); }

}  // namespace

// One frame's screen: the tiles in view, the block the stretch is anchored to, the stretch, and the
// tiles' pixels by square (locked for the frame; no pixels where no tile is drawn).
struct KeptWebPicture::Screen {
  Grid grid, anchor;
  StretchOfPart stretch;
  RectI whole;
  std::vector<PixelRows> squares;
  std::vector<std::unique_ptr<ImageLock>> locks;

  // Screen pixels per pixel of the composition, across and down.
  double ScaleX() const { return double(stretch.dest.Width()) / stretch.size.x; }
  double ScaleY() const { return double(stretch.dest.Height()) / stretch.size.y; }
  // A screen pixel blends the two composition pixels nearest its sample: a change of the
  // composition shows up to one composition pixel away, and a pixel more for rounding.
  int32_t Reach() const { return Ceil(std::max(ScaleX(), ScaleY())) + 2; }
  // The screen position of a composition edge given in pixels of the anchor block.
  double OnScreenX(int64_t x) const { return stretch.dest.left + double(x) * ScaleX(); }
  double OnScreenY(int64_t y) const { return stretch.dest.top + double(y) * ScaleY(); }
  int64_t BlockX(uint32_t column) const { return (int64_t{column} - anchor.x0) * grid.side; }
  int64_t BlockY(uint32_t row) const { return (int64_t{row} - anchor.y0) * grid.side; }

  // The screen rectangle whose pixels the square (x, y) may reach.
  RectI SquareOnScreen(uint32_t x, uint32_t y) const {
    const int32_t reach = Reach();
    return RectI{Floor(OnScreenX(BlockX(x))) - reach, Floor(OnScreenY(BlockY(y))) - reach,
                 Ceil(OnScreenX(BlockX(x + 1))) + reach, Ceil(OnScreenY(BlockY(y + 1))) + reach};
  }

  // The bands along the four edges of the squares of `of`, whose rectangle on the screen is
  // `cover`: where the pixels sample the edge pixels padded outward, or lie on either side of the
  // covered rectangle's edge.
  void EdgeBands(const Grid& of, const RectI& cover, std::vector<RectI>* out) const {
    const int32_t reach = Reach();
    const double left = OnScreenX(BlockX(of.x0)), right = OnScreenX(BlockX(of.x1 + 1));
    const double top = OnScreenY(BlockY(of.y0)), bottom = OnScreenY(BlockY(of.y1 + 1));
    const int32_t x0 = Floor(std::min<double>(left, cover.left)) - reach;
    const int32_t x1 = Ceil(std::max<double>(right, cover.right)) + reach;
    const int32_t y0 = Floor(std::min<double>(top, cover.top)) - reach;
    const int32_t y1 = Ceil(std::max<double>(bottom, cover.bottom)) + reach;
    auto across = [&](double edge, int32_t at) {
      return RectI{Floor(std::min<double>(edge, at)) - reach, y0, Ceil(std::max<double>(edge, at)) + reach, y1};
    };
    auto down = [&](double edge, int32_t at) {
      return RectI{x0, Floor(std::min<double>(edge, at)) - reach, x1, Ceil(std::max<double>(edge, at)) + reach};
    };
    out->push_back(across(left, cover.left));
    out->push_back(across(right, cover.right));
    out->push_back(down(top, cover.top));
    out->push_back(down(bottom, cover.bottom));
  }

  // The composition pixels (from the grid's corner, within it) whose samples the screen pixels
  // of `part` take, with a pixel more each side for rounding.
  RectI SourceOf(const RectI& part) const {
    const double ux = 1.0 / ScaleX(), uy = 1.0 / ScaleY();
    auto span = [](double first, double last, int32_t n, int32_t* lo, int32_t* hi) {
      *lo = std::clamp(Floor(first - 0.5) - 1, 0, n - 1);
      *hi = std::clamp(Floor(last - 0.5) + 3, *lo + 1, n);
    };
    RectI source;
    span((part.left - stretch.dest.left + 0.5) * ux - stretch.at.x,
         (part.right - 1 - stretch.dest.left + 0.5) * ux - stretch.at.x, int32_t(grid.Columns()) * grid.side,
         &source.left, &source.right);
    span((part.top - stretch.dest.top + 0.5) * uy - stretch.at.y,
         (part.bottom - 1 - stretch.dest.top + 0.5) * uy - stretch.at.y, int32_t(grid.Rows()) * grid.side,
         &source.top, &source.bottom);
    return source;
  }
};

std::vector<const Image*> KeptWebPicture::PicturesBySquare(const WebTileLayout& layout,
                                                           const std::vector<WebTilePicture>& pictures,
                                                           const Grid& grid) {
  std::vector<const Image*> bySquare(size_t(grid.Columns()) * grid.Rows(), nullptr);
  for (size_t i = 0; i < layout.visible.size() && i < pictures.size(); ++i) {
    const TileKey& key = layout.visible[i];
    if (grid.Holds(key.x, key.y)) bySquare[grid.Slot(key.x, key.y)] = pictures[i].picture;
  }
  return bySquare;
}

// ---- a turned view's composition ----

bool KeptWebPicture::MakeComposition(const Grid& grid) {
  auto made = std::make_unique<Image>();
  if (!made->Create(int32_t(grid.Columns()) * grid.side, int32_t(grid.Rows()) * grid.side,
                    ImageBase::kBgraPremultiplied)) {
    return false;
  }
  ImageLock to;
  if (!to.Lock(made.get())) return false;
  // A new image is transparent: every square is as good as laid with nothing.
  std::vector<uint64_t> serials(size_t(grid.Columns()) * grid.Rows(), 0);
  // The squares both compositions hold keep their pixels.
  if (composition_ && grid_.z == grid.z && grid_.side == grid.side) {
    ImageLock from;
    if (!from.Lock(composition_.get())) return false;
    const size_t rowBytes = size_t(grid.side) * 4;
    for (uint32_t y = std::max(grid.y0, grid_.y0); y <= std::min(grid.y1, grid_.y1); ++y) {
      for (uint32_t x = std::max(grid.x0, grid_.x0); x <= std::min(grid.x1, grid_.x1); ++x) {
        const uint64_t serial = serials_[grid_.Slot(x, y)];
        if (serial == 0) continue;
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
  composition_ = std::move(made);
  grid_ = grid;
  serials_ = std::move(serials);
  return true;
}

void KeptWebPicture::LaySquare(uint32_t x, uint32_t y, const Image* picture) {
  ImageLock to;
  if (!composition_ || !to.Lock(composition_.get())) return;
  const size_t rowBytes = size_t(grid_.side) * 4;
  uint8_t* corner = to.data + size_t(y - grid_.y0) * grid_.side * to.stride + size_t(x - grid_.x0) * rowBytes;
  ImageLock from;
  if (!picture || !from.Lock(const_cast<Image*>(picture))) {
    for (int32_t row = 0; row < grid_.side; ++row) std::memset(corner + size_t(row) * to.stride, 0, rowBytes);
    return;
  }
  for (int32_t row = 0; row < grid_.side; ++row)
    std::memcpy(corner + size_t(row) * to.stride, from.data + size_t(row) * from.stride, rowBytes);
}

Image* KeptWebPicture::UpdateComposition(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures,
                                         int32_t side) {
  screen_.Release();
  screenDrawn_ = false;
  const Grid grid{layout.range.z, side, layout.visibleX0, layout.visibleY0, layout.visibleX1, layout.visibleY1};
  if (!(grid == grid_) || !composition_) {
    if (!MakeComposition(grid)) {
      composition_.reset();
      serials_.clear();
      return nullptr;
    }
  }
  std::vector<uint64_t> wanted(serials_.size(), 0);
  for (size_t i = 0; i < layout.visible.size() && i < pictures.size(); ++i) {
    const TileKey& key = layout.visible[i];
    if (pictures[i].picture) wanted[grid.Slot(key.x, key.y)] = pictures[i].serial;
  }
  const std::vector<const Image*> bySquare = PicturesBySquare(layout, pictures, grid);
  for (uint32_t y = grid.y0; y <= grid.y1; ++y) {
    for (uint32_t x = grid.x0; x <= grid.x1; ++x) {
      const size_t slot = grid.Slot(x, y);
      if (serials_[slot] == wanted[slot]) continue;
      LaySquare(x, y, bySquare[slot]);
      serials_[slot] = wanted[slot];
    }
  }
  return composition_.get();
}

// ---- an unrotated view's screen picture ----

PixelRows KeptWebPicture::GatherSource(const Screen& now, const RectI& source) {
  const int32_t width = int32_t(source.Width()), height = int32_t(source.Height()), side = now.grid.side;
  scratch_.resize(std::max(scratch_.size(), size_t(width) * height));
  for (int32_t v = source.top; v < source.bottom; ++v) {
    uint32_t* row = scratch_.data() + size_t(v - source.top) * width;
    const size_t squareRow = size_t(v / side) * now.grid.Columns();
    for (int32_t u = source.left; u < source.right;) {
      const int32_t end = std::min(source.right, (u / side + 1) * side);
      const PixelRows& square = now.squares[squareRow + size_t(u / side)];
      uint32_t* out = row + (u - source.left);
      if (square.data) {
        std::memcpy(out, square.data + int64_t{v % side} * square.stride + int64_t{u % side} * 4, size_t(end - u) * 4);
      } else {
        std::memset(out, 0, size_t(end - u) * 4);
      }
      u = end;
    }
  }
  return PixelRows{reinterpret_cast<const uint8_t*>(scratch_.data()), width * 4, width, height};
}

void KeptWebPicture::DrawScreenPart(const Screen& now, const RectI& part) {
  const RectI shown = Clipped(part, now.whole);
  if (!shown.HasArea()) return;
  screen_.Clear(shown);
  const RectI covered = Clipped(shown, now.stretch.cover);
  for (int32_t top = covered.top; top < covered.bottom; top += kBandRows) {
    const RectI band{covered.left, top, covered.right, std::min(covered.bottom, top + kBandRows)};
    if (!band.HasArea()) break;
    const RectI source = now.SourceOf(band);
    const PixelRows rows = GatherSource(now, source);
    WrappedPicture::Piece pieces[4];
    const int n = screen_.Split(band, pieces);
    for (int i = 0; i < n; ++i) {
      // The stretch moved with the piece to where the image holds it: each pixel takes the sample
      // it takes on the screen.
      const PointI by{pieces[i].at.x - pieces[i].screen.left, pieces[i].at.y - pieces[i].screen.top};
      StretchOfPart stretch = now.stretch;
      stretch.at = PointI{stretch.at.x + source.left, stretch.at.y + source.top};
      stretch.dest = stretch.dest.Moved(by);
      stretch.cover = stretch.cover.Moved(by);
      StretchPixelsInto(rows, stretch, screen_.Pixels(), pieces[i].screen.Moved(by));
    }
  }
}

void KeptWebPicture::RedrawScreen(const Screen& now) {
  screen_.ResetOrigin();
  std::vector<RectI> outside;
  AddDifference(now.whole, now.stretch.cover, &outside);
  for (const RectI& part : outside) screen_.Clear(Clipped(part, now.whole));
  DrawScreenPart(now, Clipped(now.stretch.cover, now.whole));
}

void KeptWebPicture::CollectChangedParts(const Screen& now, const std::vector<uint64_t>& serials, int32_t dx,
                                         int32_t dy, std::vector<RectI>* parts) const {
  const int32_t width = now.whole.right, height = now.whole.bottom;
  if (dx > 0) parts->push_back(RectI{0, 0, dx, height});
  if (dx < 0) parts->push_back(RectI{width + dx, 0, width, height});
  if (dy > 0) parts->push_back(RectI{0, 0, width, dy});
  if (dy < 0) parts->push_back(RectI{0, height + dy, width, height});
  // Other tiles in view: the bands along the old and the new edges of the tiles in view, where
  // samples padded outward from one now reach into the other and where the covered rectangle's
  // edge moved. A tile that came into view lies in the uncovered strips (it was not on the screen
  // before), and one that left lies off the screen now.
  const RectI before = screenStretch_.cover.Moved(PointI{dx, dy});
  const RectI& after = now.stretch.cover;
  if (!(screenGrid_ == now.grid) || !(before == after)) {
    now.EdgeBands(screenGrid_, before, parts);
    now.EdgeBands(now.grid, after, parts);
  }
  // Squares whose tile changed since.
  for (uint32_t y = now.grid.y0; y <= now.grid.y1; ++y)
    for (uint32_t x = now.grid.x0; x <= now.grid.x1; ++x)
      if (screenGrid_.Holds(x, y) && screenSerials_[screenGrid_.Slot(x, y)] != serials[now.grid.Slot(x, y)])
        parts->push_back(now.SquareOnScreen(x, y));
}

WrappedPicture* KeptWebPicture::UpdateScreen(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures,
                                             int32_t side, int32_t width, int32_t height) {
  composition_.reset();
  serials_.clear();
  const bool sized = screen_.Width() == width && screen_.Height() == height;
  if (!screen_.Create(width, height)) {
    screenDrawn_ = false;
    return nullptr;
  }
  Screen now;
  now.grid = Grid{layout.range.z, side, layout.visibleX0, layout.visibleY0, layout.visibleX1, layout.visibleY1};
  now.anchor = Grid{layout.range.z, side, layout.anchorX0, layout.anchorY0, layout.anchorX1, layout.anchorY1};
  now.stretch = layout.AnchoredStretch(side);
  now.whole = RectI{0, 0, width, height};
  std::vector<uint64_t> serials(size_t(now.grid.Columns()) * now.grid.Rows(), 0);
  now.squares.resize(serials.size());
  for (size_t i = 0; i < layout.visible.size() && i < pictures.size(); ++i) {
    const TileKey& key = layout.visible[i];
    const WebTilePicture& tile = pictures[i];
    auto lock = std::make_unique<ImageLock>();
    if (!tile.picture || !lock->Lock(const_cast<Image*>(tile.picture))) continue;
    const size_t slot = now.grid.Slot(key.x, key.y);
    serials[slot] = tile.serial;
    now.squares[slot] = PixelRows{lock->data, lock->stride, tile.picture->Width(), tile.picture->Height()};
    now.locks.push_back(std::move(lock));
  }
  const int64_t dx = int64_t{now.stretch.dest.left} - screenStretch_.dest.left;
  const int64_t dy = int64_t{now.stretch.dest.top} - screenStretch_.dest.top;
  const bool moved = sized && screenDrawn_ && screenAnchor_ == now.anchor &&
                     now.stretch.dest.Width() == screenStretch_.dest.Width() &&
                     now.stretch.dest.Height() == screenStretch_.dest.Height() && std::llabs(dx) < width &&
                     std::llabs(dy) < height;
  if (!moved) {
    RedrawScreen(now);
  } else {
    screen_.Move(int32_t(dx), int32_t(dy));
    std::vector<RectI> parts;
    CollectChangedParts(now, serials, int32_t(dx), int32_t(dy), &parts);
    for (const RectI& part : parts) DrawScreenPart(now, part);
  }
  screenDrawn_ = true;
  screenGrid_ = now.grid;
  screenAnchor_ = now.anchor;
  screenStretch_ = now.stretch;
  screenSerials_ = std::move(serials);
  return &screen_;
}

}  // namespace Vantir
