// Rows of the spatial layer store: writing through the row buffer (all or nothing), deleting,
// queries by condition, rectangle and hit, cursors over damaged geometry blobs, and rectangle
// queries checked against a brute-force scan on both kinds of bounding-box table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>

#include "chartdata/data_source.h"
#include "tests/chartdata/spatial_temp_folder.h"
#include "tests/support/allocation_meter.h"
#include "tests/support/geometry_blob_writer.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

using TestSupport::BoxTable;
using TestSupport::SpatialStoreWriter;

int64_t ScalarInt(const std::string& path, const std::string& sql) {
  SpatialStoreWriter w;
  if (!w.Open(path)) return -999;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(w.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -999;
  int64_t v = -998;
  if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_type(st, 0) == SQLITE_NULL ? -997 : sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

ShapeView Line(const std::vector<PointI>& pts, uint8_t kind = kShapeLine) {
  return ShapeView{kind, static_cast<int32_t>(pts.size()), 0, nullptr, pts.data()};
}

std::vector<int64_t> Ids(DataSourceCursor& cursor) {
  std::vector<int64_t> ids;
  while (cursor.Step()) ids.push_back(sqlite3_column_int64(cursor.Statement(), 0));
  return ids;
}

class AttributeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("usermark.lst");
    ASSERT_TRUE(store_.Create(path_));
    std::vector<std::shared_ptr<FieldInfo>> fields = {std::make_shared<FieldInfo>("OrderNumber", kFieldInt32),
                                                      std::make_shared<FieldInfo>("Name", kFieldText),
                                                      std::make_shared<FieldInfo>("Note", kFieldText),
                                                      std::make_shared<FieldInfo>("Data", kFieldBlob),
                                                      std::make_shared<FieldInfo>("Big", kFieldInt64),
                                                      std::make_shared<FieldInfo>("Depth", kFieldDouble)};
    layer_ = store_.CreateLayer("marks", fields);
    ASSERT_NE(layer_, nullptr);
    layer_->SetRow(std::make_unique<FeatureRow>());
  }

  SpatialTempFolder dir_;
  std::string path_;
  DataSource store_;
  DataSourceLayer* layer_ = nullptr;
};

TEST_F(AttributeLayerTest, InsertUpdateAndRefusals) {
  FeatureRow& row = *layer_->Row();
  ASSERT_TRUE(layer_->SetFieldInt(0, 7));
  ASSERT_TRUE(layer_->SetFieldText(2, "first"));
  EXPECT_FALSE(layer_->SetFieldInt(6, 1));  // index == field count
  EXPECT_FALSE(layer_->SetFieldInt(-1, 1));
  EXPECT_EQ(row.values.size(), 2u);
  const int32_t id = layer_->SaveRow();
  ASSERT_GT(id, 0);
  EXPECT_TRUE(layer_->Stale());
  EXPECT_EQ(ScalarInt(path_, "SELECT Name IS NULL FROM marks WHERE VANTIR_ID=" + std::to_string(id)), 1);

  // Update: only the given field changes, the layer does not become stale.
  ASSERT_TRUE(layer_->RefreshStats());
  row.Clear();
  row.id = id;
  ASSERT_TRUE(layer_->SetFieldText(2, "second"));
  // A text value on an INTEGER column is stored as the number it starts with.
  ASSERT_TRUE(layer_->SetFieldText(0, "12abc"));
  // A value replaced in the buffer keeps only its last form.
  ASSERT_TRUE(layer_->SetFieldDouble(5, 1.5));
  ASSERT_TRUE(layer_->SetFieldDouble(5, -3.25));
  EXPECT_EQ(layer_->SaveRow(), id);
  EXPECT_FALSE(layer_->Stale());
  EXPECT_EQ(ScalarInt(path_, "SELECT typeof(OrderNumber)='integer' AND OrderNumber=12 FROM marks"), 1);
  EXPECT_EQ(ScalarInt(path_, "SELECT Note='second' AND Depth=-3.25 FROM marks"), 1);

  row.id = id + 100;  // no such row
  EXPECT_EQ(layer_->SaveRow(), 0);
  row.id = -1;
  EXPECT_EQ(layer_->SaveRow(), 0);
  row.Clear();
  row.id = id;  // an update with nothing to write
  EXPECT_EQ(layer_->SaveRow(), 0);
  EXPECT_EQ(ScalarInt(path_, "SELECT COUNT(*) FROM marks"), 1);

  // Without a row buffer nothing can be set or saved.
  layer_->SetRow(nullptr);
  EXPECT_FALSE(layer_->SetFieldInt(0, 1));
  EXPECT_EQ(layer_->SaveRow(), 0);
}

TEST_F(AttributeLayerTest, ValuesRoundTripByDeclaredTypeAndQueriesFollowConditions) {
  FeatureRow& row = *layer_->Row();
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF};
  const char* names[] = {"Charlie", "Alpha", "Bravo"};
  for (int i = 0; i < 3; ++i) {
    row.Clear();
    ASSERT_TRUE(layer_->SetFieldInt(0, 30 - i * 10));
    ASSERT_TRUE(layer_->SetFieldText(1, names[i]));
    ASSERT_TRUE(layer_->SetFieldBlob(3, i == 1 ? std::vector<uint8_t>{} : bytes));
    ASSERT_TRUE(layer_->SetFieldInt64(4, int64_t{1} << (40 + i)));
    ASSERT_GT(layer_->SaveRow(), 0);
  }
  // An empty byte string is stored as an empty blob, not as NULL.
  EXPECT_EQ(ScalarInt(path_, "SELECT COUNT(*) FROM marks WHERE Data IS NOT NULL AND length(Data)=0"), 1);

  QueryFilter filter;
  filter.where = "OrderNumber>=20";
  filter.suffix = "ORDER BY OrderNumber";
  DataSourceCursor cursor;
  FieldSchema* schema = layer_->GetFieldSchema();
  ASSERT_TRUE(layer_->Query(filter, cursor, schema, false, false));
  EXPECT_EQ(cursor.FirstFieldColumn(), 1);
  EXPECT_EQ(cursor.GeometryColumn(), -1);
  EXPECT_EQ(cursor.BoxColumn(), -1);
  ASSERT_TRUE(cursor.Step());
  EXPECT_EQ(cursor.GetInt("ordernumber"), 20);
  EXPECT_EQ(cursor.GetText("Name"), "Alpha");
  EXPECT_EQ(cursor.GetInt("Big"), int64_t{1} << 41);
  EXPECT_EQ(cursor.GetText("Note"), "");  // NULL
  EXPECT_EQ(cursor.GetInt("Missing"), 0);
  ASSERT_TRUE(cursor.Step());
  EXPECT_EQ(cursor.GetText("Name"), "Charlie");
  const int data_column = cursor.FirstFieldColumn() + schema->IndexOf("Data");
  ASSERT_EQ(sqlite3_column_bytes(cursor.Statement(), data_column), 4);
  const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(cursor.Statement(), data_column));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), blob));
  EXPECT_FALSE(cursor.Step());

  // No fields selected: names read as 0 / empty.
  ASSERT_TRUE(layer_->Query(filter, cursor, nullptr, true, true));
  ASSERT_TRUE(cursor.Step());
  EXPECT_EQ(cursor.GetInt("OrderNumber"), 0);
  EXPECT_EQ(cursor.GetText("Name"), "");

  // A spatial filter on an attribute-only layer is refused and leaves the cursor reset.
  filter.mode = kQueryRectangle;
  EXPECT_FALSE(layer_->Query(filter, cursor, schema, false, false));
  EXPECT_EQ(cursor.Statement(), nullptr);
  EXPECT_FALSE(cursor.Step());
  // Bad SQL in the condition fails cleanly.
  filter.mode = kQueryAll;
  filter.where = "no_such_column=1";
  EXPECT_FALSE(layer_->Query(filter, cursor, schema, false, false));

  // Deleting a missing id succeeds and still marks the layer stale.
  ASSERT_TRUE(layer_->RefreshStats());
  EXPECT_TRUE(layer_->DeleteRow(12345));
  EXPECT_TRUE(layer_->Stale());
  EXPECT_EQ(ScalarInt(path_, "SELECT COUNT(*) FROM marks"), 3);
}

// A damaged registry's field list can name, at four bytes a field, more fields than any table has
// columns. No statement naming them all can be prepared; the query fails before it spends many
// times the list's bytes on a statement text and its parse.
TEST_F(AttributeLayerTest, AFieldListLongerThanATableCanBeFailsTheQueryUnbuilt) {
  std::vector<TestSupport::FieldSpec> many;
  for (int32_t i = 0; i < 25000; ++i) many.push_back({std::string(1, char('A' + i % 26)), kFieldInt32});
  const std::vector<uint8_t> blob = TestSupport::FieldListBlob(many);
  const std::string path = dir_.File("wide.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("wide", 100, {{"A", kFieldInt32}}));
    ASSERT_TRUE(w.SetFieldsBlob("wide", blob));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));
  DataSourceLayer* wide = store.FindLayer("wide");
  FieldSchema* schema = wide->GetFieldSchema();
  ASSERT_NE(schema, nullptr);
  ASSERT_EQ(schema->FieldCount(), 25000);
  QueryFilter filter;
  DataSourceCursor cursor;
  {
    TestSupport::AllocationMeter meter;
    EXPECT_FALSE(wide->Query(filter, cursor, schema, false, false));
    if (TestSupport::AllocationMeter::Available()) {
      EXPECT_LE(meter.PeakBytes(), blob.size());
    }
  }
  // The layer's own fields still query.
  EXPECT_TRUE(layer_->Query(filter, cursor, layer_->GetFieldSchema(), false, false));
}

// Rows written by the store read back through its cursor, on every geometry layer type.
TEST(GeometryLayerRows, WriteQueryUpdateAndDeleteRoundTrip) {
  SpatialTempFolder dir;
  const std::string path = dir.File("chart.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("pts", 1, {{"label", 4}}));
    ASSERT_TRUE(w.AddLayer("lines", 2, {{"label", 4}}, BoxTable::kPlain));
    ASSERT_TRUE(w.AddLayer("areas", 3, {{"label", 4}}));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));

  DataSourceLayer* pts = store.FindLayer("pts");
  pts->SetRow(std::make_unique<FeatureRow>());
  const std::vector<PointI> p = {{150, -250}};
  pts->Row()->geometry = Line(p, kShapePoint);
  ASSERT_TRUE(pts->SetFieldText(0, "buoy"));
  const int32_t pid = pts->SaveRow();
  ASSERT_GT(pid, 0);
  // Geometry layers need a geometry.
  pts->Row()->Clear();
  ASSERT_TRUE(pts->SetFieldText(0, "nowhere"));
  EXPECT_EQ(pts->SaveRow(), 0);

  QueryFilter filter;
  filter.mode = kQueryRectangle;
  filter.rectangle = RectI{150, -300, 400, -250};  // touches the point on two edges
  DataSourceCursor cursor;
  ASSERT_TRUE(pts->Query(filter, cursor, pts->GetFieldSchema(), true, false));
  EXPECT_EQ(cursor.GeometryColumn(), 2);
  EXPECT_EQ(cursor.BoxColumn(), 2);
  ASSERT_TRUE(cursor.Step());
  EXPECT_EQ(cursor.GetText("label"), "buoy");
  EXPECT_EQ(sqlite3_column_int(cursor.Statement(), 2), 150);
  EXPECT_EQ(sqlite3_column_int(cursor.Statement(), 3), -250);
  ShapeView untouched{9, 1, 0, nullptr, nullptr};
  EXPECT_FALSE(cursor.ReadGeometry(&untouched));  // point rows have no blob
  EXPECT_EQ(untouched.kind, 9);
  EXPECT_FALSE(cursor.Step());
  // Move the point without values: only its box changes.
  pts->Row()->Clear();
  pts->Row()->id = pid;
  const std::vector<PointI> moved = {{-5, -6}};
  pts->Row()->geometry = Line(moved, kShapePoint);
  EXPECT_EQ(pts->SaveRow(), pid);
  EXPECT_EQ(ScalarInt(path, "SELECT VANTIR_X1*1000+VANTIR_Y2 FROM pts_RTREE"), -5006);

  for (const char* name : {"lines", "areas"}) {
    SCOPED_TRACE(name);
    DataSourceLayer* layer = store.FindLayer(name);
    const uint8_t kind = layer->Type() == kLayerLines ? kShapeLine : kShapeArea;
    layer->SetRow(std::make_unique<FeatureRow>());
    const std::vector<PointI> shape = {{0, 0}, {1000, 0}, {1000, 500}, {0, 0}};
    layer->Row()->geometry = Line(shape, kind);
    ASSERT_TRUE(layer->SetFieldText(0, "one"));
    const int32_t id = layer->SaveRow();
    ASSERT_GT(id, 0);

    filter.mode = kQueryRectangle;
    filter.rectangle = RectI{1000, 500, 2000, 2000};  // meets the box only at its corner
    ASSERT_TRUE(layer->Query(filter, cursor, layer->GetFieldSchema(), true, true));
    EXPECT_EQ(cursor.GeometryColumn(), 1);
    EXPECT_EQ(cursor.FirstFieldColumn(), 2);
    EXPECT_EQ(cursor.BoxColumn(), 3);
    ASSERT_TRUE(cursor.Step());
    ShapeView view;
    ASSERT_TRUE(cursor.ReadGeometry(&view));
    EXPECT_EQ(view.kind, kind);
    ASSERT_EQ(view.pointCount, 4);
    EXPECT_EQ(view.points[2], (PointI{1000, 500}));
    EXPECT_EQ(cursor.GetText("label"), "one");
    EXPECT_EQ(sqlite3_column_int(cursor.Statement(), 4), 1000);  // VANTIR_X2
    EXPECT_FALSE(cursor.Step());
    filter.rectangle = RectI{1001, 0, 2000, 2000};
    ASSERT_TRUE(layer->Query(filter, cursor, nullptr, false, false));
    EXPECT_FALSE(cursor.Step());

    // Update the geometry: blob and box move together.
    ASSERT_TRUE(layer->RefreshStats());
    layer->Row()->Clear();
    layer->Row()->id = id;
    const std::vector<PointI> shifted = {{5000, 5000}, {6000, 5000}, {6000, 7000}, {5000, 5000}};
    layer->Row()->geometry = Line(shifted, kind);
    EXPECT_EQ(layer->SaveRow(), id);
    EXPECT_TRUE(layer->Stale());
    ASSERT_TRUE(layer->RefreshStats());
    EXPECT_EQ(layer->Extent(), (RectI{5000, 5000, 6000, 7000}));
    filter.rectangle = RectI{5500, 6900, 5600, 8000};
    ASSERT_TRUE(layer->Query(filter, cursor, nullptr, true, false));
    ASSERT_TRUE(cursor.Step());
    ASSERT_TRUE(cursor.ReadGeometry(&view));
    EXPECT_EQ(view.points[2], (PointI{6000, 7000}));

    // Minimum size: the 1000 x 2000 box passes at 2000, not at 2001.
    filter.mode = kQueryAll;
    filter.minSize = 2000;
    ASSERT_TRUE(layer->Query(filter, cursor, nullptr, false, false));
    EXPECT_EQ(Ids(cursor).size(), 1u);
    filter.minSize = 2001;
    ASSERT_TRUE(layer->Query(filter, cursor, nullptr, false, false));
    EXPECT_TRUE(Ids(cursor).empty());
    filter.minSize = 0;

    cursor.Reset();
    ASSERT_TRUE(layer->DeleteRow(id));
    EXPECT_EQ(ScalarInt(path, std::string("SELECT COUNT(*) FROM ") + name + "_RTREE"), 0);
    EXPECT_EQ(ScalarInt(path, std::string("SELECT COUNT(*) FROM ") + name), 0);
  }
}

// A row and its bounding box are written together: when the box cannot be written, the layer row
// is not left behind; when the box of an update is missing, the layer row keeps its old geometry.
TEST(GeometryLayerRows, SaveIsAllOrNothing) {
  SpatialTempFolder dir;
  const std::string path = dir.File("atomic.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("lines", 2, {{"n", 1}}, BoxTable::kPlain));
    // A stray box under id 1 makes the box insert of the first row collide.
    ASSERT_TRUE(w.Execute("INSERT INTO lines_RTREE VALUES(1,0,0,0,0)"));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));
  DataSourceLayer* layer = store.FindLayer("lines");
  layer->SetRow(std::make_unique<FeatureRow>());
  const std::vector<PointI> a = {{0, 0}, {10, 10}};
  layer->Row()->geometry = Line(a);
  EXPECT_EQ(layer->SaveRow(), 0);
  EXPECT_EQ(ScalarInt(path, "SELECT COUNT(*) FROM lines"), 0);
  EXPECT_FALSE(layer->Stale());

  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Execute("DELETE FROM lines_RTREE"));
  }
  const int32_t id = layer->SaveRow();
  ASSERT_GT(id, 0);
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Execute("DELETE FROM lines_RTREE"));
  }
  layer->Row()->Clear();
  layer->Row()->id = id;
  const std::vector<PointI> b = {{500, 500}, {600, 600}, {700, 500}};
  layer->Row()->geometry = Line(b);
  ASSERT_TRUE(layer->SetFieldInt(0, 99));
  EXPECT_EQ(layer->SaveRow(), 0);
  EXPECT_EQ(ScalarInt(path, "SELECT length(VANTIR_GE) FROM lines"), 9 + 8 * 2);
  EXPECT_EQ(ScalarInt(path, "SELECT n FROM lines"), -997);  // still NULL

  // Inside a caller's transaction the save nests and the caller's rollback undoes it.
  ASSERT_TRUE(store.Begin());
  layer->Row()->Clear();
  layer->Row()->geometry = Line(b);
  EXPECT_GT(layer->SaveRow(), 0);
  ASSERT_TRUE(store.Rollback());
  EXPECT_EQ(ScalarInt(path, "SELECT COUNT(*) FROM lines"), 1);
}

TEST(GeometryLayerRows, DamagedGeometryBlobsAreRefusedByTheCursor) {
  const std::vector<PointI> pts = {{0, 0}, {10, 0}, {10, 10}};
  auto fields = [&](int32_t n, int32_t parts, std::vector<int32_t> sizes, uint8_t kind) {
    TestSupport::GeometryBlobFields f;
    f.pointCount = n;
    f.partCount = parts;
    f.partSizes = std::move(sizes);
    f.points = pts;
    f.kind = kind;
    return TestSupport::WriteGeometryBlob(f);
  };
  std::vector<uint8_t> cut = TestSupport::SoundGeometryBlob(kShapeLine, pts);
  cut.resize(cut.size() - 3);
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
  };
  const Case cases[] = {
      {"point count beyond the blob", fields(0x7FFFFFFF, 0, {}, 2)},
      {"negative point count", fields(-3, 0, {}, 2)},
      {"part count beyond the blob", fields(3, 0x20000000, {}, 2)},
      {"part sizes that do not add up", fields(3, 2, {1, 5}, 2)},
      {"negative part size", fields(3, 2, {-1, 4}, 2)},
      {"cut short", cut},
      {"empty blob", {}},
      {"header only", {3, 0, 0, 0, 0, 0, 0, 0}},
      {"unknown kind", fields(3, 0, {}, 77)},
  };
  SpatialTempFolder dir;
  const std::string path = dir.File("damaged.vtd");
  SpatialStoreWriter w;
  ASSERT_TRUE(w.Create(path));
  ASSERT_TRUE(w.AddLayer("lines", 2, {}));
  for (const auto& c : cases) ASSERT_GT(w.AddRow("lines", 2, c.blob, RectI{0, 0, 10, 10}), 0);
  const int64_t sound_id = w.AddRow("lines", 2, TestSupport::SoundGeometryBlob(kShapeLine, pts), RectI{0, 0, 10, 10});
  ASSERT_TRUE(w.Execute("INSERT INTO lines VALUES(NULL,NULL)"));  // a row without a blob
  ASSERT_TRUE(w.Execute("INSERT INTO lines_RTREE VALUES(last_insert_rowid(),0,10,0,10)"));
  w.Close();

  DataSource store;
  ASSERT_TRUE(store.Open(path));
  DataSourceLayer* layer = store.FindLayer("lines");
  QueryFilter filter;
  filter.suffix = "ORDER BY VANTIR_ID";
  DataSourceCursor cursor;
  ASSERT_TRUE(layer->Query(filter, cursor, nullptr, true, false));
  size_t row = 0;
  while (cursor.Step()) {
    ShapeView view{1, 1, 0, nullptr, pts.data()};
    const int64_t id = sqlite3_column_int64(cursor.Statement(), 0);
    const bool ok = cursor.ReadGeometry(&view);
    if (id == sound_id) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(view.pointCount, 3);
    } else {
      EXPECT_FALSE(ok) << (row < std::size(cases) ? cases[row].what : "row without blob");
      EXPECT_EQ(view.kind, 0);
      EXPECT_EQ(view.points, nullptr);
    }
    ++row;
  }
  EXPECT_EQ(row, std::size(cases) + 2);

  // Hit queries pass over the damaged rows and find the sound one.
  filter.mode = kQueryHit;
  filter.rectangle = RectI{0, 0, 10, 10};
  filter.point = PointI{5, 1};
  filter.tolerance = 2;
  ASSERT_TRUE(layer->Query(filter, cursor, nullptr, true, false));
  EXPECT_EQ(Ids(cursor), std::vector<int64_t>{sound_id});
}

TEST(GeometryLayerRows, HitQueriesKeepOnlyRowsNearThePoint) {
  SpatialTempFolder dir;
  const std::string path = dir.File("hit.vtd");
  DataSource store;
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("lines", 2, {}));
    ASSERT_TRUE(w.AddLayer("pts", 1, {}));
  }
  ASSERT_TRUE(store.Open(path));
  DataSourceLayer* lines = store.FindLayer("lines");
  lines->SetRow(std::make_unique<FeatureRow>());
  // Two diagonals whose boxes both hold the query point; only one passes near it.
  const std::vector<PointI> rising = {{0, 0}, {1000, 1000}};
  const std::vector<PointI> falling = {{0, 1000}, {1000, 0}};
  lines->Row()->geometry = Line(rising);
  const int32_t near_id = lines->SaveRow();
  lines->Row()->Clear();
  lines->Row()->geometry = Line(falling);
  ASSERT_GT(lines->SaveRow(), 0);

  QueryFilter filter;
  filter.mode = kQueryHit;
  filter.rectangle = RectI{195, 195, 215, 215};
  filter.point = PointI{205, 205};
  filter.tolerance = 10;
  DataSourceCursor cursor;
  ASSERT_TRUE(lines->Query(filter, cursor, nullptr, true, false));
  EXPECT_EQ(Ids(cursor), std::vector<int64_t>{near_id});
  // Rectangle mode alone keeps both.
  filter.mode = kQueryRectangle;
  ASSERT_TRUE(lines->Query(filter, cursor, nullptr, true, false));
  EXPECT_EQ(Ids(cursor).size(), 2u);

  // Point layers have no blob to hit.
  DataSourceLayer* pts = store.FindLayer("pts");
  pts->SetRow(std::make_unique<FeatureRow>());
  const std::vector<PointI> at = {{205, 205}};
  pts->Row()->geometry = Line(at, kShapePoint);
  ASSERT_GT(pts->SaveRow(), 0);
  filter.mode = kQueryHit;
  ASSERT_TRUE(pts->Query(filter, cursor, nullptr, true, false));
  EXPECT_FALSE(cursor.Step());
}

// Rectangle queries against a brute-force scan of the same boxes, with an R*Tree and with a plain
// table, for point and area layers.
TEST(GeometryLayerRows, RectangleQueriesMatchBruteForce) {
  struct Row {
    int64_t id;
    RectI box;
  };
  for (BoxTable boxes : {BoxTable::kRTree, BoxTable::kPlain}) {
    for (uint8_t type : {uint8_t{1}, uint8_t{3}}) {
      SCOPED_TRACE(testing::Message() << "type " << int(type) << (boxes == BoxTable::kRTree ? " rtree" : " plain"));
      SpatialTempFolder dir;
      const std::string path = dir.File("random.vtd");
      std::mt19937 rng(1234 + type + (boxes == BoxTable::kRTree ? 0 : 100));
      std::uniform_int_distribution<int32_t> coord(-2000000000, 2000000000);
      std::uniform_int_distribution<int32_t> extent(0, 300000000);
      std::vector<Row> rows;
      {
        SpatialStoreWriter w;
        ASSERT_TRUE(w.Create(path));
        ASSERT_TRUE(w.AddLayer("l", type, {}, boxes));
        ASSERT_TRUE(w.Begin());
        for (int i = 0; i < 3000; ++i) {
          const int32_t x = coord(rng), y = coord(rng);
          RectI box{x, y, x, y};
          std::vector<PointI> pts = {{x, y}};
          if (type != 1) {
            box.right = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + extent(rng), INT32_MAX));
            box.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + extent(rng), INT32_MAX));
            pts = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.top}};
          }
          const int64_t id = w.AddRow("l", type, TestSupport::SoundGeometryBlob(type == 1 ? 1 : 3, pts), box);
          ASSERT_GT(id, 0);
          rows.push_back({id, box});
        }
        ASSERT_TRUE(w.Commit());
      }
      DataSource store;
      ASSERT_TRUE(store.Open(path));
      DataSourceLayer* layer = store.FindLayer("l");
      DataSourceCursor cursor;
      std::uniform_int_distribution<int32_t> size(0, 800000000);
      for (int q = 0; q < 40; ++q) {
        QueryFilter filter;
        filter.mode = kQueryRectangle;
        const int32_t x = coord(rng), y = coord(rng);
        filter.rectangle = RectI{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + size(rng), INT32_MAX)),
                                 static_cast<int32_t>(std::min<int64_t>(int64_t{y} + size(rng), INT32_MAX))};
        if (q == 0) {
          // A rectangle made of one row's corner: edges count as meeting.
          filter.rectangle = RectI{rows[5].box.right, rows[5].box.bottom, rows[5].box.right, rows[5].box.bottom};
        }
        if (q % 5 == 1) filter.minSize = 150000000;
        std::set<int64_t> expected;
        const RectI& r = filter.rectangle;
        for (const Row& row : rows) {
          const RectI& b = row.box;
          const bool meets = type == 1 ? r.Contains(b.left, b.top)
                                       : b.left <= r.right && b.right >= r.left && b.top <= r.bottom &&
                                             b.bottom >= r.top;
          const bool big = type == 1 || filter.minSize <= 0 || b.Width() >= filter.minSize ||
                           b.Height() >= filter.minSize;
          if (meets && big) expected.insert(row.id);
        }
        ASSERT_TRUE(layer->Query(filter, cursor, nullptr, true, true));
        std::set<int64_t> got;
        while (cursor.Step()) {
          got.insert(sqlite3_column_int64(cursor.Statement(), 0));
          if (type != 1) {
            ShapeView view;
            ASSERT_TRUE(cursor.ReadGeometry(&view));
          }
        }
        EXPECT_EQ(got, expected) << "query " << q;
        if (q == 0) {
          EXPECT_TRUE(got.count(rows[5].id));
        }
      }
    }
  }
}

}  // namespace
}  // namespace Vantir
