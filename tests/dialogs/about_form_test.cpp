// The user agreement and about form: reading style objects (colours, alignments, wrong types), the
// embedded document, the views of the two modes, "同意" storing the agreement, "拒绝" quitting,
// "版本更新" starting the update check, the built-in text when no document can be read, and rows
// growing once to their text.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/app_config.h"
#include "app/quit_request.h"
#include "dialogs/about_form.h"
#include "foundation/sqlite_base.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/widgets/form_title.h"
#include "ui/core/measure_canvas.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UiTest {
namespace {

using UI::AboutForm;
using UI::ParagraphStyle;

// Builds an expected style in one expression. The alignment numbers are the codes the reader
// produces: for h, "center" is 1 and "right" is 2; for v, "bottom" is 1 and "top" is 3.
ParagraphStyle Para(float size, bool bold, Color c, int32_t h, int32_t v, std::string text) {
  ParagraphStyle s;
  s.FontSize = size;
  s.Bold = bold;
  s.Color = c;
  s.HAlign = h;
  s.VAlign = v;
  s.Text = std::move(text);
  return s;
}

// Compares field by field with EXPECT rather than ASSERT, so one failing case reports every
// differing field at once.
void ExpectStyle(const ParagraphStyle& got, const ParagraphStyle& want) {
  EXPECT_FLOAT_EQ(got.FontSize, want.FontSize);
  EXPECT_EQ(got.Bold, want.Bold);
  EXPECT_EQ(got.Color, want.Color);
  EXPECT_EQ(got.HAlign, want.HAlign);
  EXPECT_EQ(got.VAlign, want.VAlign);
  EXPECT_EQ(got.Text, want.Text);
}

TEST(AgreementDocument, StyleObjectsAreReadKeyByKey) {
  const ParagraphStyle defaults;
  struct Case {
    const char* json;
    ParagraphStyle want;
  };
  // A colour needs exactly six hex digits: "ff8000" gives 255, 128, 0 with alpha 255, an empty
  // string gives white, and four or eight digits give a default Color. "bold" is matched
  // case-sensitively, so "YES" is not bold. Unknown alignment words and a font size that is not a
  // number leave the defaults in place instead of failing the read.
  const Case cases[] = {
      {R"({"fontsize":25,"bold":"yes","color":"ff8000","halign":"right","valign":"bottom","text":"甲"})",
       Para(25, true, Color{255, 128, 0, 255}, 2, 1, "甲")},
      {R"({"bold":"YES","color":"","halign":"center","valign":"top"})",
       Para(defaults.FontSize, false, Color{255, 255, 255, 255}, 1, 3, "")},
      {R"({"color":"ff00","halign":"justify","valign":"baseline"})",
       Para(defaults.FontSize, false, Color{}, defaults.HAlign, defaults.VAlign, "")},
      {R"({"color":"ff00ff00","fontsize":"big"})", Para(defaults.FontSize, false, Color{}, 3, 2, "")},
      {R"("not an object")", defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<ParagraphStyle> styles;
    // The case becomes the value of "title", so even a title that is a plain string must yield one
    // style, made of defaults.
    ASSERT_TRUE(UI::ReadAgreementDocument(std::string(R"({"title":)") + c.json + "}", &styles));
    ASSERT_EQ(styles.size(), 1u);
    ExpectStyle(styles[0], c.want);
  }
}

TEST(AgreementDocument, WrongTypesOrBrokenTextGiveNoStyles) {
  // One bad value rejects the whole document, even after good ones: the second text has a valid
  // title but a number as paragraph text. The fourth lacks its final brace.
  const char* broken[] = {
      R"({"title":{"bold":true}})",
      R"({"title":{"text":"a"},"paragraph":[{"text":5}]})",
      R"({"title":{"color":255}})",
      R"({"title":{"text":"a"})",
      "",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // Starts with one element, so the emptiness check below proves that a failed read clears the
    // caller's list.
    std::vector<ParagraphStyle> styles(1);
    EXPECT_FALSE(UI::ReadAgreementDocument(text, &styles));
    EXPECT_TRUE(styles.empty());
  }
  std::vector<ParagraphStyle> styles;
  // A null "paragraph" counts as absent and the title still reads.
  ASSERT_TRUE(UI::ReadAgreementDocument(R"({"paragraph":null,"title":{"text":"t"}})", &styles));
  EXPECT_EQ(styles.size(), 1u);
  // A leading UTF-8 byte order mark is skipped. The list still holds the style from the read
  // above, so a size of 2 shows that a read replaces the contents rather than appending, and that
  // a missing title adds no style.
  ASSERT_TRUE(UI::ReadAgreementDocument("\xEF\xBB\xBF" R"({"paragraph":[{"text":"a"},{"text":"b"}]})", &styles));
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[1].Text, "b");
}

TEST(AgreementDocument, TheEmbeddedDocumentReadsWithItsTitleFirst) {
  const std::vector<ParagraphStyle> styles = UI::AgreementStyles();
  ASSERT_GT(styles.size(), 10u);
  // The expected text is taken from the result itself, so this compares formatting alone; the
  // wording is checked next.
  ExpectStyle(styles[0], Para(30, true, Color{255, 255, 255, 255}, 1, 2, styles[0].Text));
  EXPECT_NE(styles[0].Text.find("用户须知"), std::string::npos);
  bool notForNavigation = false;
  for (const ParagraphStyle& s : styles) notForNavigation |= s.Text.find("不得用于航行") != std::string::npos;
  EXPECT_TRUE(notForNavigation);
}

class AboutFormTest : public DialogTest {
 protected:
  // At 0.2 mm per pixel the form wants 900 x 1000 pixels, so this root leaves room around it. The
  // quit request outlives a single test, hence the clearing both here and in the destructor.
  AboutFormTest() {
    window.Root()->SetFrame(RectF{0, 0, 1000, 1100});  // the form is 180 x 200 mm
    ClearQuitRequest();
  }
  ~AboutFormTest() override {
    ClearQuitRequest();
    // The store is closed before its directory is removed. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    GetConfigDb().Close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  AboutForm* Show(int32_t mode, std::vector<ParagraphStyle> styles = UI::AgreementStyles()) {
    auto* form = new AboutForm(mode, std::move(styles));
    Push(form);
    window.Layout();
    Tick();
    return form;
  }
  // The process id in the name keeps test processes running at the same time out of each other's
  // store.
  void OpenStore() {
    dir_ = std::filesystem::temp_directory_path() / ("corvane_about_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
  }
  // The picture is thrown away: painting is what makes the rows measure their text.
  void PaintAll() {
    CanvasImage img(1000, 1100);
    window.Paint(&img.canvas);
  }

  std::filesystem::path dir_;
};

TEST_F(AboutFormTest, AgreementHasAgreeAndRefuseAndNoClose) {
  AboutForm* form = Show(AboutForm::kAgreement);
  uiPack& p = form->Pack();
  EXPECT_EQ(static_cast<UI::FormTitle*>(p.FindView(UI::kFormTitleId))->Text, "用户须知");
  EXPECT_FALSE(static_cast<UI::FormTitle*>(p.FindView(UI::kFormTitleId))->ShowClose);
  EXPECT_NE(p.FindView(UI::kAboutAgreeId), nullptr);
  EXPECT_NE(p.FindView(UI::kAboutRefuseId), nullptr);
  EXPECT_EQ(p.FindView(UI::kAboutUpdateId), nullptr);
  // 180 x 200 mm, or the whole screen in a direction where it is smaller (0.2 mm per pixel).
  int screenW = 0, screenH = 0;
  GetScreenResolution(&screenW, &screenH);
  // A 1920 pixel wide screen gives 900, an 800 pixel one gives 800, and an unknown width, reported
  // as 0, gives the full 900.
  EXPECT_NEAR(form->Frame().Width(), screenW > 0 ? std::min(900, screenW) : 900, 0.01);
  EXPECT_NEAR(form->Frame().Height(), screenH > 0 ? std::min(1000, screenH) : 1000, 0.01);
  const RectF agree = WindowRect(form, UI::kAboutAgreeId), refuse = WindowRect(form, UI::kAboutRefuseId);
  EXPECT_NEAR(refuse.left - agree.right, 15, 0.01);  // 3 mm apart
  EXPECT_NEAR(form->Frame().right - refuse.right, 25, 0.01);
  for (int i = 0; i < 3; ++i) {  // the rows grow as they are first drawn
    PaintAll();
    Tick();
  }
  EXPECT_TRUE(UiTest::WritePicture(window, "agreement_form", 1000, 1100));
}

TEST_F(AboutFormTest, AgreeStoresTheAgreementAndCloses) {
  OpenStore();
  AboutForm* form = Show(AboutForm::kAgreement);
  ClickView(form, UI::kAboutAgreeId);
  EXPECT_EQ(window.FindView(UI::kAboutFormId), nullptr);
  EXPECT_EQ(GetConfigDb().GetConfigText(ConfigKey::kAgreement), "1");
  EXPECT_FALSE(QuitRequested());
}

TEST_F(AboutFormTest, RefuseEndsTheProgramWithoutStoring) {
  OpenStore();
  AboutForm* form = Show(AboutForm::kAgreement);
  ClickView(form, UI::kAboutRefuseId);
  EXPECT_TRUE(QuitRequested());
  // Starts as true, so a false afterwards must have been written by the lookup.
  bool found = true;
  GetConfigDb().GetConfigText(ConfigKey::kAgreement, &found);
  EXPECT_FALSE(found);
}

TEST_F(AboutFormTest, AboutOffersTheUpdateCheckEvenWithoutADocument) {
  // Both passes share one window, which works because the update button closes the first form
  // before the second is shown.
  for (bool withDocument : {true, false}) {
    SCOPED_TRACE(withDocument);
    AboutForm* form = Show(AboutForm::kAbout, withDocument ? UI::AgreementStyles() : std::vector<ParagraphStyle>{});
    uiPack& p = form->Pack();
    EXPECT_EQ(static_cast<UI::FormTitle*>(p.FindView(UI::kFormTitleId))->Text, "关于");
    EXPECT_NE(p.FindView(UI::kFormTitleCloseId), nullptr);
    EXPECT_EQ(p.FindView(UI::kAboutAgreeId), nullptr);
    ASSERT_NE(p.FindView(UI::kAboutUpdateId), nullptr);
    // The text is never empty: the built-in text stands in for a missing document.
    auto* list = static_cast<uiViewList*>(p.FindView(UI::kAboutTextListId));
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->items.size(), 2u);
    uiWindow* checkedOn = nullptr;
    // Replaces the real update check with a recorder. The lambda refers to a local of this pass,
    // so the click has to call it before the pass ends.
    form->StartUpdateCheck = [&](uiWindow* w) { checkedOn = w; };
    ClickView(form, UI::kAboutUpdateId);
    EXPECT_EQ(checkedOn, &window);
    EXPECT_EQ(window.FindView(UI::kAboutFormId), nullptr);
  }
}

TEST_F(AboutFormTest, FooterShowsTheLogoAndTheProductLine) {
  AboutForm* form = Show(AboutForm::kAbout);
  const RectF footer = WindowRect(form, UI::kAboutFooterId);
  EXPECT_NEAR(footer.Height(), 50, 0.01);
  EXPECT_NEAR(form->Frame().bottom - footer.bottom, 7.5, 0.01);
  CanvasImage img(1000, 1100);
  window.Paint(&img.canvas);
  const float middle = (footer.top + footer.bottom) / 2;
  // The sample lies 15 pixels into the logo and 10 above its middle; a 6 mm logo is 30 pixels high
  // and reaches 15 above, so the point is inside.
  const Color logo = img.At(int(footer.left + 10 + 15), int(middle) - 10);  // 6 mm high, 2 mm in
  EXPECT_GT(logo.b, 150);
  EXPECT_LT(logo.r, 60);
  int light = 0;  // the product line right of the logo
  for (int x = int(footer.left + 45); x < int(footer.left + 400); ++x)
    for (int y = int(footer.top); y < int(footer.bottom); ++y) light += img.At(x, y).r > 200;
  EXPECT_GT(light, 100);
}

TEST_F(AboutFormTest, LongParagraphsGrowOnceToTheirText) {
  // Without a single space, the text can wrap only by breaking inside the word.
  const std::string longText(600, 'W');
  AboutForm* form = Show(AboutForm::kAbout, {Para(30, true, Color{255, 255, 255, 255}, 1, 2, "标题"),
                                             Para(20, false, Color{255, 255, 255, 255}, 3, 2, longText)});
  auto* list = static_cast<uiViewList*>(form->Pack().FindView(UI::kAboutTextListId));
  ASSERT_NE(list, nullptr);
  EXPECT_NEAR(list->ContentLength(), 10, 0.01);  // two rows of 1 mm
  PaintAll();
  Tick();  // the list rebuilds at the next tick
  PaintAll();
  Tick();
  // The second row's offset equals the first row's height, so the rest of the content length is
  // the paragraph's height.
  const float title = list->ItemOffset(1);
  const float paragraph = list->ContentLength() - title;
  EXPECT_GT(title, 30);       // one line of 30 px and the padding
  EXPECT_GT(paragraph, 100);  // several wrapped lines
  for (int i = 0; i < 3; ++i) {
    PaintAll();
    Tick();
  }
  // Further paint and tick rounds must leave the height alone; a row that grew again on each draw
  // would fail here.
  EXPECT_FLOAT_EQ(list->ContentLength() - list->ItemOffset(1), paragraph);
  EXPECT_TRUE(UiTest::WritePicture(window, "about_form", 1000, 1100));
}

}  // namespace
}  // namespace Vantir::UiTest
