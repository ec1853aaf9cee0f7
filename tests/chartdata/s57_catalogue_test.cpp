// The object catalogue: the embedded catalogue and the DIC reader's failures.
#include "chartdata/s57_catalogue.h"

#include <gtest/gtest.h>

#include "foundation/reader.h"
#include "tests/support/allocation_meter.h"
#include "tests/support/dic_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using TestSupport::DicAttribute;
using TestSupport::DicObjectClass;
using TestSupport::LeBytes;
using TestSupport::WriteDic;

// Feeds catalogue streams built in memory to S57Catalogue and checks what can be looked up
// afterwards. WriteDic turns the two small record lists into a well-formed stream, while LeBytes
// builds damaged or unusual ones field by field. LoadBytes wraps either kind in a MemReader and
// returns the result of Load. One test uses the shared instance instead, which LoadObjectCatalogue
// must fill first. The failure tests separate a damaged stream, which empties the catalogue, from
// an unusable source, which leaves it as it was.
bool LoadBytes(S57Catalogue* catalogue, const std::vector<uint8_t>& bytes) {
  MemReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
  return catalogue->Load(&reader);
}

// The codes run 42 then 1, so a catalogue that sorted its records would fail the stream order
// check. Code 1 is also used by an attribute in TwoAttributes, which lets a test prove that the
// two kinds have separate code spaces.
std::vector<DicObjectClass> TwoClasses() {
  return {{42, 0, 9, "DEPARE", "Depth area", {{"zh_CN", "水深区"}}},
          {1, 0, 9, "ADMARE", "Administration area", {{"zh_CN", "行政区"}}}};
}

std::vector<DicAttribute> TwoAttributes() {
  return {{87, 0, 2, 9, "DRVAL1", "Depth range value 1", {{"zh_CN", "水深范围值1"}}},
          {1, 0, 4, 9, "AGENCY", "Agency", {{"zh_CN", "生产机构"}}}};
}

TEST(S57Catalogue, EmbeddedCatalogueResolvesDepthAreaAndDepthValue) {
  ASSERT_TRUE(LoadObjectCatalogue());
  const S57Catalogue& catalogue = S57Catalogue::Instance();
  EXPECT_EQ(catalogue.Version(), 20170405);
  EXPECT_GE(catalogue.ObjectClasses().size(), 180u);
  EXPECT_GE(catalogue.Attributes().size(), 190u);
  const AttributeDef* drval1 = catalogue.FindAttribute("DRVAL1");
  ASSERT_NE(drval1, nullptr);
  EXPECT_EQ(drval1->code, 87);
  EXPECT_EQ(drval1->valueType, 2);  // float
  EXPECT_EQ(ObjectCodeForAcronym("DEPARE"), 42);
  // Acronyms are case-sensitive, and one that is not found gives code 0 instead of an error.
  EXPECT_EQ(ObjectCodeForAcronym("depare"), 0);
  EXPECT_EQ(ObjectCodeForAcronym("M_COVR"), 302);
  EXPECT_EQ(catalogue.FindObjectClass("M_COVR")->kind, 1);
  EXPECT_EQ(catalogue.FindObjectClass("$AREAS")->kind, 3);
  EXPECT_EQ(catalogue.FindAttribute("QUAPOS")->attributeSet, 2);
  EXPECT_EQ(catalogue.FindObjectClass("DEPARE")->translations.at("zh_CN"), "水深区");
  for (const auto& c : catalogue.ObjectClasses()) EXPECT_EQ(c->translations.size(), 1u) << c->acronym;
}

TEST(S57Catalogue, LoadsRecordsAndAllowsSharedCodeAcrossKinds) {
  S57Catalogue catalogue;
  ASSERT_TRUE(LoadBytes(&catalogue, WriteDic(TwoClasses(), TwoAttributes(), 20170405, 7)));
  ASSERT_EQ(catalogue.ObjectClasses().size(), 2u);
  EXPECT_EQ(catalogue.ObjectClasses()[0]->acronym, "DEPARE");  // stream order kept
  // Code 1 names an attribute here and an object class on the next line, so neither lookup may see
  // the other kind.
  EXPECT_EQ(catalogue.FindAttributeByCode(1)->acronym, "AGENCY");
  EXPECT_EQ(catalogue.FindObjectClassByCode(1)->acronym, "ADMARE");
  EXPECT_EQ(catalogue.FindAttribute("drval1"), nullptr);
}

TEST(S57Catalogue, RepeatedLocaleKeepsLastName) {
  auto classes = TwoClasses();
  classes[0].translations = {{"zh_CN", "first"}, {"zh_CN", "second"}};
  S57Catalogue catalogue;
  ASSERT_TRUE(LoadBytes(&catalogue, WriteDic(classes, {})));
  EXPECT_EQ(catalogue.FindObjectClass("DEPARE")->translations.at("zh_CN"), "second");
}

TEST(S57Catalogue, ZeroAndNegativeCountsGiveEmptyCatalogue) {
  for (int32_t count : {0, -5}) {
    LeBytes b;
    // The header is 16 bytes: three letters, one byte, then the version, the class count and the
    // attribute count as 32-bit integers. A negative count reads as zero, and the version is still
    // kept.
    b.Raw("DIC", 3).U8(0).I32(1).I32(count).I32(count);
    S57Catalogue catalogue;
    EXPECT_TRUE(LoadBytes(&catalogue, b.bytes)) << count;
    EXPECT_TRUE(catalogue.ObjectClasses().empty());
    EXPECT_EQ(catalogue.Version(), 1);
  }
}

// Each damaged stream must fail and leave the catalogue empty, even after good records.
TEST(S57Catalogue, DamagedStreamsFailAndLeaveCatalogueEmpty) {
  std::vector<uint8_t> good = WriteDic(TwoClasses(), TwoAttributes());
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;

  auto wrongLetters = good;
  wrongLetters[2] = 'X';
  cases.push_back({"letters", wrongLetters});
  // Six bytes end inside the version, and fourteen end inside the attribute count.
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
  cases.push_back({"short counts", std::vector<uint8_t>(good.begin(), good.begin() + 14)});
  // The first cut leaves one byte after the 16-byte header. Steps of 7 then move the end through
  // lengths, numbers and text without building a case for every byte.
  for (size_t cut = 17; cut < good.size(); cut += 7) {
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  }
  // Record lengths 0 and 1,048,577 after a good first record.
  for (int32_t bad : {0, 0x100001}) {
    LeBytes b;
    b.Raw("DIC", 3).U8(0).I32(1).I32(2).I32(0);
    auto body = TestSupport::DicObjectClassBody(TwoClasses()[0]);
    // The first record is whole, so the reader has already accepted a class when it meets the bad
    // length.
    b.I32(int32_t(body.size())).Raw(body).I32(bad).Zeros(16);
    cases.push_back({"record length", b.bytes});
  }
  // Fields that run past the record length.
  {
    LeBytes b;
    b.Raw("DIC", 3).U8(0).I32(1).I32(1).I32(0);
    auto body = TestSupport::DicObjectClassBody(TwoClasses()[0]);
    // The whole body is present but its length is stated 3 bytes short. The stream therefore does
    // not run out, and the failure has to come from the record's own limit.
    b.I32(int32_t(body.size() - 3)).Raw(body);
    cases.push_back({"field overrun", b.bytes});
  }
  auto dupAcronym = TwoAttributes();
  // Only the acronym is repeated; the codes 87 and 1 still differ, so the acronym alone must cause
  // the refusal. The class case below does the reverse, with one code and two acronyms.
  dupAcronym[1].acronym = "DRVAL1";
  cases.push_back({"duplicate attribute acronym", WriteDic(TwoClasses(), dupAcronym)});
  auto dupCode = TwoClasses();
  dupCode[1].code = 42;
  cases.push_back({"duplicate class code", WriteDic(dupCode, TwoAttributes())});

  for (const auto& [what, bytes] : cases) {
    S57Catalogue catalogue;
    // Loading good data first makes the empty checks meaningful: the failed load must remove the
    // earlier records as well as its own.
    ASSERT_TRUE(LoadBytes(&catalogue, good));
    EXPECT_FALSE(LoadBytes(&catalogue, bytes)) << what;
    EXPECT_TRUE(catalogue.ObjectClasses().empty()) << what;
    EXPECT_TRUE(catalogue.Attributes().empty()) << what;
    EXPECT_EQ(catalogue.FindAttribute("DRVAL1"), nullptr) << what;
  }
}

// A record length may lie within the limit and still far beyond the stream: a stream of a hundred
// bytes that claims a record of a megabyte fails without the megabyte being allocated.
TEST(S57Catalogue, ARecordLengthBeyondTheStreamCostsOnlyWhatArrives) {
  LeBytes b;
  b.Raw("DIC", 3).U8(0).I32(1).I32(2).I32(0);
  const auto body = TestSupport::DicObjectClassBody(TwoClasses()[0]);
  // The second record claims 1,048,576 bytes, just within the accepted limit, but only 40 follow.
  b.I32(int32_t(body.size())).Raw(body).I32(0x100000).Zeros(40);
  S57Catalogue catalogue;
  // The meter is made after the input stream, so that building the stream is not part of what is
  // measured.
  TestSupport::AllocationMeter meter;
  EXPECT_FALSE(LoadBytes(&catalogue, b.bytes));
  EXPECT_TRUE(catalogue.ObjectClasses().empty());
  // Without a working meter only the refusal is checked. With one, no single allocation may exceed
  // 65,536 bytes, a sixteenth of the claimed length.
  if (TestSupport::AllocationMeter::Available()) {
    EXPECT_LE(meter.LargestAllocation(), size_t{64} << 10);
  }
}

TEST(S57Catalogue, ClosedSourceLeavesCatalogueUntouched) {
  S57Catalogue catalogue;
  ASSERT_TRUE(LoadBytes(&catalogue, WriteDic(TwoClasses(), TwoAttributes())));
  FileReader closed;
  // A source that cannot be read at all is refused before the old contents are dropped, so both
  // classes are still there after the two failed calls.
  EXPECT_FALSE(catalogue.Load(&closed));
  EXPECT_FALSE(catalogue.Load(nullptr));
  EXPECT_EQ(catalogue.ObjectClasses().size(), 2u);
}

}  // namespace
}  // namespace Vantir
