// uiTween: animates one float from start to target over a duration through an easing curve and
// reports each new value. Its owner (the list's animated scroll) holds it through a shared pointer,
// starts it by setting the fields and clearing stopped, and advances it from its tick with the
// seconds elapsed since the previous advance. UI thread only.
#pragma once

#include <functional>

#include "ui/motion/ui_easing.h"

namespace Vantir {

class uiTween {
 public:
  enum RepeatMode : int { kNoRepeat = 0, kPingPong = 1 };  // any other value restarts from the start

  float start = 0;
  float value = 0;
  float target = 0;
  float duration = 0;     // seconds
  float elapsed = 0;      // seconds into the current cycle
  float repeatDelay = 0;  // seconds of pause before a repeat
  float delaySoFar = 0;
  uiEasingFunc easing = uiEasing::Linear;
  uiEasingFunc returnEasing;  // when set, swapped with easing at each ping-pong turn
  int repeatMode = kNoRepeat;
  bool stopped = true;
  std::function<void(float)> onUpdate;
  std::function<void()> onRepeat;
  std::function<void()> onFinish;
  std::function<void()> onStop;  // called by an owner that stops the tween
  std::function<void()> spare;   // free for the owner; the toolkit never calls it

  // One step of dt seconds: moves elapsed on (clamped to the duration), or, once a repeating
  // cycle has ended and the repeat delay has passed, begins the next cycle.
  void Advance(float dt);

  // Stopped, or a non-repeating tween whose elapsed time has reached the duration.
  bool Finished() const { return stopped || (repeatMode == kNoRepeat && elapsed >= duration); }

 private:
  // Waits out the repeat delay; true when the next cycle has begun.
  bool BeginRepeat(float dt);
};

}  // namespace Vantir
