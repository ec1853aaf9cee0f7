// Configuration store: value formats, round trips on a real file, missing keys, refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>

#include "foundation/sqlite_base.h"
#include "tests/foundation/scratch_folder.h"

using Vantir::SqliteBase;

namespace {

// Exercises a key and value store kept in a SQLite file, going through typed setters and getters
// and, where the stored form matters, reading the column directly. The fixture opens a new store
// in its own scratch folder before a test body runs, so tests share no rows. Values travel from a
// setter into the val column and back through a getter that converts them, with an optional flag
// telling a missing key from an empty value. The two tests outside the fixture cover refused files
// and the single process-wide store.
class ConfigStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an open
    // store.
    ASSERT_FALSE(base_.Path().empty());
    setenv("CORVANE_BASE", base_.Path().c_str(), 1);
    path_ = base_.File(".vantir.cfg");
    ASSERT_TRUE(db_.OpenConfig(path_));
  }

  // The stored text of a key as SQLite holds it, read past the typed getters.
  std::string Raw(const std::string& key) {
    sqlite3_stmt* st = db_.Prepare("SELECT val FROM config WHERE key='" + key + "'");
    // The two markers keep a missing row and an SQL NULL apart from each other and from an empty
    // string when a comparison fails.
    std::string out = "<none>";
    if (st && sqlite3_step(st) == SQLITE_ROW) {
      // The text belongs to the statement and is valid only until it is stepped or finalized, so
      // it is copied into out first.
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    // Finalizing a null statement does nothing, so a failed Prepare needs no separate branch.
    sqlite3_finalize(st);
    return out;
  }

  // Members are destroyed in reverse order, so db_ goes before the folder object that holds its
  // file.
  corvane_test::ScratchFolder base_;
  std::string path_;
  SqliteBase db_;
};

TEST_F(ConfigStore, EveryValueKindSurvivesReopening) {
  const std::string chinese = "\xE6\xB8\xAF\xE5\x8F\xA3";  // "港口"
  // The zero at the front and the one in the middle would cut the value short if its length were
  // taken from a terminator.
  const std::vector<uint8_t> blob = {0x00, 0x92, 0xA3, 0x00, 0xFF};
  ASSERT_TRUE(db_.SetConfigText("name", chinese));
  ASSERT_TRUE(db_.SetConfigInt("mapRotate", -15));
  ASSERT_TRUE(db_.SetConfigFloat("ScreenSize", 0.6f, 0, true));
  ASSERT_TRUE(db_.SetConfigDouble("scale", 30000000.0, 0, true));
  ASSERT_TRUE(db_.SetConfigBool("flag", true));
  ASSERT_TRUE(db_.SetConfigBlob("ShipFocus", blob.data(), static_cast<int>(blob.size())));
  db_.Close();
  EXPECT_FALSE(db_.IsOpen());

  // A second object reads the file, so no value can come from state held in db_.
  SqliteBase again;
  ASSERT_TRUE(again.OpenConfig(path_));
  bool found = false;
  EXPECT_EQ(again.GetConfigText("name", &found), chinese);
  EXPECT_TRUE(found);
  EXPECT_EQ(again.GetConfigInt("mapRotate"), -15);
  EXPECT_FLOAT_EQ(again.GetConfigFloat("ScreenSize"), 0.6f);
  EXPECT_DOUBLE_EQ(again.GetConfigDouble("scale"), 30000000.0);
  EXPECT_TRUE(again.GetConfigBool("flag"));
  std::vector<uint8_t> back;
  // The return value is the number of bytes read, and back starts empty, so it must equal the blob
  // exactly.
  EXPECT_EQ(again.GetConfigBlob("ShipFocus", back, &found), 5);
  EXPECT_TRUE(found);
  EXPECT_EQ(back, blob);
  // A blob read as text comes back byte for byte, embedded zero included.
  EXPECT_EQ(again.GetConfigText("ShipFocus"), std::string("\x00\x92\xA3\x00\xFF", 5));
}

TEST_F(ConfigStore, NumbersAreStoredInTheirTextForms) {
  struct Case {
    const char* key;
    bool ok;
    const char* stored;
  };
  // The setters run while the array is being built, in row order, so the rows are stored before
  // the loop reads them. For floats and doubles the last argument chooses fixed decimals (true) or
  // significant digits (false), and precision 0 means six of either. Thus 3.14159 gives "3.14"
  // with 2 decimals or with 3 digits. Six digits turn 12345678 into "1.23457e+07", which reads
  // back as 12345700, so large numbers need the fixed form.
  const Case cases[] = {
      {"int", db_.SetConfigInt("int", -15), "-15"},
      {"intmax", db_.SetConfigInt("intmax", INT32_MAX), "2147483647"},
      {"f_fixed", db_.SetConfigFloat("f_fixed", 0.6f, 0, true), "0.600000"},
      {"f_default", db_.SetConfigFloat("f_default", 0.1f, 0, false), "0.1"},
      {"f_prec2", db_.SetConfigFloat("f_prec2", 3.14159f, 2, true), "3.14"},
      {"f_sig3", db_.SetConfigFloat("f_sig3", 3.14159f, 3, false), "3.14"},
      {"d_fixed", db_.SetConfigDouble("d_fixed", 30000000.0, 0, true), "30000000.000000"},
      {"d_default", db_.SetConfigDouble("d_default", 12345678.0, 0, false), "1.23457e+07"},
      {"d_neg", db_.SetConfigDouble("d_neg", -0.5, 1, true), "-0.5"},
      {"b1", db_.SetConfigBool("b1", true), "1"},
      {"b0", db_.SetConfigBool("b0", false), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.ok) << c.key;
    EXPECT_EQ(Raw(c.key), c.stored) << c.key;
  }
}

TEST_F(ConfigStore, TypedGettersReadLeadingNumbersAndReportMissingKeys) {
  ASSERT_TRUE(db_.SetConfigText("mixed", "12abc"));
  ASSERT_TRUE(db_.SetConfigText("letters", "abc"));
  ASSERT_TRUE(db_.SetConfigText("empty", ""));
  ASSERT_TRUE(db_.SetConfigText("spaced", "  -7.25xyz"));
  ASSERT_TRUE(db_.SetConfigText("true", "true"));
  ASSERT_TRUE(db_.SetConfigText("huge", "99999999999"));
  ASSERT_TRUE(db_.SetConfigBool("b", true));

  // The flag starts true so that the missing key below must actively set it to false.
  bool found = true;
  EXPECT_EQ(db_.GetConfigInt("mixed", &found), 12);
  EXPECT_TRUE(found);
  EXPECT_EQ(db_.GetConfigInt("letters"), 0);
  EXPECT_EQ(db_.GetConfigInt("missing", &found), 0);
  EXPECT_FALSE(found);
  // An empty value and a missing key both read as 0; the flag is what separates them.
  EXPECT_EQ(db_.GetConfigInt("empty", &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(db_.GetConfigText("missing", &found), "");
  EXPECT_FALSE(found);
  // Leading spaces are skipped and the integer stops at the decimal point, giving -7, while the
  // floating getters read on to -7.25 and stop at the letters.
  EXPECT_EQ(db_.GetConfigInt("spaced"), -7);
  EXPECT_DOUBLE_EQ(db_.GetConfigDouble("spaced"), -7.25);
  EXPECT_FLOAT_EQ(db_.GetConfigFloat("spaced"), -7.25f);
  EXPECT_DOUBLE_EQ(db_.GetConfigDouble("letters"), 0.0);
  EXPECT_EQ(db_.GetConfigInt("huge"), INT32_MAX);  // saturates rather than wrapping
  EXPECT_EQ(db_.GetConfigInt("b"), 1);
  EXPECT_TRUE(db_.GetConfigBool("b"));
  // The getter looks at the number, not the word: "true" has no leading digits and reads as false,
  // whereas SetConfigBool stores "1".
  EXPECT_FALSE(db_.GetConfigBool("true"));
  EXPECT_FALSE(db_.GetConfigBool("missing", &found));
  EXPECT_FALSE(found);
}

TEST_F(ConfigStore, ReplacingKeepsOneRowAndBlobsAppend) {
  ASSERT_TRUE(db_.SetConfigText("k", "first"));
  ASSERT_TRUE(db_.SetConfigText("k", "second"));
  EXPECT_EQ(db_.GetConfigText("k"), "second");
  // A getter would look the same with two rows for the key, so the rows are counted directly.
  sqlite3_stmt* st = db_.Prepare("SELECT count(*) FROM config WHERE key='k'");
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);

  const uint8_t five[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(db_.SetConfigBlob("blob", five, 5));
  // GetConfigBlob adds to the vector and returns just the bytes it added: 5, while the vector
  // grows from 3 to 8. A caller that wants the blob alone must clear the vector first.
  std::vector<uint8_t> bytes = {9, 9, 9};
  EXPECT_EQ(db_.GetConfigBlob("blob", bytes), 5);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 9, 9, 1, 2, 3, 4, 5}));

  // Refused blobs leave the stored value as it was.
  EXPECT_FALSE(db_.SetConfigBlob("blob", five, 0));
  EXPECT_FALSE(db_.SetConfigBlob("blob", five, -1));
  EXPECT_FALSE(db_.SetConfigBlob("blob", nullptr, 5));
  bytes.clear();
  EXPECT_EQ(db_.GetConfigBlob("blob", bytes), 5);
  bool found = true;
  // A missing key adds nothing, so the five bytes from the read above stay in place.
  EXPECT_EQ(db_.GetConfigBlob("missing", bytes, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(bytes.size(), 5u);
}

TEST_F(ConfigStore, HasConfigValueTellsNullFromPresent) {
  ASSERT_TRUE(db_.ExecuteOnce("INSERT INTO config (key,val) VALUES ('nul', NULL)"));
  ASSERT_TRUE(db_.SetConfigText("set", "x"));
  // The return value says whether the question could be answered; the flag says whether a value
  // other than NULL is there. A NULL row and a missing key look alike here, and GetConfigText
  // tells them apart by reporting the NULL row as found.
  bool has = true;
  EXPECT_TRUE(db_.HasConfigValue("nul", &has));
  EXPECT_FALSE(has);
  bool found = false;
  EXPECT_EQ(db_.GetConfigText("nul", &found), "");
  EXPECT_TRUE(found);
  has = true;
  EXPECT_TRUE(db_.HasConfigValue("missing", &has));
  EXPECT_FALSE(has);
  EXPECT_TRUE(db_.HasConfigValue("set", &has));
  EXPECT_TRUE(has);
  db_.Close();
  has = true;
  // A closed store cannot answer, so the call returns false and still clears the flag.
  EXPECT_FALSE(db_.HasConfigValue("set", &has));
  EXPECT_FALSE(has);
}

TEST_F(ConfigStore, ClosedStoreGivesEmptyValuesAndRefusesWrites) {
  // A real 5 is stored first, so the zeros and empty values below come from the store being
  // closed, not from a missing key.
  ASSERT_TRUE(db_.SetConfigInt("n", 5));
  db_.Close();
  bool found = true;
  EXPECT_EQ(db_.GetConfigText("n", &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(db_.GetConfigInt("n"), 0);
  EXPECT_FALSE(db_.GetConfigBool("n"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(db_.GetConfigBlob("n", bytes), 0);
  EXPECT_FALSE(db_.SetConfigText("n", "1"));
  EXPECT_FALSE(db_.SetConfigInt("n", 1));
  const uint8_t b = 1;
  EXPECT_FALSE(db_.SetConfigBlob("n", &b, 1));
}

TEST(ConfigStoreOpen, RefusesForeignFilesAndBadPaths) {
  corvane_test::ScratchFolder dir;
  SqliteBase db;
  // A SQLite file without the table is refused and kept.
  const std::string foreign = dir.File("foreign.db");
  {
    // The inner block ends this object's life before db opens the same file.
    SqliteBase other;
    ASSERT_TRUE(other.Open(foreign));
    ASSERT_TRUE(other.ExecuteOnce("CREATE TABLE t(a)"));
  }
  EXPECT_FALSE(db.OpenConfig(foreign));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(std::filesystem::exists(foreign));
  // A file that is not a database at all is refused and kept too.
  const std::string junk = dir.File("junk.cfg");
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the file is opened as a database.
  std::ofstream(junk) << "this is not a database, just some text long enough to have a header";
  EXPECT_FALSE(db.OpenConfig(junk));
  EXPECT_TRUE(std::filesystem::exists(junk));

  EXPECT_FALSE(db.OpenConfig(""));
  // Missing parent folders are not created.
  EXPECT_FALSE(db.OpenConfig(dir.File("no/such/folder/.vantir.cfg")));
  EXPECT_FALSE(db.IsOpen());

  // An open store is closed by a failed OpenConfig.
  ASSERT_TRUE(db.OpenConfig(dir.File("good.cfg")));
  // The good store was open here, and after the refusal db holds neither file, so a caller must
  // open again before using it.
  EXPECT_FALSE(db.OpenConfig(foreign));
  EXPECT_FALSE(db.IsOpen());
  // Opening the good one again finds its table.
  EXPECT_TRUE(db.OpenConfig(dir.File("good.cfg")));
  EXPECT_TRUE(db.TableExists("config"));
}

TEST(ConfigStoreOpen, ProcessWideStoreIsOneObject) {
  corvane_test::ScratchFolder dir;
  // The reference is to shared state: a value set or a Close made through it is seen by whoever
  // calls GetConfigDb next.
  SqliteBase& store = Vantir::GetConfigDb();
  EXPECT_EQ(&store, &Vantir::GetConfigDb());
  ASSERT_TRUE(store.OpenConfig(dir.File(".vantir.cfg")));
  EXPECT_TRUE(store.SetConfigInt("x", 3));
  EXPECT_EQ(Vantir::GetConfigDb().GetConfigInt("x"), 3);
  // Closing here also keeps later tests in the process from inheriting an open store.
  store.Close();
  EXPECT_FALSE(Vantir::GetConfigDb().IsOpen());
}

}  // namespace
