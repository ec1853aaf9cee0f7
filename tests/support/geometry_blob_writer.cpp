// Writer of geometry blobs for tests.
#include "tests/support/geometry_blob_writer.h"

#include "tools/fixtures/le_bytes.h"

namespace Vantir::TestSupport {

// Writes the fields in a fixed order without comparing counts with lists; SoundGeometryBlob
// derives matching counts and then uses the same path.
std::vector<uint8_t> WriteGeometryBlob(const GeometryBlobFields& f) {
  LeBytes b;
  b.I32(f.pointCount).I32(f.partCount);
  for (int32_t s : f.partSizes) b.I32(s);
  for (const PointI& p : f.points) b.I32(p.x).I32(p.y);
  b.U8(f.kind);
  return b.bytes;
}

std::vector<uint8_t> SoundGeometryBlob(uint8_t kind, const std::vector<PointI>& points,
                                       const std::vector<int32_t>& partSizes) {
  GeometryBlobFields f;
  f.pointCount = static_cast<int32_t>(points.size());
  // Fewer than two sizes mean a single part, written as count 0 without sizes: {5} gives 0, {3, 2}
  // gives 2, 3, 2.
  f.partCount = partSizes.size() >= 2 ? static_cast<int32_t>(partSizes.size()) : 0;
  if (partSizes.size() >= 2) f.partSizes = partSizes;
  f.points = points;
  f.kind = kind;
  return WriteGeometryBlob(f);
}

}  // namespace Vantir::TestSupport
