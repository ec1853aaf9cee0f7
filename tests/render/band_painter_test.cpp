// Band boundaries: even slices, the step toward equal cost (a table of costs and old boundaries, and
// a made-up cost over the rows followed frame after frame), and the band painter moving its
// boundaries toward where the stamps crowd while the picture stays the one a single thread paints.
#include "render/stamps/band_balance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "render/stamps/band_painter.h"
#include "render/stamps/pixel_blend.h"
#include "render/stamps/pixel_stamp.h"

namespace Vantir {
namespace {

TEST(BandBalanceTest, EvenSlices) {
  struct Case {
    int32_t top, bottom;
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      {0, 1080, {0, 540, 1080}},
      {0, 1079, {0, 359, 719, 1079}},
      {100, 1180, {100, 640, 1180}},
      {0, 2, {0, 0, 1, 2}},        // fewer rows than bands: some bands get none
      {10, 5, {10, 10, 10}},       // inverted: none at all
      {-5, 5, {-5, 0, 5}},
      {INT32_MIN, INT32_MAX, {INT32_MIN, -1, INT32_MAX}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> rows(c.want.size(), 12345);
    SplitRowsEvenly(c.top, c.bottom, rows);
    EXPECT_EQ(rows, c.want) << c.top << ".." << c.bottom;
  }
}

// One step: boundaries where the cost summed from the top reaches an equal share, the cost spread
// evenly over each old band, taken the boundary's share of the way (half at first), every band
// keeping its few rows.
TEST(BandBalanceTest, StepTowardEqualCost) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<int32_t> rows;
    std::vector<double> costs;
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      {"even costs stay", {0, 540, 1080}, {20, 20}, {0, 540, 1080}},
      {"equal shares already", {0, 100, 900, 1080}, {3, 3, 3}, {0, 100, 900, 1080}},
      {"within a few percent stays", {0, 540, 1080}, {24.5, 24.1}, {0, 540, 1080}},
      // equal at 540 * 24.3 / 28 = 468.6: half way from 540
      {"top band costlier", {0, 540, 1080}, {28, 20.6}, {0, 504, 1080}},
      {"bottom band costlier", {0, 540, 1080}, {20.6, 28}, {0, 576, 1080}},
      {"nothing below", {0, 540, 1080}, {5, 0}, {0, 405, 1080}},
      // equal at 640 + 540 / 3 = 820
      {"clip not at the top", {100, 640, 1180}, {1, 3}, {100, 730, 1180}},
      // k=1 toward 50, k=3 toward 350; k=2 has its share above it already and stays
      {"empty bands between", {0, 100, 200, 300, 400}, {1, 0, 0, 1}, {0, 75, 200, 325, 400}},
      {"three bands, one crowded", {0, 360, 720, 1080}, {0, 9, 0}, {0, 420, 660, 1080}},
      // equal at 4.5, half way is 7: the band keeps 8 rows
      {"least rows at the top", {0, 9, 1080}, {1, 0}, {0, 8, 1080}},
      {"least rows at the bottom", {0, 1075, 1080}, {0, 1}, {0, 1072, 1080}},
      {"least rows between", {0, 500, 505, 1080}, {0, 1, 0}, {0, 501, 509, 1080}},
      {"too few rows for the least: even", {0, 2, 10}, {1, 0}, {0, 5, 10}},
      {"boundaries out of order: even", {0, 700, 300, 900}, {1, 1, 1}, {0, 300, 600, 900}},
      {"no cost", {0, 100, 1080}, {0, 0}, {0, 100, 1080}},
      {"negative cost", {0, 100, 1080}, {-1, 5}, {0, 100, 1080}},
      {"cost not a number", {0, 100, 1080}, {nan, 5}, {0, 100, 1080}},
      {"endless cost", {0, 100, 1080}, {inf, 5}, {0, 100, 1080}},
      {"one band", {0, 1080}, {7}, {0, 1080}},
      {"rows and costs disagree", {0, 100, 1080}, {1, 2, 3}, {0, 100, 1080}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> rows = c.rows;
    std::vector<BoundaryStep> steps(std::max<size_t>(c.costs.size(), 1) - 1);
    BalanceRows(c.costs, rows, steps);
    EXPECT_EQ(rows, c.want) << c.name;
  }
}

// A boundary that passed where the costs are equal goes a smaller share of the way back; one that
// keeps coming from the same side a larger one, up to half.
TEST(BandBalanceTest, StepsShrinkWhenPassingAndGrowWhenNot) {
  struct Case {
    const char* name;
    BoundaryStep before;
    std::vector<double> costs;
    int32_t wantRow;
    double wantShare;
    int8_t wantSide;
  };
  // From 540 over 1080 rows, equal at 468.6 (top costlier) or 611.4 (bottom costlier).
  const Case cases[] = {
      {"first step", {0.5, 0}, {28, 20.6}, 504, 0.5, 1},
      {"passed it going down", {0.5, 1}, {20.6, 28}, 558, 0.25, -1},
      {"passed it again", {0.25, -1}, {28, 20.6}, 531, 0.125, 1},
      {"least share", {BoundaryStep::kLeast, -1}, {28, 20.6}, 539, BoundaryStep::kLeast, 1},
      {"same side again", {0.2, 1}, {28, 20.6}, 519, 0.3, 1},
      {"same side, at most half", {0.4, -1}, {20.6, 28}, 576, 0.5, -1},
      {"settled keeps its step", {0.125, 1}, {24.5, 24.1}, 540, 0.125, 1},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> rows = {0, 540, 1080};
    BoundaryStep step = c.before;
    BalanceRows(c.costs, rows, {&step, 1});
    EXPECT_EQ(rows[1], c.wantRow) << c.name;
    EXPECT_DOUBLE_EQ(step.share, c.wantShare) << c.name;
    EXPECT_EQ(step.side, c.wantSide) << c.name;
  }
}

// The costs a frame would measure: a cost per row (ships crowd some rows) and a fixed cost a band
// pays whatever its rows (it reads every record).
std::vector<double> FrameCosts(const std::vector<int32_t>& rows, const std::function<double(int32_t)>& perRow,
                               double fixed) {
  std::vector<double> costs(rows.size() - 1, fixed);
  for (size_t band = 0; band + 1 < rows.size(); ++band) {
    for (int32_t y = rows[band]; y < rows[band + 1]; ++y) costs[band] += perRow(y);
  }
  return costs;
}

// Frame after frame over a skewed picture the boundaries settle where the bands cost the same, as
// nearly as whole rows and the few percent a boundary is let be allow, and stay there: a lane of
// traffic across the boundary, far denser than the bands' costs spread evenly would say, makes
// them pass it at first, not swing about it for ever.
TEST(BandBalanceTest, FramesSettleAtEqualCost) {
  struct Case {
    const char* name;
    int32_t bands;
    std::function<double(int32_t)> perRow;
    double fixed;
  };
  const auto lane = [](int32_t y) { return y >= 500 && y < 560 ? 60.0 : 1.0; };
  const Case cases[] = {
      {"traffic in the top rows", 2, [](int32_t y) { return y < 300 ? 10.0 : 1.0; }, 0},
      {"a lane across the middle", 2, lane, 0},
      {"a lane across the middle, three bands", 3, lane, 300},
      {"traffic in a harbour mid-screen", 3, [](int32_t y) { return std::exp(-std::pow((y - 620) / 90.0, 2)) * 40 + 0.5; },
       0},
      {"reading the records costs every band", 2, [](int32_t y) { return y > 900 ? 8.0 : 1.0; }, 2000},
      {"four bands over a gradient", 4, [](int32_t y) { return 1.0 + y / 20.0; }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> rows(size_t(c.bands) + 1);
    SplitRowsEvenly(0, 1080, rows);
    std::vector<BoundaryStep> steps(size_t(c.bands) - 1);
    double costliestRow = 0;
    for (int32_t y = 0; y < 1080; ++y) costliestRow = std::max(costliestRow, c.perRow(y));
    std::vector<int32_t> settled;
    for (int frame = 0; frame < 40; ++frame) {
      BalanceRows(FrameCosts(rows, c.perRow, c.fixed), rows, steps);
      ASSERT_EQ(rows.front(), 0);
      ASSERT_EQ(rows.back(), 1080);
      for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k] - rows[k - 1], kMinBandRows) << "frame " << frame;
      if (frame == 29) settled = rows;
    }
    EXPECT_EQ(rows, settled) << "still moving";
    const std::vector<double> costs = FrameCosts(rows, c.perRow, c.fixed);
    double total = 0;
    for (const double cost : costs) total += cost;
    double above = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
      above += costs[k - 1];
      const double share = total * double(k) / double(c.bands);
      EXPECT_LE(std::abs(above - share), 0.03 * total / c.bands + costliestRow) << "boundary " << k;
    }
  }
}

// A picture of premultiplied BGRA pixels, all white.
struct BandPicture {
  int32_t width, height;
  std::vector<uint8_t> pixels;
  BandPicture(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0xFF) {}
  StampTarget Target() { return StampTarget{pixels.data(), width * 4, RectI{0, 0, width, height}}; }
};

// Ends a frame on both painters; whether the shared painter's picture is byte for byte the single
// thread's.
bool FinishedAlike(BandPainter& single, const BandPicture& one, BandPainter& shared, const BandPicture& painted) {
  single.Finish();
  shared.Finish();
  return one.pixels == painted.pixels;
}

// A stamp of w x h pixels, its coverage varying across it, in `planes` planes.
PixelStamp MadeStamp(int32_t w, int32_t h, int32_t planes, int32_t seed) {
  std::vector<uint8_t> coverage(size_t(w) * size_t(h) * size_t(planes));
  for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t((i * 37 + size_t(seed) * 11) % 256);
  return PixelStamp::FromPlanes(RectI{-w / 2, -h / 2, w - w / 2, h - h / 2}, planes, coverage.data(),
                                size_t(w) * size_t(planes));
}

// Segment stamps for offsets within kReach: each inks one pixel round the segment's box, as far as
// a margin of 2 round its ends allows.
class BandSegmentTable {
 public:
  static constexpr int32_t kReach = 2, kSide = 2 * kReach + 1, kMargin = 2;

  BandSegmentTable() {
    for (int32_t joined = 0; joined < 2; ++joined) {
      for (int32_t dy = -kReach; dy <= kReach; ++dy) {
        for (int32_t dx = -kReach; dx <= kReach; ++dx) {
          const RectI box{std::min(0, dx) - 1, std::min(0, dy) - 1, std::max(0, dx) + 2, std::max(0, dy) + 2};
          std::vector<uint8_t> coverage(size_t(box.Width() * box.Height()));
          for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t(90 + (i * 29 + size_t(dx + dy + joined)) % 160);
          stamps_.push_back(PixelStamp::FromPlanes(box, 1, coverage.data(), size_t(box.Width())));
        }
      }
    }
    for (int32_t joined = 0; joined < 2; ++joined) {
      for (int32_t i = 0; i < kSide * kSide; ++i) slots_[joined].push_back(&stamps_[size_t(joined * kSide * kSide + i)]);
    }
  }
  SegmentStamps Table() const { return SegmentStamps{slots_[0].data(), slots_[1].data(), kReach}; }

 private:
  std::vector<PixelStamp> stamps_;
  std::vector<const PixelStamp*> slots_[2];
};

// Paints frames with every stamp in the rows [0, crowded) until the boundary between two bands has
// moved well into them; how many frames that took (0 when it never did).
int32_t CrowdTheTop(BandPainter& painter, BandPicture& picture, int32_t crowded) {
  const PixelStamp stamp = MadeStamp(15, 9, 1, 1);
  const uint8_t alpha = 200;
  for (int32_t frame = 1; frame <= 60; ++frame) {
    for (int32_t i = 0; i < 3000; ++i) {
      painter.AddPlanes(&stamp, (i * 7) % picture.width, (i * 13) % crowded, Color{20, 40, 200, 255}, &alpha);
      if (i % 1000 == 999) painter.Submit(picture.Target());
    }
    painter.Finish();
    if (painter.Rows()[1] < picture.height / 3) return frame;
  }
  return 0;
}

// With the stamps crowding the top rows the boundary follows them up; a clip of another size is
// split evenly again, and the first clip, drawn on again, takes up its own boundaries where it left
// them. The splits are read as a run is submitted and move only when the runs are finished, by the
// stamps they painted: the same stamps move them the same way however busy the machine is.
TEST(BandPainterTest, BoundariesFollowTheStamps) {
  BandPicture picture(200, 400);
  BandPainter painter(2);
  painter.Paint(picture.Target());  // nothing recorded: nothing submitted
  const PixelStamp stamp = MadeStamp(3, 3, 1, 2);
  const uint8_t alpha = 255;
  painter.AddPlanes(&stamp, 10, 10, Color{0, 0, 0, 255}, &alpha);
  painter.Submit(picture.Target());
  EXPECT_EQ(std::vector<int32_t>(painter.Rows().begin(), painter.Rows().end()), (std::vector<int32_t>{0, 200, 400}));
  painter.Finish();

  const int32_t frames = CrowdTheTop(painter, picture, 40);
  EXPECT_GT(frames, 0);
  EXPECT_GE(painter.Rows()[1], kMinBandRows);
  const std::vector<int32_t> crowded(painter.Rows().begin(), painter.Rows().end());
  {
    // Counted, not timed: another painter given the same stamps moves its boundary in as many
    // frames, to the same row.
    BandPainter again(2);
    BandPicture other(200, 400);
    EXPECT_EQ(CrowdTheTop(again, other, 40), frames);
    EXPECT_EQ(std::vector<int32_t>(again.Rows().begin(), again.Rows().end()), crowded);
  }

  // A run over the old clip still in flight when one over a taller clip comes.
  BandPicture marked(200, 400), taller(200, 600);
  painter.AddPlanes(&stamp, 10, 250, Color{0, 0, 0, 255}, &alpha);
  painter.Submit(marked.Target());
  painter.AddPlanes(&stamp, 10, 250, Color{0, 0, 0, 255}, &alpha);
  painter.Submit(taller.Target());
  EXPECT_EQ(std::vector<int32_t>(painter.Rows().begin(), painter.Rows().end()), (std::vector<int32_t>{0, 300, 600}));
  painter.Finish();
  for (const BandPicture* painted : {&marked, &taller}) {
    EXPECT_LT(painted->pixels[(size_t(250) * 200 + 10) * 4], 0xFF);  // the stamp's centre is painted
  }

  // Back on the first clip, with the boundary it had found; then the taller one's even slices again.
  painter.AddPlanes(&stamp, 10, 10, Color{0, 0, 0, 255}, &alpha);
  painter.Submit(marked.Target());
  EXPECT_EQ(std::vector<int32_t>(painter.Rows().begin(), painter.Rows().end()), crowded);
  painter.AddPlanes(&stamp, 10, 10, Color{0, 0, 0, 255}, &alpha);
  painter.Submit(taller.Target());
  EXPECT_EQ(std::vector<int32_t>(painter.Rows().begin(), painter.Rows().end()), (std::vector<int32_t>{0, 300, 600}));
  painter.Finish();
}

// Bands split unevenly, as balancing leaves them, paint the picture one thread paints, pixel for
// pixel: stamps across the boundaries, in one colour and in layers, rows of discs and lines along
// the boundaries, in more runs than the painter keeps buffers for. With as many threads as bands,
// and with fewer threads than bands, each thread taking whichever band waits.
TEST(BandPainterTest, UnevenBandsPaintWhatOneThreadPaints) {
  constexpr int32_t kWidth = 160, kHeight = 240;
  struct Split {
    int32_t bands, threads;
  };
  for (const Split split : {Split{3, 3}, Split{9, 3}, Split{5, 2}}) {
    SCOPED_TRACE(testing::Message() << split.bands << " bands, " << split.threads << " threads");
    BandPicture warmUp(kWidth, kHeight);
    BandPainter single(1), uneven(split.bands, split.threads);
    ASSERT_EQ(uneven.Bands(), split.bands);
    ASSERT_EQ(uneven.Threads(), split.threads);
    ASSERT_GT(CrowdTheTop(uneven, warmUp, 30), 0);
    const std::vector<int32_t> rows(uneven.Rows().begin(), uneven.Rows().end());
    ASSERT_LT(rows[1], kHeight / 3);

    std::vector<PixelStamp> stamps;
    for (int32_t i = 0; i < 5; ++i) stamps.push_back(MadeStamp(3 + i * 6, 2 + i * 9, 2, i));
    const PixelStamp disc = MadeStamp(5, 5, 1, 9);
    BandPicture one(kWidth, kHeight), painted(kWidth, kHeight);
    std::mt19937 random(21);
    for (int32_t i = 0; i < 600; ++i) {
      const PixelStamp& stamp = stamps[random() % stamps.size()];
      // Half of them on a boundary, the rest anywhere.
      const int32_t y = i % 2 ? rows[1 + random() % (rows.size() - 2)] + int32_t(random() % 9) - 4
                              : int32_t(random() % (kHeight + 20)) - 10;
      const int32_t x = int32_t(random() % (kWidth + 20)) - 10;
      const Color colours[2] = {Color{uint8_t(random()), uint8_t(random()), 90, 255},
                                Color{30, uint8_t(random()), uint8_t(random()), uint8_t(random())}};
      const uint8_t alphas[2] = {uint8_t(random()), 255};
      for (BandPainter* painter : {&single, &uneven}) {
        if (i % 3 == 0) {
          painter->AddLayers(&stamp, x, y, colours);
        } else {
          painter->AddPlanes(&stamp, x, y, colours[0], alphas);
        }
      }
      if (i % 50 == 0) {
        std::vector<PointI> centres;
        for (int32_t k = 0; k < 20; ++k) centres.push_back(PointI{x + k * 3, rows[2] - 10 + k});
        single.AddDiscs(&disc, centres.data(), int32_t(centres.size()), colours[1]);
        uneven.AddDiscs(&disc, centres.data(), int32_t(centres.size()), colours[1]);
      }
      if (i % 7 == 6) uneven.Submit(painted.Target());
    }
    // Lines along each boundary, a row or a few above or below it: a band paints what ink of theirs
    // reaches into its rows, and only that.
    const BandSegmentTable table;
    const RectI area{0, 0, kWidth, kHeight};
    for (size_t k = 1; k + 1 < rows.size(); ++k) {
      for (int32_t off = -4; off <= 4; ++off) {
        std::vector<PointI> line;
        for (int32_t x = 4; x < kWidth - 4; x += 2) line.push_back(PointI{x, rows[k] + off + (x % 6 == 0 ? 1 : 0)});
        const Color colour{uint8_t(40 * k), uint8_t(100 + 10 * off), 60, 200};
        for (BandPainter* painter : {&single, &uneven}) {
          painter->AddSegments(line.data(), int32_t(line.size()), table.Table(), BandSegmentTable::kMargin, area,
                               colour, rows[k] + off - 2, rows[k] + off + 4);
        }
      }
    }
    single.Paint(one.Target());
    uneven.Paint(painted.Target());
    EXPECT_EQ(std::memcmp(one.pixels.data(), painted.pixels.data(), one.pixels.size()), 0);
    EXPECT_NE(std::memcmp(one.pixels.data(), BandPicture(kWidth, kHeight).pixels.data(), one.pixels.size()), 0);
  }
}

// Frames of more runs than the painter keeps buffers for, one after another: the spare buffers
// keep their room from frame to frame, or (kept for no time) give it back when a frame is done and
// take it again in the next; runs of more records and points than a buffer's first room holds grow
// it while they are recorded. Each frame paints what one thread paints, pixel for pixel.
TEST(BandPainterTest, FramesOfManyRunsOneAfterAnotherPaintWhatOneThreadPaints) {
  for (const int64_t sparesKept : {int64_t{0}, BandPainter::kSparesKeptNs}) {
    SCOPED_TRACE(testing::Message() << "spares kept " << sparesKept << " ns");
    constexpr int32_t kWidth = 120, kHeight = 180;
    const PixelStamp stamp = MadeStamp(7, 5, 1, 3);
    const PixelStamp disc = MadeStamp(3, 3, 1, 5);
    BandPainter single(1), shared(6, 3, sparesKept);
    BandPicture one(kWidth, kHeight), painted(kWidth, kHeight);
    std::mt19937 random(7);
    for (int32_t frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      for (int32_t run = 0; run < 45; ++run) {
        // Every ninth run holds more records (4,096 to a first room) and points (16,384) than that.
        const bool large = run % 9 == 8;
        for (int32_t i = 0; i < (large ? 5000 : 30); ++i) {
          const int32_t x = int32_t(random() % (kWidth + 10)) - 5, y = int32_t(random() % (kHeight + 10)) - 5;
          const Color colour{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(40 + random() % 200)};
          single.AddPlanes(&stamp, x, y, colour, &colour.a);
          shared.AddPlanes(&stamp, x, y, colour, &colour.a);
        }
        if (large) {
          std::vector<PointI> centres(20000);
          for (PointI& centre : centres) centre = PointI{int32_t(random() % kWidth), int32_t(random() % kHeight)};
          const Color colour{90, uint8_t(random()), 30, uint8_t(random())};
          single.AddDiscs(&disc, centres.data(), int32_t(centres.size()), colour);
          shared.AddDiscs(&disc, centres.data(), int32_t(centres.size()), colour);
        }
        single.Submit(one.Target());
        shared.Submit(painted.Target());
      }
      EXPECT_TRUE(FinishedAlike(single, one, shared, painted));
    }
  }
}

// One run of `stamps` opaque two-plane stamps at random places over the pictures, recorded and
// submitted to both painters alike.
void SubmitRandomRun(const PixelStamp& stamp, int32_t stamps, std::mt19937& random, BandPainter& single,
                     BandPicture& one, BandPainter& shared, BandPicture& painted) {
  for (int32_t i = 0; i < stamps; ++i) {
    const int32_t x = int32_t(random() % uint32_t(one.width)), y = int32_t(random() % uint32_t(one.height));
    const Color colour{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
    const uint8_t alphas[2] = {uint8_t(random()), 255};
    single.AddPlanes(&stamp, x, y, colour, alphas);
    shared.AddPlanes(&stamp, x, y, colour, alphas);
  }
  single.Submit(one.Target());
  shared.Submit(painted.Target());
}

// With more bands than threads, the drawing thread that waits for the bands (every buffer in flight
// at a Submit, or at Finish) paints runs of the bands no thread is painting, and the picture is
// still the one a single thread paints. Frames of more runs than the painter keeps buffers for are
// painted until the drawing thread has painted some (a frame's wait may find every band taken).
TEST(BandPainterTest, DrawingThreadPaintsFreeBandsWhileItWaits) {
  constexpr int32_t kWidth = 200, kHeight = 200;
  const PixelStamp stamp = MadeStamp(21, 15, 2, 4);
  BandPainter single(1), shared(4, 2);
  BandPicture one(kWidth, kHeight), painted(kWidth, kHeight);
  std::mt19937 random(11);
  for (int32_t frame = 0; frame < 40 && shared.RunsPaintedWhileWaiting() == 0; ++frame) {
    for (int32_t run = 0; run < 50; ++run) SubmitRandomRun(stamp, 200, random, single, one, shared, painted);
    ASSERT_TRUE(FinishedAlike(single, one, shared, painted)) << "frame " << frame;
  }
  EXPECT_GT(shared.RunsPaintedWhileWaiting(), 0u);
}

// A drawing thread waiting for something else than the bands (its ships' next run) paints one run
// of a band no thread is painting at each PaintWaiting, while any band has one waiting, between
// Submits: each band's runs still go in their order, so the picture is the one a single thread
// paints. Frames go on until some run was painted so (the band threads may take every one first).
// With one band, or once every run is painted, there is nothing to paint.
TEST(BandPainterTest, PaintWaitingPaintsRunsOfFreeBandsInTheirOrder) {
  constexpr int32_t kWidth = 160, kHeight = 120;
  const PixelStamp stamp = MadeStamp(13, 9, 2, 4);
  BandPainter single(1), shared(4, 2);
  BandPicture one(kWidth, kHeight), painted(kWidth, kHeight);
  std::mt19937 random(5);
  uint64_t whileWaiting = 0;
  for (int32_t frame = 0; frame < 40 && whileWaiting == 0; ++frame) {
    for (int32_t run = 0; run < 12; ++run) {
      SubmitRandomRun(stamp, 150, random, single, one, shared, painted);
      // Every other run, as a walk waits for the runs of its ships now and then.
      if (run % 2 == 1) {
        while (shared.PaintWaiting()) ++whileWaiting;
      }
    }
    ASSERT_TRUE(FinishedAlike(single, one, shared, painted)) << "frame " << frame;
    EXPECT_FALSE(shared.PaintWaiting());
  }
  EXPECT_GT(whileWaiting, 0u);
  EXPECT_GE(shared.RunsPaintedWhileWaiting(), whileWaiting);
  EXPECT_FALSE(single.PaintWaiting());
}

// What the painters that keep their room keep it for in the tests below: an hour, not the default,
// since a loaded machine may take seconds between two frames here.
constexpr int64_t kHourNs = int64_t{3600} * 1'000'000'000;

// The spare buffers' room outlives the frame that took it while frames keep needing it, and goes
// with the end of a frame once none has for the time they are kept: a frame of one run after a
// frame of many keeps it, a painter that keeps spares for no time is left with only the room of
// the buffers it always keeps, and a frame of many runs takes the spares' room again.
TEST(BandPainterTest, SpareBuffersKeepTheirRoomWhileFramesNeedThem) {
  constexpr int32_t kWidth = 64, kHeight = 64, kManyRuns = 24;
  const PixelStamp stamp = MadeStamp(5, 5, 1, 4);
  BandPicture picture(kWidth, kHeight);
  const auto frame = [&](BandPainter& painter, int32_t runs) {
    for (int32_t run = 0; run < runs; ++run) {
      const Color colour{uint8_t(10 * run), 90, 200, 255};
      painter.AddPlanes(&stamp, 3 * run % kWidth, 2 * run % kHeight, colour, &colour.a);
      painter.Submit(picture.Target());
    }
    painter.Finish();
    return painter.BufferBytes();
  };
  BandPainter keeping(4, 2, kHourNs), giving(4, 2, 0);
  EXPECT_EQ(frame(keeping, 1), frame(giving, 1));
  const size_t oneRun = keeping.BufferBytes();
  ASSERT_GT(oneRun, 0u);

  const size_t kept = frame(keeping, kManyRuns);
  EXPECT_EQ(kept, size_t(kManyRuns) * oneRun);
  EXPECT_EQ(frame(keeping, 1), kept);
  EXPECT_EQ(frame(keeping, kManyRuns), kept);

  const size_t given = frame(giving, kManyRuns);
  EXPECT_LT(given, kept);
  EXPECT_GE(given, oneRun);
  EXPECT_EQ(frame(giving, 1), given);
  EXPECT_EQ(frame(giving, kManyRuns), given);
}

// The process's resident memory, in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

// A buffer keeps the pages of its largest run only while runs that large keep coming: a frame of
// small runs after a frame of large ones gives the large runs' pages back, in the process's memory
// and not only in the painter's count, where the painter trims at the end of every frame; a
// painter that trims once an hour keeps them; and the trimmed buffers paint a frame of large runs
// again as they first did.
TEST(BandPainterTest, BuffersGiveBackThePagesOfRunsLargerThanTheirRecentOnes) {
  constexpr int32_t kWidth = 64, kHeight = 64, kRuns = 4, kLargeRun = 200'000;
  const PixelStamp disc = MadeStamp(5, 5, 1, 4);
  std::vector<PointI> centres(kLargeRun);
  for (int32_t i = 0; i < kLargeRun; ++i) centres[size_t(i)] = PointI{(i / 7) % kWidth, (i / 3) % kHeight};
  const auto frame = [&](BandPainter& painter, BandPicture& picture, int32_t points) {
    for (int32_t run = 0; run < kRuns; ++run) {
      painter.AddDiscs(&disc, centres.data() + run, points - run, Color{uint8_t(40 * run), 90, 200, 255});
      painter.Submit(picture.Target());
    }
    painter.Finish();
    return painter.WrittenBytes();
  };
  BandPainter trimming(4, 2, 0), keeping(4, 2, kHourNs);
  BandPicture first(kWidth, kHeight), picture(kWidth, kHeight);
  const size_t largeBytes = size_t(kRuns) * (kLargeRun - kRuns) * sizeof(PointI);

  const size_t large = frame(trimming, first, kLargeRun);
  EXPECT_GE(large, largeBytes);
  const size_t residentLarge = ResidentBytes();
  const size_t small = frame(trimming, picture, 10);
  EXPECT_LT(small, large / 10);
  EXPECT_GE(residentLarge, ResidentBytes() + largeBytes * 3 / 4);

  EXPECT_EQ(frame(keeping, picture, kLargeRun), large);
  EXPECT_EQ(frame(keeping, picture, 10), large);

  BandPicture again(kWidth, kHeight);
  EXPECT_EQ(frame(trimming, again, kLargeRun), large);
  EXPECT_EQ(again.pixels, first.pixels);
}

// A clear and a composite take their place among the stamps: what was painted before a clear is
// gone where it clears, stamps after it paint over the cleared pixels, and a composite lays the
// picture as the stamps before it left it over another, none after it. In one band, in two, in
// three split unevenly and in eight painted by three threads, over several runs, against the same
// steps done one after the other.
TEST(BandPainterTest, ClearsAndCompositesKeepTheirPlaceAmongTheStamps) {
  constexpr int32_t kWidth = 150, kHeight = 210;
  const PixelStamp stamp = MadeStamp(13, 11, 1, 4);
  const RectI cleared{20, 30, 120, 190}, laid{0, 10, kWidth, 200};
  const auto stampAt = [](int32_t i) { return PointI{(i * 37) % (kWidth + 10) - 5, (i * 53) % (kHeight + 10) - 5}; };
  const auto colourOf = [](int32_t i) { return Color{uint8_t(i * 3), uint8_t(200 - i), uint8_t(i * 7), uint8_t(60 + i % 190)}; };
  // Done step by step: stamps, a clear, more stamps, a composite over a tinted picture, stamps again.
  BandPicture want(kWidth, kHeight), wantUnder(kWidth, kHeight);
  for (size_t i = 0; i < wantUnder.pixels.size(); ++i) wantUnder.pixels[i] = uint8_t(i % 4 == 3 ? 255 : 90 + i % 7);
  const std::vector<uint8_t> tinted = wantUnder.pixels;
  {
    const StampTarget target = want.Target();
    for (int32_t i = 0; i < 300; ++i) stamp.Paint(target, stampAt(i).x, stampAt(i).y, colourOf(i));
    for (int32_t y = cleared.top; y < cleared.bottom; ++y) {
      std::memset(want.pixels.data() + (size_t(y) * kWidth + size_t(cleared.left)) * 4, 0, size_t(cleared.Width()) * 4);
    }
    for (int32_t i = 300; i < 600; ++i) stamp.Paint(target, stampAt(i).x, stampAt(i).y, colourOf(i));
    for (int32_t y = laid.top; y < laid.bottom; ++y) {
      const size_t at = (size_t(y) * kWidth + size_t(laid.left)) * 4;
      CompositeRow(want.pixels.data() + at, wantUnder.pixels.data() + at, laid.Width());
    }
    for (int32_t i = 600; i < 700; ++i) stamp.Paint(target, stampAt(i).x, stampAt(i).y, colourOf(i));
  }
  BandPicture warmUp(kWidth, kHeight);
  BandPainter one(1), two(2), uneven(3), shared(8, 3), alone(4, 1);
  EXPECT_EQ(alone.Bands(), 1) << "one thread paints the whole clip, on the drawing thread";
  ASSERT_GT(CrowdTheTop(uneven, warmUp, 30), 0);
  for (BandPainter* painter : {&one, &two, &uneven, &shared, &alone}) {
    SCOPED_TRACE(testing::Message() << painter->Bands() << " bands, " << painter->Threads() << " threads");
    BandPicture picture(kWidth, kHeight), under(kWidth, kHeight);
    under.pixels = tinted;
    for (int32_t i = 0; i < 700; ++i) {
      if (i == 300) painter->AddClear(cleared);
      if (i == 600) painter->AddComposite(under.pixels.data(), kWidth * 4, laid);
      const Color colour = colourOf(i);
      painter->AddPlanes(&stamp, stampAt(i).x, stampAt(i).y, colour, &colour.a);
      if (i % 130 == 129) painter->Submit(picture.Target());
    }
    painter->Paint(picture.Target());
    EXPECT_EQ(std::memcmp(picture.pixels.data(), want.pixels.data(), want.pixels.size()), 0);
    EXPECT_EQ(std::memcmp(under.pixels.data(), wantUnder.pixels.data(), want.pixels.size()), 0) << "the picture laid over";
  }
}

}  // namespace
}  // namespace Vantir
