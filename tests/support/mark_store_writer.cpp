// Writer of mark-layout stores for tests.
#include "tests/support/mark_store_writer.h"

#include <cstdio>
#include <cstring>

namespace Vantir::TestSupport {

// Builds SQL literals and label bytes for mark rows and stores the rows through a
// SpatialStoreWriter. VertexBlobSql lays out coordinates and passes them to BlobSql, which turns
// the bytes 01 AB into x'01AB' and no bytes into x''. WriteMarkStore pastes the literals of each
// row into an INSERT statement unchanged, so a text value must bring its own quotes.
std::string BlobSql(const std::vector<uint8_t>& bytes) {
  std::string out = "x'";
  char hex[3];
  for (uint8_t b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    out += hex;
  }
  return out + "'";
}

std::string VertexBlobSql(const std::vector<PointI>& vertices) {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](int32_t v) {
    // Going through unsigned gives the two's complement bytes: -2 is written as FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(u >> s));
  };
  for (const PointI& p : vertices) {
    put(p.x);
    put(p.y);
  }
  return BlobSql(bytes);
}

std::vector<uint8_t> CorrectionLabelBlob(const std::string& text, float size, uint8_t bold, uint8_t italic,
                                         uint8_t hJustify, uint8_t vJustify, int8_t xOffset, int8_t yOffset) {
  std::vector<uint8_t> out;
  // Low byte first: a length of 300 (0x012C) is written as 2C 01. The text must be at most 65535
  // bytes for the length to match.
  out.push_back(static_cast<uint8_t>(text.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.insert(out.end(), text.begin(), text.end());
  uint32_t bits;
  std::memcpy(&bits, &size, 4);
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(bits >> s));
  // The signed offsets keep their bit pattern, so -1 is stored as FF.
  out.insert(out.end(), {bold, italic, hJustify, vJustify, static_cast<uint8_t>(xOffset), static_cast<uint8_t>(yOffset)});
  return out;
}

bool WriteMarkStore(const std::string& path, const std::vector<MarkRowSql>& rows) {
  SpatialStoreWriter w;
  if (!w.Create(path)) return false;
  const std::vector<FieldSpec> fields = {{"OrderNumber", 1}, {"Name", 4}, {"PRIM", 1},      {"GEOM", 5},
                                         {"Last", 2},        {"Json", 4}, {"Reserved1", 4}, {"Reserved2", 5}};
  if (!w.AddLayer("Default", 100, fields)) return false;
  for (const MarkRowSql& r : rows) {
    // Values are matched to columns by position, so both lists must keep the same order.
    const std::string sql = "INSERT INTO \"Default\" (OrderNumber,Name,PRIM,GEOM,Last,Json,Reserved1,Reserved2) VALUES (" +
                            r.orderNumber + "," + r.name + "," + r.prim + "," + r.geom + "," + r.last + "," + r.json +
                            "," + r.reserved1 + "," + r.reserved2 + ")";
    // The first row that fails ends the writing; later rows are not tried.
    if (!w.Execute(sql)) return false;
  }
  return true;
}

}  // namespace Vantir::TestSupport
