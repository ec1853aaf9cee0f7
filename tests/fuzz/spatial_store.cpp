// Feeds a spatial layer store file (a chart store or the program's own layer stores) as it is read:
// opened with its layer registry, each layer's field list, style instructions and rows read with
// their geometry blobs and fields, and the store's coverage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "chartdata/data_source.h"
#include "chartdata/data_source_query.h"
#include "foundation/field_schema.h"
#include "foundation/shape.h"
#include "presentation/instruction_list.h"
#include "fuzz_library.h"
#include "fuzz_files.h"
#include "allocation_bound.h"

namespace {

// The reader's bound (allocation_bound.h). A layer's style of one-byte drawing-time instruction records
// (about 40 bytes each with its list slot) and a field list of three-byte entries (about 180 bytes each) in
// the store's blobs; SQLite's own schema and pages stay within a few bytes per byte. Measured 44 per byte
// at the most.
constexpr FuzzBound::Ratios kBound{.single = 16, .held = 64, .slack = FuzzBound::kDatabaseSlack};

class StyleList : public Vantir::StyleListSink {
 public:
  ~StyleList() override { Vantir::DestroyInstructionList(list_); }
  void Clear() override { Vantir::ClearInstructionList(list_); }
  void Read(const uint8_t* data, size_t size) override {
    Vantir::ReadInstructionList(list_, data, size, FuzzLibrary::Get());
  }

 private:
  Vantir::InstructionList list_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzFiles::Write("store.sqlite", data, size);
  FuzzFiles::Remove("store.sqlite-journal");
  FuzzLibrary::Get();
  const FuzzBound::Scope bound(size, kBound);
  Vantir::DataSource store;
  if (!store.Open(path)) return 0;
  store.ReadCoverage();
  for (int32_t i = 0; i < store.LayerCount(); ++i) {
    Vantir::DataSourceLayer* layer = store.LayerAt(i);
    Vantir::FieldSchema* schema = layer->GetFieldSchema();
    StyleList style;
    layer->LoadStyle(style);
    Vantir::DataSourceCursor cursor;
    Vantir::QueryFilter filter;
    if (!layer->Query(filter, cursor, schema, layer->HasGeometryColumn(), layer->IsGeometryLayer())) continue;
    for (int32_t rows = 0; rows < 10000 && cursor.Step(); ++rows) {
      Vantir::ShapeView view;
      if (cursor.ReadGeometry(&view)) Vantir::ShapeBoundingBox(view);
      if (schema) {
        for (int32_t f = 0; f < schema->FieldCount() && f < 64; ++f) {
          const std::string name = schema->FieldAt(f)->name;
          cursor.GetInt(name);
          cursor.GetText(name);
        }
      }
    }
    cursor.Reset();
    if (layer->IsGeometryLayer()) {
      filter.mode = Vantir::kQueryHit;
      filter.rectangle = Vantir::RectI{-100000, -100000, 100000, 100000};
      filter.tolerance = 1000;
      if (layer->Query(filter, cursor, nullptr, true, true))
        for (int32_t rows = 0; rows < 10000 && cursor.Step(); ++rows) {
        }
      cursor.Reset();
    }
  }
  store.Close();
  return 0;
}
