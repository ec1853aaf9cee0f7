// The chart corrections list read from "correct.lst": columns as the layer reads them, label
// blobs (good and damaged), refused files, and loads from several threads at once.
#include "chartdata/correction_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/app_folder.h"
#include "tests/support/mark_store_writer.h"

namespace Vantir {
namespace {

using TestSupport::CorrectionLabelBlob;
using TestSupport::MarkRowSql;

class CorrectionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-corrections-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    setenv("CORVANE_BASE", base_.c_str(), 1);
    InitAppFolder();
    std::filesystem::create_directories(GetDataFolder());
    CorrectionList::Instance().Clear();
  }
  void TearDown() override {
    CorrectionList::Instance().Clear();
    std::filesystem::remove_all(base_);
    unsetenv("CORVANE_BASE");
    InitAppFolder();
  }
  std::string base_;
};

TEST(CorrectionLabelTest, BlobsOfEveryLength) {
  const std::vector<uint8_t> good = CorrectionLabelBlob("灯塔", 12.5f, 1, 2, 1, 3, -2, 4);
  CorrectionLabel label;
  ASSERT_TRUE(ReadCorrectionLabel(good.data(), good.size(), &label));
  EXPECT_EQ(label.text, "灯塔");
  EXPECT_FLOAT_EQ(label.size, 12.5f);
  EXPECT_TRUE(label.bold);
  EXPECT_FALSE(label.italic);  // only exactly 1 means italic
  EXPECT_EQ(label.hJustify, 1);
  EXPECT_EQ(label.vJustify, 3);
  EXPECT_EQ(label.xOffset, -2);
  EXPECT_EQ(label.yOffset, 4);
  // Every cut short of n + 12 bytes gives no label.
  for (size_t size = 0; size < good.size(); ++size) {
    CorrectionLabel untouched;
    EXPECT_FALSE(ReadCorrectionLabel(good.data(), size, &untouched)) << size;
    EXPECT_TRUE(untouched.text.empty());
  }
  const std::vector<uint8_t> empty = CorrectionLabelBlob("", 10, 0, 0, 1, 1, 0, 0);
  EXPECT_FALSE(ReadCorrectionLabel(empty.data(), empty.size(), &label));
  // A length that claims more than the blob holds.
  std::vector<uint8_t> lying = good;
  lying[0] = 0xFF;
  lying[1] = 0xFF;
  EXPECT_FALSE(ReadCorrectionLabel(lying.data(), lying.size(), &label));
}

TEST_F(CorrectionListTest, ReadsEachColumnAsTheLayerNeedsIt) {
  MarkRowSql point;
  point.orderNumber = "2";
  point.prim = "257";  // low byte 1
  point.name = "'删除符号'";
  point.geom = TestSupport::VertexBlobSql({{100, 200}, {300, -400}}) ;
  point.json = "'20000'";
  point.last = "99";
  point.reserved2 = TestSupport::BlobSql(CorrectionLabelBlob("A", 10, 0, 0, 3, 2, 1, 0));
  MarkRowSql line;
  line.orderNumber = "1";
  line.prim = "2";
  line.name = "'实线'";
  line.geom = "x'0A000000140000001E'";  // one point and a short tail
  line.json = "'{\"minScale\":5}'";
  line.reserved2 = TestSupport::BlobSql(CorrectionLabelBlob("not for lines", 10, 0, 0, 3, 2, 1, 0));
  ASSERT_TRUE(TestSupport::WriteMarkStore(CorrectionList::FilePath(), {point, line}));

  CorrectionList& list = CorrectionList::Instance();
  EXPECT_TRUE(list.Reload());
  EXPECT_FALSE(list.Reload());  // loaded: nothing to do
  std::lock_guard<std::mutex> lock(list.Mutex());
  ASSERT_EQ(list.Count(), 2u);
  const ChartCorrection* l = list.At(0);
  EXPECT_EQ(l->primitive, 2);
  EXPECT_EQ(l->points, (std::vector<PointI>{{10, 20}}));
  EXPECT_EQ(l->scaleLimit, 0u);  // a JSON text is no number
  EXPECT_EQ(l->label, nullptr);
  const ChartCorrection* p = list.At(1);
  EXPECT_EQ(p->primitive, 1);
  EXPECT_EQ(p->styleName, "删除符号");
  EXPECT_EQ(p->scaleLimit, 20000u);
  EXPECT_EQ(p->last, 99);
  EXPECT_EQ(p->bounds.left, 100);
  EXPECT_EQ(p->bounds.top, -400);
  EXPECT_EQ(p->bounds.right, 300);
  EXPECT_EQ(p->bounds.bottom, 200);
  ASSERT_NE(p->label, nullptr);
  EXPECT_EQ(p->label->text, "A");
  EXPECT_EQ(list.At(2), nullptr);
}

TEST_F(CorrectionListTest, AMissingOrForeignFileLeavesTheListEmptyButLoaded) {
  CorrectionList& list = CorrectionList::Instance();
  EXPECT_TRUE(list.Reload());  // no file at all
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_FALSE(list.Reload());
  {
    TestSupport::SpatialStoreWriter w;
    ASSERT_TRUE(w.Create(CorrectionList::FilePath()));
    ASSERT_TRUE(w.AddLayer("Default", 100, {{"Name", 4}, {"PRIM", 1}}));
  }
  list.Clear();
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_TRUE(list.Reload());
  std::lock_guard<std::mutex> lock(list.Mutex());
  EXPECT_EQ(list.Count(), 0u);
}

// Loads, clears and reloads from several threads while a reader walks the list as the layer does:
// no load runs twice at once, and the list ends whole. The loaders go on until the reader has walked
// rows twice, so that a whole walk lies within the loading however late the reader is run.
TEST_F(CorrectionListTest, LoadsFromSeveralThreadsEndWithOneWholeList) {
  std::vector<MarkRowSql> rows(200);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].prim = "2";
    rows[i].name = "'实线'";
    rows[i].geom = TestSupport::VertexBlobSql({{int32_t(i), 0}, {int32_t(i), 100}});
  }
  ASSERT_TRUE(TestSupport::WriteMarkStore(CorrectionList::FilePath(), rows));
  CorrectionList& list = CorrectionList::Instance();
  std::atomic<bool> done{false};
  std::atomic<int> walks{0}, broken{0};
  std::thread reader([&] {
    while (!done.load()) {
      size_t i = 0;
      for (;; ++i) {
        std::lock_guard<std::mutex> lock(list.Mutex());
        const ChartCorrection* c = list.At(i);
        if (!c) break;
        if (c->points.size() != 2u) ++broken;
      }
      if (i > 0) ++walks;
    }
  });
  std::vector<std::thread> loaders;
  for (int t = 0; t < 4; ++t) {
    loaders.emplace_back([&list, &walks, t] {
      for (int round = 0; round < 10 || walks.load() < 2; ++round) {
        if ((round + t) % 2 == 0) list.Clear();
        if (t == 0) list.Load(); else list.Reload();
      }
    });
  }
  for (auto& t : loaders) t.join();
  done.store(true);
  reader.join();
  EXPECT_EQ(broken.load(), 0) << "corrections met with other than their two points";
  list.Clear();
  EXPECT_TRUE(list.Reload());
  std::lock_guard<std::mutex> lock(list.Mutex());
  EXPECT_EQ(list.Count(), rows.size());
}

}  // namespace
}  // namespace Vantir
