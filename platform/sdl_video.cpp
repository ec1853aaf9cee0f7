// SDL video subsystem counting, screen size, clipboard and key-code translation.
#include "platform/sdl_video.h"

#include <SDL.h>

#include "platform/leak_check.h"

namespace Vantir::Platform {

namespace {
int videoUsers = 0;
}  // namespace

bool AcquireVideo(std::string* error) {
  if (videoUsers == 0) {
    // Touch input arrives as finger events only; the mouse events SDL would make from it are not
    // wanted (the host window ignores them anyway).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The host presents finished frames through the window surface: no GL context (and no
    // software GL driver with its threads) behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int started;
    {
      LeakCheckPause pause;
      started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
  }
  ++videoUsers;
  return true;
}

void ReleaseVideo() {
  if (videoUsers <= 0) return;
  if (--videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DesktopSize PrimaryDesktopSize() {
  DesktopSize size;
  if (!AcquireVideo()) return size;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    size.width = mode.w;
    size.height = mode.h;
  }
  ReleaseVideo();
  return size;
}

std::string ClipboardText() {
  if (!AcquireVideo()) return {};
  std::string text;
  if (char* t = SDL_GetClipboardText()) {
    text = t;
    SDL_free(t);
  }
  ReleaseVideo();
  return text;
}

bool SetClipboardText(const std::string& text) {
  if (!AcquireVideo()) return false;
  const bool ok = SDL_SetClipboardText(text.c_str()) == 0;
  ReleaseVideo();
  return ok;
}

int32_t VirtualKeyFromSdl(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 0x41 + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return 0x30 + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_SLASH: case SDLK_KP_DIVIDE: return kVkOemSlash;
    default: return 0;
  }
}

}  // namespace Vantir::Platform
