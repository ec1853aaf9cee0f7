// Held modifier keys from SDL's keyboard state, or from a source a test installed.
#include "ui/key_modifiers.h"

#include <SDL.h>

namespace Vantir {

namespace {

std::function<KeyModifiers()>& Source() {
  static std::function<KeyModifiers()> source;
  return source;
}

}  // namespace

KeyModifiers HeldModifiers() {
  if (Source()) return Source()();
  const SDL_Keymod mod = SDL_GetModState();
  return KeyModifiers{.ctrl = (mod & KMOD_CTRL) != 0, .shift = (mod & KMOD_SHIFT) != 0};
}

void SetModifierSource(std::function<KeyModifiers()> source) { Source() = std::move(source); }

}  // namespace Vantir
