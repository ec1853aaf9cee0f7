// Every statement the program runs once per row, record or tile of one of its SQLite stores finds its
// rows through an index. Each case below makes a store with the program's own code and runs the
// operations that the program repeats per row; every statement they step is recorded on the store's
// own connection and SQLite is asked how it would run it. A walk over a whole table fails the test:
// run once per row it makes writing or reading N rows cost N*N/2 row visits. A store's new per-row
// operation is a new row of the table.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ais/ship_cache_db.h"
#include "chartdata/data_source.h"
#include "chartdata/mark_database.h"
#include "foundation/sqlite_base.h"
#include "services/tile_disk_db.h"
#include "tests/support/geometry_blob_writer.h"
#include "tests/support/ship_cache_folder.h"
#include "tests/support/spatial_store_writer.h"
#include "tests/support/sqlite_connection_hook.h"

namespace Vantir {
namespace {

struct PlannedStatement {
  std::string sql;
  std::vector<std::string> plan;  // the detail lines of EXPLAIN QUERY PLAN
};

// Records the statements that the thread calling Record steps, during Record only, on the
// connections opened while the recorder lives. A connection may outlive its recorder: the traces
// report to whichever recorder is current, if any.
class StatementRecorder {
 public:
  StatementRecorder() : hook_([](sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, nullptr); }) {
    std::lock_guard<std::mutex> lock(Mutex());
    Current() = this;
  }
  ~StatementRecorder() {
    std::lock_guard<std::mutex> lock(Mutex());
    Current() = nullptr;
  }
  StatementRecorder(const StatementRecorder&) = delete;
  StatementRecorder& operator=(const StatementRecorder&) = delete;

  // Runs `work` and returns the plan of each distinct statement it stepped, asked of the connection
  // that ran it (which `work` leaves open).
  std::vector<PlannedStatement> Record(const std::function<void()>& work) {
    {
      std::lock_guard<std::mutex> lock(Mutex());
      run_.clear();
      recordingThread_ = std::this_thread::get_id();
    }
    work();
    std::set<std::pair<sqlite3*, std::string>> run;
    {
      std::lock_guard<std::mutex> lock(Mutex());
      recordingThread_ = std::thread::id();
      run.swap(run_);
    }
    std::vector<PlannedStatement> planned;
    for (const auto& [db, sql] : run) planned.push_back({sql, PlanOf(db, sql)});
    return planned;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static StatementRecorder*& Current() {
    static StatementRecorder* current = nullptr;
    return current;
  }

  static int Traced(unsigned type, void* /*context*/, void* statement, void* /*text*/) {
    if (type != SQLITE_TRACE_STMT) return 0;
    auto* st = static_cast<sqlite3_stmt*>(statement);
    std::lock_guard<std::mutex> lock(Mutex());
    StatementRecorder* recorder = Current();
    if (!recorder || recorder->recordingThread_ != std::this_thread::get_id()) return 0;
    if (const char* sql = sqlite3_sql(st)) recorder->run_.insert({sqlite3_db_handle(st), sql});
    return 0;
  }

  static std::vector<std::string> PlanOf(sqlite3* db, const std::string& sql) {
    std::vector<std::string> lines;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
      lines.push_back(std::string("no plan: ") + sqlite3_errmsg(db));
    }
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
      lines.push_back(detail ? detail : "");
    }
    sqlite3_finalize(st);
    return lines;
  }

  std::set<std::pair<sqlite3*, std::string>> run_;
  std::thread::id recordingThread_;
  TestSupport::NewConnectionHook hook_;
};

// "SCAN t", through a covering index too, walks every row of t. A bounding-box table's R*Tree shows
// as "SCAN t VIRTUAL TABLE INDEX n:constraints": index 1 looks a row id up, any other searches by
// the constraints after the colon, and without one walks the whole tree.
bool ReadsWholeTable(const std::string& line) {
  if (line.rfind("SCAN ", 0) != 0 || line == "SCAN CONSTANT ROW") return false;
  const size_t virtualTable = line.find(" VIRTUAL TABLE INDEX ");
  if (virtualTable == std::string::npos) return true;
  return line.back() == ':' && line.find(" INDEX 1:", virtualTable) == std::string::npos;
}

// A chart source as the tools that make them write it: a line layer and a point layer, each with an
// R*Tree of bounding boxes, a style and some rows.
std::string WriteChartSource(const std::string& folder) {
  const std::string path = folder + "/source.vtd";
  TestSupport::SpatialStoreWriter w;
  bool ok = w.Create(path) && w.Begin() && w.AddLayer("coast", kLayerLines, {{"OBJNAM", kFieldText}}) &&
            w.AddLayer("lights", kLayerPoints, {{"OBJNAM", kFieldText}}) &&
            w.SetStyleBlob("coast", TestSupport::StyleBlob({1, 2, 3})) &&
            w.SetStyleBlob("lights", TestSupport::StyleBlob({4, 5}));
  for (int32_t i = 0; ok && i < 50; ++i) {
    const std::vector<PointI> line = {{i * 100, 0}, {i * 100 + 50, 80}};
    ok = w.AddRow("coast", kLayerLines, TestSupport::SoundGeometryBlob(kShapeLine, line),
                  RectI{i * 100, 0, i * 100 + 50, 80}, {{"OBJNAM", "c"}}) > 0 &&
         w.AddRow("lights", kLayerPoints, {}, RectI{i * 100, 10, i * 100, 10}, {{"OBJNAM", "l"}}) > 0;
  }
  EXPECT_TRUE(ok && w.Commit());
  return path;
}

ShipBlock ShipsFrom(int32_t firstId, int32_t count, const char* name) {
  ShipBlock block;
  block.version = firstId;
  for (int32_t i = 0; i < count; ++i) {
    block.ships.push_back(Test::CachedShipRow(firstId + i, 412000000 + firstId + i, name, "CS"));
  }
  return block;
}

// A block of new ships, then one that updates some of them and adds others, and the lookups by MMSI.
void WriteAndLookUpShips(ShipCacheDb& cache) {
  EXPECT_TRUE(cache.WriteBlock(ShipsFrom(100, 20, "FIRST"), 0));
  EXPECT_TRUE(cache.WriteBlock(ShipsFrom(110, 20, "SECOND"), 0));
  std::string name;
  std::string callSign;
  uint8_t type = 0;
  EXPECT_TRUE(cache.FindByMmsi(412000115, name, callSign));
  EXPECT_EQ(name, "SECOND");
  EXPECT_TRUE(cache.FindNameAndType(412000105, name, type));
  EXPECT_EQ(name, "FIRST");
}

struct StoreCase {
  const char* name;
  // Makes the store under the folder and hands the per-row operations to `record`.
  std::function<std::vector<PlannedStatement>(const std::string& folder, StatementRecorder& recorder)> run;
};

const StoreCase kStoreCases[] = {
    {"configuration store: a key read, tested and written (settings, followed ships, focused areas, "
     "search history, the endpoint document)",
     [](const std::string& folder, StatementRecorder& recorder) {
       SqliteBase store;
       EXPECT_TRUE(store.OpenConfig(folder + "/config.db"));
       return recorder.Record([&] {
         const std::vector<uint8_t> blob = {1, 2, 3};
         bool present = false;
         EXPECT_TRUE(store.SetConfigText("ShipFocus", "[1,2]"));
         EXPECT_EQ(store.GetConfigText("ShipFocus"), "[1,2]");
         EXPECT_TRUE(store.HasConfigValue("ShipFocus", &present));
         EXPECT_TRUE(store.SetConfigBlob("InterfaceData", blob.data(), int(blob.size())));
         std::vector<uint8_t> read;
         EXPECT_EQ(store.GetConfigBlob("InterfaceData", read), 3);
       });
     }},
    {"web tile cache: a tile written, read and deleted",
     [](const std::string& folder, StatementRecorder& recorder) {
       TileDiskDb tiles;
       EXPECT_TRUE(tiles.Open(folder + "/road.db"));
       return recorder.Record([&] {
         bool isNew = false;
         std::vector<uint8_t> value = {9, 9};
         EXPECT_TRUE(tiles.Write("3/4/5", value, &isNew));
         EXPECT_TRUE(tiles.Read("3/4/5", value));
         EXPECT_EQ(tiles.Delete("3/4/5"), 1);
       });
     }},
    {"chart source: one tile's reading of every layer (fields, style, rows in the tile)",
     [](const std::string& folder, StatementRecorder& recorder) {
       DataSource source;
       EXPECT_TRUE(source.Open(WriteChartSource(folder)));
       return recorder.Record([&] {
         for (int32_t i = 0; i < source.LayerCount(); ++i) {
           DataSourceLayer* layer = source.LayerAt(i);
           std::vector<uint8_t> style;
           EXPECT_NE(layer->GetFieldSchema(), nullptr);
           EXPECT_TRUE(layer->ReadStyleBytes(&style));
           QueryFilter filter;
           filter.mode = kQueryRectangle;
           filter.rectangle = RectI{1000, 0, 1500, 100};
           filter.suffix = "ORDER BY VANTIR_ID";
           filter.minSize = layer->Type() == kLayerPoints ? 0 : 10;
           DataSourceCursor cursor;
           EXPECT_TRUE(layer->Query(filter, cursor, layer->GetFieldSchema(), true, true));
           EXPECT_TRUE(cursor.Step());
         }
       });
     }},
    {"chart source: a row's geometry rewritten, then the row deleted",
     [](const std::string& folder, StatementRecorder& recorder) {
       DataSource source;
       EXPECT_TRUE(source.Open(WriteChartSource(folder)));
       DataSourceLayer* coast = source.FindLayer("coast");
       const std::vector<PointI> moved = {{7, 7}, {70, 70}};
       return recorder.Record([&] {
         coast->SetRow(std::make_unique<FeatureRow>());
         coast->Row()->id = 5;
         coast->Row()->geometry = ShapeView{kShapeLine, 2, 0, nullptr, moved.data()};
         EXPECT_EQ(coast->SaveRow(), 5);
         EXPECT_TRUE(coast->DeleteRow(6));
       });
     }},
    {"user marks: a mark's row rewritten, then marks deleted",
     [](const std::string& folder, StatementRecorder& recorder) {
       MarkDatabase marks;
       EXPECT_TRUE(marks.Create(folder + "/usermark.lst"));
       DataSourceLayer* table = marks.Table();
       table->SetRow(std::make_unique<FeatureRow>());
       for (int i = 0; i < 5; ++i) {
         table->Row()->Clear();
         EXPECT_TRUE(table->SetFieldText(marks.FieldIndex(kMarkName), "style"));
         EXPECT_GT(table->SaveRow(), 0);
       }
       return recorder.Record([&] {
         table->Row()->Clear();
         table->Row()->id = 2;
         EXPECT_TRUE(table->SetFieldInt64(marks.FieldIndex(kMarkLast), 1700000000));
         EXPECT_EQ(table->SaveRow(), 2);
         EXPECT_TRUE(table->DeleteRow(3));
         EXPECT_TRUE(table->DeleteRow(4));
       });
     }},
    {"ship static-data cache: blocks of new and known ships written, ships looked up by MMSI",
     [](const std::string& folder, StatementRecorder& recorder) {
       ShipCacheDb cache;
       EXPECT_TRUE(cache.Open(folder + "/cache.db", true));
       return recorder.Record([&] { WriteAndLookUpShips(cache); });
     }},
    {"ship static-data cache made by an earlier program, with the MMSI's index alone",
     [](const std::string& folder, StatementRecorder& recorder) {
       const std::string path = folder + "/cache.db";
       {
         ShipCacheDb made;
         EXPECT_TRUE(made.Open(path, true));
         std::vector<std::string> indexes;
         sqlite3_stmt* st = made.Prepare("SELECT name FROM sqlite_master WHERE type='index' AND name<>'ships_mmsi'");
         while (st && sqlite3_step(st) == SQLITE_ROW) {
           indexes.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
         }
         sqlite3_finalize(st);
         for (const std::string& index : indexes) EXPECT_TRUE(made.ExecuteOnce("DROP INDEX " + index));
       }
       ShipCacheDb cache;
       EXPECT_TRUE(cache.Open(path, false));
       return recorder.Record([&] { WriteAndLookUpShips(cache); });
     }},
};

TEST(StoreStatementPlans, EveryStatementRunPerRowSearchesAnIndex) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("corvane-statement-plans-" + std::to_string(::getpid()));
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    StatementRecorder recorder;
    const std::vector<PlannedStatement> statements = c.run(folder.string(), recorder);
    bool searched = false;
    for (const PlannedStatement& s : statements) {
      for (const std::string& line : s.plan) {
        EXPECT_FALSE(ReadsWholeTable(line)) << s.sql << "\n  is planned as: " << line;
        searched |= line.rfind("SEARCH ", 0) == 0 || line.find(" VIRTUAL TABLE INDEX ") != std::string::npos;
      }
    }
    // A case whose operations looked nothing up would pass whatever the store did.
    EXPECT_TRUE(searched) << statements.size() << " statements, none of them a search";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Vantir
