// A picture the size of a screen kept with a moving origin: the screen pixel (x, y) lies at
// ((x + origin.x) mod width, (y + origin.y) mod height) of its image, so that moving the whole
// picture by a pan moves the origin and no pixel. A screen rectangle is at most four rectangles of
// the image, each whole in it.
//
// Any thread; the owner's.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "render/canvas/image.h"

namespace Vantir {

class WrappedPicture {
 public:
  // A part of the screen lying whole in the image: its screen rectangle, and where the image
  // holds the screen rectangle's top-left pixel.
  struct Piece {
    RectI screen;
    PointI at;
    // The image position of screen point p within the piece.
    PointI InImage(PointI p) const { return PointI{p.x - screen.left + at.x, p.y - screen.top + at.y}; }
  };

  // A transparent picture of width x height with the origin at the image's corner (its pixels
  // kept as they are when it has that size already). False when the image cannot be made.
  bool Create(int32_t width, int32_t height);
  // The picture moved by (dx, dy) screen pixels: what lay at (x, y) now lies at (x + dx, y + dy).
  // What the move brings in from beyond the screen's edges is what left it on the other side.
  void Move(int32_t dx, int32_t dy);
  // The origin back at the image's corner; the pixels are not moved (the caller draws them all).
  void ResetOrigin() { origin_ = PointI{0, 0}; }

  int32_t Width() const { return image_.Width(); }
  int32_t Height() const { return image_.Height(); }
  Image& Pixels() { return image_; }
  const Image& Pixels() const { return image_; }

  // The pieces of `part` (clipped to the screen) in the image, at most four; how many.
  int Split(const RectI& part, Piece pieces[4]) const;
  // Makes `part` of the screen transparent.
  void Clear(const RectI& part);
  // The image position of screen pixel (x, y), (x, y) on the screen.
  PointI InImage(int32_t x, int32_t y) const;

  void Release();

 private:
  Image image_;
  PointI origin_{0, 0};
};

}  // namespace Vantir
