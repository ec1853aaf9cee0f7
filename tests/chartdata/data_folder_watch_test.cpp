// The data folder watch: chart files are announced once they are complete and only when they
// changed, a file opened and closed without a change (as SQLite readers do) or of no interest is
// not, and the application's registered data files are watched while they are registered.
#include "chartdata/data_folder_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "chartdata/chart_data_hooks.h"
#include "tests/chartdata/spatial_temp_folder.h"

namespace Vantir {
namespace {

// Short, so that the tests run quickly; the watch still waits for events, never for a time.
constexpr int kTestQuietMs = 50;

class DataFolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    connection_ = ChartDataNotifier::Instance().ConnectFilesChanged([this](const FileNameSet& names, bool changed) {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.emplace_back(names, changed);
      arrived_.notify_all();
    });
  }
  void TearDown() override {
    watch_.Stop();
    ChartDataNotifier::Instance().DisconnectFilesChanged(connection_);
  }

  // The next announcement: the names of a FilesChanged(false) and the FilesChanged(true) that must
  // follow it with the same names. Empty after a minute without one (a guard against a hang).
  FileNameSet Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::minutes(1), [this] { return calls_.size() >= 2; })) return {};
    const auto before = calls_[0], after = calls_[1];
    calls_.erase(calls_.begin(), calls_.begin() + 2);
    EXPECT_FALSE(before.second);
    EXPECT_TRUE(after.second);
    EXPECT_EQ(before.first, after.first);
    return before.first;
  }

  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(folder_.File(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  SpatialTempFolder folder_;
  DataFolderWatch watch_;

 private:
  uint64_t connection_ = 0;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<FileNameSet, bool>> calls_;
};

TEST_F(DataFolderWatchTest, ChartFilesAreAnnouncedOnceCompleteAndOnlyWhenTheyChanged) {
  Write("a.vtd", "a source");
  Write("notes.txt", "not chart data");
  ASSERT_TRUE(watch_.Start(folder_.Path(), kTestQuietMs));

  // A cell copied in pieces: half of it written, the file still open.
  const int partial = open(folder_.File("b.vtc").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(partial, 0);
  ASSERT_EQ(write(partial, "half", 4), 4);
  // A store opened for writing and closed unchanged, and a file of no interest.
  const int reader = open(folder_.File("a.vtd").c_str(), O_RDWR);
  ASSERT_GE(reader, 0);
  close(reader);
  Write("notes.txt", "changed, still not chart data");
  Write("c.vtc", "a whole cell");
  EXPECT_EQ(Next(), (FileNameSet{"c.vtc"}));

  ASSERT_EQ(write(partial, " and the rest", 13), 13);
  close(partial);
  EXPECT_EQ(Next(), (FileNameSet{"b.vtc"}));

  // Moved in under its name once complete; the temporary name is nothing to the chart.
  Write("d.vtc.part", "another cell");
  ASSERT_EQ(std::rename(folder_.File("d.vtc.part").c_str(), folder_.File("d.vtc").c_str()), 0);
  EXPECT_EQ(Next(), (FileNameSet{"d.vtc"}));

  // Gone, and changed in place.
  ASSERT_EQ(std::remove(folder_.File("c.vtc").c_str()), 0);
  EXPECT_EQ(Next(), (FileNameSet{"c.vtc"}));
  Write("a.vtd", "a changed source");
  EXPECT_EQ(Next(), (FileNameSet{"a.vtd"}));
}

TEST_F(DataFolderWatchTest, RegisteredDataFilesAreWatchedWhileRegistered) {
  ASSERT_TRUE(watch_.Start(folder_.Path(), kTestQuietMs));
  Write("correct.lst", "corrections");
  Write("e.vtc", "a cell");
  EXPECT_EQ(Next(), (FileNameSet{"e.vtc"}));

  RegisterDataFileCallbacks("correct.lst", [] {}, [] {});
  Write("correct.lst", "new corrections");
  EXPECT_EQ(Next(), (FileNameSet{"correct.lst"}));
  RegisterDataFileCallbacks("correct.lst", nullptr, nullptr);
}

TEST_F(DataFolderWatchTest, StartsOnlyOnAFolderAndOnce) {
  EXPECT_FALSE(watch_.Start(folder_.File("missing"), kTestQuietMs));
  EXPECT_FALSE(watch_.IsRunning());
  ASSERT_TRUE(watch_.Start(folder_.Path(), kTestQuietMs));
  EXPECT_FALSE(watch_.Start(folder_.Path(), kTestQuietMs));
  watch_.Stop();
  EXPECT_FALSE(watch_.IsRunning());
  // Stopped, it can watch again.
  ASSERT_TRUE(watch_.Start(folder_.Path(), kTestQuietMs));
  Write("f.vtc", "a cell");
  EXPECT_EQ(Next(), (FileNameSet{"f.vtc"}));
}

}  // namespace
}  // namespace Vantir
