// UI::AboutForm (view 1002): the user agreement and about page. It shows the program's embedded
// agreement text (a JSON document of a title and styled paragraphs, resource "IDR_VANTIR_README")
// in a scrolling list, with a footer of the logo and the product line with the running version.
// Mode 0, the agreement ("用户须知"), ends with "同意" (stores "Agreement" as true) or "拒绝" (ends the
// program); mode 1, the about page ("关于"), has a close button and "版本更新", which starts the update
// check. Should the document be missing or unreadable, a short built-in text stands in for it, so
// the agreement is never shown empty; "版本更新" is always offered in mode 1.
//
// UI thread only. The form belongs to the root window from its push to its pop; its pack owns its
// views.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value_types.h"
#include "ui/core/ui_form.h"

namespace Vantir {
class uiViewList;
class uiWindow;
}

namespace Vantir::UI {

inline constexpr int32_t kAboutFormId = 1002;
inline constexpr int32_t kAboutFooterId = 2;
inline constexpr int32_t kAboutTextListId = 3;
inline constexpr int32_t kAboutUpdateId = 10;
inline constexpr int32_t kAboutAgreeId = 11;
inline constexpr int32_t kAboutRefuseId = 12;
inline constexpr int32_t kLogoImageId = 151;

// One styled block of the agreement text.
struct ParagraphStyle {
  float FontSize = 20;  // pixels
  bool Bold = false;
  ::Vantir::Color Color;  // (0, 0, 0, 0) when the document gives none
  int32_t HAlign = 3;   // 3 left, 1 centre, 2 right
  int32_t VAlign = 2;   // 3 top, 2 middle, 1 bottom
  std::string Text;
};

// The styles of an agreement document, the title first; false (and `out` empty) when the text is
// not JSON or a value has the wrong type.
bool ReadAgreementDocument(std::string_view text, std::vector<ParagraphStyle>* out);
// The embedded document's styles, or the built-in text when it cannot be read.
std::vector<ParagraphStyle> AgreementStyles();

class AboutForm : public uiForm {
 public:
  enum Mode : int32_t { kAgreement = 0, kAbout = 1 };

  explicit AboutForm(int32_t mode);
  // The same with the styles given (tests, and the built-in text).
  AboutForm(int32_t mode, std::vector<ParagraphStyle> styles);
  ~AboutForm() override;

  int32_t Mode;
  std::vector<ParagraphStyle> Styles;
  // What "版本更新" starts before the form pops: the update check on the window with the running
  // version. Replaceable (tests).
  std::function<void(uiWindow* window)> StartUpdateCheck;

 private:
  void Build();
  void AddTitleBar();
  void AddFooter();
  void AddAgreementButtons();
  void AddTextList();
  void AddUpdateButton();
  void Close();
};

// Pushes the form on the window with the dialog mask (no closing on a mask click); null without a
// window. The settings page opens the about page with mode 1, the shell the agreement with mode 0.
AboutForm* ShowAboutForm(uiWindow* window, int32_t mode);

}  // namespace Vantir::UI
