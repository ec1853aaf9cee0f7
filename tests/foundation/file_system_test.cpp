// File-system helpers on a real temporary folder: kinds, moves, listings with wildcards, limits
// and recursion, and tree deletion that never follows symbolic links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/app_folder.h"
#include "foundation/file_system.h"
#include "foundation/text_convert.h"

using namespace Vantir;

namespace {

// Runs the file helpers against real directories, files and symbolic links in a temporary folder
// made for one test. Tests name entries relative to that folder; P and W add the root in UTF-8 or
// UTF-16, and Find strips it again so listings can be compared as short names. Directories have to
// be created parent first, since MakeDirectory makes one level. TearDown removes the folder with
// the tree deletion that is itself under test. Path splitting, module lookup and the application
// folders are checked without the fixture.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/corvane-fs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The trailing '/' lets P and W simply append a relative name.
    root_ = std::string(tmpl) + "/";
  }
  void TearDown() override {
    DeleteTree(root_);
    // The helper under test must not leave anything behind; fall back to the shell only to clean up.
    if (FileExists(root_)) {
      std::string cmd = "rm -rf '" + root_ + "'";
      (void)!system(cmd.c_str());
    }
  }
  std::string P(const std::string& rel) const { return root_ + rel; }
  std::u16string W(const std::string& rel) const { return Utf8ToWide(root_ + rel); }
  // The temporary stream closes at the end of the statement, so the content is complete when the
  // helper returns.
  void Write(const std::string& rel, const std::string& content = "x") const {
    std::ofstream(P(rel), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, so comparing with real content also
  // proves that the file exists.
  std::string Read(const std::string& rel) const {
    std::ifstream in(P(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A failed ASSERT leaves just this helper and the test goes on, so later failures may stem from
  // a missing folder.
  void Dir(const std::string& rel) const { ASSERT_TRUE(MakeDirectory(P(rel))) << rel; }
  // Listing relative to the root, as UTF-8.
  std::vector<std::string> Find(const std::string& dir, const std::u16string& pattern, int kind, bool recurse,
                                int max) const {
    std::vector<std::u16string> out;
    FindFiles(W(dir), pattern, out, kind, recurse, max);
    std::vector<std::string> rel;
    // Cutting by length works because the results start with the root that W put in front.
    for (const auto& p : out) rel.push_back(WideToUtf8(p).substr(root_.size()));
    return rel;
  }
  std::string root_;
};

using FoundPaths = std::vector<std::string>;

TEST_F(FileSystemTest, ExistenceAndKind) {
  Dir("empty");
  Dir("full");
  Write("full/f");
  EXPECT_TRUE(FileExists(P("empty")));
  EXPECT_TRUE(FileExists(P("full/f")));
  EXPECT_FALSE(FileExists(P("missing")));
  EXPECT_FALSE(FileExists(""));

  // The kinds are 1 for a directory, 0 for a file and -1 when nothing is there.
  bool empty = false;
  EXPECT_EQ(PathKind(W("empty"), &empty), 1);
  EXPECT_TRUE(empty);
  EXPECT_EQ(PathKind(W("full"), &empty), 1);
  EXPECT_FALSE(empty);
  // Reset so that the next call must write true itself: a file reports empty even though this one
  // holds a byte.
  empty = false;
  EXPECT_EQ(PathKind(W("full/f"), &empty), 0);
  EXPECT_TRUE(empty);
  EXPECT_EQ(PathKind(W("missing"), &empty), -1);
  EXPECT_EQ(PathKind(u"", nullptr), -1);
}

// False is also returned for a folder that already exists, so a caller that just needs it to be
// there must check for that separately.
TEST_F(FileSystemTest, MakeDirectoryCreatesOneLevel) {
  EXPECT_TRUE(MakeDirectory(P("a")));
  EXPECT_FALSE(MakeDirectory(P("a")));  // exists already
  EXPECT_FALSE(MakeDirectory(P("x/y")));  // parent missing
  EXPECT_FALSE(MakeDirectory(""));
  EXPECT_EQ(PathKind(W("a")), 1);
}

TEST_F(FileSystemTest, MoveReplacesButNeverMovesOntoItself) {
  Write("a", "first");
  Write("b", "second");
  // Moving a path onto itself is reported as a failure, and the content must survive; deleting the
  // target first would destroy the source.
  EXPECT_FALSE(MovePath(P("a"), P("a")));
  EXPECT_EQ(Read("a"), "first");
  EXPECT_TRUE(MovePath(P("a"), P("b")));
  EXPECT_FALSE(FileExists(P("a")));
  EXPECT_EQ(Read("b"), "first");
  EXPECT_FALSE(MovePath(P("missing"), P("c")));
}

TEST_F(FileSystemTest, MoveAcrossFileSystemsCopies) {
  struct stat a, b;
  // Different device numbers mean different file systems, where a plain rename fails and the move
  // has to copy and then delete. Without a second one the test would merely repeat the rename
  // case, so it is skipped.
  if (stat("/dev/shm", &b) != 0 || stat(root_.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system to move across";
  char tmpl[] = "/dev/shm/corvane-fs-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string other = std::string(tmpl) + "/moved";
  // At 200000 bytes the content exceeds a 64 KiB buffer, so a copy that stopped after one such
  // block would be noticed.
  Write("src", std::string(200000, 'q'));
  EXPECT_TRUE(MovePath(P("src"), other));
  EXPECT_FALSE(FileExists(P("src")));
  std::ifstream in(other, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(200000, 'q'));
  // TearDown covers just root_, so the folder on the other file system is removed here.
  DeleteTree(tmpl);
  EXPECT_FALSE(FileExists(tmpl));
}

TEST_F(FileSystemTest, FindFilesByKindPatternAndLimit) {
  Dir("d");
  // b is made before a, so the sorted listings below cannot come from creation order.
  Dir("d/b");
  Dir("d/a");
  Write("d/y.TXT");
  Write("d/x.txt");
  Write("d/noext");
  EXPECT_EQ(Find("d", u"*.*", kFindDirectories, false, 0), (FoundPaths{"d/a", "d/b"}));
  // "*.*" also matches names without a dot, such as noext.
  EXPECT_EQ(Find("d", u"*.*", kFindFiles, false, 0), (FoundPaths{"d/noext", "d/x.txt", "d/y.TXT"}));
  EXPECT_EQ(Find("d/", u"*", kFindAll, false, 0), (FoundPaths{"d/a", "d/b", "d/noext", "d/x.txt", "d/y.TXT"}));
  // Letter case is ignored in matching but kept in the result, so y.TXT is found by a lower-case
  // pattern.
  EXPECT_EQ(Find("d", u"*.txt", kFindAll, false, 0), (FoundPaths{"d/x.txt", "d/y.TXT"}));
  EXPECT_EQ(Find("d", u"?.t?t", kFindAll, false, 0), (FoundPaths{"d/x.txt", "d/y.TXT"}));
  EXPECT_EQ(Find("d", u"n*e*t", kFindAll, false, 0), (FoundPaths{"d/noext"}));
  // A limit of 2 keeps the first two names in sorted order, while 0 means no limit.
  EXPECT_EQ(Find("d", u"*.*", kFindAll, false, 2), (FoundPaths{"d/a", "d/b"}));
  // A kind outside the known values finds nothing rather than falling back to everything.
  EXPECT_TRUE(Find("d", u"*.*", 3, false, 0).empty());
  EXPECT_TRUE(Find("d", u"", kFindAll, false, 0).empty());
  EXPECT_TRUE(Find("d", u".", kFindAll, false, 0).empty());
  EXPECT_TRUE(Find("d", u"..", kFindAll, false, 0).empty());
  EXPECT_TRUE(Find("missing", u"*", kFindAll, false, 0).empty());
}

TEST_F(FileSystemTest, RecursiveFindListsOwnEntriesFirstAndStopsAtTheLimit) {
  Dir("t");
  Dir("t/s");
  Dir("t/s/u");
  for (int i = 0; i < 4; ++i) Write("t/f" + std::to_string(i));
  for (int i = 0; i < 3; ++i) Write("t/s/g" + std::to_string(i));
  for (int i = 0; i < 3; ++i) Write("t/s/u/h" + std::to_string(i));
  EXPECT_EQ(Find("t", u"*", kFindFiles, true, 0),
            (FoundPaths{"t/f0", "t/f1", "t/f2", "t/f3", "t/s/g0", "t/s/g1", "t/s/g2", "t/s/u/h0", "t/s/u/h1", "t/s/u/h2"}));
  EXPECT_EQ(Find("t", u"*", kFindFiles, true, 3).size(), 3u);
  // The limit runs across levels: four files from t leave room for two from t/s, so g1 is the
  // sixth and last.
  EXPECT_EQ(Find("t", u"*", kFindFiles, true, 6).back(), "t/s/g1");
  EXPECT_EQ(Find("t", u"*", kFindDirectories, true, 0), (FoundPaths{"t/s", "t/s/u"}));

  // The limit counts what the vector already holds, so five earlier entries with a limit of 5
  // leave no room.
  std::vector<std::u16string> out(5, u"prior");
  FindFiles(W("t"), u"*", out, kFindFiles, true, 5);
  EXPECT_EQ(out.size(), 5u);  // already full: nothing added
}

TEST_F(FileSystemTest, RecursiveFindDoesNotFollowSymbolicLinks) {
  Dir("outside");
  Write("outside/secret");
  Dir("t");
  Dir("t/s");
  Write("t/s/f");
  ASSERT_EQ(symlink(P("outside").c_str(), P("t/link").c_str()), 0);
  ASSERT_EQ(symlink(P("t").c_str(), P("t/s/loop").c_str()), 0);  // a cycle must not hang the walk
  ASSERT_EQ(symlink(P("outside/secret").c_str(), P("t/filelink").c_str()), 0);
  // Links appear as entries of their own, but outside/secret is absent from under t/link and the
  // walk ends at t/s/loop.
  EXPECT_EQ(Find("t", u"*", kFindAll, true, 0), (FoundPaths{"t/filelink", "t/link", "t/s", "t/s/f", "t/s/loop"}));
  EXPECT_EQ(Find("t", u"*", kFindFiles, true, 0), (FoundPaths{"t/filelink", "t/s/f"}));
  // A link to a directory is listed as a directory, but never walked into.
  EXPECT_EQ(Find("t", u"*", kFindDirectories, true, 0), (FoundPaths{"t/link", "t/s", "t/s/loop"}));
}

TEST_F(FileSystemTest, DeleteTreeRemovesLinksNotTheirTargets) {
  Dir("outside");
  Write("outside/keep");
  Dir("outside/sub");
  Write("outside/sub/keep2");
  Dir("t");
  Dir("t/a");
  Dir("t/a/b");
  Write("t/a/b/f");
  Write("t/g");
  ASSERT_EQ(symlink(P("outside").c_str(), P("t/a/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(P("outside/keep").c_str(), P("t/filelink").c_str()), 0);
  // A dangling link has no target to examine, so the deletion must look at the link itself. If it
  // were left behind, the folder could not be removed.
  ASSERT_EQ(symlink(P("nowhere").c_str(), P("t/dangling").c_str()), 0);
  DeleteTree(P("t"));
  EXPECT_EQ(PathKind(W("t")), -1);
  EXPECT_EQ(Read("outside/keep"), "x");
  EXPECT_EQ(Read("outside/sub/keep2"), "x");

  // A link named directly, with or without a trailing '/', is removed as a link.
  ASSERT_EQ(symlink(P("outside").c_str(), P("l1").c_str()), 0);
  ASSERT_EQ(symlink(P("outside").c_str(), P("l2").c_str()), 0);
  DeleteTree(P("l1"));
  // With a trailing '/' the system resolves the link to its target directory, so the slash has to
  // come off before the link can be removed.
  DeleteTree(P("l2/"));
  struct stat st;
  // lstat examines the link itself, so its failure proves that the link is gone whatever happened
  // to the target.
  EXPECT_NE(lstat(P("l1").c_str(), &st), 0);
  EXPECT_NE(lstat(P("l2").c_str(), &st), 0);
  EXPECT_EQ(Read("outside/sub/keep2"), "x");
}

TEST_F(FileSystemTest, DeleteTreeEmptiesLargeDirectoriesAndIgnoresMissingPaths) {
  Dir("big");
  // The directory can be removed only after the last of its 10050 entries is gone, so one skipped
  // entry would leave it behind.
  for (int i = 0; i < 10050; ++i) {
    const int fd = open(P("big/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Closed at once, because this many open descriptors would exceed the usual process limit.
    close(fd);
  }
  DeleteTreeW(W("big"));
  EXPECT_FALSE(FileExists(P("big")));
  // A missing path and an empty one are ignored without an error, so callers need not check first.
  DeleteTree(P("missing"));
  DeleteTree("");
  Write("file");
  DeleteTree(P("file"));
  EXPECT_FALSE(FileExists(P("file")));
}

TEST(FilePaths, DirectoryOfPath) {
  struct Case {
    std::u16string in, want;
  } cases[] = {
      {u"C:\\dir\\file.txt", u"C:\\dir\\"},
      {u"C:\\file.txt", u"C:\\"},
      {u"file.txt", u""},
      {u"\\\\server\\share\\f", u"\\\\server\\share\\"},
      {u"dir/sub/", u"dir/sub/"},
      {u"/usr/lib/x.so", u"/usr/lib/"},
      {u"/x", u"/"},
      {u"C:x", u"C:/"},
      {u"", u""},
      {u"a/b\\c", u"a/b\\"},
  };
  // Compared as UTF-8 so that a failure prints readable text.
  for (const Case& c : cases) EXPECT_EQ(WideToUtf8(DirectoryOfPath(c.in)), WideToUtf8(c.want)) << WideToUtf8(c.in);
}

TEST(FilePaths, ModuleDirectory) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  // readlink adds no terminator, so the string is built from the returned length.
  std::string path(exe, static_cast<size_t>(n));
  EXPECT_EQ(ModuleDirectoryUtf8(""), path.substr(0, path.rfind('/') + 1));
  // The name without its version suffix is enough to find the loaded library.
  const std::string libc = ModuleDirectoryUtf8("libc");  // libc.so.6 is always loaded
  ASSERT_FALSE(libc.empty());
  EXPECT_EQ(libc.front(), '/');
  EXPECT_EQ(libc.back(), '/');
  EXPECT_EQ(ModuleDirectoryUtf8("no-such-module"), "");
}

TEST(AppFolder, FollowsCorvaneBase) {
  setenv("CORVANE_BASE", "/tmp/corvane-base-test", 1);
  // The folders are worked out again by this call, so it must follow a change of the variable.
  InitAppFolder();
  EXPECT_EQ(GetBaseFolder(), "/tmp/corvane-base-test/");
  EXPECT_EQ(GetAppFolder(), "/tmp/corvane-base-test/Vantir.Corvane/");
  EXPECT_EQ(GetDataFolder(), "/tmp/corvane-base-test/Vantir.Corvane/data/");
  unsetenv("CORVANE_BASE");
  InitAppFolder();
  // Without the variable the base is the folder of the running program.
  EXPECT_EQ(GetBaseFolder(), ModuleDirectoryUtf8(""));
  EXPECT_EQ(GetAppFolder(), GetBaseFolder() + "Vantir.Corvane/");

  struct Case {
    const char *in, *want;
  } cases[] = {{"", ""}, {"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}, {"/", "/"}};
  for (const Case& c : cases) EXPECT_EQ(EnsureTrailingSlash(c.in), c.want);
}

}  // namespace
