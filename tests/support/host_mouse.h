// The left mouse button as the platform reports it to a host window: a press, a move with the button
// held, or a release at (x, y), each its own event, for tests that drive the window's event path.
#pragma once

#include <SDL.h>

#include "ui/host/host_window.h"

namespace Vantir {

inline void SendLeftButton(CVantirWnd& host, Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  host.HandleEvent(e);
}

}  // namespace Vantir
