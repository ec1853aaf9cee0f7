// The toolkit's fixed set of 31 easing curves: linear and ten families (quadratic, cubic, quartic,
// quintic, sine, exponential, circular, elastic, back, bounce), each as in, out and in-out.
//
// A curve takes (t, b, c, d): elapsed time, start value, change (target minus start) and duration,
// t and d in one unit, and returns the value at t: b at t = 0, b + c at t = d. Nothing clamps t to
// [0, d] or checks d: outside the range the formulas simply continue, and callers pass d > 0.
// The curves are built once while the program loads and never written again, so any thread may
// call them; in practice the UI thread does.
#pragma once

#include <functional>

namespace Vantir {

using uiEasingFunc = std::function<float(float t, float b, float c, float d)>;

struct uiEasing {
  static const uiEasingFunc Linear;
  static const uiEasingFunc QuadIn;
  static const uiEasingFunc QuadOut;
  static const uiEasingFunc QuadInOut;
  static const uiEasingFunc CubicIn;
  static const uiEasingFunc CubicOut;
  static const uiEasingFunc CubicInOut;
  static const uiEasingFunc QuartIn;
  static const uiEasingFunc QuartOut;
  static const uiEasingFunc QuartInOut;
  static const uiEasingFunc QuintIn;
  static const uiEasingFunc QuintOut;
  static const uiEasingFunc QuintInOut;
  static const uiEasingFunc SineIn;
  static const uiEasingFunc SineOut;
  static const uiEasingFunc SineInOut;
  static const uiEasingFunc ExpoIn;
  static const uiEasingFunc ExpoOut;
  static const uiEasingFunc ExpoInOut;
  static const uiEasingFunc CircIn;
  static const uiEasingFunc CircOut;
  static const uiEasingFunc CircInOut;
  static const uiEasingFunc ElasticIn;
  static const uiEasingFunc ElasticOut;
  static const uiEasingFunc ElasticInOut;
  static const uiEasingFunc BackIn;
  static const uiEasingFunc BackOut;
  static const uiEasingFunc BackInOut;
  static const uiEasingFunc BounceIn;
  static const uiEasingFunc BounceOut;
  static const uiEasingFunc BounceInOut;
};

}  // namespace Vantir
