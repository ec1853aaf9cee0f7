// The screen-size question of the first start: its controls, the check of the entry, and the run
// in a window of its own before the main window opens.
#include "dialogs/screen_size_dialog.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/app_config.h"
#include "app/quit_request.h"
#include "dialogs/screen_size_bounds.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "render/canvas/canvas.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/host/host_window.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr const char* kTitle = "设置屏幕尺寸";
constexpr const char* kNotANumber = "请输入合法数字!";
constexpr const char* kScreenSizeWriteFailed = "设置屏幕尺寸失败!";

// Dialog units of an 8 pt dialog font to pixels.
constexpr float kDluX = 1.5f;
constexpr float kDluY = 1.625f;

constexpr Color kFace{240, 240, 240, 255};
constexpr Color kText{0, 0, 0, 255};
constexpr Color kBoxBorder{122, 122, 122, 255};
constexpr Color kButtonFace{225, 225, 225, 255};
constexpr Color kButtonBorder{0, 120, 215, 255};
constexpr Color kButtonHover{229, 241, 251, 255};
constexpr Color kButtonPressed{204, 228, 247, 255};

// Places the view at a rectangle given in dialog units from the form's top-left corner.
void PlaceDlu(uiView* v, float x, float y, float w, float h) {
  v->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(x * kDluX)));
  v->SetXSize(SizeAnchor(LayoutLength::Px(w * kDluX)));
  v->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(y * kDluY)));
  v->SetYSize(SizeAnchor(LayoutLength::Px(h * kDluY)));
}

TextView* MakeStatic(int32_t id, const char* text) {
  auto* label = new TextView(id);
  label->Text = text;
  label->TextColor = kText;
  label->HAlign = 0;
  label->TextScale = 0.85f;
  return label;
}

void DrawSizeBox(uiView* v, Canvas* canvas) {
  auto* box = static_cast<uiEditView*>(v);
  const RectF r = box->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetFillColor(Color{255, 255, 255, 255});
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetStrokeColor(kBoxBorder);
  canvas->SetStrokeWidth(1);
  canvas->DrawRect(r, Canvas::DrawMode::kStroke);
  if (box->IsEditing()) return;  // the native control shows the text
  RectF textRect = r;
  textRect.left += 3;
  canvas->SetFont("Consolas", 0.6f * r.Height());
  canvas->SetTextColor(kText);
  canvas->DrawAlignedText(box->Text(), textRect,
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

bool OnlyDigitsAndPoints(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

bool QuietRun() { return std::getenv("CORVANE_SCREENSHOT") || std::getenv("CORVANE_QUIET"); }

}  // namespace

bool ParseScreenSizeText(const std::string& text, float* inches) {
  if (!OnlyDigitsAndPoints(text)) return false;
  float v = 0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, v, std::chars_format::fixed);
  if (error == std::errc::invalid_argument) return false;  // points only
  // The whole text is one number: "1.2.3" is not 1.2.
  if (end != last) return false;
  // Only digits and a point: out of range means too many digits, so far too large.
  if (error == std::errc::result_out_of_range) v = kMaxScreenSizeInches;
  if (v > kMaxScreenSizeInches) v = kMaxScreenSizeInches;
  // A size of 0 would make a pixel 0 mm wide: not a size.
  if (!(v > 0)) return false;
  *inches = v;
  return true;
}

CDlgScreenSize::CDlgScreenSize() {
  // Centred in its holder; in its own window it fills the window.
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetXSize(SizeAnchor(LayoutLength::Px(kWidthPx)));
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetYSize(SizeAnchor(LayoutLength::Px(kHeightPx)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kFace);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
}

CDlgScreenSize::~CDlgScreenSize() { ShowMessage = nullptr; }

void CDlgScreenSize::Build() {
  if (sizeBox_) return;
  TextView* label = MakeStatic(kLabelId, "您的屏幕尺寸");
  PlaceDlu(label, 31, 26, 49, 8);
  Pack().AddView(label);

  sizeBox_ = new uiEditView(kSizeBoxId);
  PlaceDlu(sizeBox_, 85, 24, 78, 14);
  sizeBox_->fontSize = 3;
  sizeBox_->SetText(SizeText);
  sizeBox_->onDraw = DrawSizeBox;
  sizeBox_->onEnter = [this](uiEditView*) { OnOkClicked(); };
  Pack().AddView(sizeBox_);

  TextView* unit = MakeStatic(kUnitId, "英寸");
  PlaceDlu(unit, 171, 27, 17, 8);
  Pack().AddView(unit);

  auto* ok = new TextView(kOkId);
  PlaceDlu(ok, 157, 54, 50, 14);
  ok->Text = "确定";
  ok->TextColor = kText;
  ok->BackColor = kButtonFace;
  ok->BorderColor = kButtonBorder;
  ok->HoverColor = kButtonHover;
  ok->PressedColor = kButtonPressed;
  ok->onClick = [this](uiView*, float, float) { OnOkClicked(); };
  Pack().AddView(ok);
}

void CDlgScreenSize::OnOkClicked() {
  if (result_ != kRunning) return;
  if (sizeBox_) SizeText = sizeBox_->Text();
  float inches = 0;
  if (!ParseScreenSizeText(SizeText, &inches)) {
    Tell(kNotANumber);
    return;
  }
  // The main window opens at this size with the stored zoom: a size that put its controls out of
  // reach would leave no way to change it.
  if (const std::string refusal = ScreenSizeRefusal(inches, StoredScaleFactor()); !refusal.empty()) {
    Tell(refusal + "!");
    return;
  }
  SqliteBase& db = GetConfigDb();
  // A failed write leaves the size unset: the next start asks again.
  if (db.IsOpen() && !db.SetConfigFloat(ConfigKey::kScreenSize, inches, 0, true)) Tell(kScreenSizeWriteFailed);
  result_ = kOk;
}

void CDlgScreenSize::Cancel() {
  if (result_ == kRunning) result_ = kCancel;
}

void CDlgScreenSize::Tell(const std::string& text) const {
  if (ShowMessage) ShowMessage(text);
}

bool AskScreenSize() {
  // A screenshot run has nobody to answer: it goes on with the default pixel size.
  if (std::getenv("CORVANE_SCREENSHOT")) {
    std::fprintf(stderr, "corvane: no screen size stored; the default pixel size is used\n");
    return true;
  }
  CVantirWnd host;
  std::string error;
  if (!host.Create(kTitle, static_cast<int>(CDlgScreenSize::kWidthPx), static_cast<int>(CDlgScreenSize::kHeightPx),
                   false, &error)) {
    std::fprintf(stderr, "corvane: cannot ask for the screen size: %s\n", error.c_str());
    return true;
  }
  auto* dialog = new CDlgScreenSize;
  dialog->Build();
  SDL_Window* native = host.NativeWindow();
  dialog->ShowMessage = [native](const std::string& text) {
    std::fprintf(stderr, "corvane: %s\n", text.c_str());
    if (!QuietRun()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kTitle, text.c_str(), native);
  };
  uiWindow& root = host.Root();
  root.AddView(dialog);
  root.onKey = [dialog](int32_t keyCode) {
    if (keyCode == Platform::kVkEscape) {
      dialog->Cancel();
      return true;
    }
    if (keyCode == Platform::kVkReturn) {
      dialog->OnOkClicked();
      return true;
    }
    return false;
  };
  root.Layout();
  host.Invalidate();
  const auto leave = [dialog] { return dialog->GetResult() != CDlgScreenSize::kRunning || QuitRequested(); };
  // The loop sleeps until input, a wake (a quit request brings one) or a time its views asked for,
  // and leaves after the turn that answered, cancelled or saw the quit request.
  while (!leave()) {
    if (!host.PumpEvents(CVantirWnd::kNoDeadlineMs, leave)) dialog->Cancel();  // the close box
  }
  const bool given = dialog->GetResult() == CDlgScreenSize::kOk;
  root.onKey = nullptr;
  host.Destroy();
  return given;
}

}  // namespace Vantir::UI
