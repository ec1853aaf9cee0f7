// Geometry records of a cell (the edge lists of lines and areas), edge point arrays, and the
// process-wide working records of the render thread.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class CellFileHandle;

// Edge flag bits.
constexpr uint8_t kEdgeNotDrawn = 0x10;
constexpr uint8_t kEdgeReversed = 0x20;
constexpr uint8_t kEdgeNotAreaBoundary = 0x80;
// Feature flag: the feature carries date or period attributes.
constexpr uint8_t kFeatureDated = 0x10;

// A line geometry record in memory. Every field read from the record is checked against its size:
// a record whose edge list runs past its end fails the read. The buffer is reused and only grows.
class LineData {
 public:
  virtual ~LineData() = default;
  virtual bool Read(CellFileHandle& file, uint32_t offset, int32_t size);
  virtual void Reset();

  int32_t EdgeCount() const { return edgeCount_; }
  uint8_t FeatureFlags() const { return featureFlags_; }
  uint8_t EdgeFlag(int32_t i) const { return buffer_[5 + size_t(i)]; }
  uint32_t EdgeOffset(int32_t i) const;
  int32_t EdgeSize(int32_t i) const;

 protected:
  // Bytes from the record start to the first edge reference, for `count` edges.
  static size_t EdgeRefsStart(int32_t count) { return ((size_t(count) + 4) & ~size_t(3)) + 4; }
  bool ReadRecord(CellFileHandle& file, uint32_t offset, int32_t size);

  std::vector<uint8_t> buffer_;
  int32_t size_ = 0;
  uint8_t featureFlags_ = 0;
  int32_t edgeCount_ = 0;
};

// An area geometry record: the edge list plus its ring count and ring sizes. Ring sizes are checked
// to be non-negative and to sum to no more than the edge count.
class AreaData : public LineData {
 public:
  bool Read(CellFileHandle& file, uint32_t offset, int32_t size) override;
  void Reset() override;

  int32_t RingCount() const { return ringCount_; }
  // Number of edges of ring i (only when RingCount() > 1).
  int32_t RingSize(int32_t i) const;

 private:
  int32_t ringCount_ = 0;
  size_t ringSizesAt_ = 0;  // 0 unless the ring count is above 1
};

// The points of one edge.
class PointArray {
 public:
  bool Read(CellFileHandle& file, uint32_t offset, int32_t size);
  int32_t Count() const { return count_; }
  const PointI* Points() const { return points_.data(); }

 private:
  int32_t count_ = 0;
  std::vector<PointI> points_;
};

// Process-wide working objects of the render thread, reused from feature to feature.
LineData& CurrentLineData();
AreaData& CurrentAreaData();
PointArray& EdgePoints();

}  // namespace Vantir
