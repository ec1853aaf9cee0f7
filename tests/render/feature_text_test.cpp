// Chart texts of features: names in the national language, nature of surface, TE formats through
// the shared safe formatter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/text_format.h"
#include "render/s52/feature_text.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/s57_codes.h"

namespace Vantir {
namespace {

using TestSupport::AttributeCode;

class FeatureTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    saved_ = DisplaySettings::Instance().nationalNames;
  }
  void TearDown() override { DisplaySettings::Instance().nationalNames = saved_; }
  void Load(const TestSupport::Attributes& attributes) {
    bytes_ = TestSupport::FeatureRecordBytes(attributes);
    ASSERT_TRUE(FeatureRecord::Current().LoadBytes(bytes_.data(), bytes_.size()));
  }
  static std::string Tx(const char* attribute) {
    InstTX tx;
    tx.text = attribute;
    return FeatureText(tx);
  }
  static std::string Te(const char* format, std::vector<std::string> attributes) {
    InstTE te;
    te.text = format;
    te.attributes = std::move(attributes);
    return FeatureText(te);
  }

  bool saved_ = true;
  std::vector<uint8_t> bytes_;
};

TEST_F(FeatureTextTest, NationalNamesFirstWhenAskedForAndPresent) {
  DisplaySettings& s = DisplaySettings::Instance();
  Load({{AttributeCode("OBJNAM"), "Demo Bay"}, {AttributeCode("NOBJNM"), "演示湾"}, {AttributeCode("INFORM"), "info"}, {AttributeCode("NINFOM"), ""}});
  s.nationalNames = true;
  EXPECT_EQ(Tx("OBJNAM"), "演示湾");
  EXPECT_EQ(Tx("INFORM"), "info");  // an empty national value falls back
  s.nationalNames = false;
  EXPECT_EQ(Tx("OBJNAM"), "Demo Bay");
  EXPECT_EQ(Tx("NOSUCH"), "");  // unknown to the catalogue
  EXPECT_EQ(Tx("VALSOU"), "");  // not on the feature
}

TEST_F(FeatureTextTest, NatureOfSurfaceWords) {
  struct Case {
    const char* value;
    const char* words;
  } cases[] = {{"4,1", "sand,mud"}, {"4,99", "sand,"}, {" 9 , ,18", "rock,boulder"}, {"", ""}, {"16", "bog/moor"}};
  for (const Case& c : cases) {
    Load({{AttributeCode("NATSUR"), c.value}});
    EXPECT_EQ(Tx("NATSUR"), c.words) << c.value;
  }
}

TEST_F(FeatureTextTest, TextExpressionsFillValuesInOrder) {
  Load({{AttributeCode("VALSOU"), "12.34"}, {AttributeCode("OBJNAM"), "A"}});
  DisplaySettings::Instance().nationalNames = false;
  EXPECT_EQ(Te("'depth %5.1f m'", {"VALSOU"}), "depth  12.3 m");
  EXPECT_EQ(Te("%s and %s", {"OBJNAM"}), "A and %s");  // the values ran out
  EXPECT_EQ(Te("'clr %4.1lf'", {"VERCLR"}), "");        // every value missing
  EXPECT_EQ(Te("%s/%s", {"VERCLR", "OBJNAM"}), "/A");   // an empty value fills nothing
}

TEST(ChartTextFormat, SafeOnEveryFormat) {
  struct Case {
    const char* format;
    std::vector<std::string> values;
    const char* text;
  } cases[] = {
      {"'%s m'", {"12"}, "12 m"},
      {"'%s m'", {""}, ""},
      {"%d-%d", {"5"}, "5-%d"},
      {"%s and %", {"a", "b"}, "a and "},  // a '%' without a conversion ends the text
      {"no conversions", {"x"}, "no conversions"},
      {"''", {"x"}, ""},
      {"%n%s", {"1", "b"}, "b"},                                          // never written through
      {"%040d|", {"7"}, "0000000000000000000000000000000|"},               // cut to 31 characters
      {"%-8s|", {"ab"}, "ab|"},                                            // %s copies the value as it is
      {"%03.0lf deg", {"7.4"}, "007 deg"},
      {"%x", {"255"}, ""},  // not a portrayal conversion: refused, nothing written
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    FormatChartText(c.format, c.values, out);
    EXPECT_EQ(out, c.text) << c.format;
  }
}

}  // namespace
}  // namespace Vantir
