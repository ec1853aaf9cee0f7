// The mark-layout store shared by the user marks and the chart corrections: the vertex blob, the
// column check against files made elsewhere (other column order and letter case), and the row
// reader.
#include "chartdata/mark_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

using TestSupport::FieldSpec;
using TestSupport::SpatialStoreWriter;

// Checks that mark vertices survive encoding and decoding, and that a mark store can be opened,
// read and created. The layout tests write a file with SpatialStoreWriter, then hand its path to
// MarkDatabase, which must accept or refuse it before rows can be read. Each of these tests uses
// its own file name in the shared temporary folder and deletes the file at its end.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("corvane-markdb-") + name)).string();
}

TEST(MarkVertexBlobTest, CompleteGroupsOnlyWhateverTheLength) {
  const std::vector<PointI> points = {{1, -2}, {2147483647, -2147483647 - 1}, {0, 7}};
  const std::vector<uint8_t> blob = EncodeMarkVertices(points);
  ASSERT_EQ(blob.size(), 24u);
  EXPECT_EQ(blob[4], 0xFE);  // -2 little-endian
  // A vertex takes 8 bytes, two 32-bit integers, so 15 bytes give one point and 20 or 23 give two.
  // An incomplete last group is dropped, not reported.
  for (size_t size : {0u, 1u, 7u, 8u, 15u, 16u, 20u, 23u, 24u}) {
    std::vector<PointI> out;
    DecodeMarkVertices(blob.data(), size, &out);
    ASSERT_EQ(out.size(), size / 8) << size;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], points[i]);
  }
  std::vector<PointI> none;
  // A null blob yields no points even when the stated size would hold two.
  DecodeMarkVertices(nullptr, 16, &none);
  EXPECT_TRUE(none.empty());
}

TEST(MarkDatabaseTest, AcceptsAnotherColumnOrderAndLetterCase) {
  const std::string path = TempPath("order.lst");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    const std::vector<FieldSpec> fields = {{"json", 2}, {"reserved2", 5}, {"GEOM", 5}, {"Extra", 4},
                                           {"prim", 1}, {"LAST", 2},      {"name", 4}, {"ordernumber", 1},
                                           {"RESERVED1", 4}};
    ASSERT_TRUE(w.AddLayer("Corrections", 100, fields));
    // GEOM holds 10, 20 and 30 as little-endian integers, 12 bytes in all. The coordinate json and
    // reserved1 values are written as text, yet are expected back as numbers.
    ASSERT_TRUE(w.Execute("INSERT INTO Corrections (json,reserved2,GEOM,prim,LAST,name,ordernumber,RESERVED1) "
                          "VALUES ('20000',x'0102',x'0A000000140000001E000000',2,77,'实线',5,'12.5')"));
    ASSERT_TRUE(w.Execute("INSERT INTO Corrections (json,prim,name,ordernumber) VALUES ('{\"a\":1}',1,'x',1)"));
  }
  MarkDatabase db;
  ASSERT_TRUE(db.OpenChecked(path));
  ASSERT_NE(db.Table(), nullptr);
  EXPECT_EQ(db.FieldIndex(kMarkJson), 0);
  // Indexes count the file's own columns, so the unknown Extra column at 3 still pushes
  // ordernumber to 7.
  EXPECT_EQ(db.FieldIndex(kMarkOrderNumber), 7);
  std::vector<MarkRow> rows;
  ASSERT_TRUE(db.ReadRows([&](MarkRow& r) { rows.push_back(r); }));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "x");  // order number 1 first
  // JSON text that is not a plain number gives 0 here, while '20000' in the other row gives 20000.
  EXPECT_EQ(rows[0].jsonInteger, 0);
  const MarkRow& r = rows[1];
  EXPECT_EQ(r.prim, 2);
  EXPECT_EQ(r.name, "实线");
  EXPECT_EQ(r.last, 77);
  EXPECT_EQ(r.orderNumber, 5);
  EXPECT_EQ(r.jsonInteger, 20000);
  EXPECT_EQ(r.vertices, (std::vector<PointI>{{10, 20}}));  // the 4-byte tail is ignored
  EXPECT_EQ(r.reserved1, 12.5);
  EXPECT_EQ(r.reserved2, (std::vector<uint8_t>{1, 2}));
  db.Close();
  std::filesystem::remove(path);
}

TEST(MarkDatabaseTest, CreateReplacesAFileAndRefusesAPathItCannotWrite) {
  const std::string path = TempPath("create.lst");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("Other", 1, {{"x", 4}}));
  }
  MarkDatabase db;
  EXPECT_FALSE(db.OpenChecked(path));  // a point layer first
  EXPECT_EQ(db.Table(), nullptr);
  ASSERT_TRUE(db.Create(path));
  ASSERT_NE(db.Table(), nullptr);
  EXPECT_EQ(db.Table()->Name(), "Default");
  db.Close();
  // Opening the new file again shows that Create writes a layout which passes the check of
  // OpenChecked.
  EXPECT_TRUE(db.OpenChecked(path));
  db.Close();
  std::filesystem::remove(path);
  EXPECT_FALSE(db.Create(TempPath("no-such-folder/create.lst")));
  // The refused Create must not leave a newly made parent folder behind.
  EXPECT_FALSE(std::filesystem::exists(TempPath("no-such-folder")));
}

}  // namespace
}  // namespace Vantir
