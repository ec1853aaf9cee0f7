// Writer of mark-layout stores ("usermark.lst", "correct.lst") for tests: the registry, the one
// attribute layer with the eight mark columns, and rows written by SQL with values given as SQL
// literals, so that damaged rows are as easy to write as good ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir::TestSupport {

// One row; every value is an SQL literal ("NULL", "2", "'text'", "x'0102'").
struct MarkRowSql {
  std::string orderNumber = "NULL";
  std::string name = "NULL";
  std::string prim = "NULL";
  std::string geom = "NULL";
  std::string last = "0";
  std::string json = "NULL";
  std::string reserved1 = "NULL";
  std::string reserved2 = "NULL";
};

// x'..' literal of the vertex blob (two little-endian int32 per vertex).
std::string VertexBlobSql(const std::vector<PointI>& vertices);
// x'..' literal of any bytes.
std::string BlobSql(const std::vector<uint8_t>& bytes);
// A label blob: u16 length, text, float size, bold, italic, h and v justification, x and y offsets.
std::vector<uint8_t> CorrectionLabelBlob(const std::string& text, float size, uint8_t bold, uint8_t italic,
                                         uint8_t hJustify, uint8_t vJustify, int8_t xOffset, int8_t yOffset);

// Creates (replacing) the file with the layer "Default" and writes the rows. False on any failure.
bool WriteMarkStore(const std::string& path, const std::vector<MarkRowSql>& rows);

}  // namespace Vantir::TestSupport
