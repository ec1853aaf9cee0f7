// The hull band's kept ship picture: when a draw may start from it, moving and clearing its pixels,
// laying it over the frame, and telling which ships changed since it was drawn.
#include "shiplayers/kept_ship_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/stamps/pixel_blend.h"

namespace Vantir {

namespace {

// A pure pan moves every map point by the same whole number of pixels, to within this.
constexpr double kPanTolerance = 1e-3;

bool SameTypePaint(const ShipTypePaint& a, const ShipTypePaint& b) {
  return a.hidden == b.hidden && a.coloured == b.coloured && (!a.coloured || a.colour == b.colour);
}

bool SameFrameLook(const ShipLayerFrame& a, const ShipLayerFrame& b) {
  if (!(a.screen.left == b.screen.left && a.screen.top == b.screen.top && a.screen.right == b.screen.right &&
        a.screen.bottom == b.screen.bottom)) {
    return false;
  }
  if (a.pixelSizeMm != b.pixelSizeMm || a.denominator != b.denominator || a.lineWidth != b.lineWidth ||
      a.fadePeriod != b.fadePeriod) {
    return false;
  }
  if (!(a.base == b.base && a.highlight == b.highlight && a.track == b.track && a.labelText == b.labelText &&
        a.labelHalo == b.labelHalo && a.planColour == b.planColour)) {
    return false;
  }
  if (a.planMmsis != b.planMmsis) return false;
  for (size_t k = 0; k < a.typePaint.size(); ++k) {
    if (!SameTypePaint(a.typePaint[k], b.typePaint[k])) return false;
  }
  return true;
}


// An edge at `offset` pixels into a box `size` wide in 255ths of it, rounded down (a left or top
// edge) or up; and back, to the outermost pixel edge that gives the same 255ths, so that packing
// what was unpacked gives the same bytes.
uint8_t PackedEdge(int64_t offset, int64_t size, bool up) {
  const int64_t scaled = std::clamp<int64_t>(offset, 0, size) * 255;
  return uint8_t(up ? (scaled + size - 1) / size : scaled / size);
}

int32_t UnpackedEdge(int32_t origin, uint8_t edge, int64_t size, bool up) {
  const int64_t scaled = int64_t{edge} * size;
  return int32_t(origin + (up ? scaled / 255 : (scaled + 254) / 255));
}

}  // namespace

KeptMarkBoxes KeptMarkBoxes::Of(const ShipMarkBoxes& boxes) {
  KeptMarkBoxes kept;
  kept.all = boxes.all;
  const int64_t width = int64_t{boxes.all.right} - boxes.all.left, height = int64_t{boxes.all.bottom} - boxes.all.top;
  if (width <= 0 || height <= 0) return kept;
  kept.count = uint8_t(std::clamp<int32_t>(boxes.count, 0, ShipMarkBoxes::kParts));
  for (int32_t k = 0; k < kept.count; ++k) {
    const RectI& part = boxes.parts[k];
    kept.parts[k][0] = PackedEdge(int64_t{part.left} - boxes.all.left, width, false);
    kept.parts[k][1] = PackedEdge(int64_t{part.top} - boxes.all.top, height, false);
    kept.parts[k][2] = PackedEdge(int64_t{part.right} - boxes.all.left, width, true);
    kept.parts[k][3] = PackedEdge(int64_t{part.bottom} - boxes.all.top, height, true);
  }
  return kept;
}

RectI KeptMarkBoxes::Part(int32_t k) const {
  const int64_t width = int64_t{all.right} - all.left, height = int64_t{all.bottom} - all.top;
  return RectI{UnpackedEdge(all.left, parts[k][0], width, false), UnpackedEdge(all.top, parts[k][1], height, false),
               UnpackedEdge(all.left, parts[k][2], width, true), UnpackedEdge(all.top, parts[k][3], height, true)};
}

ShipMarkBoxes KeptMarkBoxes::Unpacked() const {
  ShipMarkBoxes boxes;
  boxes.all = all;
  boxes.count = count;
  for (int32_t k = 0; k < count; ++k) boxes.parts[k] = Part(k);
  return boxes;
}

ShipMarkBoxes ShipMarkBoxes::Moved(PointI by) const {
  ShipMarkBoxes moved = *this;
  moved.all = all.Moved(by);
  for (int32_t k = 0; k < count; ++k) moved.parts[k] = parts[k].Moved(by);
  return moved;
}

bool ShipPictureLook::operator==(const ShipPictureLook& other) const {
  return headLine == other.headLine && vecLine == other.vecLine && pastTrack == other.pastTrack &&
         labelsAndDots == other.labelsAndDots && vecPeriod == other.vecPeriod && dashLength == other.dashLength &&
         dashGap == other.dashGap && SameFrameLook(frame, other.frame);
}

int32_t KeptShipPicture::EdgeMargin(float lineWidth) { return int32_t(std::ceil(2 * lineWidth)) + 4; }

bool KeptShipPicture::Prepare(int32_t width, int32_t height) {
  bool ready = true;
  for (int32_t k = 0; k < 2; ++k) {
    Image& image = images_[k];
    if (image.Width() == width && image.Height() == height && image.Pixels() != nullptr) continue;
    valid_ = false;
    canvases_[k].Reset();
    image.Release();
    ready = ready && image.Create(width, height, Image::kBgraPremultiplied) && canvases_[k].BindImage(&image);
  }
  return ready;
}

std::optional<ShipPicturePan> KeptShipPicture::PanFrom(const Viewport& viewport, const ShipPictureLook& look,
                                                       int64_t now, uint64_t trackChanges,
                                                       KeptRefusal* why) const {
  const auto refused = [why](KeptRefusal reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (why != nullptr) *why = KeptRefusal::kNone;
  const Viewport& old = viewport_;
  if (!valid_) return refused(KeptRefusal::kNothingKept);
  // The picture's ships take their share of the track changes since it was drawn. A ship changed
  // in the part taken over needs a box of its own unless it lies next to another: past twice the
  // boxes the merge keeps, it would give up. (Tested before the age: a reply that moved the ships
  // is what the frame log names, whatever the picture's age.)
  const uint64_t changes = trackChanges - trackChanges_;
  const uint64_t share = changes * ships_.size() / std::max<size_t>(storeShips_, 1);
  if (share > 2 * ShipPictureMerge::kMaxDirty) return refused(KeptRefusal::kTracksChanged);
  if (now < fullAt_ || now - fullAt_ > kMaxAge) return refused(KeptRefusal::kTooOld);
  if (viewport.screenX != old.screenX || viewport.screenY != old.screenY || viewport.screenWidth != old.screenWidth ||
      viewport.screenHeight != old.screenHeight || viewport.scale != old.scale || viewport.rotation != old.rotation) {
    return refused(KeptRefusal::kOtherView);
  }
  if (!(look == look_)) return refused(KeptRefusal::kOtherLook);
  // Where the new view puts the points the old one showed at three corners of the screen.
  const double x0 = old.screenX, y0 = old.screenY;
  const double xs[3] = {x0, x0 + old.screenWidth, x0}, ys[3] = {y0, y0, y0 + old.screenHeight};
  double dx = 0, dy = 0;
  for (int k = 0; k < 3; ++k) {
    double mx, my, sx, sy;
    old.ScreenToMap(xs[k], ys[k], &mx, &my);
    viewport.MapToScreenD(mx, my, &sx, &sy);
    if (!std::isfinite(sx) || !std::isfinite(sy)) return refused(KeptRefusal::kOtherView);
    if (k == 0) {
      dx = std::round(sx - xs[k]);
      dy = std::round(sy - ys[k]);
    }
    if (std::fabs(sx - xs[k] - dx) > kPanTolerance || std::fabs(sy - ys[k] - dy) > kPanTolerance) {
      return refused(KeptRefusal::kOtherView);
    }
  }
  const RectI& screen = look.frame.screen;
  // The same view again (a refresh for a change of a few ships, a rule's colours) keeps the whole
  // picture and draws only where ships changed.
  if (std::fabs(dx) >= old.screenWidth || std::fabs(dy) >= old.screenHeight) return refused(KeptRefusal::kOtherView);
  ShipPicturePan pan;
  pan.shift = PointI{int32_t(dx), int32_t(dy)};
  const int32_t m = EdgeMargin(look.frame.lineWidth);
  RectI kept = screen;
  if (dx > 0) kept.left += int32_t(dx) + m;
  if (dx < 0) kept.right += int32_t(dx) - m;
  if (dy > 0) kept.top += int32_t(dy) + m;
  if (dy < 0) kept.bottom += int32_t(dy) - m;
  if (!kept.HasArea()) return refused(KeptRefusal::kOtherView);
  pan.kept = kept;
  // The uncovered columns over the screen's height, then the uncovered rows over the kept columns.
  if (dx > 0) pan.redraw[pan.redrawCount++] = RectI{screen.left, screen.top, kept.left, screen.bottom};
  if (dx < 0) pan.redraw[pan.redrawCount++] = RectI{kept.right, screen.top, screen.right, screen.bottom};
  if (dy > 0) pan.redraw[pan.redrawCount++] = RectI{kept.left, screen.top, kept.right, kept.top};
  if (dy < 0) pan.redraw[pan.redrawCount++] = RectI{kept.left, kept.bottom, kept.right, screen.bottom};
  return pan;
}

void KeptShipPicture::Shift(const ShipPicturePan& pan) {
  Image& target = images_[Drawn()];
  ImageLock from, to;
  if (!from.Lock(&images_[kept_]) || !to.Lock(&target)) return;
  const RectI screen = look_.frame.screen;
  const RectI area{std::max(0, screen.left), std::max(0, screen.top), std::min(target.Width(), screen.right),
                   std::min(target.Height(), screen.bottom)};
  const int32_t dx = pan.shift.x, dy = pan.shift.y;
  const int32_t left = std::max(area.left, area.left + dx), right = std::min(area.right, area.right + dx);
  // Outside the screen's area the picture stays as it was kept.
  if (area.left != 0 || area.top != 0 || area.right != target.Width() || area.bottom != target.Height()) {
    if (from.size == to.size) std::memcpy(to.data, from.data, size_t(to.size));
  }
  // Each row of the area: the kept row it moves from, and clear where nothing moves to.
  for (int32_t y = area.top; y < area.bottom && area.left < area.right; ++y) {
    uint8_t* row = to.data + size_t(y) * to.stride;
    const int32_t source = y - dy;
    if (left >= right || source < area.top || source >= area.bottom) {
      std::memset(row + size_t(area.left) * 4, 0, size_t(area.right - area.left) * 4);
      continue;
    }
    std::memset(row + size_t(area.left) * 4, 0, size_t(left - area.left) * 4);
    std::memcpy(row + size_t(left) * 4, from.data + size_t(source) * from.stride + size_t(left - dx) * 4,
                size_t(right - left) * 4);
    std::memset(row + size_t(right) * 4, 0, size_t(area.right - right) * 4);
  }
  to.Unlock();
  from.Unlock();
  for (int32_t k = 0; k < pan.redrawCount; ++k) {
    const RectI& r = pan.redraw[k];
    Clear(RectI{std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
                std::min(r.bottom, area.bottom)});
  }
}

void KeptShipPicture::Clear(const RectI& part) {
  Image& image = images_[Drawn()];
  ImageLock lock;
  if (!lock.Lock(&image)) return;
  const int32_t x0 = std::max(0, part.left), x1 = std::min(image.Width(), part.right);
  if (x0 >= x1) return;
  for (int32_t y = std::max(0, part.top); y < std::min(image.Height(), part.bottom); ++y) {
    std::memset(lock.data + size_t(y) * lock.stride + size_t(x0) * 4, 0, size_t(x1 - x0) * 4);
  }
}

void KeptShipPicture::ClearAll() {
  ImageLock lock;
  if (lock.Lock(&images_[Drawn()])) std::memset(lock.data, 0, size_t(lock.size));
}

void KeptShipPicture::CompositeOnto(const Canvas::PixelWrites& pixels) {
  const Image& image = images_[Drawn()];
  ImageLock lock;
  if (!lock.Lock(&images_[Drawn()]) || pixels.data == nullptr) return;
  const int32_t width = std::min(image.Width(), pixels.width), height = std::min(image.Height(), pixels.height);
  for (int32_t y = 0; y < height; ++y) {
    CompositeRow(lock.data + size_t(y) * lock.stride, pixels.data + size_t(y) * pixels.stride, width);
  }
}

void KeptShipPicture::Keep(const Viewport& viewport, const ShipPictureLook& look, int64_t now, bool full,
                           std::vector<KeptShip>& ships, uint64_t trackChanges, size_t storeShips) {
  kept_ = Drawn();
  valid_ = true;
  viewport_ = viewport;
  look_ = look;
  if (full) fullAt_ = now;
  ships_.swap(ships);
  trackChanges_ = trackChanges;
  storeShips_ = storeShips;
}

ShipPictureMerge::ShipPictureMerge(const std::vector<KeptShip>& kept, const ShipPicturePan& pan, const RectI& screen)
    : kept_(kept), pan_(pan), screen_(screen) {
  // Beyond a quarter of the screen drawn again, a full draw costs little more.
  maxArea_ = (int64_t{screen.right} - screen.left) * (int64_t{screen.bottom} - screen.top) / 4;
}

bool ShipPictureMerge::AddDirty(const RectI& box) {
  RectI r{std::max(box.left, screen_.left), std::max(box.top, screen_.top), std::min(box.right, screen_.right),
          std::min(box.bottom, screen_.bottom)};
  const RectI& k = pan_.kept;
  if (!r.HasArea() || !r.Meets(k)) return true;
  // Boxes may overlap (each is cleared and drawn whole in turn), but a box within another is not
  // kept, and two that their union covers without growing much become one.
  const auto area = [](const RectI& b) { return (int64_t{b.right} - b.left) * (int64_t{b.bottom} - b.top); };
  for (size_t i = 0; i < dirty_.size();) {
    const RectI& d = dirty_[i];
    const RectI both{std::min(r.left, d.left), std::min(r.top, d.top), std::max(r.right, d.right),
                     std::max(r.bottom, d.bottom)};
    if (4 * area(both) <= 5 * (area(r) + area(d)) || area(both) == area(d) || area(both) == area(r)) {
      r = both;
      dirty_[i] = dirty_.back();
      dirty_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  dirty_.push_back(r);
  int64_t total = 0;
  for (const RectI& d : dirty_) total += area(d);
  return dirty_.size() <= kMaxDirty && total <= maxArea_;
}

bool ShipPictureMerge::AddDirty(const KeptMarkBoxes& boxes, PointI shift) {
  const RectI& k = pan_.kept;
  const RectI all = boxes.all.Moved(shift);
  if (!all.HasArea() || !all.Meets(k)) return true;
  for (int32_t i = 0; i < boxes.count; ++i) {
    if (!AddDirty(boxes.Part(i).Moved(shift))) return false;
  }
  return true;
}

bool ShipPictureMerge::Take(const KeptShip& ship) {
  const auto old = [this](const KeptShip& gone) { return AddDirty(gone.boxes, pan_.shift); };
  while (going_ && next_ < kept_.size() && kept_[next_].index < ship.index) going_ = old(kept_[next_++]);  // gone
  if (going_ && next_ < kept_.size() && kept_[next_].index == ship.index) {
    const KeptShip& before = kept_[next_++];
    if (before.mmsi == ship.mmsi && before.hash == ship.hash) return true;
    going_ = old(before);
  }
  if (going_) going_ = AddDirty(ship.boxes, PointI{0, 0});  // new or changed
  return going_;
}

bool ShipPictureMerge::Finish() {
  while (going_ && next_ < kept_.size()) {
    going_ = AddDirty(kept_[next_++].boxes, pan_.shift);
  }
  return going_;
}

}  // namespace Vantir
