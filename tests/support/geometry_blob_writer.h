// Writer of geometry blobs for tests: every header field is written as given, so that damaged
// blobs (wrong counts, sizes, kinds) can be built as easily as sound ones.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir::TestSupport {

struct GeometryBlobFields {
  int32_t pointCount = 0;           // the N field
  int32_t partCount = 0;            // the P field
  std::vector<int32_t> partSizes;   // written after the header, whatever P says
  std::vector<PointI> points;
  uint8_t kind = 0;
};

// N, P, the sizes, the points and the kind byte, little-endian, exactly as given.
std::vector<uint8_t> WriteGeometryBlob(const GeometryBlobFields& f);

// A sound blob of the given points (one part) or parts.
std::vector<uint8_t> SoundGeometryBlob(uint8_t kind, const std::vector<PointI>& points,
                                       const std::vector<int32_t>& partSizes = {});

}  // namespace Vantir::TestSupport
