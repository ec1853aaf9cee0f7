// The live modifier keys, read from SDL's keyboard state unless a source was set.
#include "ui/key_state.h"

#include <SDL.h>

#include <utility>

namespace Vantir {

namespace {

std::function<KeyModifiers()>& ModifierSource() {
  static std::function<KeyModifiers()> source;
  return source;
}

}  // namespace

KeyModifiers LiveKeyModifiers() {
  if (const auto& source = ModifierSource()) return source();
  const SDL_Keymod mod = SDL_GetModState();
  return KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0};
}

void SetKeyModifierSource(std::function<KeyModifiers()> source) { ModifierSource() = std::move(source); }

}  // namespace Vantir
