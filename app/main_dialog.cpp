// The main window: the host window, its modal loop, full screen and the rotation keys.
#include "app/main_dialog.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/main_ui.h"
#include "app/quit_request.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "render/overlays/assist_data.h"
#include "render/frame/chart.h"
#include "render/overlays/main_window_pointer.h"
#include "ui/core/key_state.h"
#include "ui/lists/ui_info_block.h"

namespace Vantir {
namespace {

CCorvaneDlg*& MainDialogPointer() {
  static CCorvaneDlg* dialog = nullptr;
  return dialog;
}

// The rectangle covering every display; the primary display's when SDL reports none.
SDL_Rect VirtualScreen() {
  SDL_Rect all{0, 0, 0, 0};
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (all.w == 0) {
      all = r;
    } else {
      SDL_UnionRect(&all, &r, &all);
    }
  }
  if (all.w <= 0 || all.h <= 0) {
    const Platform::DesktopSize size = Platform::PrimaryDesktopSize();
    all = SDL_Rect{0, 0, std::max(size.width, 640), std::max(size.height, 480)};
  }
  return all;
}

// The stored chart rotation turned by one step of `step` hundredths of a degree, kept within
// 0 .. 36000 as the rotate keys keep it: north up is stored as 0 or, reached by a step right, as
// 36000. A step left from 35900 gives 0, a step right that reaches or passes north gives 36000;
// every step turns the chart, from either way of storing north.
int32_t TurnedRotation(int32_t stored, int32_t step) {
  constexpr int32_t kFull = 36000;
  const int32_t angle = ((stored % kFull) + kFull) % kFull;  // 0 .. 35999, north 0
  if (step > 0) {
    const int32_t next = angle + step;
    return next >= kFull ? 0 : next;
  }
  const int32_t next = (angle == 0 ? kFull : angle) + step;
  return next <= 0 ? kFull : next;
}

}  // namespace

CCorvaneDlg* GetMainDialog() { return MainDialogPointer(); }

CCorvaneDlg::CCorvaneDlg(uiClock clock) : host_(std::move(clock)) {}

CCorvaneDlg::~CCorvaneDlg() {
  OnDestroy();
  if (MainDialogPointer() == this) MainDialogPointer() = nullptr;
}

bool CCorvaneDlg::Create(std::string* error) {
  if (host_.IsCreated()) return true;
  MainDialogPointer() = this;
  host_.onCreated = [this](uiWindow* root) { BuildMainUi(*this, *root); };
  host_.Root().onKey = [this](int32_t keyCode) { return PreTranslateKey(keyCode, LiveKeyModifiers().ctrl); };
  // The window opens at its full-screen size so that the first layout is the final one.
  if (!Platform::AcquireVideo(error)) return false;
  const SDL_Rect screen = VirtualScreen();
  Platform::ReleaseVideo();
  if (!host_.Create(kAppTitleText, screen.w, screen.h, false, error)) return false;
  SetToastWindow(&host_.Root());
  SetMainWindowPointerSource([this](PointF* position) {
    uiPoint p;
    if (!host_.Root().GetPrimaryPointer(&p)) return false;
    *position = PointF{p.x, p.y};
    return true;
  });
  SetFullScreen(false);
  return true;
}

void CCorvaneDlg::RunModal(const std::function<void(CCorvaneDlg&)>& afterPump) {
  // The loop sleeps between ticks and leaves after the turn that saw an end or quit request (a quit
  // request wakes it), or after every 10 ms for a step after each turn.
  const auto leave = [this] { return endRequested_ || QuitRequested(); };
  while (host_.IsCreated() && !leave()) {
    if (!host_.PumpEvents(afterPump ? 10 : CVantirWnd::kNoDeadlineMs, leave)) break;
    if (afterPump) afterPump(*this);
  }
  OnDestroy();
}

void CCorvaneDlg::SetFullScreen(bool windowed) {
  SDL_Window* window = host_.NativeWindow();
  if (!window) return;
  const SDL_Rect screen = VirtualScreen();
  if (!windowed) {
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
  } else {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, screen.w / 2, screen.h / 2);
    SDL_SetWindowPosition(window, screen.x + screen.w / 4, screen.y + screen.h / 4);
  }
  fullScreen_ = !windowed;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  host_.OnSize(w, h);
  host_.Invalidate();
}

bool CCorvaneDlg::PreTranslateKey(int32_t keyCode, bool ctrl) {
  if (keyCode == Platform::kVkEscape) {
    GetAssistData().Reset();
    MainChart().Invalidate(false);
    return true;
  }
  if (!ctrl) return false;
  SqliteBase& db = GetConfigDb();
  const int32_t stored = db.GetConfigInt(ConfigKey::kMapRotate);
  int32_t rotation;
  if (keyCode == 'L') {
    rotation = TurnedRotation(stored, 100);
  } else if (keyCode == 'R') {
    rotation = TurnedRotation(stored, -100);
  } else if (keyCode == Platform::kVkOemSlash) {
    rotation = 0;
  } else {
    return false;
  }
  MainChart().SetRotation(rotation);
  db.SetConfigInt(ConfigKey::kMapRotate, rotation);
  return true;
}

void CCorvaneDlg::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (!host_.IsCreated()) return;
  // The panel kept aside while another one holds the side shelf belongs to no view of the window:
  // it would outlive it (and keep its notification functions) unless it is freed here.
  DropInfoBlock();
  GetAppConfig().Save();
  SetMainWindowPointerSource(nullptr);
  SetToastWindow(nullptr);
  host_.Destroy();
}

}  // namespace Vantir
