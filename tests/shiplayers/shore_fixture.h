// Small chart cells with shoreline features, their catalogue in a temporary folder, and placing the
// own ship, for the shoreline extraction, cache and docking-distance tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ais/own_ship.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/mercator.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir::ShoreTest {

using TestSupport::CellWriter;
using TestSupport::EdgeRef;
using TestSupport::IndexedEntry;

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-shore-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) path_ = std::string(made) + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Builds one cell: edges first, then index records of features made of those edges.
class ShoreCell {
 public:
  explicit ShoreCell(int32_t recordCount) : writer(recordCount) {}

  EdgeRef Edge(const std::vector<PointI>& points) {
    return EdgeRef{0, writer.AddEdge(points), int32_t(points.size() * 8)};
  }
  // Index record i: one feature per edge list (areas get a ring count of 1).
  void Record(int32_t i, uint32_t objectCode, uint8_t primitive, const std::vector<std::vector<EdgeRef>>& features) {
    std::vector<IndexedEntry> entries;
    for (const auto& edges : features) {
      auto [offset, size] = writer.AddLineFeature(edges, {}, primitive == 3 ? std::vector<int32_t>{1} : std::vector<int32_t>{});
      entries.push_back(LineFeature(offset, size));
    }
    writer.SetIndexRecord(i, writer.IndexEntries(objectCode, primitive, entries));
  }
  // A feature entry pointing at any geometry record (damaged ones included).
  static IndexedEntry LineFeature(uint32_t offset, int32_t size) {
    return IndexedEntry{0, 0, 100, 100, TestSupport::LineEntryBytes(0, 0, 100, 100, offset, size)};
  }

  CellWriter writer;
};

// A catalogue entry of a compiled cell over a map rectangle.
inline TestSupport::CatalogEntrySpec CellSpec(const std::string& name, RectD extent, int32_t scale = 10000,
                                              int32_t orderKey = -1) {
  TestSupport::CatalogEntrySpec e;
  e.name = name;
  e.x1 = extent.left;
  e.y1 = extent.top;
  e.x2 = extent.right;
  e.y2 = extent.bottom;
  e.compilationScale = scale;
  e.orderKey = orderKey;
  return e;
}

inline void WriteCatalog(const TempFolder& dir, const std::vector<TestSupport::CatalogEntrySpec>& specs) {
  ASSERT_TRUE(TestSupport::WriteFileBytes(dir.File("cells.cat"), TestSupport::CellCatalogBytes(specs)));
}

// Puts the own ship at (lon, lat) as known from its AIS reports (or another source).
inline void PlaceOwnShip(double lon, double lat, uint8_t source = OwnShip::kSourceAis) {
  OwnShip& own = OwnShip::Instance();
  own.source = source;
  std::lock_guard<std::mutex> lock(own.mutex);
  own.record.lon = int32_t(std::lround(lon * 1e6));
  own.record.lat = int32_t(std::lround(lat * 1e6));
  Mercator().Forward(own.record.lon / 1e6, own.record.lat / 1e6, &own.record.x, &own.record.y);
}

}  // namespace Vantir::ShoreTest
