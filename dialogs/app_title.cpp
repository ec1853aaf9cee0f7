// The application title bar: layout, drawing and the window buttons.
#include "dialogs/app_title.h"

#include <mutex>

#include "app/root_parts.h"
#include "foundation/clock.h"
#include "platform/power_status.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/ui_glyphs.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Draws a bar with the clock and battery charge and places the window buttons on it. The
// constructor sets up everything but the buttons, which Build adds, anchoring each window button
// to the one on its right. Window commands go through one process-wide set of callbacks, installed
// by SetMainWindowControls and copied under a mutex at each click. A tick compares the clock text
// with the one last drawn and asks for a redraw only when it differs.
constexpr float kTitleButtonMm = 5;
constexpr float kEdgeGapMm = 1.5f;    // outer buttons to the bar's edges, buttons to top and bottom
constexpr float kTitleButtonGapMm = 1.0f;  // between neighbouring buttons
// The shelf arrow spans 1.5 to 6.5 mm from the left edge, so this leaves 2 mm between it and the
// clock. A wider button needs a larger indent.
constexpr float kClockIndentMm = 8.5f;
constexpr float kBatteryGapMm = 1.5f;
constexpr float kClockTextScale = 0.38f;
constexpr float kArrowTextScale = 1.2f;
constexpr int32_t kLowBatteryPercent = 20;
// The text changes once a minute, but looking every second keeps the shown time from lagging
// noticeably.
constexpr int64_t kClockLookMs = 1000;
constexpr const char* kTitleFont = "Consolas";
constexpr const char* kShelfShownArrow = "△";
constexpr const char* kShelfHiddenArrow = "▽";
constexpr Color kBorderWhite{255, 255, 255, 255};

// Function-local statics are created on first use, so the controls can be installed even during
// static initialisation.
std::mutex& ControlsMutex() {
  static std::mutex mutex;
  return mutex;
}
// To be touched only with ControlsMutex held.
MainWindowControls& Controls() {
  static MainWindowControls controls;
  return controls;
}
// Returns a copy so that callbacks run without the lock. A callback that installed new controls
// under it would deadlock, as std::mutex is not recursive.
MainWindowControls CurrentControls() {
  std::lock_guard<std::mutex> lock(ControlsMutex());
  return Controls();
}

bool HoveredOrPressed(const uiView* view) {
  const int32_t state = view->GetPointerState();
  return state == uiWindow::kHover || state == uiWindow::kPressed;
}

// Hover fill, glyph, then the 1-pixel border: the order every title bar button draws in.
void DrawButtonFrame(uiView* button, Canvas* canvas, Color hoverFill, Color border,
                     const std::function<void(const RectF&)>& glyph) {
  const RectF b = button->Frame();
  if (HoveredOrPressed(button)) {
    canvas->SetFillColor(hoverFill);
    canvas->DrawRect(b, Canvas::DrawMode::kFill);
  }
  glyph(b);
  canvas->SetStrokeWidth(1);
  canvas->SetStrokeColor(border);
  canvas->DrawRect(b, Canvas::DrawMode::kStroke);
}

PointF Centre(const RectF& r) { return PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

const Canvas::LabelStyle kLeftCentred{.align = Canvas::TextAlign::kLeading, .vAlign = Canvas::TextVAlign::kCentre};
const Canvas::LabelStyle kCentred{.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre};

}  // namespace

void SetMainWindowControls(MainWindowControls controls) {
  std::lock_guard<std::mutex> lock(ControlsMutex());
  // Replaces the whole set at once. Callbacks may be left empty, since the buttons test each one
  // before calling it.
  Controls() = std::move(controls);
}

std::string TitleClockText(int64_t unixSeconds) {
  std::string text;
  // Month, day, hour and minute, such as "03-07 14:05". Without seconds the text stays equal for a
  // minute, which the tick relies on.
  Time::FromSeconds(unixSeconds).Format(text, "%m-%d %H:%M", true);
  return text;
}

AppTitle::AppTitle() : uiGroup(kTitleBarId) {
  layoutMode = kAnchors;
  SetXAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  SetXSize(SizeAnchor(LayoutLength::Mm(kWidthMm)));
  SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kHeightMm)));
  onDraw = [this](uiView*, Canvas* canvas) { DrawBar(canvas); };
  batterySource_ = [] { return Platform::BatteryLifePercent(); };
  timeSource_ = [] { return NowSeconds(); };
  tickInterval = kClockLookMs;
  onTick = [this](uiView*) {
    // Empty until the bar has been drawn once, and before that there is nothing to compare.
    if (shownClock_.empty()) return;
    if (TitleClockText(timeSource_ ? timeSource_() : NowSeconds()) == shownClock_) return;
    // Only a new clock text leads here, so a changed battery charge shows with the next redraw
    // rather than at once.
    if (uiWindow* w = GetWindow()) w->Invalidate();
  };
}

// `rightOf` is the existing neighbour on the new button's right, and null puts the button at the
// bar's right edge. The shelf arrow ignores it and sits at the left edge.
uiView* AppTitle::AddButton(int32_t id, uiView* rightOf, uiDrawHandler draw, uiPointHandler click) {
  auto* button = new uiView(id);
  if (id == kShelfArrowId) {
    button->SetXAnchor1(PointAnchor(0, LayoutRef(this, 0), LayoutLength::Mm(kEdgeGapMm)));
  } else if (!rightOf) {
    button->SetXAnchor1(PointAnchor(1, LayoutRef(this, 1), LayoutLength::Mm(-kEdgeGapMm)));
  } else {
    // Measured from the right edge, close spans 1.5 to 6.5 mm, full screen 7.5 to 12.5 and
    // minimize 13.5 to 18.5.
    button->SetXAnchor1(PointAnchor(1, LayoutRef(rightOf, 0), LayoutLength::Mm(-kTitleButtonGapMm)));
  }
  button->SetXSize(SizeAnchor(LayoutLength::Mm(kTitleButtonMm)));
  button->SetYAnchor1(PointAnchor(0, LayoutRef(this, 0), LayoutLength::Mm(kEdgeGapMm)));
  button->SetYAnchor2(PointAnchor(1, LayoutRef(this, 1), LayoutLength::Mm(-kEdgeGapMm)));
  button->onDraw = std::move(draw);
  button->onClick = std::move(click);
  button->onDoubleClick = [](uiView*, float, float) {};  // double clicks stop at the button
  AddChild(button);
  return button;
}

void AppTitle::Build() {
  // Created first because the next button is anchored to it.
  uiView* close = AddButton(
      kCloseId, nullptr,
      [](uiView* v, Canvas* c) {
        DrawButtonFrame(v, c, ChromeColor::closeHover, kBorderWhite, [c](const RectF& b) {
          const PointF p = Centre(b);
          DrawCloseGlyph(c, UiPalette::white, p.x, p.y);
        });
      },
      [](uiView*, float, float) {
        if (auto quit = CurrentControls().quit) quit();
      });
  uiView* fullScreen = AddButton(
      kFullScreenId, close,
      [this](uiView* v, Canvas* c) {
        DrawButtonFrame(v, c, ChromeColor::buttonHover, ChromeColor::caption,
                        [this, c](const RectF& b) { DrawMaximizeGlyph(c, b, UiPalette::white, fullScreen_); });
      },
      [this](uiView*, float, float) { ToggleFullScreen(); });
  AddButton(
      kMinimizeId, fullScreen,
      [](uiView* v, Canvas* c) {
        DrawButtonFrame(v, c, ChromeColor::buttonHover, ChromeColor::caption, [c](const RectF& b) {
          const PointF p = Centre(b);
          DrawMinimizeGlyph(c, UiPalette::white, p.x, p.y);
        });
      },
      [](uiView*, float, float) {
        if (auto minimize = CurrentControls().minimize) minimize();
      });
  AddButton(
      kShelfArrowId, nullptr, [this](uiView* v, Canvas* c) { DrawShelfArrow(v, c); },
      [this](uiView*, float, float) { ToggleSideShelf(); });
}

void AppTitle::DrawBar(Canvas* canvas) {
  const RectF r = Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetFillColor(ChromeColor::titleBar);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);

  RectF text = r;
  text.left += MmToPixels(kClockIndentMm);
  canvas->SetFont(kTitleFont, r.Height() * kClockTextScale);
  canvas->SetTextColor(UiPalette::white);
  const std::string clock = TitleClockText(timeSource_ ? timeSource_() : NowSeconds());
  canvas->DrawAlignedText(clock, text, kLeftCentred);
  // Remembered for the tick, which compares against what is really on screen.
  shownClock_ = clock;

  const int32_t battery = batterySource_ ? batterySource_() : Platform::kBatteryUnknown;
  // An unknown charge, or one outside 0 to 100, leaves the clock alone on the bar.
  if (battery < 0 || battery > 100) return;
  // Exactly 20 percent already counts as low, 21 as good.
  canvas->SetTextColor(battery > kLowBatteryPercent ? ChromeColor::batteryGood : ChromeColor::batteryLow);
  // The percentage follows the clock's measured width, which is taken with the font set above, so
  // both must use the same font.
  text.left += MmToPixels(kBatteryGapMm) + canvas->MeasureText(0, 0, clock).Width();
  canvas->DrawAlignedText(std::to_string(battery) + "%", text, kLeftCentred);
}

void AppTitle::DrawShelfArrow(uiView* button, Canvas* canvas) {
  DrawButtonFrame(button, canvas, ChromeColor::buttonHover, UiPalette::white, [this, canvas](const RectF& b) {
    const uiView* shelf = SideShelf();
    // The shelf is looked up on each draw, so the arrow also follows changes made elsewhere. A
    // missing shelf gets the same arrow as a shown one.
    const bool hidden = shelf && shelf->visibility != kShown;
    canvas->SetFont(kTitleFont, b.Height() * kArrowTextScale);
    canvas->SetTextColor(UiPalette::white);
    canvas->DrawAlignedText(hidden ? kShelfHiddenArrow : kShelfShownArrow, b, kCentred);
  });
}

void AppTitle::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  if (auto setFullScreen = CurrentControls().setFullScreen) setFullScreen(!fullScreen_);
  // The glyph depends on fullScreen_, so a redraw is needed even when no callback is installed.
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

uiView* AppTitle::SideShelf() const {
  uiWindow* w = GetWindow();
  // Searched by id each time instead of keeping a pointer, which could outlive the view.
  return w ? w->FindView(kSideShelfId) : nullptr;
}

void AppTitle::ToggleSideShelf() {
  uiView* shelf = SideShelf();
  if (!shelf) return;
  // Any state other than kShown counts as hidden, the same test DrawShelfArrow uses, so arrow and
  // click agree.
  if (shelf->visibility != kShown) {
    shelf->Show(false);
  } else {
    shelf->Hide(true);
  }
}

}  // namespace Vantir::UI
