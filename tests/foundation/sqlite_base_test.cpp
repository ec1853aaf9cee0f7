// SQLite wrapper: open and close, statements, the table test and transactions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "foundation/sqlite_base.h"
#include "tests/foundation/scratch_folder.h"

using Vantir::SqliteBase;

namespace {

// Returns the first column of the first row. -1 stands for both a failed Prepare and a missing
// row, as a real count is never negative. The caller owns the statement Prepare returns and has to
// finalize it.
int CountRows(SqliteBase& db, const char* sql) {
  sqlite3_stmt* st = db.Prepare(sql);
  if (!st) return -1;
  int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

}  // namespace

TEST(SqliteBase, OpenCreatesAFileAndAFailedOpenLeavesItClosed) {
  corvane_test::ScratchFolder dir;
  SqliteBase db;
  EXPECT_FALSE(db.IsOpen());
  const std::string path = dir.File("a.db");
  ASSERT_TRUE(db.Open(path));
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.Path(), path);
  EXPECT_TRUE(std::filesystem::exists(path));

  // A failed open closes the database that was open before.
  EXPECT_FALSE(db.Open(dir.File("missing/dir/b.db")));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.Path(), "");
  // The explicit length keeps the zero byte inside the string. Passed on as a C string, the path
  // would end there and name a file "x" instead.
  EXPECT_FALSE(db.Open(std::string("x\0y.db", 6)));
}

TEST(SqliteBase, EverythingFailsCleanlyWhenClosed) {
  SqliteBase db;
  EXPECT_FALSE(db.Begin());
  EXPECT_FALSE(db.Commit());
  EXPECT_FALSE(db.Rollback());
  EXPECT_FALSE(db.SetCacheSize());
  EXPECT_EQ(db.Prepare("SELECT 1"), nullptr);
  EXPECT_FALSE(db.TableExists("config"));
  db.Close();  // closing twice is harmless
  EXPECT_FALSE(db.IsOpen());
}

TEST(SqliteBase, PrepareCompilesOnlyTheFirstStatementAndRejectsBadSql) {
  corvane_test::ScratchFolder dir;
  SqliteBase db;
  ASSERT_TRUE(db.Open(dir.File("p.db")));
  ASSERT_TRUE(db.ExecuteOnce("CREATE TABLE t(a INTEGER)"));
  sqlite3_stmt* st = db.Prepare("INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  // One row shows that the second INSERT was dropped without an error: text after the first
  // statement is ignored, not run.
  EXPECT_EQ(CountRows(db, "SELECT count(*) FROM t"), 1);

  // For empty, blank or comment-only text SQLite reports success with a null statement, so a null
  // result here doesn't always mean a syntax error.
  for (const char* bad : {"SELEC 1", "", "   ", "-- only a comment", "SELECT * FROM no_such_table"})
    EXPECT_EQ(db.Prepare(bad), nullptr) << bad;
  // One-shot execution refuses a statement that yields a row.
  EXPECT_FALSE(db.ExecuteOnce("SELECT 1"));
  EXPECT_TRUE(db.SetCacheSize());
  EXPECT_TRUE(db.IsOpen());
}

TEST(SqliteBase, TableExistsIgnoresCaseAndLooksAtTablesOnly) {
  corvane_test::ScratchFolder dir;
  SqliteBase db;
  ASSERT_TRUE(db.Open(dir.File("t.db")));
  ASSERT_TRUE(db.ExecuteOnce("CREATE TABLE config(k TEXT)"));
  ASSERT_TRUE(db.ExecuteOnce("CREATE VIEW SomeView AS SELECT k FROM config"));
  ASSERT_TRUE(db.ExecuteOnce("CREATE INDEX some_index ON config(k)"));
  ASSERT_TRUE(db.ExecuteOnce("CREATE TABLE \"Mixed'Quote\"(a)"));
  // Views and indexes sit in the same schema table as tables, so the lookup must filter by type.
  // The names with quotes must be compared as plain text: pasted into the SQL, the last one would
  // turn the condition into one that is true for every row.
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"config", true},     {"CONFIG", true},      {"Config", true},
               {"confi", false},     {"", false},           {"someview", false},
               {"some_index", false}, {"mixed'quote", true}, {"x' OR '1'='1", false}};
  for (const auto& c : cases) EXPECT_EQ(db.TableExists(c.name), c.exists) << c.name;
}

TEST(SqliteBase, TransactionsCommitRollBackAndRefuseNesting) {
  corvane_test::ScratchFolder dir;
  const std::string path = dir.File("tx.db");
  SqliteBase db;
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.ExecuteOnce("CREATE TABLE t(a INTEGER)"));

  ASSERT_TRUE(db.Begin());
  EXPECT_FALSE(db.Begin());  // no nested transaction; the first stays open
  ASSERT_TRUE(db.ExecuteOnce("INSERT INTO t VALUES(1)"));
  // This succeeds only because the refused second Begin left the first transaction open.
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(CountRows(db, "SELECT count(*) FROM t"), 0);
  EXPECT_FALSE(db.Commit());  // nothing to commit now
  EXPECT_FALSE(db.Rollback());

  ASSERT_TRUE(db.Begin());
  ASSERT_TRUE(db.ExecuteOnce("INSERT INTO t VALUES(2)"));
  ASSERT_TRUE(db.ExecuteOnce("INSERT INTO t VALUES(3)"));
  ASSERT_TRUE(db.Commit());
  db.Close();

  // A second connection sees the committed rows only.
  SqliteBase again;
  // Opened after the first connection is closed, so the rows must come from the file.
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(CountRows(again, "SELECT count(*) FROM t"), 2);
  // 2 + 3 = 5; the rolled back 1 would have made it 6.
  EXPECT_EQ(CountRows(again, "SELECT sum(a) FROM t"), 5);
}
