// Which modifier keys are held down at this moment (the asynchronous key state that list clicks
// read to choose between a plain, a Ctrl and a Shift selection). The program reads the keyboard
// through SDL; tests put their own source in place.
//
// UI thread only.
#pragma once

#include <functional>

namespace Vantir {

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

// The modifiers held now.
KeyModifiers HeldModifiers();
// Replaces where HeldModifiers reads from; an empty function restores the keyboard.
void SetModifierSource(std::function<KeyModifiers()> source);

}  // namespace Vantir
