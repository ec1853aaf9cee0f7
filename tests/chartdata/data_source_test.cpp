// Spatial layer store as a whole: creating and opening, the layer registry, field lists, statistics,
// styles and the coverage, including damaged registries.
#include "chartdata/data_source.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "tests/chartdata/spatial_temp_folder.h"
#include "tests/support/geometry_blob_writer.h"
#include "tools/fixtures/le_bytes.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

using TestSupport::BoxTable;
using TestSupport::FieldSpec;
using TestSupport::SpatialStoreWriter;

// Each call builds new FieldInfo objects, so no two layers in these tests share a field
// description. The order of the list becomes the field index that SetFieldInt and FieldAt take.
std::vector<std::shared_ptr<FieldInfo>> Fields(std::initializer_list<std::pair<const char*, uint8_t>> list) {
  std::vector<std::shared_ptr<FieldInfo>> out;
  for (const auto& [name, type] : list) out.push_back(std::make_shared<FieldInfo>(name, type));
  return out;
}

// One integer or blob of the registry row of `name`, read with plain SQLite.
int64_t RegistryInt(const std::string& path, const std::string& column, const std::string& name) {
  // Opens a connection of its own, so it reads what is in the file and not what a DataSource holds
  // in memory. A return of -999 means the store could not be opened or the statement not prepared,
  // -998 that no row has this name. A NULL column reads as 0, because SQLite converts it so.
  SpatialStoreWriter w;
  if (!w.Open(path)) return -999;
  sqlite3_stmt* st = nullptr;
  // SQLite cannot bind a column name, so `column` is pasted into the text. The layer name is bound
  // and may hold quotes.
  const std::string sql = "SELECT " + column + " FROM VANTIR_REGISTRY WHERE NAME=?";
  if (sqlite3_prepare_v2(w.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -999;
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  int64_t v = -998;
  if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

// The result is empty when the store does not open, when no row has the name and when FIELDS is
// NULL or empty, so a caller can only draw a conclusion from a comparison with a non-empty blob.
std::vector<uint8_t> RegistryBlob(const std::string& path, const std::string& name) {
  SpatialStoreWriter w;
  std::vector<uint8_t> out;
  if (!w.Open(path)) return out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(w.Handle(), "SELECT FIELDS FROM VANTIR_REGISTRY WHERE NAME=?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
    // The pointer belongs to the statement and dies with sqlite3_finalize, so the bytes are copied
    // first. For a NULL column the pointer is null and the size 0, which gives an empty range.
    out.assign(p, p + sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  return out;
}

// Stands in for a style list so that a test can see which calls LoadStyle made. `cleared` and the
// starting byte tell a sink that was emptied from one that was never touched.
class RecordingSink : public StyleListSink {
 public:
  void Clear() override {
    cleared = true;
    bytes.clear();
  }
  // Replaces the bytes instead of appending, so after several calls only the last one would show.
  void Read(const uint8_t* data, size_t size) override { bytes.assign(data, data + size); }
  bool cleared = false;
  std::vector<uint8_t> bytes{0xEE};  // something to be cleared
};

// Takes one DataSource through create, close, open and create again on the same path, checking
// after each step that memory and file agree.
TEST(DataSourceStore, CreateReplacesFileAndLayersRoundTripThroughReopen) {
  SpatialTempFolder dir;
  const std::string path = dir.File("marks.lst");
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before Create has to replace it.
  std::ofstream(path) << "not a database at all";

  DataSource store;
  ASSERT_TRUE(store.Create(path));
  EXPECT_EQ(store.LayerCount(), 0);
  DataSourceLayer* layer = store.CreateLayer("Default", Fields({{"OrderNumber", 1}, {"Name", 4}, {"Depth", 3}}));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Type(), kLayerAttributes);
  // Lookup ignores case and returns the same object that CreateLayer handed out.
  EXPECT_EQ(store.FindLayer("DEFAULT"), layer);
  // Three names are refused with nullptr: one that differs from an existing layer only in case,
  // one that is reserved although no layer has it, and the empty one.
  EXPECT_EQ(store.CreateLayer("default", Fields({{"x", 1}})), nullptr);
  EXPECT_EQ(store.CreateLayer("Vantir_Meta", Fields({})), nullptr);
  EXPECT_EQ(store.CreateLayer("", Fields({})), nullptr);
  ASSERT_NE(store.CreateLayer("Second", Fields({})), nullptr);
  store.Close();

  // The stored field list is exactly the documented blob.
  EXPECT_EQ(RegistryBlob(path, "Default"),
            TestSupport::FieldListBlob({{"OrderNumber", 1}, {"Name", 4}, {"Depth", 3}}));

  ASSERT_TRUE(store.Open(path));
  ASSERT_EQ(store.LayerCount(), 2);
  EXPECT_EQ(store.LayerAt(0)->Name(), "Default");
  EXPECT_EQ(store.LayerAt(1)->Name(), "Second");
  // An index equal to the layer count is answered with nullptr.
  EXPECT_EQ(store.LayerAt(2), nullptr);
  FieldSchema* schema = store.FindLayer("default")->GetFieldSchema();
  ASSERT_NE(schema, nullptr);
  ASSERT_EQ(schema->FieldCount(), 3);
  EXPECT_EQ(schema->FieldAt(0)->name, "OrderNumber");
  EXPECT_EQ(schema->FieldAt(0)->type, 1);
  EXPECT_EQ(schema->FieldAt(1)->name, "Name");
  EXPECT_EQ(schema->FieldAt(1)->type, 4);
  EXPECT_EQ(schema->FieldAt(2)->type, 3);
  // A reused store path is replaced by an empty registry.
  ASSERT_TRUE(store.Create(path));
  // Create was called while the store was still open on this path, so it has to let go of the old
  // layers as well as the old file. The reopening below shows that the file itself is empty too,
  // not just the list in memory.
  EXPECT_EQ(store.LayerCount(), 0);
  store.Close();
  ASSERT_TRUE(store.Open(path));
  EXPECT_EQ(store.LayerCount(), 0);
}

// Goes from files that are no database at all, through a database without a registry, to
// registries whose rows break a naming rule. A refused Open must leave the store closed and
// without layers.
TEST(DataSourceStore, OpenRefusesDamagedRegistries) {
  SpatialTempFolder dir;
  DataSource store;
  EXPECT_FALSE(store.Open(dir.File("missing.vtd")));
  EXPECT_FALSE(store.Open(""));

  const std::string garbage = dir.File("garbage.vtd");
  // SQLite does not read a file when it opens it, so text like this is noticed only at the first
  // statement that needs the content.
  std::ofstream(garbage) << std::string(4096, 'x');
  EXPECT_FALSE(store.Open(garbage));
  EXPECT_FALSE(store.IsOpen());

  const std::string no_registry = dir.File("plain.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(no_registry));
    ASSERT_TRUE(w.Execute("DROP TABLE VANTIR_REGISTRY"));
    // With another table in it the file remains a valid, non-empty database, so the refusal can
    // only come from the missing registry.
    ASSERT_TRUE(w.Execute("CREATE TABLE other(x)"));
  }
  EXPECT_FALSE(store.Open(no_registry));

  struct Case {
    const char* what;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a layer without a name", {"roads", ""}},
      {"names that differ only in case", {"Buoys", "BUOYS"}},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("bad.vtd");
    {
      SpatialStoreWriter w;
      ASSERT_TRUE(w.Create(path));
      for (const auto& n : c.names) ASSERT_TRUE(w.AddRegistryRow(n, 100));
    }
    EXPECT_FALSE(store.Open(path)) << c.what;
    EXPECT_FALSE(store.IsOpen()) << c.what;
    // In the first case "roads" is a good row that comes before the nameless one. A count of 0
    // shows that layers already read are dropped again when a later row is bad.
    EXPECT_EQ(store.LayerCount(), 0) << c.what;
  }

  // The meta row is not a layer; type keeps its low 8 bits.
  const std::string good = dir.File("good.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(good));
    ASSERT_TRUE(w.AddLayer("depths", 3, {}));
    // 258 is 256 + 2, so its low 8 bits give type 2 in place of the 3 the layer was added with.
    // HIDE is 7 to show that a value other than 1 also counts as hidden.
    ASSERT_TRUE(w.Execute("UPDATE VANTIR_REGISTRY SET TYPE=258,HIDE=7,SCAMIN=50000,SCAMAX=1000,"
                          "VANTIR_X1=-5,VANTIR_X2=9,VANTIR_Y1=-7,VANTIR_Y2=11 WHERE NAME='depths'"));
    ASSERT_TRUE(w.AddMetaRow(TestSupport::SoundGeometryBlob(3, {{0, 0}, {10, 0}, {10, 10}, {0, 0}})));
  }
  ASSERT_TRUE(store.Open(good));
  ASSERT_EQ(store.LayerCount(), 1);
  const DataSourceLayer* l = store.LayerAt(0);
  EXPECT_EQ(l->Type(), 2);
  EXPECT_TRUE(l->Hidden());
  EXPECT_EQ(l->ScaleMinimum(), 50000);
  EXPECT_EQ(l->ScaleMaximum(), 1000);
  // RectI takes left, top, right, bottom, so the order here is X1, Y1, X2, Y2, unlike the UPDATE
  // above, which lists both X values first.
  EXPECT_EQ(l->Extent(), (RectI{-5, -7, 9, 11}));
}

// Names are pasted into statements between backquotes: one holding backquotes, quotes and SQL
// must stay one name and must not reach the registry.
TEST(DataSourceStore, HostileLayerAndFieldNamesStayNames) {
  SpatialTempFolder dir;
  const std::string path = dir.File("names.lst");
  // Pasted without escaping, the backquote would end the name, the semicolon would start the DROP
  // TABLE and the dashes would comment out the rest. The quote at the end would break a name put
  // between single quotes.
  const std::string evil = "x`(a);DROP TABLE VANTIR_REGISTRY;--'";
  // Unescaped, this one name would read as two columns, f and g.
  const std::string evil_field = "f`,`g";
  DataSource store;
  ASSERT_TRUE(store.Create(path));
  DataSourceLayer* layer = store.CreateLayer(evil, Fields({{evil_field.c_str(), 4}, {"n", 1}}));
  ASSERT_NE(layer, nullptr);
  layer->SetRow(std::make_unique<FeatureRow>());
  ASSERT_TRUE(layer->SetFieldText(0, "hello"));
  ASSERT_TRUE(layer->SetFieldInt(1, 5));
  const int32_t id = layer->SaveRow();
  EXPECT_GT(id, 0);

  QueryFilter filter;
  DataSourceCursor cursor;
  ASSERT_TRUE(layer->Query(filter, cursor, layer->GetFieldSchema(), false, false));
  ASSERT_TRUE(cursor.Step());
  EXPECT_EQ(cursor.GetText(evil_field), "hello");
  EXPECT_EQ(cursor.GetInt("n"), 5);
  EXPECT_FALSE(cursor.Step());
  // Releases the cursor's statement before a second connection writes to the same file and before
  // the row is deleted.
  cursor.Reset();

  // A style stored under a name with a quote is found (the name is bound, not pasted).
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.SetStyleBlob(evil, TestSupport::StyleBlob({1, 2, 3})));
  }
  RecordingSink sink;
  EXPECT_TRUE(layer->LoadStyle(sink));
  EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(layer->DeleteRow(id));
  store.Close();

  ASSERT_TRUE(store.Open(path));
  // One layer under its full name proves that the registry is still there and that the DROP TABLE
  // inside the name never ran.
  ASSERT_EQ(store.LayerCount(), 1);
  EXPECT_EQ(store.LayerAt(0)->Name(), evil);
  EXPECT_EQ(store.LayerAt(0)->Count(), 0);
}

// Puts damaged field lists into the registry and checks what GetFieldSchema makes of them. Entries
// that are complete are kept up to the first broken one. Only a blob without a usable count gives
// no schema at all.
TEST(DataSourceStore, FieldListsCutShortKeepTheFieldsBeforeTheDamage) {
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
    std::vector<std::string> fields;  // empty with `refused`: no schema at all
    bool refused = false;
  };
  const auto sound = TestSupport::FieldListBlob({{"OrderNumber", 1}, {"Name", 4}, {"Depth", 3}});
  // A list is a 4-byte count followed by entries of a type byte, a 2-byte name length and the
  // name: 4 + (3 + 11) + (3 + 4) + (3 + 5) = 33. The cuts below are counted from this layout, so
  // they lose their meaning if it changes.
  ASSERT_EQ(sound.size(), 33u);
  // Leaves "Dep" where the entry still declares five bytes.
  std::vector<uint8_t> truncated_name(sound.begin(), sound.end() - 2);
  // Ends after 20 bytes, with the type and only the first of the two length bytes of the second
  // entry.
  std::vector<uint8_t> truncated_header(sound.begin(), sound.begin() + 4 + 3 + 11 + 2);
  // Ends after 25 bytes, exactly between two entries, so only the count of 3 tells that something
  // is missing.
  std::vector<uint8_t> truncated_after_two(sound.begin(), sound.begin() + 4 + 14 + 7);
  TestSupport::LeBytes huge_count;
  huge_count.I32(0x7FFFFFFF).U8(1).Text("a");
  TestSupport::LeBytes negative_count;
  negative_count.I32(-1).U8(1).Text("a");
  TestSupport::LeBytes long_length;
  // The second entry declares a name of 65535 bytes but only three follow.
  long_length.I32(2).U8(1).Text("first").U8(1).U16(0xFFFF).Raw("abc", 3);
  const Case cases[] = {
      {"last name cut short", truncated_name, {"OrderNumber", "Name"}},
      {"second entry header cut short", truncated_header, {"OrderNumber"}},
      {"third entry missing", truncated_after_two, {"OrderNumber", "Name"}},
      {"count far beyond the blob", huge_count.bytes, {"a"}},
      {"name length past the end", long_length.bytes, {"first"}},
      {"count alone", {3, 0, 0, 0}, {}},
      {"negative count", negative_count.bytes, {}, true},
      {"shorter than the count", {2, 0}, {}, true},
  };
  SpatialTempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("f.vtd");
    {
      SpatialStoreWriter w;
      ASSERT_TRUE(w.Create(path));
      ASSERT_TRUE(w.AddLayer("l", 100, {{"OrderNumber", 1}, {"Name", 4}, {"Depth", 3}}));
      // Only the registry blob is replaced. The layer's table keeps the columns it was made with,
      // so the list and the table disagree from here on.
      ASSERT_TRUE(w.SetFieldsBlob("l", c.blob));
    }
    DataSource store;
    // A damaged field list does not stop the store from opening; it shows only when the schema is
    // asked for.
    ASSERT_TRUE(store.Open(path));
    DataSourceLayer* layer = store.FindLayer("l");
    FieldSchema* schema = layer->GetFieldSchema();
    layer->SetRow(std::make_unique<FeatureRow>());
    if (c.refused) {
      EXPECT_EQ(schema, nullptr);
      // Nothing to write through without a schema.
      EXPECT_FALSE(layer->SetFieldInt(0, 1));
      continue;
    }
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < schema->FieldCount(); ++i) names.push_back(schema->FieldAt(i)->name);
    EXPECT_EQ(names, c.fields);
    // The fields kept take values for a row; those lost with the damage do not exist.
    if (c.fields.empty()) continue;
    ASSERT_TRUE(layer->SetFieldInt(0, 7));
    // The index just past the kept fields is refused. In the first case that is Depth, which the
    // table still has as a column, so the limit comes from the schema and not from the table.
    EXPECT_FALSE(layer->SetFieldInt(int32_t(c.fields.size()), 1));
  }

  // A NULL blob is an empty list; clashing and reserved names get suffixes.
  const std::string path = dir.File("ok.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("empty", 100, {}));
    ASSERT_TRUE(w.Execute("UPDATE VANTIR_REGISTRY SET FIELDS=NULL WHERE NAME='empty'"));
    ASSERT_TRUE(w.AddLayer("clash", 100, {{"Name", 4}}));
    // "NAME" clashes with "Name" because field names are compared without case, and "vantir_id"
    // clashes with the store's own VANTIR_ID column.
    ASSERT_TRUE(w.SetFieldsBlob("clash", TestSupport::FieldListBlob({{"Name", 4}, {"NAME", 4}, {"vantir_id", 1}})));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));
  ASSERT_NE(store.FindLayer("empty")->GetFieldSchema(), nullptr);
  EXPECT_EQ(store.FindLayer("empty")->GetFieldSchema()->FieldCount(), 0);
  FieldSchema* clash = store.FindLayer("clash")->GetFieldSchema();
  ASSERT_NE(clash, nullptr);
  ASSERT_EQ(clash->FieldCount(), 3);
  EXPECT_NE(clash->FieldAt(1)->name, "NAME");
  EXPECT_NE(clash->FieldAt(2)->name, "vantir_id");
}

// A damaged store may repeat one field name (or leave it empty) in every entry of its list, as many
// times as its blob holds. Each repeat gets the next free suffix, and finding it must not walk every
// suffix handed out before: 200,000 repeats took hours that way, freezing the program on the store.
TEST(DataSourceStore, FieldListRepeatingOneNameIsReadInOnePass) {
  constexpr int32_t kRepeats = 200000;
  TestSupport::LeBytes blob;
  // Each pass adds two entries, so the count is 400,000. An entry takes 7 bytes with "Name" and 3
  // with the empty name, which makes a blob of about 2 MB.
  blob.I32(2 * kRepeats);
  for (int32_t i = 0; i < kRepeats; ++i) blob.U8(4).Text("Name").U8(1).Text("");
  SpatialTempFolder dir;
  const std::string path = dir.File("repeats.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("l", 100, {{"Name", 4}}));
    ASSERT_TRUE(w.SetFieldsBlob("l", blob.bytes));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));
  FieldSchema* schema = store.FindLayer("l")->GetFieldSchema();
  ASSERT_NE(schema, nullptr);
  ASSERT_EQ(schema->FieldCount(), 2 * kRepeats);
  EXPECT_EQ(schema->FieldAt(0)->name, "Name");
  // Even indexes hold "Name" and odd ones the empty name. An empty name cannot stand even once, so
  // its first use already gets suffix 0, while the first "Name" stays as it is and the second
  // becomes "Name_0".
  EXPECT_EQ(schema->FieldAt(1)->name, "_0");
  EXPECT_EQ(schema->FieldAt(2)->name, "Name_0");
  // The empty names therefore number from 0 to 199,999, but the last "Name", at index 399,998,
  // ends in 199,998.
  EXPECT_EQ(schema->FieldAt(2 * kRepeats - 1)->name, "_" + std::to_string(kRepeats - 1));
  EXPECT_EQ(schema->IndexOf("name_" + std::to_string(kRepeats - 2)), 2 * kRepeats - 2);
}

TEST(DataSourceStore, StatisticsAreRecountedAndStoredOnClose) {
  SpatialTempFolder dir;
  const std::string path = dir.File("s.vtd");
  {
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.AddLayer("lines", 2, {}, BoxTable::kPlain));
    // The layer has no rows, so a count of 42 is wrong on purpose. Reading 42 after Open shows
    // that the stored figure is taken over without counting.
    ASSERT_TRUE(w.Execute("UPDATE VANTIR_REGISTRY SET COUNT=42,VANTIR_X1=1,VANTIR_X2=2 WHERE NAME='lines'"));
    ASSERT_TRUE(w.AddLayer("attrs", 100, {{"n", 1}}));
  }
  DataSource store;
  ASSERT_TRUE(store.Open(path));
  DataSourceLayer* lines = store.FindLayer("lines");
  EXPECT_EQ(lines->Count(), 42);
  // Empty box table: count 0 and a zero extent from the NULL minimums.
  ASSERT_TRUE(lines->RefreshStats());
  EXPECT_EQ(lines->Count(), 0);
  EXPECT_EQ(lines->Extent(), RectI{});
  // RefreshStats writes its result to the registry at once, without waiting for Close.
  EXPECT_EQ(RegistryInt(path, "COUNT", "lines"), 0);
  EXPECT_EQ(RegistryInt(path, "VANTIR_X1", "lines"), 0);

  const PointI a[] = {{-300, 40}, {500, -70}, {20, 900}};
  const PointI b[] = {{1000, 1000}, {1200, 1100}};
  lines->SetRow(std::make_unique<FeatureRow>());
  for (const auto& pts : {std::vector<PointI>(a, a + 3), std::vector<PointI>(b, b + 2)}) {
    lines->Row()->Clear();
    // The row holds only a pointer to the points, so `pts` has to live until SaveRow has run. It
    // does, as both are in the same pass of the loop.
    lines->Row()->geometry = ShapeView{kShapeLine, static_cast<int32_t>(pts.size()), 0, nullptr, pts.data()};
    ASSERT_GT(lines->SaveRow(), 0);
  }
  EXPECT_TRUE(lines->Stale());
  DataSourceLayer* attrs = store.FindLayer("attrs");
  attrs->SetRow(std::make_unique<FeatureRow>());
  for (int i = 0; i < 3; ++i) {
    attrs->Row()->Clear();
    ASSERT_TRUE(attrs->SetFieldInt(0, i));
    ASSERT_GT(attrs->SaveRow(), 0);
  }
  EXPECT_TRUE(attrs->Stale());
  // Both layers are stale here, and Close has to recount them before it lets go of the file. The
  // checks below read the registry through another connection.
  store.Close();

  EXPECT_EQ(RegistryInt(path, "COUNT", "lines"), 2);
  // The extent is the union of both lines: X runs from -300 in the first to 1200 in the second, Y
  // from -70 in the first to 1100 in the second.
  EXPECT_EQ(RegistryInt(path, "VANTIR_X1", "lines"), -300);
  EXPECT_EQ(RegistryInt(path, "VANTIR_X2", "lines"), 1200);
  EXPECT_EQ(RegistryInt(path, "VANTIR_Y1", "lines"), -70);
  EXPECT_EQ(RegistryInt(path, "VANTIR_Y2", "lines"), 1100);
  EXPECT_EQ(RegistryInt(path, "COUNT", "attrs"), 3);
  ASSERT_TRUE(store.Open(path));
  EXPECT_EQ(store.FindLayer("lines")->Extent(), (RectI{-300, -70, 1200, 1100}));
  EXPECT_FALSE(store.FindLayer("lines")->Stale());

  // A layer whose box table is gone cannot be recounted and keeps its values.
  {
    // The table is dropped through a second connection while the store stays open, so its layer
    // object still holds the old figures.
    SpatialStoreWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Execute("DROP TABLE lines_RTREE"));
  }
  EXPECT_FALSE(store.FindLayer("lines")->RefreshStats());
  EXPECT_EQ(store.FindLayer("lines")->Count(), 2);
}

// A style blob is a 4-byte count followed by that many bytes. LoadStyle may hand bytes to the sink
// only if the count fits in the blob.
TEST(DataSourceStore, StyleIsReadOnlyWithinItsBlob) {
  struct Case {
    const char* what;
    bool null_style;
    std::vector<uint8_t> blob;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  TestSupport::LeBytes overlong;
  overlong.U32(10).Raw("abc", 3);
  TestSupport::LeBytes huge;
  // In 32-bit arithmetic 0xFFFFFFFF + 4 wraps to 3, which would pass a comparison with the blob's
  // 8 bytes. The count has to be compared in a way that cannot wrap.
  huge.U32(0xFFFFFFFF).Raw("abcd", 4);
  TestSupport::LeBytes trailing;
  trailing.U32(2).Raw("abcd", 4);
  const Case cases[] = {
      {"NULL style", true, {}, false, {}},
      {"count larger than the blob", false, overlong.bytes, false, {}},
      {"count that would wrap", false, huge.bytes, false, {}},
      {"three bytes", false, {1, 0, 0}, false, {}},
      {"empty list", false, TestSupport::StyleBlob({}), true, {}},
      {"bytes after the list are ignored", false, trailing.bytes, true, {'a', 'b'}},
      {"sound", false, TestSupport::StyleBlob({9, 8, 7, 6, 5}), true, {9, 8, 7, 6, 5}},
  };
  SpatialTempFolder dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("style.vtd");
    {
      SpatialStoreWriter w;
      ASSERT_TRUE(w.Create(path));
      ASSERT_TRUE(w.AddLayer("areas", 3, {}));
      if (!c.null_style) {
        ASSERT_TRUE(w.SetStyleBlob("areas", c.blob));
      }
    }
    DataSource store;
    ASSERT_TRUE(store.Open(path));
    RecordingSink sink;
    EXPECT_EQ(store.FindLayer("areas")->LoadStyle(sink), c.ok) << c.what;
    // The sink is cleared even when loading fails, so a style from an earlier layer does not stay
    // in it.
    EXPECT_TRUE(sink.cleared) << c.what;
    EXPECT_EQ(sink.bytes, c.bytes) << c.what;
  }
}

// ReadCoverage decodes the geometry of the meta row into the shared scratch geometry. A missing
// row or a damaged blob must leave that geometry empty.
TEST(DataSourceStore, CoverageIsDecodedOnlyWhenSound) {
  SpatialTempFolder dir;
  const std::vector<PointI> ring = {{0, 0}, {100, 0}, {100, 50}, {0, 0}};
  TestSupport::GeometryBlobFields huge;
  // At 8 bytes a point this count needs 2^31 bytes, one more than a signed 32-bit size can hold.
  huge.pointCount = 0x10000000;
  huge.points = ring;
  huge.kind = 3;
  TestSupport::GeometryBlobFields parts;
  parts.pointCount = 4;
  // At 4 bytes a part size this needs 2^32 bytes, which wraps to 0 in 32 bits. A size check done
  // that way would find the four points in order and accept the blob.
  parts.partCount = 0x40000000;
  parts.points = ring;
  parts.kind = 3;
  struct Case {
    const char* what;
    bool meta;
    std::vector<uint8_t> blob;
    bool ok;
  };
  const Case cases[] = {
      {"no meta row", false, {}, false},
      {"point count beyond the blob", true, TestSupport::WriteGeometryBlob(huge), false},
      {"part count beyond the blob", true, TestSupport::WriteGeometryBlob(parts), false},
      {"header only", true, {4, 0, 0, 0}, false},
      {"sound ring", true, TestSupport::SoundGeometryBlob(3, ring), true},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("cov.vtd");
    {
      SpatialStoreWriter w;
      ASSERT_TRUE(w.Create(path));
      if (c.meta) {
        ASSERT_TRUE(w.AddMetaRow(c.blob));
      }
    }
    DataSource store;
    ASSERT_TRUE(store.Open(path));
    // The extra point makes a missing reset visible in both outcomes: a sound ring would end with
    // 5 points instead of 4, and a refused blob with 1 instead of 0.
    ScratchGeometry().AddPoint(7, 7);  // left over from an earlier use
    EXPECT_EQ(store.ReadCoverage(), c.ok) << c.what;
    if (c.ok) {
      ASSERT_EQ(ScratchGeometry().PointCount(), 4) << c.what;
      EXPECT_EQ(ScratchGeometry().Points()[2], (PointI{100, 50}));
    } else {
      EXPECT_EQ(ScratchGeometry().PointCount(), 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace Vantir
