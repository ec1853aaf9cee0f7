// Input for a real host window as the platform delivers it: SDL events put on SDL's queue (pointer
// motion, left button, keys with their modifiers and repeat flag, typed text, fingers), and the
// host's event loop turned until it has handled them all. Coordinates are the window's pixels.
#pragma once

#include <SDL.h>

#include "ui/host/host_window.h"

namespace Vantir::UiTest {

inline Uint32 HostWindowId(CVantirWnd& host) { return SDL_GetWindowID(host.NativeWindow()); }

inline void PushMotion(CVantirWnd& host, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = HostWindowId(host);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

// The left button going down or up; `which` SDL_TOUCH_MOUSEID marks one made from touch.
inline void PushButton(CVantirWnd& host, bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = HostWindowId(host);
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// A key going down; `repeat`: the platform repeating a held key.
inline void PushKey(CVantirWnd& host, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = HostWindowId(host);
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Committed text (SDL_TEXTINPUT) or a composition in progress (SDL_TEXTEDITING, cursor at 1).
inline void PushText(CVantirWnd& host, Uint32 type, const char* utf8) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_TEXTINPUT) {
    e.text.windowID = HostWindowId(host);
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  } else {
    e.edit.windowID = HostWindowId(host);
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    e.edit.start = 1;
  }
  SDL_PushEvent(&e);
}

// A finger at window pixel (x, y); SDL reports fingers in fractions of the window.
inline void PushFinger(CVantirWnd& host, Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x / float(host.ClientWidth());
  e.tfinger.y = y / float(host.ClientHeight());
  e.tfinger.windowID = HostWindowId(host);
  SDL_PushEvent(&e);
}

// Turns the host's event loop until SDL's queue is empty: every event pushed so far is handled, in
// order, as one turn of the loop handles what has arrived (the paint follows).
inline void DeliverPushed(CVantirWnd& host) {
  for (int i = 0; i < 100 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; ++i) {
    host.PumpEvents(0);
  }
}

}  // namespace Vantir::UiTest
