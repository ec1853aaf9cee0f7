// A broken installation seen in the main window: a damaged "cells.cat" or a cell that cannot be read
// is named once, in a toast and on stderr, instead of a chart that shows sea and says nothing; with
// one cell damaged the rest of the chart is still drawn. A settings store that cannot be read is
// named the same way, with the name it was kept under, before the chart's own faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/screenshot.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/chart_data_hooks.h"
#include "foundation/render_handoff.h"
#include "presentation/presentation_library.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir::ProgramTest {
namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Captures stderr from before the engine starts until the test reads it.
class ChartFilesTest : public ProgramWindowTest {
 protected:
  void PrepareDataFolder(const std::string& folder) override {
    dataFolder = folder;
    WriteCharts(folder);
    testing::internal::CaptureStderr();
    capturing_ = true;
  }
  void TearDown() override {
    if (capturing_) Said();
    ProgramWindowTest::TearDown();
  }
  virtual void WriteCharts(const std::string& folder) = 0;

  std::string Said() {
    if (capturing_) {
      said_ = testing::internal::GetCapturedStderr();
      capturing_ = false;
    }
    return said_;
  }
  // Ticks past the toast's 3 s; toasts that waited behind it may show then.
  void LetTheToastGo(const std::string& text) {
    Paint();  // its time runs from its first paint
    Tick(3000);
    ASSERT_TRUE(TickUntil([&] { return ShownToast() != text; }));
  }
  // Ticks until `done`, counting each time `text` comes on screen on the way (a wait for the
  // render thread takes many ticks, in which a toast can come and go).
  bool TickUntilCounting(const std::string& text, int* shows, const std::function<bool()>& done) {
    std::string last;
    return TickUntil([&] {
      const std::string now = ShownToast();
      if (now == text && last != text) ++*shows;
      last = now;
      return done();
    });
  }
  // A few ticks in which the toast does not come back.
  void ExpectNoToast(const std::string& text) {
    for (int i = 0; i < 5; ++i) {
      Tick();
      EXPECT_NE(ShownToast(), text);
    }
  }

  std::string dataFolder;

 private:
  bool capturing_ = false;
  std::string said_;
};

// A catalogue that begins well and then declares a record longer than any.
class DamagedCatalogueTest : public ChartFilesTest {
 protected:
  void WriteCharts(const std::string& folder) override {
    TestSupport::LeBytes bytes;
    bytes.Raw("CAT", 3).Zeros(5).I32(3).I32(100000).Zeros(40);
    ASSERT_TRUE(TestSupport::WriteFileBytes(folder + "cells.cat", bytes.bytes));
  }
};

TEST_F(DamagedCatalogueTest, IsNamedOnceOnScreenAndOnStderr) {
  const std::string toast = "海图目录 cells.cat 已损坏，海图无法显示";
  // The start-up's other toasts (the update check's answer) wait behind it.
  for (int i = 0; i < 10; ++i) Tick(100);
  EXPECT_EQ(ShownToast(), toast);
  EXPECT_TRUE(CellCatalog::Instance().Entries().empty());

  // The catalogue read again (as when it changes on disk) and still damaged says nothing more.
  LetTheToastGo(toast);
  ChartDataNotifier::Instance().CatalogueChanged();
  ExpectNoToast(toast);
  const std::string said = Said();
  EXPECT_EQ(Occurrences(said, dataFolder + "cells.cat"), 1) << said;
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;
}

class MissingCatalogueTest : public ChartFilesTest {
 protected:
  void WriteCharts(const std::string&) override {}
};

TEST_F(MissingCatalogueTest, IsNamedAsMissing) {
  for (int i = 0; i < 10; ++i) Tick(100);
  EXPECT_EQ(ShownToast(), "海图目录 cells.cat 不存在，海图无法显示");
  const std::string said = Said();
  EXPECT_EQ(Occurrences(said, dataFolder + "cells.cat"), 1) << said;
  EXPECT_NE(said.find("missing"), std::string::npos) << said;
}

// The demo charts with the harbour cell damaged in its feature index (the file keeps its size).
class DamagedCellTest : public ChartFilesTest {
 protected:
  void WriteCharts(const std::string& folder) override {
    for (const auto& entry : std::filesystem::directory_iterator(TestSupport::DemoChartFolder())) {
      std::filesystem::copy_file(entry.path(), folder + entry.path().filename().string());
    }
    std::fstream cell(folder + kDamagedCell, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(cell.is_open());
    cell.seekp(124);  // into the first index record, past the 120-byte header
    const std::string noise(16, '\xA5');
    cell.write(noise.data(), std::streamsize(noise.size()));
  }

  static constexpr const char* kDamagedCell = "demo3_harbour_not_for_navigation.vtc";
};

Color LandColour() { return ProcessPresentationLibrary()->colourTables.GetPalette(0)->ColourByToken("LANDA"); }

TEST_F(DamagedCellTest, IsNamedOnceAndTheRestOfTheChartIsDrawn) {
  const PointD centre = TestSupport::DemoHarbourPoint(0, 0);
  MainChart().CenterOn(centre.x, centre.y, false);
  MainChart().SetScaleDenominator(10000);
  const std::string toast = std::string("海图文件 ") + kDamagedCell + " 已损坏，未能显示";
  int shows = 0;
  ASSERT_TRUE(TickUntilCounting(toast, &shows, [&] { return MainChartFrameComplete() && shows > 0; }));

  // The island comes from the approach and overview cells.
  Paint();
  const PointD land = TestSupport::DemoHarbourPoint(-600, 0);
  double sx = 0, sy = 0;
  MainChart().SyncViewport().MapToScreenD(land.x, land.y, &sx, &sy);
  EXPECT_EQ(PixelAt(int(sx), int(sy)), LandColour());
  Picture("damaged_cell");

  // The open cells dropped (as when the scale-minimum table changes) and the chart drawn again:
  // the damaged cell is tried again and not named again.
  LetTheToastGo(toast);
  PostToRenderThread([] { CellCatalog::Instance().CloseCellCache(); }, {});
  MainChart().Invalidate(false);
  shows = 0;
  ASSERT_TRUE(TickUntilCounting(toast, &shows, [] { return MainChartFrameComplete(); }));
  ExpectNoToast(toast);
  EXPECT_EQ(shows, 0);
  const std::string said = Said();
  EXPECT_EQ(Occurrences(said, dataFolder + kDamagedCell), 1) << said;
  EXPECT_EQ(Occurrences(said, "cells.cat"), 0) << said;  // the catalogue itself is sound
}

// A settings store overwritten with noise, on an installation without a chart catalogue.
class DamagedSettingsTest : public ChartFilesTest {
 protected:
  void BeforeStart() override {
    std::ofstream out(ConfigPath(), std::ios::binary | std::ios::trunc);
    out << kNoise;
  }
  void WriteCharts(const std::string&) override {}

  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  inline static const std::string kNoise = std::string(3000, '\x5a') + "settings";
};

TEST_F(DamagedSettingsTest, IsKeptAsideAndNamedOnceBeforeTheChartFaults) {
  const std::string lead = "配置文件 .vantir.cfg 已损坏，已另存为 ";
  const std::string tail = "，设置恢复为默认值";
  for (int i = 0; i < 10; ++i) Tick(100);
  const std::string toast = ShownToast();
  ASSERT_EQ(toast.rfind(lead, 0), 0u) << toast;
  ASSERT_GT(toast.size(), lead.size() + tail.size());
  ASSERT_EQ(toast.substr(toast.size() - tail.size()), tail) << toast;
  const std::string keptName = toast.substr(lead.size(), toast.size() - lead.size() - tail.size());
  EXPECT_EQ(keptName.rfind(".vantir.cfg.damaged-", 0), 0u) << keptName;

  // The name in the toast is the damaged store, byte for byte, beside the new one.
  EXPECT_EQ(ReadFile(AppFolder() + keptName), kNoise);
  EXPECT_TRUE(GetConfigDb().IsOpen());
  EXPECT_TRUE(GetConfigDb().SetConfigText("Key", "value"));
  EXPECT_EQ(GetConfigDb().GetConfigText("Key"), "value");

  // The missing catalogue, found after it, waits its turn instead of replacing it.
  LetTheToastGo(toast);
  EXPECT_EQ(ShownToast(), "海图目录 cells.cat 不存在，海图无法显示");
  LetTheToastGo("海图目录 cells.cat 不存在，海图无法显示");
  ExpectNoToast(toast);
  const std::string said = Said();
  EXPECT_EQ(Occurrences(said, "configuration store"), 1) << said;
  EXPECT_NE(said.find(ConfigPath() + " cannot be read"), std::string::npos) << said;
  EXPECT_NE(said.find(AppFolder() + keptName), std::string::npos) << said;
}

}  // namespace
}  // namespace Vantir::ProgramTest
