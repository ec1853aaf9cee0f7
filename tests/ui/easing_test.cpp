// Easing curves: every curve at its ends and across its range against the curve worked out on the
// unit interval in double precision, the exact end values of the exponential and elastic curves,
// overshoot of the back curves, the middle of the in-out forms, falling changes and times past
// the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ui/motion/ui_easing.h"

namespace Vantir {
namespace {

constexpr double kPi = std::numbers::pi;

// The curves as fractions of the change over the fraction x of the duration.
double OutOf(double (*in)(double), double x) { return 1 - in(1 - x); }
double InOutOf(double (*in)(double), double x) { return x < 0.5 ? in(2 * x) / 2 : 1 - in(2 - 2 * x) / 2; }

double Quad(double x) { return x * x; }
double Cubic(double x) { return x * x * x; }
double Quart(double x) { return std::pow(x, 4); }
double Quint(double x) { return std::pow(x, 5); }
double Sine(double x) { return 1 - std::cos(x * kPi / 2); }
double Expo(double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }
double Circ(double x) { return 1 - std::sqrt(1 - x * x); }
double Back(double x) {
  const double s = 1.70158;
  return (s + 1) * x * x * x - s * x * x;
}
double BackInOutRef(double x) {
  const double s = 1.70158 * 1.525;
  if (x < 0.5) return std::pow(2 * x, 2) * ((s + 1) * 2 * x - s) / 2;
  return (std::pow(2 * x - 2, 2) * ((s + 1) * (2 * x - 2) + s) + 2) / 2;
}
double ElasticInRef(double x) {
  if (x == 0 || x == 1) return x;
  return -std::pow(2, 10 * x - 10) * std::sin((10 * x - 10.75) * 2 * kPi / 3);
}
double ElasticOutRef(double x) {
  if (x == 0 || x == 1) return x;
  return std::pow(2, -10 * x) * std::sin((10 * x - 0.75) * 2 * kPi / 3) + 1;
}
double ElasticInOutRef(double x) {
  if (x == 0 || x == 1) return x;
  const double k = 2 * kPi / 4.5;
  if (x < 0.5) return -std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * k) / 2;
  return std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * k) / 2 + 1;
}
double BounceOutRef(double x) {
  const double n = 7.5625, e = 2.75;
  if (x < 1 / e) return n * x * x;
  if (x < 2 / e) return n * (x - 1.5 / e) * (x - 1.5 / e) + 0.75;
  if (x < 2.5 / e) return n * (x - 2.25 / e) * (x - 2.25 / e) + 0.9375;
  return n * (x - 2.625 / e) * (x - 2.625 / e) + 0.984375;
}
double BounceIn(double x) { return 1 - BounceOutRef(1 - x); }

struct Curve {
  const char* name;
  const uiEasingFunc& f;
  double (*in)(double);  // the in form, or the whole curve when shape says so
  enum Shape { kIn, kOut, kInOut, kWhole } shape;
  bool exactEnds;  // the curve returns its end values exactly rather than by formula
};

double Reference(const Curve& k, double x) {
  switch (k.shape) {
    case Curve::kIn: return k.in(x);
    case Curve::kOut: return OutOf(k.in, x);
    case Curve::kInOut: return InOutOf(k.in, x);
    case Curve::kWhole: break;
  }
  return k.in(x);
}

double Identity(double x) { return x; }

const std::vector<Curve>& Curves() {
  static const std::vector<Curve> curves = {
      {"Linear", uiEasing::Linear, Identity, Curve::kWhole, false},
      {"QuadIn", uiEasing::QuadIn, Quad, Curve::kIn, false},
      {"QuadOut", uiEasing::QuadOut, Quad, Curve::kOut, false},
      {"QuadInOut", uiEasing::QuadInOut, Quad, Curve::kInOut, false},
      {"CubicIn", uiEasing::CubicIn, Cubic, Curve::kIn, false},
      {"CubicOut", uiEasing::CubicOut, Cubic, Curve::kOut, false},
      {"CubicInOut", uiEasing::CubicInOut, Cubic, Curve::kInOut, false},
      {"QuartIn", uiEasing::QuartIn, Quart, Curve::kIn, false},
      {"QuartOut", uiEasing::QuartOut, Quart, Curve::kOut, false},
      {"QuartInOut", uiEasing::QuartInOut, Quart, Curve::kInOut, false},
      {"QuintIn", uiEasing::QuintIn, Quint, Curve::kIn, false},
      {"QuintOut", uiEasing::QuintOut, Quint, Curve::kOut, false},
      {"QuintInOut", uiEasing::QuintInOut, Quint, Curve::kInOut, false},
      {"SineIn", uiEasing::SineIn, Sine, Curve::kIn, false},
      {"SineOut", uiEasing::SineOut, Sine, Curve::kOut, false},
      {"SineInOut", uiEasing::SineInOut, Sine, Curve::kInOut, false},
      {"ExpoIn", uiEasing::ExpoIn, Expo, Curve::kIn, true},
      {"ExpoOut", uiEasing::ExpoOut, Expo, Curve::kOut, true},
      {"ExpoInOut", uiEasing::ExpoInOut, Expo, Curve::kInOut, true},
      {"CircIn", uiEasing::CircIn, Circ, Curve::kIn, false},
      {"CircOut", uiEasing::CircOut, Circ, Curve::kOut, false},
      {"CircInOut", uiEasing::CircInOut, Circ, Curve::kInOut, false},
      {"ElasticIn", uiEasing::ElasticIn, ElasticInRef, Curve::kWhole, true},
      {"ElasticOut", uiEasing::ElasticOut, ElasticOutRef, Curve::kWhole, true},
      {"ElasticInOut", uiEasing::ElasticInOut, ElasticInOutRef, Curve::kWhole, true},
      {"BackIn", uiEasing::BackIn, Back, Curve::kIn, false},
      {"BackOut", uiEasing::BackOut, Back, Curve::kOut, false},
      {"BackInOut", uiEasing::BackInOut, BackInOutRef, Curve::kWhole, false},
      {"BounceIn", uiEasing::BounceIn, BounceIn, Curve::kIn, false},
      {"BounceOut", uiEasing::BounceOut, BounceIn, Curve::kOut, false},
      {"BounceInOut", uiEasing::BounceInOut, BounceIn, Curve::kInOut, false},
  };
  return curves;
}

TEST(Easing, EveryCurveStartsAndEndsOnItsValues) {
  ASSERT_EQ(Curves().size(), 31u);
  struct Run {
    float b, c, d;
  };
  for (const Run r : {Run{2, 8, 1.5f}, Run{10, -4, 0.25f}, Run{-300, 1200, 700}}) {
    for (const Curve& k : Curves()) {
      SCOPED_TRACE(k.name);
      const float tol = 4e-6f * std::abs(r.c) + 1e-6f;
      if (k.exactEnds) {
        EXPECT_EQ(k.f(0, r.b, r.c, r.d), r.b);
        EXPECT_EQ(k.f(r.d, r.b, r.c, r.d), r.b + r.c);
      } else {
        EXPECT_NEAR(k.f(0, r.b, r.c, r.d), r.b, tol);
        EXPECT_NEAR(k.f(r.d, r.b, r.c, r.d), r.b + r.c, tol);
      }
    }
  }
}

// Sample points on both sides of the middle, on the bounce thresholds' neighbourhoods and close to
// the ends, for a rising and a falling change.
TEST(Easing, EveryCurveFollowsItsShapeAcrossTheRange) {
  const double xs[] = {0.01, 0.1, 0.2, 0.25, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 0.99};
  const float d = 2.0f;
  for (const float c : {8.0f, -4.0f}) {
    const float b = 3.0f;
    for (const Curve& k : Curves()) {
      SCOPED_TRACE(k.name);
      for (const double x : xs) {
        const float t = static_cast<float>(x) * d;
        const double expected = b + c * Reference(k, x);
        EXPECT_NEAR(k.f(t, b, c, d), expected, 2e-5 * std::abs(c)) << "x=" << x << " c=" << c;
      }
    }
  }
}

TEST(Easing, HandWorkedValues) {
  struct Case {
    const char* name;
    const uiEasingFunc& f;
    float t;
    float expected;
  };
  // b = 100, c = 40, d = 4.
  const Case cases[] = {
      {"linear quarter", uiEasing::Linear, 1, 110},
      {"quad in half", uiEasing::QuadIn, 2, 110},           // 40 * 0.25
      {"quad out half", uiEasing::QuadOut, 2, 130},         // 40 * 0.75
      {"quad in-out quarter", uiEasing::QuadInOut, 1, 105},  // 2 * 0.0625
      {"cubic in half", uiEasing::CubicIn, 2, 105},
      {"cubic out half", uiEasing::CubicOut, 2, 135},
      {"quart in half", uiEasing::QuartIn, 2, 102.5f},
      {"quint out half", uiEasing::QuintOut, 2, 138.75f},
      {"sine in-out half", uiEasing::SineInOut, 2, 120},
      {"sine out third", uiEasing::SineOut, 4.0f / 3, 120},  // sin(30 deg) = 1/2
      {"expo in half", uiEasing::ExpoIn, 2, 100 + 40.0f / 32},
      {"expo out half", uiEasing::ExpoOut, 2, 140 - 40.0f / 32},
      {"circ in half", uiEasing::CircIn, 2, 100 + 40 * (1 - 0.8660254f)},
      {"bounce out first landing", uiEasing::BounceOut, 4 / 2.75f, 140},
      {"bounce out second landing", uiEasing::BounceOut, 8 / 2.75f, 140},
      {"bounce out between landings", uiEasing::BounceOut, 6 / 2.75f, 130},  // vertex at 0.75
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(k.f(k.t, 100, 40, 4), k.expected, 1e-4) << k.name;
  }
}

TEST(Easing, ExponentialEndsAreExactWhileTheFormulaLeavesAThousandth) {
  // By formula ExpoIn at 0 would be b + c / 1024.
  EXPECT_EQ(uiEasing::ExpoIn(0, 5, 1024, 1), 5.0f);
  EXPECT_NEAR(uiEasing::ExpoIn(1e-6f, 5, 1024, 1), 6.0f, 0.01f);
  EXPECT_EQ(uiEasing::ExpoOut(1, 5, 1024, 1), 1029.0f);
  EXPECT_EQ(uiEasing::ExpoInOut(0, 5, 1024, 1), 5.0f);
  EXPECT_EQ(uiEasing::ExpoInOut(1, 5, 1024, 1), 1029.0f);
  // Just past the end the formula runs again: short of the target by about c / 1024.
  EXPECT_NEAR(uiEasing::ExpoOut(1.0001f, 5, 1024, 1), 1028.0f, 0.01f);
  EXPECT_NEAR(uiEasing::ExpoInOut(1.0001f, 5, 1024, 1), 1028.5f, 0.01f);
}

TEST(Easing, ElasticShortcutsOnlyAtExactEnds) {
  for (const auto* f : {&uiEasing::ElasticIn, &uiEasing::ElasticOut, &uiEasing::ElasticInOut}) {
    EXPECT_EQ((*f)(0, 7, 3, 2), 7.0f);
    EXPECT_EQ((*f)(2, 7, 3, 2), 10.0f);
  }
  // Past the end ElasticIn keeps oscillating with growing amplitude instead of sitting at b + c.
  const float past = uiEasing::ElasticIn(2.1f, 0, 1, 2);  // x = 1.05
  EXPECT_NEAR(past, ElasticInRef(1.05), 1e-4);
  EXPECT_GT(std::abs(past - 1.0f), 0.1f);
}

TEST(Easing, BackCurvesOvershoot) {
  // BackIn dips to about b - 0.1 c near x = 0.42 before rising; BackOut mirrors it above b + c.
  float low = 0, high = 0;
  for (int i = 0; i <= 100; ++i) {
    low = std::min(low, uiEasing::BackIn(i / 100.0f, 0, 1, 1));
    high = std::max(high, uiEasing::BackOut(i / 100.0f, 0, 1, 1));
  }
  EXPECT_NEAR(low, -0.1f, 0.001f);
  EXPECT_NEAR(high, 1.1f, 0.001f);
  EXPECT_LT(uiEasing::BackIn(0.42f, 50, -10, 1), 51.01f);
  EXPECT_GT(uiEasing::BackIn(0.42f, 50, -10, 1), 50.99f);
}

TEST(Easing, InOutFormsMeetAtTheMiddle) {
  for (const auto* f : {&uiEasing::QuadInOut, &uiEasing::CubicInOut, &uiEasing::QuartInOut, &uiEasing::QuintInOut,
                        &uiEasing::SineInOut, &uiEasing::ExpoInOut, &uiEasing::CircInOut, &uiEasing::BackInOut,
                        &uiEasing::BounceInOut}) {
    EXPECT_NEAR((*f)(3, 10, 20, 6), 20.0f, 1e-5f);
    // Both sides of the middle approach it (the circular form is vertical there, hence the margin).
    EXPECT_NEAR((*f)(2.9999f, 10, 20, 6), 20.0f, 0.1f);
    EXPECT_NEAR((*f)(3.0001f, 10, 20, 6), 20.0f, 0.1f);
  }
}

TEST(Easing, NothingIsClampedOutsideTheDuration) {
  EXPECT_FLOAT_EQ(uiEasing::Linear(3, 1, 2, 1), 7);
  EXPECT_FLOAT_EQ(uiEasing::Linear(-1, 1, 2, 1), -1);
  EXPECT_FLOAT_EQ(uiEasing::QuadIn(2, 0, 1, 1), 4);
  // The last bounce parabola continues upwards past the end.
  EXPECT_NEAR(uiEasing::BounceOut(1.1f, 0, 1, 1), BounceOutRef(1.1), 1e-5);
  EXPECT_GT(uiEasing::BounceOut(1.1f, 0, 1, 1), 1.0f);
}

TEST(Easing, FallingChangeRunsDownward) {
  // Every curve without overshoot stays within [b + c, b] for a negative change.
  for (const Curve& k : Curves()) {
    const std::string name = k.name;
    if (name.rfind("Back", 0) == 0 || name.rfind("Elastic", 0) == 0) continue;
    SCOPED_TRACE(k.name);
    for (int i = 0; i <= 20; ++i) {
      const float v = k.f(i * 0.05f, 10, -6, 1);
      EXPECT_LE(v, 10.0f + 1e-5f);
      EXPECT_GE(v, 4.0f - 1e-5f);
    }
  }
}

}  // namespace
}  // namespace Vantir
