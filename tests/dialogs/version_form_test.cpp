// The new-version form: the note broken character by character (every character kept, at least one
// per line), a manifest without a note, "更新" starting one download with the manifest, telling the
// operator and closing, "关闭" and the close button closing without a download, and the note broken
// again only when its width changes.
#include <gtest/gtest.h>

#include "dialogs/version_form.h"
#include "tests/ui/dialog_fixture.h"
#include "tests/ui/toast_text.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {
namespace {

using UI::BreakByCharacters;
using UI::VersionForm;

// A line fits while it has at most `n` characters (UTF-8 sequences).
std::function<bool(const std::string&)> AtMost(size_t n) {
  return [n](const std::string& s) {
    size_t chars = 0;
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    return chars <= n;
  };
}

TEST(NoteLines, BreakByCharactersKeepsEveryCharacter) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"abcdefg", 3, {"abc", "def", "g"}},
      {"修复了船舶列表", 3, {"修复了", "船舶列", "表"}},
      {"ab船c", 0, {"a", "b", "船", "c"}},  // nothing fits: one character per line
      {"", 3, {}},
      {"abc", 10, {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakByCharacters(c.text, AtMost(c.width)), c.lines);
  }
}

class VersionFormTest : public DialogTest {
 protected:
  VersionForm* Show(nlohmann::json manifest) {
    auto* form = new VersionForm(std::move(manifest));
    form->StartDownload = [this](uiWindow* w, const nlohmann::json& m) {
      downloads.emplace_back(w, m);
    };
    Push(form);
    window.Layout();
    Tick();
    return form;
  }
  std::string ShownToast() {
    return UiTest::ShownToastText(window);
  }

  std::vector<std::pair<uiWindow*, nlohmann::json>> downloads;
};

TEST_F(VersionFormTest, AManifestWithoutANoteShowsAnEmptyNote) {
  for (const char* text : {R"({"version":"6.3.0"})", R"({"version":"6.3.0","note":7})"}) {
    SCOPED_TRACE(text);
    VersionForm* form = nullptr;
    EXPECT_NO_THROW(form = Show(nlohmann::json::parse(text)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->NoteView->Text, "");
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    EXPECT_EQ(form->NoteLayouts(), 1);
    ASSERT_TRUE(window.PopForm());
  }
}

TEST_F(VersionFormTest, UpdateStartsOneDownloadTellsAndCloses) {
  const nlohmann::json manifest = {{"version", "6.3.0"}, {"note", "修复"}, {"host", "h"}, {"path", "/p"}};
  VersionForm* form = Show(manifest);
  EXPECT_NEAR(form->Frame().Width(), 335, 0.01);  // 67 x 45 mm
  EXPECT_NEAR(form->Frame().Height(), 225, 0.01);
  ClickView(form, UI::kVersionUpdateId);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].first, &window);
  EXPECT_EQ(downloads[0].second, manifest);
  EXPECT_EQ(ShownToast(), UI::kDownloadStartedText);
  EXPECT_EQ(window.FindView(UI::kVersionFormId), nullptr);
}

TEST_F(VersionFormTest, CloseAndTheCloseButtonCloseWithoutADownload) {
  for (int32_t id : {UI::kVersionCloseId, UI::kFormTitleCloseId}) {
    SCOPED_TRACE(id);
    VersionForm* form = Show({{"note", "x"}});
    ClickView(form, id);
    EXPECT_EQ(window.FindView(UI::kVersionFormId), nullptr);
  }
  EXPECT_TRUE(downloads.empty());
}

TEST_F(VersionFormTest, TheNoteIsBrokenIntoLinesOnceForItsWidth) {
  std::string note;
  for (int i = 0; i < 40; ++i) note += "修复了船舶列表";
  note += "X";
  VersionForm* form = Show({{"note", note}});
  for (int i = 0; i < 3; ++i) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
  }
  EXPECT_EQ(form->NoteLayouts(), 1);
  Picture("version_form");
}

}  // namespace
}  // namespace Vantir::UiTest
