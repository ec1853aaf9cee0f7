// The live state of the modifier keys (Ctrl and Shift) at the moment a handler asks, as list
// clicks read it to tell a plain click from a Ctrl- or Shift-click. The default source is SDL's
// keyboard state of the host window; tests put a source of their own in its place. While a key
// is handled, the answer is the modifiers that key was pressed with: the keyboard may have moved
// on (Ctrl released) before a key that waited in the queue is handled.
// UI thread only.
#pragma once

#include <functional>

namespace Vantir {

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

// Ctrl and Shift as they are held now.
KeyModifiers LiveKeyModifiers();

// Replaces the source of LiveKeyModifiers; an empty source goes back to the keyboard.
void SetKeyModifierSource(std::function<KeyModifiers()> source);

// For its lifetime (the handling of one key), LiveKeyModifiers answers `held`.
class KeyEventModifiers {
 public:
  explicit KeyEventModifiers(KeyModifiers held);
  ~KeyEventModifiers();
  KeyEventModifiers(const KeyEventModifiers&) = delete;
  KeyEventModifiers& operator=(const KeyEventModifiers&) = delete;

 private:
  bool hadOuter_;
  KeyModifiers outer_;
};

}  // namespace Vantir
