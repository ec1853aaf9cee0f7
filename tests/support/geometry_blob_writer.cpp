// Writer of geometry blobs for tests.
#include "tests/support/geometry_blob_writer.h"

#include "tests/support/le_bytes.h"

namespace Vantir::TestSupport {

std::vector<uint8_t> WriteGeometryBlob(const GeometryBlobFields& f) {
  LeBytes b;
  b.I32(f.point_count).I32(f.part_count);
  for (int32_t s : f.part_sizes) b.I32(s);
  for (const PointI& p : f.points) b.I32(p.x).I32(p.y);
  b.U8(f.kind);
  return b.bytes;
}

std::vector<uint8_t> SoundGeometryBlob(uint8_t kind, const std::vector<PointI>& points,
                                       const std::vector<int32_t>& part_sizes) {
  GeometryBlobFields f;
  f.point_count = static_cast<int32_t>(points.size());
  f.part_count = part_sizes.size() >= 2 ? static_cast<int32_t>(part_sizes.size()) : 0;
  if (part_sizes.size() >= 2) f.part_sizes = part_sizes;
  f.points = points;
  f.kind = kind;
  return WriteGeometryBlob(f);
}

}  // namespace Vantir::TestSupport
