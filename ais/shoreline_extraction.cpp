// Shoreline edges of a chart cell.
#include "ais/shoreline_extraction.h"

#include <unordered_set>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"

namespace Vantir {

namespace {

constexpr uint8_t kLinePrimitive = 2;
constexpr uint8_t kAreaPrimitive = 3;
constexpr int32_t kPointBytes = 8;  // int32 x, y

bool IsShorelineClass(uint32_t code) {
  return code == kShorelineConstructionClass || code == kFloatingDockClass || code == kLandAreaClass ||
         code == kPontoonClass;
}

// Reads the edges of one index record into the entry.
class ShorelineReader {
 public:
  ShorelineReader(VTCFile* cell, ShorelineEntry* entry) : cell_(cell), entry_(entry) {}

  void ReadRecord(const IndexRecord& record) {
    LineData& geometry = record.primitive == kAreaPrimitive ? static_cast<LineData&>(area_) : line_;
    FeatureIterator features;
    features.InitAll(cell_, record);
    while (features.Next()) {
      const LineEntry feature = features.CurrentLine();
      if (!geometry.Read(cell_->File(), feature.geometryOffset, feature.geometrySize)) continue;
      for (int32_t i = 0; i < geometry.EdgeCount(); ++i) ReadEdge(geometry.EdgeOffset(i), geometry.EdgeSize(i));
    }
  }

 private:
  void ReadEdge(uint32_t offset, int32_t size) {
    // An edge that fails is not tried again for the next feature that shares it.
    if (!takenOffsets_.insert(offset).second) return;
    const int32_t n = size / kPointBytes;
    if (n < 2) return;
    // The size comes from the file: it must fit the file before anything is allocated for it.
    const uint64_t bytes = uint64_t(n) * kPointBytes;
    if (!cell_->File().Holds(offset, bytes)) return;
    if (buffer_.size() < size_t(2) * size_t(n)) buffer_.resize(size_t(2) * size_t(n));
    if (!cell_->File().ReadAt(offset, buffer_.data(), size_t(bytes))) return;
    entry_->partSizes.push_back(n);
    entry_->points.insert(entry_->points.end(), buffer_.begin(), buffer_.begin() + 2 * ptrdiff_t(n));
  }

  VTCFile* cell_;
  ShorelineEntry* entry_;
  LineData line_;
  AreaData area_;
  std::unordered_set<uint32_t> takenOffsets_;
  std::vector<int32_t> buffer_;  // stored little-endian, the byte order of the hosts we build for
};

}  // namespace

std::unique_ptr<ShorelineEntry> BuildShorelines(CellCatalog& catalog, const CellEntry& cell) {
  VTCFile* file = catalog.OpenCell(cell);
  if (!file || !file->IsOpen()) return nullptr;
  auto entry = std::make_unique<ShorelineEntry>();
  ShorelineReader reader(file, entry.get());
  for (const IndexRecord& record : file->IndexRecords()) {
    if (!IsShorelineClass(record.objectCode)) continue;
    if (record.primitive != kLinePrimitive && record.primitive != kAreaPrimitive) continue;
    reader.ReadRecord(record);
  }
  return entry;
}

}  // namespace Vantir
