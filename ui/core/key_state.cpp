// The live modifier keys, read from SDL's keyboard state unless a source was set.
#include "ui/core/key_state.h"

#include <SDL.h>

#include <utility>

namespace Vantir {

namespace {

std::function<KeyModifiers()>& ModifierSource() {
  static std::function<KeyModifiers()> source;
  return source;
}

// The modifiers of the key being handled, when one is.
struct EventModifiers {
  bool set = false;
  KeyModifiers held;
};

EventModifiers& CurrentEvent() {
  static EventModifiers current;
  return current;
}

}  // namespace

KeyModifiers LiveKeyModifiers() {
  if (CurrentEvent().set) return CurrentEvent().held;
  if (const auto& source = ModifierSource()) return source();
  const SDL_Keymod mod = SDL_GetModState();
  return KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0};
}

void SetKeyModifierSource(std::function<KeyModifiers()> source) { ModifierSource() = std::move(source); }

KeyEventModifiers::KeyEventModifiers(KeyModifiers held)
    : hadOuter_(CurrentEvent().set), outer_(CurrentEvent().held) {
  CurrentEvent() = EventModifiers{true, held};
}

KeyEventModifiers::~KeyEventModifiers() { CurrentEvent() = EventModifiers{hadOuter_, outer_}; }

}  // namespace Vantir
