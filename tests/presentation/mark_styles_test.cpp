// The user-mark style catalogues: the embedded documents against the embedded presentation
// library, which instruction kinds each catalogue keeps, refused documents, and name lookup.
#include "presentation/mark_styles.h"

#include <gtest/gtest.h>

#include "presentation/presentation_library.h"

namespace Vantir {
namespace {

// The suite installs the embedded presentation library once, process-wide, because catalogues turn
// the symbol, line style and colour names in their instruction strings into indexes while loading.
// That installation must therefore come before any Load. A catalogue reads a JSON array of named
// styles, parses each instruction string and keeps the kinds that suit its own kind number. The
// tests look at the result through Find, At and the type bytes collected by Types.
class MarkStylesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new PresentationLibrary;
    ASSERT_TRUE(LoadEmbeddedPresentationLibrary(*library_));
    SetProcessPresentationLibrary(std::unique_ptr<PresentationLibrary>(library_));
  }
  static void TearDownTestSuite() {
    SetProcessPresentationLibrary(nullptr);
    // These catalogues are process-wide too, and their instructions hold indexes into the library
    // just removed.
    PointMarkStyles().Clear();
    LineMarkStyles().Clear();
    AreaMarkStyles().Clear();
  }
  // Keeps the stored order, so one comparison checks both which instructions were kept and their
  // sequence. The style must not be null.
  static std::vector<uint8_t> Types(const MarkStyle* style) {
    std::vector<uint8_t> out;
    for (const auto& i : style->instructions) out.push_back(i->type);
    return out;
  }
  // Not owned here: the process-wide slot takes ownership in SetUpTestSuite, and this pointer only
  // serves the lookups in the tests.
  static PresentationLibrary* library_;
};

PresentationLibrary* MarkStylesTest::library_ = nullptr;

TEST_F(MarkStylesTest, EmbeddedCataloguesResolveAgainstTheLibrary) {
  ASSERT_TRUE(LoadEmbeddedMarkStyles());
  EXPECT_EQ(PointMarkStyles().Count(), 26);
  EXPECT_EQ(LineMarkStyles().Count(), 7);
  EXPECT_EQ(AreaMarkStyles().Count(), 3);
  EXPECT_EQ(PointMarkStyles().At(0)->name, "默认符号");
  EXPECT_EQ(PointMarkStyles().At(25)->name, "黄色灯标");
  EXPECT_EQ(LineMarkStyles().At(6)->name, "靠泊线");
  EXPECT_EQ(AreaMarkStyles().At(2)->name, "警告区");

  // A style that draws nothing is still found, which sets it apart from an unknown name, where
  // Find returns null.
  const MarkStyle* none = PointMarkStyles().Find("无符号");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->instructions.empty());

  const MarkStyle* plain = PointMarkStyles().Find("删除符号");
  ASSERT_EQ(Types(plain), std::vector<uint8_t>{kInstSY});
  EXPECT_EQ(static_cast<const InstSY&>(*plain->instructions[0]).symbol, library_->SymbolIndex("CHCRDEL1"));
  // The comparison above would also pass if both sides were -1, so the symbol must be shown to
  // exist.
  EXPECT_GE(static_cast<const InstSY&>(*plain->instructions[0]).symbol, 0);
  // The library has no DEFSYM01: the default style is there but has nothing to draw.
  ASSERT_NE(PointMarkStyles().Find("默认符号"), nullptr);
  EXPECT_TRUE(PointMarkStyles().Find("默认符号")->instructions.empty());

  const MarkStyle* red = PointMarkStyles().Find("红色灯标");
  ASSERT_EQ(Types(red), std::vector<uint8_t>{kInstSYD});
  const auto& light = static_cast<const InstSYD&>(*red->instructions[0]);
  EXPECT_EQ(light.symbol, library_->SymbolIndex("LIGHTS11"));
  EXPECT_FLOAT_EQ(light.rotation, 135.0f);

  const MarkStyle* area = AreaMarkStyles().Find("默认面");
  // The extra parentheses stop the preprocessor from taking the comma inside the braces as a macro
  // argument separator.
  ASSERT_EQ(Types(area), (std::vector<uint8_t>{kInstAC, kInstLS}));
  const auto& fill = static_cast<const InstAC&>(*area->instructions[0]);
  EXPECT_EQ(fill.alpha, 64);
  EXPECT_EQ(fill.colour, library_->ColourIndex("CHYLW"));

  const MarkStyle* deleted = LineMarkStyles().Find("删除线");
  ASSERT_EQ(Types(deleted), std::vector<uint8_t>{kInstLC});
  EXPECT_EQ(static_cast<const InstLC&>(*deleted->instructions[0]).lineStyle, library_->LinestyleIndex("CHCRDEL1"));
  EXPECT_GE(library_->LinestyleIndex("CHCRDEL1"), 0);
}

TEST_F(MarkStylesTest, EachCatalogueKeepsOnlyItsInstructionKinds) {
  // One style holds AC, LS, SY, TX, AP, SL and LC in that order. No catalogue keeps TX, and the
  // kept kinds stay in document order.
  const std::string doc =
      R"json([{"name":"mix","inst":"AC(CHYLW,64);LS(SOLD,1,CHGRF);SY(CHCRDEL1);TX('x',1,2,3,'15110',0,0,CHBLK,26);)json"
      R"json(AP(DIAMOND1);SL(2,CHBLK,1,1);LC(CHCRDEL1)"}])json";
  struct Case {
    MarkStyleCatalog* catalog;
    std::vector<uint8_t> kept;
  };
  MarkStyleCatalog points(1), lines(2), areas(3);
  const Case cases[] = {
      {&points, {kInstSY}},
      {&lines, {kInstLS, kInstSL, kInstLC}},
      {&areas, {kInstAC, kInstLS, kInstAP, kInstSL, kInstLC}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.catalog->Load(doc));
    ASSERT_EQ(c.catalog->Count(), 1);
    EXPECT_EQ(Types(c.catalog->At(0)), c.kept) << int(c.catalog->Kind());
  }
}

TEST_F(MarkStylesTest, RefusedDocumentsKeepTheOldEntries) {
  MarkStyleCatalog catalog(1);
  ASSERT_TRUE(catalog.Load(R"json([{"name":"keep","inst":"SY(CHCRDEL1)"}])json"));
  // The object and the bare string are valid JSON but not arrays; the other two do not parse at
  // all.
  for (const char* bad : {"{}", "[{\"name\":", "", "\"text\""}) {
    EXPECT_FALSE(catalog.Load(bad)) << bad;
    EXPECT_NE(catalog.Find("keep"), nullptr) << bad;
  }
  // The document is a valid empty array, so the refusal comes from kind 7.
  MarkStyleCatalog other(7);
  EXPECT_FALSE(other.Load("[]"));

  // An array of numbers is a document without entries.
  EXPECT_TRUE(catalog.Load("[1, 2]"));
  EXPECT_EQ(catalog.Count(), 0);
  EXPECT_EQ(catalog.Find("keep"), nullptr);
}

TEST_F(MarkStylesTest, LookupIsExactAndTheLaterOfTwoEqualNamesWins) {
  MarkStyleCatalog catalog(2);
  ASSERT_TRUE(catalog.Load(R"json([{"name":"Line","inst":"LS(SOLD,1,CHRED)"},{"name":"x","inst":3},{"inst":"LS(SOLD,1,CHRED)"},)json"
                           R"json({"name":"Line","inst":"LS(DASH,2,CHBLK)"}])json"));
  // Of four objects, the one with a numeric inst and the one without a name are dropped. Both
  // "Line" entries stay, at 0 and 1, and Find returns the one at 1.
  EXPECT_EQ(catalog.Count(), 2);
  const MarkStyle* found = catalog.Find("Line");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, catalog.At(1));
  EXPECT_EQ(catalog.Find("line"), nullptr);
  EXPECT_EQ(catalog.Find("Line "), nullptr);
  // Kind 4 is served by the line catalogue itself, not a copy, as the equal addresses show.
  EXPECT_EQ(MarkStylesForKind(4), &LineMarkStyles());
  EXPECT_EQ(MarkStylesForKind(5), nullptr);
}

}  // namespace
}  // namespace Vantir
