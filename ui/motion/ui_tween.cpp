// uiTween stepping: the cycle, its end, and the repeat with its delay.
#include "ui/motion/ui_tween.h"

#include <utility>

namespace Vantir {

// Steps a tween, clamping elapsed so that the last easing call gets exactly the duration. onUpdate
// runs before onFinish, which fires in the step that ends a cycle. A later step returns at once or
// lets BeginRepeat wait and restart at elapsed 0.
void uiTween::Advance(float dt) {
  if (stopped || duration <= 0) return;
  bool cycleEnded = false;
  if (elapsed >= duration) {
    if (repeatMode == kNoRepeat || !BeginRepeat(dt)) return;
  } else {
    elapsed += dt;
    if (elapsed >= duration) {
      elapsed = duration;
      cycleEnded = true;
    }
  }
  value = easing(elapsed, start, target - start, duration);
  if (onUpdate) onUpdate(value);
  if (cycleEnded && onFinish) onFinish();
}

bool uiTween::BeginRepeat(float dt) {
  if (delaySoFar < repeatDelay) {
    // With a delay of 0.5 and steps of 0.3, the second step begins the cycle; the extra 0.1 is
    // dropped.
    delaySoFar += dt;
    if (delaySoFar < repeatDelay) return false;
  }
  if (repeatMode == kPingPong) {
    std::swap(start, target);
    if (returnEasing) std::swap(easing, returnEasing);
  }
  value = start;
  elapsed = 0;
  delaySoFar = 0;
  if (onRepeat) onRepeat();
  return true;
}

}  // namespace Vantir
