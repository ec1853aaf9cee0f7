// Shared set-up of the user-mark tests: a fresh application folder per test (CORVANE_BASE) with
// the "userdb/" folder the engine start-up would make, the store emptied around each test, and a
// raw SQLite look at the database file.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/app_folder.h"
#include "presentation/mark_styles.h"
#include "presentation/presentation_library.h"
#include "marks/user_mark_store.h"

namespace Vantir::MarksTest {

// The embedded presentation library as the process-wide one and the embedded mark styles, once
// per test program.
inline void InstallDrawingResources() {
  static const bool installed = [] {
    auto library = std::make_unique<PresentationLibrary>();
    if (!LoadEmbeddedPresentationLibrary(*library)) return false;
    SetProcessPresentationLibrary(std::move(library));
    return LoadEmbeddedMarkStyles();
  }();
  ASSERT_TRUE(installed);
}

class MarkFolder : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-marks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    setenv("CORVANE_BASE", base_.c_str(), 1);
    InitAppFolder();
    std::filesystem::create_directories(GetAppFolder() + "userdb");
    UserMarkStore::Instance().Clear();
  }
  void TearDown() override {
    UserMarkStore::Instance().Clear();
    std::filesystem::remove_all(base_);
    unsetenv("CORVANE_BASE");
    InitAppFolder();
  }

  static std::string DbPath() { return UserMarkStore::DatabasePath(); }

  // Runs SQL on the file through a connection of its own.
  static void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // The first column of the first row of a query, as text ("<null>" for NULL, "<none>" without a row).
  static std::string Query(const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(DbPath().c_str(), &db) != SQLITE_OK) return "<open failed>";
    sqlite3_stmt* st = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "<null>" : std::string(reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  std::string base_;
};

}  // namespace Vantir::MarksTest
