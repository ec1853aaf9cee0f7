// The coverage mask: one bit per pixel of the tile or frame being drawn, set where a finer chart
// already covers the pixel. The pass drivers fill it with the coverage polygons of the charts on
// top (finest first) and stop once it is full; the per-frame passes test it to keep texts and
// symbols of coarser charts off a finer one. One process-wide mask, used on the render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/shape.h"
#include "foundation/value_types.h"

namespace Vantir {

class CoverageMask {
 public:
  // Covers `rect` with an empty mask. The bits past the last pixel of the last byte are set, so
  // that a mask of all 0xFF bytes is exactly a full one. An empty rectangle gives an empty mask.
  void Reset(const RectI& rect);
  // Marks every pixel inside the area (even-odd over its rings), in the coordinates of the reset
  // rectangle. Shapes with fewer than 3 points and rings of 2 points or fewer add nothing.
  void AddPolygon(const ShapeView& shape);
  // True when the mask is empty or every pixel is covered.
  bool IsFull() const;
  // Whether the pixel (x, y) is covered; false outside the rectangle and for an empty mask.
  bool IsCovered(int32_t x, int32_t y) const;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }

 private:
  struct Edge {
    float x;
    float dxdy;
    int32_t top;
    int32_t bottom;
  };

  void AddRingEdges(const PointI* ring, int32_t n);
  void ScanEdges(int64_t polygonBottom);
  void FillSpan(int32_t row, float left, float right);
  void SetRun(int32_t row, int32_t x1, int32_t x2);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  std::vector<uint8_t> bits_;
  std::vector<Edge> edges_;
  std::vector<Edge*> active_;
};

// The process-wide mask of the chart drawing state (render thread), created on first use.
CoverageMask& GetCoverageMask();

}  // namespace Vantir
