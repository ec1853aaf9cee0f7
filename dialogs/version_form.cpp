// The new-version form: its views, the note broken into lines, and the update and close actions.
#include "dialogs/version_form.h"

#include "app/corvane_app.h"
#include "app/quit_request.h"
#include "dialogs/common_dialogs.h"
#include "foundation/task_manager.h"
#include "render/canvas/canvas.h"
#include "services/download_task.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

// Shows the note of a new version with an update and a close button. ShowVersionForm creates the
// form and pushes it onto the window. The update button passes the manifest to StartDownload, by
// default a function that posts a download task, then shows a toast and pops the form; the task's
// messages and questions go to the window, not to the form. The note is broken into lines during
// drawing, where the canvas can measure text, and the lines are kept until the view's width or
// font size changes.
constexpr float kVersionFormWidthMm = 67;
constexpr float kVersionFormHeightMm = 45;
constexpr float kNoteInsetMm = 2;
constexpr float kVersionButtonHeightMm = 7;
constexpr float kNoteFontScale = 0.1f;
constexpr float kVersionButtonTextScale = 0.4f;
constexpr Color kVersionFormFill{128, 128, 128, 208};
constexpr Color kNoteText{255, 255, 255, 255};
constexpr Color kVersionLightText{255, 255, 255, 232};
constexpr Color kButtonFill{80, 73, 119, 232};

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
size_t SequenceLength(unsigned char lead) {
  // Tested from the highest lead byte down, since the lower limits would also accept longer
  // sequences. The first byte of "单" is 0xE5, which gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

TextView* MakeButton(int32_t id, const char* text, float fromFraction, float toFraction) {
  auto* b = new TextView(id);
  b->Text = text;
  b->TextScale = kVersionButtonTextScale;
  b->TextColor = kVersionLightText;
  b->BackColor = kButtonFill;
  b->HoverColor = ChromeColor::buttonHover;
  b->PressedColor = ChromeColor::buttonPressed;
  // The button spans the given fractions of the form's width and stands on its bottom edge, so 0
  // to 0.5 and 0.5 to 1 put two buttons side by side.
  b->SetXAnchor1(PointAnchor(0, LayoutRef(0, fromFraction)));
  b->SetXAnchor2(PointAnchor(1, LayoutRef(0, toFraction)));
  b->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  b->SetYSize(SizeAnchor(LayoutLength::Mm(kVersionButtonHeightMm)));
  return b;
}

// The download as the program runs it: toasts and the restart question on the window.
void PostDownload(uiWindow* window, const nlohmann::json& manifest) {
  // The callbacks hold the window and not the form, which Update pops right after starting the
  // download. The window must therefore outlive their use.
  OP::UpdateUi ui;
  ui.toast = [window](const std::string& text) { ShowStandardToast(window, text); };
  ui.confirm = [window](const std::string& title, const std::string& message, std::function<void()> onOk) {
    ShowConfirm(window, title, message, std::move(onOk));
  };
  ui.requestRestart = [] {
    // Set before the quit request, so that the flag is already in place when the program shuts
    // down.
    if (CCorvaneApp* app = GetApp()) app->restartAfterUpdate = true;
    RequestQuit();
  };
  TaskManager::Instance().Post(new OP::DownLoadTask(std::move(ui), manifest));
}

}  // namespace

// Fills each line with as many characters as fit, breaking between characters and not at words. If
// four fit, "abcdefghij" becomes "abcd", "efgh" and "ij". Empty text gives no lines, and a line
// feed is treated like another character.
std::vector<std::string> BreakByCharacters(const std::string& text,
                                           const std::function<bool(const std::string&)>& fits) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    // The limit keeps a sequence cut off at the end of the text from reaching past it.
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string longer = line + text.substr(i, n);
    // An empty line takes its first character even when that is too wide. So a very narrow view
    // gets one character per line, and no empty lines are produced.
    if (!line.empty() && !fits(longer)) {
      lines.push_back(std::move(line));
      line = text.substr(i, n);
    } else {
      line = std::move(longer);
    }
    i += n;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

VersionForm::VersionForm(nlohmann::json manifest) : uiForm(kVersionFormId) {
  // A default that can be replaced until the button is pressed, as Update reads the member only
  // then.
  StartDownload = PostDownload;
  PlaceDialog(this, kVersionFormWidthMm, kVersionFormHeightMm);
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kVersionFormFill);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };

  AddClosableTitle(Pack(), "发现新版本", [this] { Close(); });

  NoteView = new TextView(kVersionNoteId);
  NoteView->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kNoteInsetMm)));
  NoteView->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kNoteInsetMm)));
  NoteView->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  // Ends the note one button height above the form's bottom edge, which leaves the row for the two
  // buttons.
  NoteView->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kVersionButtonHeightMm)));
  const auto note = manifest.find("note");
  // The type check matters because get would throw on a note that is not a string. A missing note
  // leaves the text unset.
  if (note != manifest.end() && note->is_string()) NoteView->Text = note->get<std::string>();
  NoteView->onDraw = [this](uiView*, Canvas* canvas) { DrawNote(canvas); };
  Pack().AddView(NoteView);

  TextView* update = MakeButton(kVersionUpdateId, "更新", 0, 0.5f);
  // The handler keeps its own copy of the manifest, since the constructor's parameter is gone by
  // the time of the click.
  update->onClick = [this, manifest](uiView*, float, float) { Update(manifest); };
  Pack().AddView(update);
  TextView* close = MakeButton(kVersionCloseId, "关闭", 0.5f, 1);
  close->onClick = [this](uiView*, float, float) { Close(); };
  Pack().AddView(close);
}

VersionForm::~VersionForm() = default;

void VersionForm::DrawNote(Canvas* canvas) {
  const RectF f = NoteView->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  // A note view 200 pixels high gets a 20 pixel font. Since the size follows the height, a change
  // of height alone also leads to new line breaks.
  const float font = kNoteFontScale * f.Height();
  canvas->SetTextColor(kNoteText);
  canvas->SetFont("Consolas", font, {.italic = false, .bold = false});
  // Measuring grows character by character, so it is not repeated on each draw. The text is not
  // part of this test: changing it alone keeps the old lines.
  if (f.Width() != noteWidth_ || font != noteFont_) {
    noteLines_ = BreakByCharacters(NoteView->Text, [&](const std::string& s) {
      return canvas->MeasureText(0, 0, s).Width() <= f.Width();
    });
    noteWidth_ = f.Width();
    noteFont_ = font;
    ++noteLayouts_;
  }
  float top = f.top;
  for (const std::string& line : noteLines_) {
    const float h = canvas->MeasureText(0, 0, line).Height();
    canvas->DrawAlignedText(line, RectF{f.left, top, f.right, top + h},
                            {.align = Canvas::TextAlign::kLeading,
                             .vAlign = Canvas::TextVAlign::kCentre,
                             .boxed = true,
                             .singleLine = true});
    top += h;
  }
}

void VersionForm::Update(const nlohmann::json& manifest) {
  uiWindow* window = GetWindow();
  if (!window) return;
  if (StartDownload) StartDownload(window, manifest);
  window->ShowToastText(kDownloadStartedText, kStandardToastMs);
  // Comes last, so that neither the form nor the manifest, which lives in the button's handler, is
  // used after the pop.
  window->PopForm();
}

void VersionForm::Close() {
  if (uiWindow* window = GetWindow()) window->PopForm();
}

void ShowVersionForm(uiWindow* window, const nlohmann::json& manifest) {
  if (!window) return;
  auto* form = new VersionForm(manifest);
  // The window takes the form when the push succeeds; after a refusal it is still owned here and
  // must be deleted.
  if (!window->PushForm(form, kDialogMaskColor, false)) delete form;
}

}  // namespace Vantir::UI
