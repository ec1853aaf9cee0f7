// Tweens: a cycle clamped to its duration with one finish call, the inert cases (stopped, zero
// duration), and the repeat modes: ping-pong with its delay and return easing, restart from the
// start.
#include <gtest/gtest.h>

#include <vector>

#include "ui/motion/ui_tween.h"

namespace Vantir {
namespace {

// A running tween from 10 to 30 recording what it reports.
struct TweenFixture : ::testing::Test {
  uiTween tween;
  std::vector<float> updates;
  int finishes = 0;
  int repeats = 0;

  void SetUp() override {
    tween.start = tween.value = 10;
    tween.target = 30;
    tween.duration = 0.5f;
    tween.onUpdate = [this](float v) { updates.push_back(v); };
    tween.onFinish = [this] { ++finishes; };
    tween.onRepeat = [this] { ++repeats; };
    tween.stopped = false;
  }
};

TEST_F(TweenFixture, CycleEndsExactlyOnTheTargetAndFinishesOnce) {
  tween.Advance(0.3f);
  EXPECT_FLOAT_EQ(tween.value, 22);  // 10 + 20 * 0.6
  EXPECT_EQ(finishes, 0);
  EXPECT_FALSE(tween.Finished());
  tween.Advance(0.3f);
  EXPECT_EQ(tween.elapsed, 0.5f);
  EXPECT_EQ(tween.value, 30.0f);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(tween.Finished());
  // A finished tween without repeat does nothing more.
  tween.Advance(0.3f);
  EXPECT_EQ(updates, (std::vector<float>{updates[0], 30.0f}));
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(repeats, 0);
}

TEST_F(TweenFixture, EasingShapesTheValues) {
  tween.easing = uiEasing::QuadIn;
  tween.Advance(0.25f);
  EXPECT_FLOAT_EQ(tween.value, 15);  // 10 + 20 * 0.25
}

TEST_F(TweenFixture, StoppedOrZeroDurationTweensNeverMove) {
  tween.stopped = true;
  tween.Advance(0.2f);
  EXPECT_EQ(tween.elapsed, 0.0f);
  tween.stopped = false;
  tween.duration = 0;
  tween.Advance(0.2f);
  tween.duration = -1;
  tween.Advance(0.2f);
  EXPECT_EQ(tween.value, 10.0f);
  EXPECT_EQ(tween.elapsed, 0.0f);
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(finishes, 0);
}

TEST_F(TweenFixture, PingPongWaitsOutTheDelayThenRunsBack) {
  tween.repeatMode = uiTween::kPingPong;
  tween.repeatDelay = 1;
  tween.Advance(0.5f);
  EXPECT_EQ(tween.value, 30.0f);
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(tween.Finished());  // repeating tweens never finish by time
  tween.Advance(0.5f);
  tween.Advance(0.25f);
  EXPECT_EQ(tween.value, 30.0f);
  EXPECT_EQ(repeats, 0);
  EXPECT_EQ(updates.size(), 1u);

  tween.Advance(0.25f);  // 1 s of delay has passed: the next cycle begins at elapsed 0
  EXPECT_EQ(repeats, 1);
  EXPECT_EQ(tween.start, 30.0f);
  EXPECT_EQ(tween.target, 10.0f);
  EXPECT_EQ(tween.elapsed, 0.0f);
  EXPECT_EQ(tween.delaySoFar, 0.0f);
  EXPECT_EQ(tween.value, 30.0f);
  EXPECT_EQ(updates.back(), 30.0f);

  tween.Advance(0.25f);
  EXPECT_FLOAT_EQ(tween.value, 20);
  tween.Advance(0.25f);
  EXPECT_EQ(tween.value, 10.0f);
  EXPECT_EQ(finishes, 2);
}

TEST_F(TweenFixture, PingPongSwapsInTheReturnEasing) {
  tween.repeatMode = uiTween::kPingPong;
  tween.easing = uiEasing::QuadIn;
  tween.returnEasing = uiEasing::Linear;
  tween.Advance(0.25f);
  EXPECT_FLOAT_EQ(tween.value, 15);  // quadratic on the way out
  tween.Advance(0.25f);
  tween.Advance(0.1f);  // no delay: turns at once
  EXPECT_EQ(repeats, 1);
  tween.Advance(0.25f);
  EXPECT_FLOAT_EQ(tween.value, 20);  // linear on the way back
  tween.Advance(0.25f);
  tween.Advance(0.1f);  // turns again and swaps the easings back
  tween.Advance(0.25f);
  EXPECT_EQ(repeats, 2);
  EXPECT_FLOAT_EQ(tween.value, 15);
}

TEST_F(TweenFixture, OtherRepeatModesRestartFromTheStart) {
  tween.repeatMode = 2;
  tween.Advance(0.5f);
  EXPECT_EQ(tween.value, 30.0f);
  tween.Advance(0.3f);
  EXPECT_EQ(repeats, 1);
  EXPECT_EQ(tween.start, 10.0f);
  EXPECT_EQ(tween.target, 30.0f);
  EXPECT_EQ(tween.value, 10.0f);
  tween.Advance(0.25f);
  EXPECT_FLOAT_EQ(tween.value, 20);
}

}  // namespace
}  // namespace Vantir
