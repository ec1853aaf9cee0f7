// Memory and file byte readers: bounded reads, guards, reopening, non-ASCII paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "foundation/reader.h"
#include "tests/foundation/scratch_folder.h"

using Vantir::FileReader;
using Vantir::MemReader;

namespace {

// Binary mode keeps the bytes exact where a text stream may translate line ends. The stream closes
// on return, so a caller can open the finished file straight away.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

TEST(MemReader, ReadsInBoundedPiecesUntilTheBlockEnds) {
  const char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MemReader r(block, 10);
  ASSERT_TRUE(r.IsOpen());
  char buf[4] = {};
  EXPECT_EQ(r.Read(buf, 4), 4);
  EXPECT_EQ(buf[3], 3);
  EXPECT_EQ(r.Read(buf, 4), 4);
  EXPECT_EQ(buf[0], 4);
  // Two reads of 4 leave 2 of the 10 bytes, so the count comes back short and only the first two
  // bytes of buf are new.
  EXPECT_EQ(r.Read(buf, 4), 2);
  EXPECT_EQ(buf[0], 8);
  EXPECT_EQ(buf[1], 9);
  EXPECT_EQ(r.Read(buf, 4), 0);
  EXPECT_EQ(r.Read(buf, 1), 0);
}

TEST(MemReader, GuardsAgainstBadArgumentsAndHugeCounts) {
  const char block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  MemReader r(block, 6);
  char buf[8] = {};
  EXPECT_EQ(r.Read(nullptr, 4), 0);
  EXPECT_EQ(r.Read(buf, 0), 0);
  EXPECT_EQ(r.Read(buf, -5), 0);
  // Nothing above moved the position.
  EXPECT_EQ(r.Read(buf, 2), 2);
  EXPECT_EQ(buf[0], 'a');
  // A count near INT32_MAX must not overflow position + count.
  EXPECT_EQ(r.Read(buf, 0x7fffffff), 4);
  // The count is far above the 8 bytes of buf, so this relies on the reader copying just what is
  // left: 6 in the block less the 2 already read.
  EXPECT_EQ(buf[0], 'c');
  EXPECT_EQ(buf[3], 'f');
  EXPECT_FALSE(r.Open("anything"));
}

TEST(MemReader, EmptyOrNullBlockIsClosedAndCloseKeepsABlockOpen) {
  char buf[4];
  MemReader empty("", 0);
  EXPECT_FALSE(empty.IsOpen());
  EXPECT_EQ(empty.Read(buf, 4), 0);
  // A null pointer means no block, even with a size of 8 claimed.
  MemReader null_block(nullptr, 8);
  EXPECT_FALSE(null_block.IsOpen());
  EXPECT_EQ(null_block.Read(buf, 4), 0);
  MemReader negative("abc", -1);
  EXPECT_FALSE(negative.IsOpen());
  EXPECT_EQ(negative.Read(buf, 4), 0);

  MemReader r("xyz", 3);
  // Closing does not rewind or drop the block: the next read still gets all 3 bytes from the
  // start.
  r.Close();
  EXPECT_TRUE(r.IsOpen());
  EXPECT_EQ(r.Read(buf, 4), 3);
}

TEST(FileReader, ReadsAFileAndReportsTheShortLastPiece) {
  corvane_test::ScratchFolder dir;
  const std::string path = dir.File("data.bin");
  WriteFile(path, "0123456789");
  FileReader r;
  EXPECT_FALSE(r.IsOpen());
  ASSERT_TRUE(r.Open(path));
  char buf[8] = {};
  EXPECT_EQ(r.Read(buf, 0), 0);
  EXPECT_EQ(r.Read(buf, -1), 0);
  EXPECT_EQ(r.Read(nullptr, 4), 0);
  // The guarded reads above did not consume anything.
  EXPECT_EQ(r.Read(buf, 8), 8);
  EXPECT_EQ(std::string(buf, 8), "01234567");
  EXPECT_EQ(r.Read(buf, 8), 2);
  EXPECT_EQ(r.Read(buf, 8), 0);
  r.Close();
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.Read(buf, 8), 0);
}

TEST(FileReader, FailedReopenLeavesTheReaderClosed) {
  corvane_test::ScratchFolder dir;
  const std::string path = dir.File("a.bin");
  WriteFile(path, "abc");
  FileReader r;
  ASSERT_TRUE(r.Open(path));
  // The failed open must also let go of a.bin; otherwise the read below would return its "abc".
  EXPECT_FALSE(r.OpenMode(dir.File("missing.bin"), "rb"));
  EXPECT_FALSE(r.IsOpen());
  char buf[4];
  EXPECT_EQ(r.Read(buf, 4), 0);
  EXPECT_FALSE(r.Open(""));
  EXPECT_FALSE(r.OpenMode(path, nullptr));
  // The explicit length 7 keeps the embedded zero byte. A C-style path would end there and name
  // "a.bin" instead.
  EXPECT_FALSE(r.Open(std::string("a.bin\0x", 7)));
  // Platforms differ on whether a directory can be opened, so either a refusal or an open that
  // yields no bytes passes.
  EXPECT_FALSE(r.Open(dir.Path()) && r.Read(buf, 4) > 0);
}

TEST(FileReader, WritesThenReadsBackUnderANonAsciiName) {
  corvane_test::ScratchFolder dir;
  // "海图数据.bin" in UTF-8.
  const std::string path = dir.File("\xE6\xB5\xB7\xE5\x9B\xBE\xE6\x95\xB0\xE6\x8D\xAE.bin");
  const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x10, 0x80, 0x7F};
  {
    FileReader w;
    ASSERT_TRUE(w.OpenMode(path, "wb"));
    EXPECT_EQ(w.Write(nullptr, 5), 0);
    EXPECT_EQ(w.Write(bytes.data(), 0), 0);
    EXPECT_EQ(w.Write(bytes.data(), static_cast<int32_t>(bytes.size())), 5);
  }  // the destructor flushes and closes
  FileReader r;
  ASSERT_TRUE(r.Open(path));
  // The buffer has more room than the 5 bytes written, so any extra byte in the file would show in
  // the count.
  std::vector<uint8_t> back(16);
  EXPECT_EQ(r.Read(back.data(), 16), 5);
  back.resize(5);
  EXPECT_EQ(back, bytes);
  // A reader with no file writes nothing.
  FileReader closed;
  EXPECT_EQ(closed.Write(bytes.data(), 5), 0);
}
