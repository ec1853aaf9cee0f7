// The user-mark store against a real "usermark.lst": creation, adding, vertex updates, removal and
// reloading; every change inside the render pause and one transaction, and failures injected in
// the middle of a change (SQLite triggers that abort a write) leaving file and memory as they were.
#include "marks/user_mark_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "chartdata/mark_database.h"
#include "render/thread/render_thread.h"
#include "tests/marks/marks_test_env.h"
#include "tests/support/render_stand_in.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

using MarksTest::MarkFolder;

UserMarkStore& Store() { return UserMarkStore::Instance(); }

// Leaves the id, style and vertices unset: the style is passed to Add separately, and a geometry
// reaches the store only through UpdateGeometry.
UserMark NewMark(uint8_t kind, const std::string& name = "A", int32_t type = kMarkTypeFree) {
  UserMark m;
  m.kind = kind;
  m.markName = name;
  m.markType = type;
  return m;
}

// Returns what Add returns: a row id above 0, or -1 when the mark was refused or the write failed.
int32_t AddMark(uint8_t kind, const std::string& style, const std::string& name = "A") {
  return Store().Add(NewMark(kind, name), &style);
}

// The table name is quoted because DEFAULT is an SQL keyword. This counts rows in the file, while
// Count() counts marks in memory, so a test can tell whether the two still agree.
std::string RowCount() { return MarkFolder::Query("SELECT COUNT(*) FROM \"Default\""); }

class UserMarkStoreTest : public MarkFolder {};

// Open(true) behaves differently by call: with no file it creates one and stays unloaded, with a
// file present it loads it. The layout is read in between through a separate MarkDatabase, which
// is closed before the store opens the file again.
TEST_F(UserMarkStoreTest, OpenCreatesTheFileWithTheMarkLayoutAndLoadsItLater) {
  ASSERT_TRUE(Store().Open(true));
  EXPECT_FALSE(Store().IsLoaded());  // created, not loaded: the first change loads it
  MarkDatabase db;
  ASSERT_TRUE(db.OpenChecked(DbPath()));
  ASSERT_EQ(db.LayerCount(), 1);
  DataSourceLayer* table = db.Table();
  EXPECT_EQ(table->Name(), "Default");
  EXPECT_EQ(table->Type(), kLayerAttributes);
  FieldSchema* schema = table->GetFieldSchema();
  ASSERT_NE(schema, nullptr);
  // Names and types are compared position by position, so the order of the columns is part of the
  // layout. The row id column VANTIR_ID, which the queries below use, is not listed among the
  // eight fields.
  const char* expected[] = {"OrderNumber", "Name", "PRIM", "GEOM", "Last", "Json", "Reserved1", "Reserved2"};
  const uint8_t types[] = {kFieldInt32, kFieldText, kFieldInt32, kFieldBlob, kFieldInt64, kFieldText, kFieldText,
                           kFieldBlob};
  ASSERT_EQ(schema->FieldCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(schema->FieldAt(i)->name, expected[i]);
    EXPECT_EQ(schema->FieldAt(i)->type, types[i]) << expected[i];
  }
  db.Close();
  EXPECT_TRUE(Store().Open(true));  // the file exists now: this time it loads
  EXPECT_TRUE(Store().IsLoaded());
  EXPECT_EQ(Store().Count(), 0);
}

TEST_F(UserMarkStoreTest, AddWritesTheRowAndTheDocumentButNoGeometry) {
  const std::string style = "默认符号";
  UserMark m = NewMark(kMarkPoint, "A", kMarkTypeWarning);
  m.vertices = {{1, 2}};  // not stored by Add
  const int32_t id = Store().Add(m, &style);
  ASSERT_GT(id, 0);
  const std::string where = " FROM \"Default\" WHERE VANTIR_ID=" + std::to_string(id);
  EXPECT_EQ(Query("SELECT Name" + where), style);
  EXPECT_EQ(Query("SELECT PRIM" + where), "1");
  EXPECT_EQ(Query("SELECT GEOM" + where), "<null>");
  EXPECT_EQ(Query("SELECT OrderNumber" + where), "<null>");
  // The document is compared as exact text, so key order and number form both count: rad and
  // toDistance keep a decimal point even for whole values, while minScale is written as an
  // integer.
  EXPECT_EQ(Query("SELECT Json" + where),
            R"({"active":false,"centertX":0,"centertY":0,"markName":"A","markType":1,"minScale":0,"rad":0.0,)"
            R"("toDistance":500.0})");
  EXPECT_NE(Query("SELECT Last" + where), "<null>");

  ASSERT_EQ(Store().Count(), 1);
  const UserMark* stored = Store().FindById(id);
  ASSERT_NE(stored, nullptr);
  // FindById and At hand out the same stored object, not two copies. An index outside 0..Count()-1
  // gives null, as -1 and 1 show below with one mark stored.
  EXPECT_EQ(stored, Store().At(0));
  EXPECT_EQ(stored->style, style);
  EXPECT_EQ(stored->markType, kMarkTypeWarning);
  EXPECT_TRUE(stored->vertices.empty());
  EXPECT_EQ(Store().At(-1), nullptr);
  EXPECT_EQ(Store().At(1), nullptr);
}

// The arguments are checked before the file is touched, so a refused Add leaves no empty
// "usermark.lst" behind.
TEST_F(UserMarkStoreTest, AddRefusesBadKindsAndAMissingStyle) {
  const std::string style = "默认线";
  EXPECT_EQ(Store().Add(NewMark(0), &style), -1);
  EXPECT_EQ(Store().Add(NewMark(5), &style), -1);
  EXPECT_EQ(Store().Add(NewMark(kMarkLine), nullptr), -1);
  EXPECT_EQ(Store().Count(), 0);
  // None of them even made the file.
  EXPECT_FALSE(std::filesystem::exists(DbPath()));
}

TEST_F(UserMarkStoreTest, VerticesAndCircleRadiusSurviveAReload) {
  const int32_t line = AddMark(kMarkLine, "实线", "L");
  const int32_t circle = AddMark(kMarkCircle, "默认线", "C");
  ASSERT_GT(line, 0);
  ASSERT_GT(circle, 0);
  const std::vector<PointI> path = {{100, -50}, {300, 700}, {-20, 40}};
  ASSERT_TRUE(Store().UpdateGeometry(line, path, 0));
  ASSERT_TRUE(Store().UpdateGeometry(circle, {{5000, 6000}}, 150000));
  // One vertex is two 32-bit integers, hence 8 bytes. The radius does not go into the geometry: it
  // is text in Reserved1, and the line, given radius 0, keeps NULL there.
  EXPECT_EQ(Query("SELECT length(GEOM) FROM \"Default\" WHERE VANTIR_ID=" + std::to_string(circle)), "8");
  EXPECT_EQ(Query("SELECT Reserved1 FROM \"Default\" WHERE VANTIR_ID=" + std::to_string(circle)), "150000.0");
  EXPECT_EQ(Query("SELECT Reserved1 FROM \"Default\" WHERE VANTIR_ID=" + std::to_string(line)), "<null>");

  // Load replaces what is in memory with what the file holds, so the count stays 2 rather than
  // growing to 4. Marks are looked up again after it instead of reusing earlier pointers.
  ASSERT_TRUE(Store().Load());
  ASSERT_EQ(Store().Count(), 2);
  const UserMark* l = Store().FindById(line);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->vertices, path);
  // Bounds are the smallest and largest coordinate on each axis, whichever vertex they come from:
  // left -20 is from the third vertex, top -50 from the first, right 300 and bottom 700 from the
  // second. Top is the smaller y.
  EXPECT_EQ(l->bounds.left, -20);
  EXPECT_EQ(l->bounds.top, -50);
  EXPECT_EQ(l->bounds.right, 300);
  EXPECT_EQ(l->bounds.bottom, 700);
  EXPECT_EQ(l->radius, 0);
  const UserMark* c = Store().FindById(circle);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->vertices, (std::vector<PointI>{{5000, 6000}}));
  EXPECT_EQ(c->radius, 150000);  // from "Reserved1", though the document still says "rad":0.0
  EXPECT_NE(Query("SELECT Json FROM \"Default\" WHERE VANTIR_ID=" + std::to_string(circle)).find("\"rad\":0.0"),
            std::string::npos);
  EXPECT_EQ(c->markName, "C");
}

// The comparison is exact on purpose. A formatter with the usual six significant digits would turn
// 1234567.8912345 into 1.23457e+06 and lose the rest on reload.
TEST_F(UserMarkStoreTest, RadiusKeepsEveryDigitThroughTheTextColumn) {
  const int32_t circle = AddMark(kMarkCircle, "默认线");
  const double radius = 1234567.8912345;
  ASSERT_TRUE(Store().UpdateGeometry(circle, {{0, 0}}, radius));
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(Store().FindById(circle)->radius, radius);
}

TEST_F(UserMarkStoreTest, RemoveDeletesAllOrNone) {
  const int32_t a = AddMark(kMarkPoint, "陆标", "a");
  const int32_t b = AddMark(kMarkPoint, "陆标", "b");
  const int32_t c = AddMark(kMarkPoint, "陆标", "c");
  // One unknown id refuses the whole call: mark a exists, yet it must still be there afterwards,
  // both in the file and in memory.
  EXPECT_FALSE(Store().Remove({a, 9999}));
  EXPECT_EQ(RowCount(), "3");
  EXPECT_EQ(Store().Count(), 3);

  ASSERT_TRUE(Store().Remove({a, c}));
  EXPECT_EQ(RowCount(), "1");
  ASSERT_EQ(Store().Count(), 1);
  // The list closes up after a removal, so b moves from index 1 to index 0. Ids stay fixed while
  // indices do not.
  EXPECT_EQ(Store().At(0)->id, b);
  EXPECT_EQ(Store().FindById(a), nullptr);
  EXPECT_EQ(Store().FindById(c), nullptr);
}

TEST_F(UserMarkStoreTest, RowsLoadByOrderNumberThenRowId) {
  std::vector<int32_t> ids;
  for (const char* name : {"n0", "n1", "n2", "n3", "n4"}) ids.push_back(AddMark(kMarkPoint, "陆标", name));
  // NULL sorts first; equal order numbers keep the order of their row ids.
  Exec("UPDATE \"Default\" SET OrderNumber=2 WHERE VANTIR_ID=" + std::to_string(ids[0]));
  // The ids are named in reverse here to no effect: n1 still loads before n3, because its row id
  // is lower. With n2 and n4 left NULL and n0 at 2, the full order is n2, n4, n1, n3, n0.
  Exec("UPDATE \"Default\" SET OrderNumber=1 WHERE VANTIR_ID IN (" + std::to_string(ids[3]) + "," +
       std::to_string(ids[1]) + ")");
  // Loading repeatedly must give the same order each time and must not append to the marks of the
  // round before.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Store().Load());
    std::vector<std::string> names;
    for (int32_t i = 0; i < Store().Count(); ++i) names.push_back(Store().At(i)->markName);
    EXPECT_EQ(names, (std::vector<std::string>{"n2", "n4", "n1", "n3", "n0"}));
  }
}

// The rows are altered directly in the file, so the store sees the damage only at the next Load.
// An unreadable document drops its row alone, and the other rows still load.
TEST_F(UserMarkStoreTest, DamagedRowsAreSkippedAndMissingKeysTakeDefaults) {
  const int32_t good = AddMark(kMarkLine, "实线", "good");
  const int32_t empty = AddMark(kMarkLine, "实线", "empty");
  const int32_t broken = AddMark(kMarkLine, "实线", "broken");
  const int32_t bare = AddMark(kMarkLine, "实线", "bare");
  const int32_t odd = AddMark(kMarkArea, "默认面", "odd");
  auto set = [](int32_t id, const std::string& assignment) {
    Exec("UPDATE \"Default\" SET " + assignment + " WHERE VANTIR_ID=" + std::to_string(id));
  };
  set(empty, "Json=''");
  set(broken, "Json='{\"markName\":'");
  set(bare, "Json='{\"markName\":7,\"markType\":\"x\",\"minScale\":-3,\"active\":1}'");
  // 20 bytes: two vertices and a 4-byte tail.
  set(odd, "GEOM=x'0100000002000000030000000400000005000000'");
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(Store().Count(), 3);
  EXPECT_NE(Store().FindById(good), nullptr);
  EXPECT_EQ(Store().FindById(empty), nullptr);
  EXPECT_EQ(Store().FindById(broken), nullptr);
  const UserMark* b = Store().FindById(bare);
  ASSERT_NE(b, nullptr);
  // A value of the wrong type counts as a missing key: the number 7 gives an empty name, "x" gives
  // type -1, and 1 is not a boolean, so active stays false. The negative minScale falls back to 0,
  // and toDistance, absent altogether, takes 500.
  EXPECT_EQ(b->markName, "");
  EXPECT_EQ(b->markType, -1);
  EXPECT_EQ(b->toDistance, 500.0);
  EXPECT_EQ(b->minScale, 0u);
  EXPECT_FALSE(b->active);
  const UserMark* o = Store().FindById(odd);
  ASSERT_NE(o, nullptr);
  // 20 bytes hold two whole vertices of 8 bytes; the remaining 4 cannot make a third and are
  // dropped without rejecting the row. Each group of four bytes is a little-endian integer, so
  // 01000000 reads as 1.
  EXPECT_EQ(o->vertices, (std::vector<PointI>{{1, 2}, {3, 4}}));
}

TEST_F(UserMarkStoreTest, AForeignFileIsRefusedByEveryOperation) {
  using TestSupport::FieldSpec;
  // The expected layout without its last column, Reserved2.
  const std::vector<FieldSpec> sevenColumns = {{"OrderNumber", 1}, {"Name", 4}, {"PRIM", 1}, {"GEOM", 5},
                                               {"Last", 2},        {"Json", 4}, {"Reserved1", 4}};
  // Turns the field list into the digits of an SQL blob literal. Each byte must give exactly two
  // digits, since SQLite rejects x'...' with an odd number; the three-char buffer holds the pair
  // and its terminator.
  const std::string fieldsHex = [&] {
    std::string hex;
    char byte[3];
    for (uint8_t b : TestSupport::FieldListBlob(sevenColumns)) {
      snprintf(byte, sizeof byte, "%02X", b);
      hex += byte;
    }
    return hex;
  }();
  struct Case {
    const char* name;
    std::string sql;
  };
  const Case cases[] = {
      {"a column missing", "UPDATE VANTIR_REGISTRY SET FIELDS=x'" + fieldsHex + "'"},
      {"field list damaged", "UPDATE VANTIR_REGISTRY SET FIELDS=x'05000000'"},
      {"registry gone", "DROP TABLE VANTIR_REGISTRY"},
      {"not an attribute layer", "UPDATE VANTIR_REGISTRY SET TYPE=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store and no file, so that AddMark builds a valid file for
    // the SQL to damage. Without this the damage of one case would carry over into the next.
    Store().Clear();
    std::filesystem::remove(DbPath());
    ASSERT_GT(AddMark(kMarkPoint, "陆标"), 0);
    Exec(c.sql);
    EXPECT_FALSE(Store().Load());
    EXPECT_FALSE(Store().IsLoaded());
    EXPECT_EQ(Store().Count(), 0);
    // A change on an unloaded store has to get past the same check of the file, so it fails as
    // Load did instead of writing into a layout it does not know.
    EXPECT_EQ(AddMark(kMarkPoint, "陆标"), -1);
    EXPECT_FALSE(Store().UpdateGeometry(1, {{0, 0}}, 0));
    EXPECT_FALSE(Store().Remove({1}));
  }
}

// Failures injected with triggers that abort the write in the middle of the change.
TEST_F(UserMarkStoreTest, AFailedChangeLeavesFileAndMemoryAsTheyWere) {
  const int32_t circle = AddMark(kMarkCircle, "默认线", "C");
  const int32_t line = AddMark(kMarkLine, "实线", "L");
  ASSERT_TRUE(Store().UpdateGeometry(circle, {{10, 20}}, 500));
  ASSERT_TRUE(Store().UpdateGeometry(line, {{0, 0}, {10, 10}}, 0));
  // A fingerprint of all geometries and radii, compared again at the end. The ifnull is needed
  // because joining text with NULL gives NULL, and group_concat skips NULLs: the line, which has
  // no radius, would vanish from the result.
  const std::string fileBefore = Query("SELECT group_concat(hex(GEOM) || '/' || ifnull(Reserved1,'-'), ';') "
                                       "FROM \"Default\"");

  Exec("CREATE TRIGGER fail_update BEFORE UPDATE ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END");
  EXPECT_FALSE(Store().UpdateGeometry(circle, {{30, 40}}, 900));
  EXPECT_FALSE(Store().UpdateGeometry(line, {{5, 5}, {6, 6}, {7, 7}}, 0));
  const UserMark* c = Store().FindById(circle);
  EXPECT_EQ(c->radius, 500);  // the new radius did not reach memory
  EXPECT_EQ(c->vertices, (std::vector<PointI>{{10, 20}}));
  EXPECT_EQ(Store().FindById(line)->vertices.size(), 2u);
  // Each trigger is dropped before the next step, so that every failure below comes from one known
  // cause.
  Exec("DROP TRIGGER fail_update");

  // The second of two deletions fails: the first is rolled back with it.
  Exec("CREATE TRIGGER fail_delete BEFORE DELETE ON \"Default\" WHEN old.VANTIR_ID=" + std::to_string(line) +
       " BEGIN SELECT RAISE(ABORT,'injected'); END");
  // The trigger fires only for the line's row, so the circle's deletion succeeds first and has to
  // be undone when the second one aborts.
  EXPECT_FALSE(Store().Remove({circle, line}));
  EXPECT_EQ(RowCount(), "2");
  EXPECT_EQ(Store().Count(), 2);
  Exec("DROP TRIGGER fail_delete");

  // AFTER rather than BEFORE: the row is already in the table when the abort comes, so the count
  // of 2 shows that it was taken out again.
  Exec("CREATE TRIGGER fail_insert AFTER INSERT ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END");
  EXPECT_EQ(AddMark(kMarkPoint, "陆标"), -1);
  EXPECT_EQ(RowCount(), "2");
  EXPECT_EQ(Store().Count(), 2);
  Exec("DROP TRIGGER fail_insert");

  EXPECT_EQ(Query("SELECT group_concat(hex(GEOM) || '/' || ifnull(Reserved1,'-'), ';') FROM \"Default\""),
            fileBefore);
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(Store().FindById(circle)->radius, 500);
}

// A SQL function, registered on every new connection, that reports the render thread's pause
// state; triggers record it into a table whenever the store writes a row.
void PauseStateFunction(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int(context, RenderThread::PauseState());
}

// Has the signature of an SQLite extension entry point, which SQLite calls for each connection it
// opens. The result code is passed back because a failure here makes opening that connection fail.
int RegisterPauseStateFunction(sqlite3* db, char**, const sqlite3_api_routines*) {
  return sqlite3_create_function(db, "render_pause_state", 0, SQLITE_UTF8, nullptr, PauseStateFunction, nullptr,
                                 nullptr);
}

TEST_F(UserMarkStoreTest, EveryChangeRunsWhileTheRenderThreadIsParked) {
  // The file has to exist before the probe table and its triggers can be added to it.
  ASSERT_TRUE(Store().Open(true));
  Exec("CREATE TABLE probe(state INTEGER)");
  for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
    Exec(std::string("CREATE TRIGGER probe_") + event + " AFTER " + event +
         " ON \"Default\" BEGIN INSERT INTO probe VALUES (render_pause_state()); END");
  }
  // sqlite3_auto_extension takes a plain void function pointer but calls it with the extension
  // signature, hence the cast. It affects only connections opened after the call.
  auto entry = reinterpret_cast<void (*)()>(&RegisterPauseStateFunction);
  ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
  {
    TestSupport::RenderThreadStandIn render(TestSupport::RenderThreadStandIn::Mode::kBusy);
    render.WaitRounds(2);
    const int32_t id = AddMark(kMarkLine, "实线");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Store().UpdateGeometry(id, {{0, 0}, {1, 1}}, 0));
    ASSERT_TRUE(Store().Remove({id}));
    EXPECT_EQ(RenderThread::PauseState(), 0);  // let go again afterwards
  }
  // The registration is process-wide, so it is withdrawn before other tests open connections.
  sqlite3_cancel_auto_extension(entry);
  // Three changes of one row each leave three probe rows: one insert, one update and one delete. A
  // state of 2 in all of them means that no write ran outside the pause.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM probe"), "3");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM probe WHERE state=2"), "3");
}

TEST(UserMarkTest, HitTestOfEachKind) {
  UserMark point;
  point.kind = kMarkPoint;
  point.vertices = {{0, 0}};
  UserMark line;
  line.kind = kMarkLine;
  line.vertices = {{0, 0}, {1000, 0}};
  UserMark area;
  area.kind = kMarkArea;
  area.vertices = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  UserMark circle;
  circle.kind = kMarkCircle;
  circle.vertices = {{0, 0}};
  circle.radius = 1000;
  UserMark empty;
  empty.kind = kMarkLine;
  struct Case {
    const char* what;
    const UserMark* mark;
    PointI p;
    double tolerance;
    bool hit;
  };
  // The tolerance is inclusive: (3, 4) lies exactly 5 from the point and hits. For the circle it
  // widens the rim to 1005, so (1004, 0) hits while (800, 800), about 1131 from the centre,
  // misses; (700, 700), about 990 away, is inside the disc.
  const Case cases[] = {
      {"point near", &point, {3, 4}, 5, true},
      {"point far", &point, {30, 40}, 5, false},
      {"line on a segment", &line, {500, 4}, 5, true},
      {"line beside", &line, {500, 40}, 5, false},
      {"area inside", &area, {500, 500}, 1, true},
      {"area outside", &area, {1500, 500}, 1, false},
      {"circle centre", &circle, {0, 0}, 1, true},
      {"circle inside the disc", &circle, {700, 700}, 1, true},
      {"circle just past the rim within tolerance", &circle, {1004, 0}, 5, true},
      {"circle outside", &circle, {800, 800}, 5, false},
      {"no vertices", &empty, {0, 0}, 100, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.mark->HitTest(c.p, c.tolerance), c.hit) << c.what;
  circle.radius = 0;
  EXPECT_FALSE(circle.HitTest({0, 0}, 100));  // no radius yet: nothing to pick
}

// Whole numbers get ".0" so that the text still reads as a floating value, and other values keep
// enough digits for stod to return the identical double.
TEST(UserMarkTest, RadiusTextIsExactAndReadsAsAFloatingValue) {
  EXPECT_EQ(RadiusText(150000), "150000.0");
  EXPECT_EQ(RadiusText(0), "0.0");
  EXPECT_EQ(RadiusText(12.5), "12.5");
  EXPECT_EQ(std::stod(RadiusText(1234567.8912345)), 1234567.8912345);
}

}  // namespace
}  // namespace Vantir
