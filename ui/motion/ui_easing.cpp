// The easing curves. Powers of two, sines and cosines are taken in double precision from float
// operands and rounded back to float; everything else, square roots included, stays in float so
// that animations land on the same values wherever they run.
#include "ui/motion/ui_easing.h"

#include <cmath>
#include <numbers>

namespace Vantir {
namespace {

// Turns elapsed time into an animated value. The curves keep no state between calls: each shapes t
// in relation to d, scales the result by c and adds b, so a negative c runs the same shape
// downwards. Every in-out curve passes b + c / 2 at half time, and all but the sine one switch
// formulas there, so the two branches must agree at that point. uiTween feeds them an elapsed time
// it stops at the duration, which keeps t from running past d.
constexpr double kPi = std::numbers::pi;

float Pow2(float exponent) { return static_cast<float>(std::exp2(static_cast<double>(exponent))); }

// sin(x * 2π / period), with x and period as floats and the argument formed in double.
float ElasticSine(float x, float period) {
  // The elastic curves pass x less a quarter period, so at x = -period / 4 the sine is -1: full
  // amplitude at the point where their power of two is 1.
  return static_cast<float>(std::sin(static_cast<double>(x) * (2.0 * kPi) / static_cast<double>(period)));
}

// Overshoot of the back curves (1.70158), and 1.525 times that for the in-out form, plus one.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// Elastic periods as fractions of the duration; the in-out factor is the float product 0.3 * 1.5.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.3f * 1.5f;

// Four parabolas of equal curvature, each resting on c + b where two arcs meet, with dips at u =
// 0.545, 0.818 and 0.955. The added constants 0.75, 0.9375 and 0.984375 are the heights of those
// dips. At u = 0.5, w is about -0.04545 and the result is c * (0.015625 + 0.75) + b, that is
// 0.765625 of the change.
float BounceOutCurve(float t, float b, float c, float d) {
  const float u = t / d;
  if (u < 0.36363637f) return c * (7.5625f * u * u) + b;
  if (u < 0.72727275f) {
    const float w = u - 0.54545456f;
    return c * (7.5625f * w * w + 0.75f) + b;
  }
  if (u < 0.90909094f) {
    const float w = u - 0.8181818f;
    return c * (7.5625f * w * w + 0.9375f) + b;
  }
  // At u = 1, w is about 0.04545, so 7.5625 * w * w gives 0.015625 and the sum comes to 1: the
  // curve ends on b + c.
  const float w = u - 0.95454544f;
  return c * (7.5625f * w * w + 0.984375f) + b;
}

}  // namespace

const uiEasingFunc uiEasing::Linear = [](float t, float b, float c, float d) { return c * t / d + b; };

const uiEasingFunc uiEasing::QuadIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u + b;
};
// At half time, u = 0.5 gives -c * 0.5 * -1.5, so three quarters of the change is already done.
const uiEasingFunc uiEasing::QuadOut = [](float t, float b, float c, float d) {
  const float u = t / d;
  return -c * u * (u - 2) + b;
};
const uiEasingFunc uiEasing::QuadInOut = [](float t, float b, float c, float d) {
  // v runs from 0 to 2 over the duration, so each half of the curve spans one unit; the other
  // in-out curves that use v scale time the same way.
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  if (v < 1) return h * v * v + b;
  // Here w runs from 0 to 1, unlike the higher powers below, which subtract 2. At v = 1 this gives
  // -h * -1 = h, the value the first half arrives at.
  const float w = v - 1;
  return -h * (w * (w - 2) - 1) + b;
};

const uiEasingFunc uiEasing::CubicIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u + b;
};
const uiEasingFunc uiEasing::CubicOut = [](float t, float b, float c, float d) {
  // w runs from -1 to 0, so the cube climbs from -1 to 0 and adding 1 makes it 0 to 1.
  const float w = t / d - 1;
  return c * (w * w * w + 1) + b;
};
const uiEasingFunc uiEasing::CubicInOut = [](float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  if (v < 1) return h * v * v * v + b;
  // w runs from -1 to 0 in the second half: at v = 1 the bracket is -1 + 2 = 1, giving h, and at v
  // = 2 it is 2, giving c.
  const float w = v - 2;
  return h * (w * w * w + 2) + b;
};

const uiEasingFunc uiEasing::QuartIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u + b;
};
const uiEasingFunc uiEasing::QuartOut = [](float t, float b, float c, float d) {
  const float w = t / d - 1;
  // An even power of the negative w is positive, so the sign is turned instead of adding 1: at t =
  // 0 the bracket is 1 - 1 = 0, at t = d it is -1 and the result is c + b.
  return -c * (w * w * w * w - 1) + b;
};
const uiEasingFunc uiEasing::QuartInOut = [](float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  if (v < 1) return h * v * v * v * v + b;
  const float w = v - 2;
  // The sign is turned here too because w is raised to an even power; v = 1 gives -h * (1 - 2) =
  // h.
  return -h * (w * w * w * w - 2) + b;
};

const uiEasingFunc uiEasing::QuintIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u * u + b;
};
const uiEasingFunc uiEasing::QuintOut = [](float t, float b, float c, float d) {
  const float w = t / d - 1;
  // The odd power keeps the sign of w, so this follows the form of CubicOut, not QuartOut.
  return c * (w * w * w * w * w + 1) + b;
};
const uiEasingFunc uiEasing::QuintInOut = [](float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  if (v < 1) return h * v * v * v * v * v + b;
  const float w = v - 2;
  return h * (w * w * w * w * w + 2) + b;
};

const uiEasingFunc uiEasing::SineIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  const float cosine = static_cast<float>(std::cos(static_cast<double>(u) * (kPi / 2)));
  // The cosine falls from 1 to 0 over a quarter turn, so c - c * cosine grows from 0 to c.
  return c - c * cosine + b;
};
const uiEasingFunc uiEasing::SineOut = [](float t, float b, float c, float d) {
  const float u = t / d;
  return c * static_cast<float>(std::sin(static_cast<double>(u) * (kPi / 2))) + b;
};
const uiEasingFunc uiEasing::SineInOut = [](float t, float b, float c, float d) {
  const float h = c * 0.5f;
  const float cosine = static_cast<float>(std::cos(kPi * static_cast<double>(t) / static_cast<double>(d)));
  // One half turn covers both halves without a branch: the cosine goes 1, 0, -1, so the value goes
  // b, b + h, b + 2 * h.
  return b - h * (cosine - 1);
};

// The exponential curves never reach their ends by formula (2^-10 is left over), so exactly the
// end times return the end values.
const uiEasingFunc uiEasing::ExpoIn = [](float t, float b, float c, float d) {
  if (t == 0) return b;
  // At t = d the exponent is 0 and the power 1, so only the start needs a test of its own.
  return c * Pow2(10 * (t / d - 1)) + b;
};
const uiEasingFunc uiEasing::ExpoOut = [](float t, float b, float c, float d) {
  if (t == d) return b + c;
  return c * (1 - Pow2(-10 * t / d)) + b;
};
const uiEasingFunc uiEasing::ExpoInOut = [](float t, float b, float c, float d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  // At v = 1 both branches give h: this one tends to 2^0 = 1, the next one is 2 - 2^0 = 1.
  if (v < 1) return h * Pow2(10 * (v - 1)) + b;
  return h * (2 - Pow2(-10 * (v - 1))) + b;
};

const uiEasingFunc uiEasing::CircIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  // The root needs u within -1..1; with t past d its operand is negative and the result is NaN, so
  // this family cannot be run beyond its end as the polynomials can.
  return -c * (std::sqrt(1 - u * u) - 1) + b;
};
const uiEasingFunc uiEasing::CircOut = [](float t, float b, float c, float d) {
  const float w = t / d - 1;
  return c * std::sqrt(1 - w * w) + b;
};
const uiEasingFunc uiEasing::CircInOut = [](float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  if (v < 1) return h * (1 - std::sqrt(1 - v * v)) + b;
  const float w = v - 2;
  return h * (std::sqrt(1 - w * w) + 1) + b;
};

// The elastic amplitude is the change itself, the phase shift a quarter period.
const uiEasingFunc uiEasing::ElasticIn = [](float t, float b, float c, float d) {
  // By formula the start would miss b slightly: w = -1 leaves 2^-10 times a sine of 0.5, about
  // 0.0005 of c.
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  const float p = kElasticPeriod * d;
  const float s = p * 0.25f;
  const float w = u - 1;
  // The power grows from 2^-10 to 1, so the swings widen towards the end. There the sine is -1,
  // and subtracting it lands on b + c.
  return b - c * Pow2(10 * w) * ElasticSine(w * d - s, p);
};
const uiEasingFunc uiEasing::ElasticOut = [](float t, float b, float c, float d) {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  const float p = kElasticPeriod * d;
  const float s = p * 0.25f;
  // The power shrinks from 1, so the swings die away around c + b. At u = 1 about 0.0005 of c
  // would be left over, which the test above removes.
  return c * Pow2(-10 * u) * ElasticSine(u * d - s, p) + c + b;
};
const uiEasingFunc uiEasing::ElasticInOut = [](float t, float b, float c, float d) {
  if (t == 0) return b;
  const float v = t / (d * 0.5f);
  if (v == 2) return b + c;
  const float p = kElasticInOutPeriod * d;
  const float s = p * 0.25f;
  // w runs from -1 to 1 with the middle at 0, where the sine is -1 and both branches give b + c /
  // 2.
  const float w = v - 1;
  if (v < 1) return b - 0.5f * c * Pow2(10 * w) * ElasticSine(w * d - s, p);
  return 0.5f * c * Pow2(-10 * w) * ElasticSine(w * d - s, p) + c + b;
};

const uiEasingFunc uiEasing::BackIn = [](float t, float b, float c, float d) {
  const float u = t / d;
  // The bracket is negative until u is about 0.63, so the value first backs away from b, by about
  // a tenth of c near u = 0.42, before moving to the target.
  return c * u * u * (kBackOvershootPlusOne * u - kBackOvershoot) + b;
};
const uiEasingFunc uiEasing::BackOut = [](float t, float b, float c, float d) {
  const float w = t / d - 1;
  // Mirror of BackIn: the value passes b + c by about a tenth of c near t = 0.58 * d, then settles
  // back.
  return c * (w * w * (kBackOvershootPlusOne * w + kBackOvershoot) + 1) + b;
};
const uiEasingFunc uiEasing::BackInOut = [](float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  const float h = c * 0.5f;
  // The larger overshoot makes up for the halved change: the dip is about 0.2 of h, again a tenth
  // of c.
  if (v < 1) return h * v * v * (kBackInOutOvershootPlusOne * v - kBackInOutOvershoot) + b;
  const float w = v - 2;
  return h * (w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 2) + b;
};

// BounceIn and BounceInOut go through the stored BounceOut and BounceIn: all three are built
// before main, and none is called during loading.
const uiEasingFunc uiEasing::BounceIn = [](float t, float b, float c, float d) {
  // Plays BounceOut backwards from the end. The inner call gets a start of 0 so that b is added
  // just once.
  return c - uiEasing::BounceOut(d - t, 0, c, d) + b;
};
const uiEasingFunc uiEasing::BounceOut = BounceOutCurve;
const uiEasingFunc uiEasing::BounceInOut = [](float t, float b, float c, float d) {
  // Each half runs a whole curve at double speed and half height. At t = d / 4, BounceIn at its
  // middle gives 0.234375 * c, so the value is b + 0.1171875 * c.
  if (t < d * 0.5f) return 0.5f * uiEasing::BounceIn(2 * t, 0, c, d) + b;
  return 0.5f * uiEasing::BounceOut(2 * t - d, 0, c, d) + 0.5f * c + b;
};

}  // namespace Vantir
