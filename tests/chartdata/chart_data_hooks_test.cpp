// Chart-data change hooks: what each changed file releases, reloads and refreshes.
#include "chartdata/chart_data_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <thread>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "foundation/app_folder.h"
#include "foundation/render_handoff.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

// File changes are fed to the hooks, directly or through the notifier, and the tests look at what
// follows: the pending refresh flag, the catalogue's entries, the cell cache's use list, and
// callback counters. A change comes in two halves, false before the files are replaced (release)
// and true afterwards (reload). The catalogue, notifier, environment and download mode belong to
// the whole process, so the fixture resets them around each test. Views are supplied through the
// environment's callbacks, so no window is needed.
constexpr float kPixelSizeMm = 0.25f;

class ChartDataHooksTest : public ::testing::Test {
 protected:
  // CORVANE_BASE must be set before InitAppFolder, which takes the base folder from it. Download
  // mode starts at 1; tests that depend on what is in view switch to 2 themselves.
  void SetUp() override {
    setenv("CORVANE_BASE", base_.Path().c_str(), 1);
    InitAppFolder();
    CellCatalog::Instance().Reset();
    CellCatalog::Instance().SetDataFolder(dir_.Path());
    GetPendingRefresh().flag.store(0);
    StoreChartDownloadMode(1);
    SetChartDataEnvironment({});
  }
  // Handlers and environment callbacks capture locals of the test body, so they must be dropped
  // before another test raises a notification. The catalogue is reset here too, while the
  // temporary folders still exist.
  void TearDown() override {
    CellCatalog::Instance().Reset();
    SetChartDataEnvironment({});
    ChartDataNotifier::Instance().DisconnectAll();
    UnregisterDataChangeCallbacks();
    // The file callbacks a test registers hold its locals: none may outlive it.
    for (const char* name : {"readme.txt", "correct.lst"}) RegisterDataFileCallbacks(name, nullptr, nullptr);
  }
  // Tests the flag without clearing it; a test with several steps calls ClearRefresh between them,
  // or an earlier request would hide a missing one.
  bool RefreshRequested() const { return GetPendingRefresh().flag.load() != 0; }
  void ClearRefresh() { GetPendingRefresh().flag.store(0); }

  // Two cells "abc" and "def" near the equator, catalogued and both written.
  void WriteTwoCells() {
    CatalogEntrySpec a;
    a.name = "abc";
    a.x1 = -5000;
    a.x2 = 5000;
    a.y1 = -5000;
    a.y2 = 5000;
    a.compilationScale = 50000;
    a.level = 3;
    CatalogEntrySpec d = a;
    d.name = "def";
    // Puts "def" a million units east, far outside the view that ShowAbc sets up, while its other
    // values are copied from "abc".
    d.x1 = 1e6;
    d.x2 = 1.01e6;
    ASSERT_TRUE(WriteFileBytes(dir_.File("cells.cat"), CellCatalogBytes({a, d})));
    // The cells have no index records: the hooks need files that open, not chart objects.
    CellWriter w(0);
    ASSERT_TRUE(w.WriteTo(dir_.File("abc.vtc")));
    ASSERT_TRUE(w.WriteTo(dir_.File("def.vtc")));
    ASSERT_TRUE(CellCatalog::Instance().Load());
  }
  // Opening a cell also brings the cell cache into being, which several hooks check before asking
  // for a refresh. Needs WriteTwoCells first, because at() throws for a name not in the catalogue.
  void OpenBoth() {
    CellCatalog& c = CellCatalog::Instance();
    ASSERT_NE(c.OpenCell(*c.Entries().at("abc")), nullptr);
    ASSERT_NE(c.OpenCell(*c.Entries().at("def")), nullptr);
  }
  // One active view showing "abc" at 1:40000.
  void ShowAbc(int width = 1000) {
    ChartDataEnvironment env;
    env.activeViews = [width] {
      ActiveChartView v;
      v.viewport.snapScale = false;
      v.viewport.screenWidth = width;
      v.viewport.screenHeight = 800;
      // With 0.25 mm pixels, one pixel at 1:40000 covers 10 m, hence 0.1 pixels per unit. A width
      // of 1000 with the origin at pixel 500 spans -5000 to 5000, exactly the width of "abc".
      v.viewport.scale = 4000.0 / 40000;
      v.viewport.offsetX = 500;
      v.viewport.offsetY = 400;
      return std::vector<ActiveChartView>{v};
    };
    env.pixelSizeMm = [] { return kPixelSizeMm; };
    SetChartDataEnvironment(env);
  }

  TempFolder base_;
  TempFolder dir_;
};

TEST_F(ChartDataHooksTest, UnrelatedNamesDoNothingButReachTheRegistry) {
  int before = 0, after = 0;
  RegisterDataFileCallbacks("readme.txt", [&] { ++before; }, [&] { ++after; });
  // Adds 100 rather than 1, so a call to the wrong callback shows in the sum. Names are matched by
  // exact case: "Correct.lst" below must not reach this entry.
  RegisterDataFileCallbacks("correct.lst", [&] { before += 100; }, [&] { after += 100; });
  RegisterChartDataHooks();
  RegisterDataChangeCallbacks([](bool) {}, nullptr);
  // The time stamp is compared as well as the flag, since a request posted and already taken would
  // leave the flag at 0.
  int64_t stamp = GetPendingRefresh().timeNs.load();
  ChartDataNotifier::Instance().FilesChanged({"readme.txt", "Correct.lst"}, false);
  EXPECT_EQ(GetPendingRefresh().timeNs.load(), stamp);  // nothing was posted
  EXPECT_FALSE(RefreshRequested());
  ChartDataNotifier::Instance().FilesChanged({"readme.txt"}, true);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(RefreshRequested());
  UnregisterDataChangeCallbacks();
  ChartDataNotifier::Instance().FilesChanged({"readme.txt"}, true);
  EXPECT_EQ(after, 1);  // the application handler is gone
}

TEST_F(ChartDataHooksTest, ReleasingCatalogueAndCells) {
  WriteTwoCells();
  // The entries go even though no cell is open, but with nothing drawn from them no refresh is
  // due.
  OnChartFilesChanged({"cells.cat"}, false);  // nothing opened yet
  EXPECT_TRUE(CellCatalog::Instance().Entries().empty());
  EXPECT_FALSE(RefreshRequested());

  ASSERT_TRUE(CellCatalog::Instance().Load());
  OnChartFilesChanged({"abc.vtc"}, false);  // not open: nothing to release
  EXPECT_FALSE(RefreshRequested());
  OpenBoth();
  OnChartFilesChanged({"abc.vtc", "notes.txt"}, false);
  EXPECT_TRUE(RefreshRequested());
  CellCache* cache = CellCatalog::Instance().Cells();
  ASSERT_NE(cache, nullptr);
  // Just the named cell is released; "def" stays open and "notes.txt" has no effect.
  EXPECT_EQ(cache->UseList(), (std::vector<std::string>{"def"}));

  ClearRefresh();
  OnChartFilesChanged({"cells.cat"}, false);  // a cell was open
  EXPECT_TRUE(RefreshRequested());
  // Releasing the catalogue drops the whole cell cache with it, including "def", which was still
  // open. Cache pointers taken earlier are no longer valid here.
  EXPECT_EQ(CellCatalog::Instance().Cells(), nullptr);
  OnChartFilesChanged({"cells.cat"}, true);  // loads through the render hand-off
  EXPECT_EQ(CellCatalog::Instance().Entries().size(), 2u);
}

// Files unpacked from an archive made on Windows ("old\\abc.vtc", "C:def.vtc") arriving beside the
// open cells "abc" and "def": neither cell is closed, reloaded or redrawn for them.
TEST_F(ChartDataHooksTest, ForeignNamesAreNeverTakenForAnotherCell) {
  WriteTwoCells();
  OpenBoth();
  ShowAbc();
  const FileNameSet foreign{"old\\abc.vtc", "C:\\charts\\abc.vtc", "C:def.vtc", "old\\cells.cat"};
  OnChartFilesChanged(foreign, false);
  EXPECT_FALSE(RefreshRequested());
  CellCache* cache = CellCatalog::Instance().Cells();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->UseList(), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(CellCatalog::Instance().Entries().size(), 2u);
  // Mode 2 refreshes for an arriving cell that is in view, and "abc" is in view, so a foreign name
  // mistaken for it would raise the flag.
  StoreChartDownloadMode(2);
  OnChartFilesChanged(foreign, true);
  EXPECT_FALSE(RefreshRequested());
  // The same pointer shows that the cache was kept, not emptied and built again.
  EXPECT_EQ(CellCatalog::Instance().Cells(), cache);
  EXPECT_EQ(cache->UseList(), (std::vector<std::string>{"abc", "def"}));
}

TEST_F(ChartDataHooksTest, ArrivingCellsRefreshByDownloadMode) {
  WriteTwoCells();
  ShowAbc();
  struct Case {
    uint8_t mode;
    const char* name;
    bool refresh;
  };
  // Mode 2 refreshes just for a cell in view, mode 1 even for "def" out of view, and mode 0 for
  // neither. The scale-minimum table asks for nothing here because no cell has been opened and
  // there is no cache to reload it into.
  for (const Case& c : {Case{2, "abc.vtc", true}, Case{2, "def.vtc", false}, Case{1, "def.vtc", true},
                        Case{0, "abc.vtc", false}, Case{2, "global.smc", false}}) {
    StoreChartDownloadMode(c.mode);
    ClearRefresh();
    OnChartFilesChanged({c.name}, true);
    EXPECT_EQ(RefreshRequested(), c.refresh) << int(c.mode) << " " << c.name;
  }
  ShowAbc(0);  // a view without size shows nothing
  StoreChartDownloadMode(2);
  ClearRefresh();
  OnChartFilesChanged({"abc.vtc"}, true);
  EXPECT_FALSE(RefreshRequested());

  // Mode 0: the tables still reload and refresh once the cell cache exists.
  StoreChartDownloadMode(0);
  OpenBoth();
  ASSERT_TRUE(WriteFileBytes(dir_.File("global.smc"), ScaleMinimumTableBytes({{42, 30000, 3}})));
  ClearRefresh();
  OnChartFilesChanged({"global.smc"}, true);
  EXPECT_TRUE(RefreshRequested());
  EXPECT_EQ(CellCatalog::Instance().Cells()->ScaleMinimums().size(), 1u);
  // Loading the table closes the open cells, so they are opened again with the new values when
  // next needed.
  EXPECT_TRUE(CellCatalog::Instance().Cells()->UseList().empty());
  ClearRefresh();
  // The release half asks for a refresh as well, even with the use list empty: the cache itself is
  // enough.
  OnChartFilesChanged({"global.ftb"}, false);
  EXPECT_TRUE(RefreshRequested());
}

TEST_F(ChartDataHooksTest, SourceModeFlagsViewsOnlyOnChangeToTwo) {
  int frames = 0, mode = 2;
  ChartDataEnvironment env;
  env.dataSourceMode = [&mode] { return mode; };
  env.activeViews = [&frames] {
    ActiveChartView v;
    v.setFrameReady = [&frames] { ++frames; };
    return std::vector<ActiveChartView>{v};
  };
  SetChartDataEnvironment(env);
  // Views are flagged on a change to 2, not on each call that finds 2: the sequence 2, 2, 1, 2
  // gives two flags. This relies on the remembered mode not being 2 at the start.
  OnDataSourceModeChanged();
  OnDataSourceModeChanged();
  EXPECT_EQ(frames, 1);
  mode = 1;
  OnDataSourceModeChanged();
  mode = 2;
  OnDataSourceModeChanged();
  EXPECT_EQ(frames, 2);
  mode = 0;
  OnDataSourceModeChanged();  // leave the remembered mode at 0 for other tests
}

TEST_F(ChartDataHooksTest, ProgressCountsFilesPresent) {
  std::vector<std::pair<int32_t, int32_t>> reports;
  RegisterDataChangeCallbacks(nullptr, [&](int32_t done, int32_t total) { reports.emplace_back(done, total); });
  StoreChartDownloadMode(2);
  // Without a loaded catalogue there is nothing to count, but a report of 0 of 0 is still made.
  OnDataFilesChanged({"x.vtc"}, true);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (std::pair<int32_t, int32_t>{0, 0}));

  CatalogEntrySpec a, b, c;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  // Type 1 makes the catalogue look for "c.vtd" instead of a ".vtc" file.
  c.type = 1;
  for (CatalogEntrySpec* e : {&a, &b, &c}) e->x2 = e->y2 = 10;
  ASSERT_TRUE(WriteFileBytes(dir_.File("cells.cat"), CellCatalogBytes({a, b, c})));
  ASSERT_TRUE(CellCatalog::Instance().Load());
  ASSERT_TRUE(WriteFileBytes(dir_.File("a.vtc"), {1}));
  ASSERT_TRUE(WriteFileBytes(dir_.File("c.vtd"), {1}));
  OnDataFilesChanged({"a.vtc"}, true);
  // "a.vtc" and "c.vtd" exist and "b" has no file, giving 2 of 3. One-byte files count, so
  // presence matters and not content.
  EXPECT_EQ(reports.back(), (std::pair<int32_t, int32_t>{2, 3}));
  OnDataFilesChanged({"a.vtc"}, false);  // before a change: no report
  // Progress is reported in mode 2; in mode 1 the count of reports stays at 2.
  StoreChartDownloadMode(1);
  OnDataFilesChanged({"a.vtc"}, true);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ChartDataHooksTest, NotifierIdsAndDataDirectory) {
  ChartDataNotifier& n = ChartDataNotifier::Instance();
  n.DisconnectAll();
  int calls = 0;
  uint64_t first = n.ConnectFilesChanged([&](const FileNameSet&, bool) { ++calls; });
  uint64_t second = n.ConnectFilesChanged([&](const FileNameSet&, bool) { calls += 10; });
  EXPECT_LT(first, second);
  // An id can be used once: the second attempt returns false, and the sum of 10 shows that the
  // other handler stayed connected.
  EXPECT_TRUE(n.DisconnectFilesChanged(first));
  EXPECT_FALSE(n.DisconnectFilesChanged(first));
  n.FilesChanged({"a"}, true);
  EXPECT_EQ(calls, 10);
  bool status = false;
  n.ConnectDataUpdateStatus([&](bool v) { status = v; });
  n.DataUpdateStatus(true);
  EXPECT_TRUE(status);

  // A slash is added unless the path already ends in a slash or a backslash. An empty path stays
  // empty, as adding one would turn it into the root folder.
  for (auto [in, out] : {std::pair{"", ""}, std::pair{"/x/hisdb", "/x/hisdb/"}, std::pair{"/x/", "/x/"},
                         std::pair{"C:\\x\\", "C:\\x\\"}}) {
    SetDataDirectory(in);
    EXPECT_EQ(GetDataDirectory(), out);
  }
}

// Notifications raised from several threads run one at a time, and a handler may raise another.
TEST_F(ChartDataHooksTest, NotificationsAreSerialised) {
  ChartDataNotifier& n = ChartDataNotifier::Instance();
  n.DisconnectAll();
  std::atomic<int> inside{0}, overlaps{0}, calls{0}, nested{0};
  n.ConnectCatalogueChanged([&] { ++nested; });
  n.ConnectFilesChanged([&](const FileNameSet&, bool changed) {
    // A count other than 0 on entry means another thread is inside the handler. The sleep keeps
    // each call in there long enough for an overlap to be noticed.
    if (inside.fetch_add(1) != 0) ++overlaps;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Raised from within a handler on the same thread, so the notifier must let that thread in
    // again or the test would hang.
    if (changed) n.CatalogueChanged();
    ++calls;
    inside.fetch_sub(1);
  });
  std::vector<std::thread> threads;
  // All four raise theirs from the same moment on, whenever each was first scheduled.
  std::latch start(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&n, &start, t] {
      start.arrive_and_wait();
      // Even threads pass true for 13 of their 25 calls and odd threads for 12, so the nested
      // count is 13 + 12 + 13 + 12 = 50.
      for (int i = 0; i < 25; ++i) n.FilesChanged({"x.vtc"}, (i + t) % 2 == 0);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(calls.load(), 100);
  EXPECT_EQ(nested.load(), 50);
  EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace Vantir
