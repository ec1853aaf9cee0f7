// Lookup of resources compiled into the program and of the fallback files beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/resource.h"
#include "platform/resource_table.h"
#include "tests/foundation/scratch_folder.h"

using Vantir::LoadModuleResource;
using Vantir::ResourceBlock;

namespace {

// Checks two ways of finding program data: a table of resources compiled into the program, looked
// up by type and by name or number, and files searched for in a folder and its parents. The
// helpers turn plain ASCII into the UTF-16 keys the lookup takes and load a first block, so that a
// failed lookup can be seen to empty it. Table contents depend on the build, so the resource tests
// take their rows from the table itself and cope with it being empty.
std::u16string Wide(const char* ascii) {
  std::u16string out;
  for (const char* p = ascii; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// Changes just a to z, so the result does not depend on the locale.
std::u16string UpperWide(const char* ascii) {
  std::u16string out = Wide(ascii);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

// Fills a block with the first table row so that emptying on failure can be seen.
bool FillWithSomeRow(ResourceBlock* block) {
  Vantir::Platform::EmbeddedResource row;
  for (int i = 0; Vantir::Platform::EmbeddedResourceAt(i, &row); ++i) {
    // An empty resource would not show whether a later failure cleared the block, so it is passed
    // over. The remaining rows are looked up by number when they have one and by name when the id
    // is 0.
    if (row.size == 0) continue;
    if (row.id > 0 && LoadModuleResource(block, nullptr, row.id, Wide(row.type))) return true;
    if (row.id == 0 && LoadModuleResource(block, nullptr, Wide(row.name), Wide(row.type))) return true;
  }
  return false;
}

}  // namespace

TEST(LoadModuleResource, MissingResourceLeavesTheBlockEmpty) {
  ResourceBlock block;
  const bool filled = FillWithSomeRow(&block);
  if (filled) {
    ASSERT_NE(block.Data(), nullptr);
  }
  EXPECT_FALSE(LoadModuleResource(&block, nullptr, u"IDR_NO_SUCH_RESOURCE", u"VANTIR_RES"));
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 0);

  // The refused keys are an empty name, an empty type, number 0, a number too large for 32 bits,
  // digits followed by a letter, and a name outside ASCII.
  const std::u16string cases[][2] = {
      {u"", u"VANTIR_RES"}, {u"IDR_VANTIR_PSLB", u""}, {u"#0", u"PNG"}, {u"#99999999999", u"PNG"},
      {u"#12x", u"PNG"},    {u"IDR_\u6D77", u"VANTIR_RES"}};
  for (const auto& c : cases) {
    // The previous round emptied the block, so it is filled again; otherwise the checks below
    // would prove nothing.
    if (filled) FillWithSomeRow(&block);
    EXPECT_FALSE(LoadModuleResource(&block, nullptr, c[0], c[1]));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(block.Size(), 0);
  }
  EXPECT_FALSE(LoadModuleResource(&block, nullptr, -3, u"PNG"));
  EXPECT_FALSE(LoadModuleResource(nullptr, nullptr, u"IDR_VANTIR_PSLB", u"VANTIR_RES"));
}

TEST(LoadModuleResource, FindsEveryTableRowByNameOrIdIgnoringCase) {
  const int count = Vantir::Platform::EmbeddedResourceCount();
  if (count == 0) GTEST_SKIP() << "no resources are embedded in this build";
  Vantir::Platform::EmbeddedResource row;
  for (int i = 0; Vantir::Platform::EmbeddedResourceAt(i, &row); ++i) {
    SCOPED_TRACE(row.name);
    ResourceBlock block;
    if (row.id > 0) {
      ASSERT_TRUE(LoadModuleResource(&block, nullptr, row.id, UpperWide(row.type)));
      // A numbered resource can also be asked for as text, so id 12 becomes "#12".
      const std::string hash = "#" + std::to_string(row.id);
      ResourceBlock by_text;
      ASSERT_TRUE(LoadModuleResource(&by_text, nullptr, Wide(hash.c_str()), Wide(row.type)));
      // Equal addresses show that both lookups refer to the same bytes rather than to separate
      // copies.
      EXPECT_EQ(by_text.Data(), block.Data());
    } else {
      ASSERT_TRUE(LoadModuleResource(&block, nullptr, UpperWide(row.name), Wide(row.type)));
    }
    // The sizes must match before memcmp runs, or it could read past the shorter block.
    ASSERT_EQ(static_cast<size_t>(block.Size()), row.size);
    EXPECT_EQ(std::memcmp(block.Data(), row.data, row.size), 0);
    // Another module carries no resources.
    int other_module = 0;
    ResourceBlock none;
    EXPECT_FALSE(LoadModuleResource(&none, &other_module, Wide(row.name), Wide(row.type)));
  }
}

TEST(FallbackFile, FoundInTheFolderOrUpToFourParentsNearestFirst) {
  corvane_test::ScratchFolder dir;
  namespace fs = std::filesystem;
  // From bin the parents are p1, p2, p3 and p4, and the scratch folder is the fifth level up.
  // Files are added from the far end inwards and none is removed, so each new hit shows that the
  // nearer file wins.
  const std::string deep = dir.Path() + "/p4/p3/p2/p1/bin";
  fs::create_directories(deep);
  auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };

  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "vantir.pslb"), "");
  touch(dir.Path() + "/vantir.pslb");  // five levels up: out of reach
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "vantir.pslb"), "");
  touch(dir.Path() + "/p4/vantir.pslb");  // the fourth parent
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "vantir.pslb"), dir.Path() + "/p4/vantir.pslb");
  touch(dir.Path() + "/p4/p3/p2/vantir.pslb");
  // p2 is nearer than p4, and the trailing '/' must not double the separator in the result.
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep + "/", "vantir.pslb"), dir.Path() + "/p4/p3/p2/vantir.pslb");
  touch(deep + "/vantir.pslb");
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "vantir.pslb"), deep + "/vantir.pslb");

  // A folder of that name is not a file.
  fs::create_directories(deep + "/vantir.dict");
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "vantir.dict"), "");
  // A name containing a path is refused. Joined to the first parent it would reach p2/vantir.pslb,
  // which exists.
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, "../vantir.pslb"), "");
  EXPECT_EQ(Vantir::FindFallbackFileFrom(deep, ""), "");
  EXPECT_EQ(Vantir::FindFallbackFileFrom("", "vantir.pslb"), "");
}

TEST(FallbackFile, ProgramFolderIsTheFolderOfThisTestProgram) {
  const std::string folder = Vantir::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The folder ends in '/', so a file name can be appended directly.
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The test executable itself sits in that folder.
  EXPECT_FALSE(Vantir::FindFallbackFile("test_foundation").empty());
}
