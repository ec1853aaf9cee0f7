// Feeds the decoders of the blobs kept in the chart's own stores and cells: the first byte picks
// the geometry blob (ReadGeometryBlob), the layer registry's field list (DecodeFieldList), a mark's
// vertex blob (DecodeMarkVertices), a correction label (ReadCorrectionLabel), a feature record with
// its attributes and extra (FeatureRecord::LoadBytes), or a feature extra alone (ReadFeatureExtra,
// kind from the second byte).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "chartdata/correction_list.h"
#include "chartdata/data_source.h"
#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "chartdata/mark_database.h"
#include "foundation/field_schema.h"
#include "foundation/shape.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A field list entry of three bytes (an empty name, made unique by
// a suffix) becomes a shared field descriptor, an index node and a list slot, about 180 bytes. Measured 59
// per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 16, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const uint8_t pick = data[0] % 6;
  const std::vector<uint8_t> body(data + 1, data + size);  // a heap copy, so overreads are caught
  switch (pick) {
    case 0: {
      Vantir::GeometryI shape;
      uint8_t kind = 0;
      Vantir::ReadGeometryBlob(body.data(), body.size(), &shape, &kind);
      break;
    }
    case 1: {
      Vantir::FieldSchema schema;
      Vantir::DecodeFieldList(body.data(), body.size(), &schema);
      break;
    }
    case 2: {
      std::vector<Vantir::PointI> vertices;
      Vantir::DecodeMarkVertices(body.data(), body.size(), &vertices);
      break;
    }
    case 3: {
      Vantir::CorrectionLabel label;
      Vantir::ReadCorrectionLabel(body.data(), body.size(), &label);
      break;
    }
    case 4: {
      Vantir::FeatureRecord& record = Vantir::FeatureRecord::Current();
      if (record.LoadBytes(body.data(), body.size())) {
        std::string text;
        uint32_t flags = 0;
        for (int32_t code : {1, 75, 116, 133, 174, 187}) {
          record.GetAttribute(code, &text);
          record.ParseListAttribute(code, &flags);
        }
      }
      record.Clear();
      break;
    }
    default: {
      Vantir::ReadFeatureExtra(body[0], body.data() + 1, body.size() - 1);
      break;
    }
  }
  return 0;
}
