// Text keys: literal texts pass through, keys are looked up for the window's language.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/text_keys.h"

namespace Vantir::UiTest {
namespace {

// Both tests resolve texts against the shared TextTable(): the first relies on it being empty, the
// second fills it.
class TextKeysTest : public WindowTest {
 protected:
  // Runs after a failed test too, so entries never leak into a test that expects an empty table.
  ~TextKeysTest() override { TextTable().clear(); }
};

TEST_F(TextKeysTest, LiteralsPassThroughAndKeysResolveEmptyWhileTheTableIsEmpty) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"航速", "航速"}, {"@@航速", "@@航速"}, {"@航速", ""}, {"", ""}, {"@", ""}, {"a@b", "a@b"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveText(&window, std::string(c.text)), c.expected) << c.text;
    EXPECT_EQ(ResolveText(&window, [&c] { return std::string(c.text); }), c.expected) << c.text;
  }
  // Calling an empty std::function would throw, so it has to resolve to an empty text instead.
  EXPECT_EQ(ResolveText(&window, std::function<std::string()>()), "");
}

TEST_F(TextKeysTest, KeysUseTheWindowLanguageOrTheFirstLanguageThere) {
  TextTable()["speed"] = {{"en", "Speed"}};
  // Listed out of code order, so the "fr" lookup below tells the lowest code, "de", from the first
  // one written, "zh".
  TextTable()["course"] = {{"zh", "航向"}, {"de", "Kurs"}, {"en", "Course"}};
  TextTable()["empty"] = {};
  EXPECT_EQ(window.languageCode, "zh");
  EXPECT_EQ(ResolveText(&window, std::string("@speed")), "Speed");
  EXPECT_EQ(ResolveText(&window, std::string("@course")), "航向");
  window.languageCode = "fr";
  EXPECT_EQ(ResolveText(&window, std::string("@course")), "Kurs") << "lowest language code";
  EXPECT_EQ(ResolveText(&window, std::string("@empty")), "");
  EXPECT_EQ(ResolveText(nullptr, std::string("@speed")), "") << "a key needs a window";
  EXPECT_EQ(ResolveText(nullptr, std::string("speed")), "speed");
}

}  // namespace
}  // namespace Vantir::UiTest
