// Chart files that are missing or cannot be read are reported once each: the catalogue as it goes
// from missing to damaged to sound and back, and a damaged cell tried again after the cell cache
// was emptied.
#include "chartdata/chart_file_problems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

class ChartFileProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetChartFileProblemReporter([this](const ChartFileProblem& p) {
      heard.push_back(p.path + (p.fault == ChartFileFault::kMissing ? " missing" : " damaged"));
    });
  }
  void TearDown() override { SetChartFileProblemReporter(nullptr); }

  TempFolder dir;
  std::vector<std::string> heard;
};

TEST_F(ChartFileProblemsTest, TheCatalogueIsReportedOncePerFaultUntilItReadsWell) {
  const std::string path = dir.File("cells.cat");
  CatalogEntrySpec entry;
  entry.name = "A";
  entry.x2 = entry.y2 = 10;
  const std::vector<uint8_t> sound = CellCatalogBytes({entry});
  const std::vector<uint8_t> damaged(sound.begin(), sound.end() - 3);
  CellCatalog catalog(dir.Path());

  EXPECT_FALSE(catalog.Load());
  EXPECT_FALSE(catalog.Load());
  EXPECT_EQ(heard, std::vector<std::string>{path + " missing"});

  ASSERT_TRUE(WriteFileBytes(path, damaged));
  EXPECT_FALSE(catalog.Load());
  EXPECT_FALSE(catalog.Load());
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard.back(), path + " damaged");

  ASSERT_TRUE(WriteFileBytes(path, sound));
  EXPECT_TRUE(catalog.Load());
  EXPECT_EQ(heard.size(), 2u);
  // Damaged again after it read well: that is news.
  ASSERT_TRUE(WriteFileBytes(path, damaged));
  EXPECT_FALSE(catalog.Load());
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard.back(), path + " damaged");
}

TEST_F(ChartFileProblemsTest, ACellThatCannotBeReadIsReportedOnceAcrossCacheResets) {
  const std::vector<uint8_t> notACell = {'V', 'T', 'C', 1, 2, 3};
  ASSERT_TRUE(WriteFileBytes(dir.File("bad.vtc"), notACell));
  CellWriter good(1);
  IndexRecord r;
  r.objectCode = 42;
  r.primitive = 3;
  good.SetIndexRecord(0, r);
  ASSERT_TRUE(good.WriteTo(dir.File("good.vtc")));
  Mercator m;
  CellCache cache(dir.Path(), &m);

  EXPECT_NE(cache.OpenCell("good"), nullptr);
  EXPECT_EQ(cache.OpenCell("bad"), nullptr);
  EXPECT_EQ(cache.OpenCell("gone"), nullptr);
  cache.LoadTables(true, false);  // as when the scale-minimum table is reloaded: every cell closed
  EXPECT_EQ(cache.OpenCell("bad"), nullptr);
  EXPECT_EQ(cache.OpenCell("gone"), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{dir.File("bad.vtc") + " damaged", dir.File("gone.vtc") + " missing"}));

  // A new reporter (the engine started again) hears it afresh.
  std::vector<std::string> later;
  SetChartFileProblemReporter([&later](const ChartFileProblem& p) { later.push_back(p.path); });
  cache.LoadTables(true, false);
  EXPECT_EQ(cache.OpenCell("bad"), nullptr);
  EXPECT_EQ(later, std::vector<std::string>{dir.File("bad.vtc")});
}

}  // namespace
}  // namespace Vantir
