// Canvas text with pinned fonts ("Consolas" stands for DejaVu Sans Mono, Chinese comes from
// WenQuanYi Micro Hei): font caching, measuring, alignment of labels, wrapping of Chinese text,
// shortening with an ellipsis and single-line trimming. Checked by measurements and by the ink
// the text leaves on an image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {
namespace {

// Fixture tests start with a canvas bound to a cleared 300 by 200 image and already inside a
// drawing pass, so they can measure and draw at once. Expected sizes mostly come from MeasureText
// on a short sample, and box measuring, label fitting and drawn pixels are then compared with
// them. Ink() closes the pass to read the pixels and opens another, so drawing can go on after it,
// but it clears nothing: Wipe() must come between two pictures that are judged separately. Two
// tests do without the fixture, one measuring with no target bound and one comparing measurements
// made on different threads.
constexpr Color kInk{0, 0, 0, 255};
// Each of these characters takes three bytes in UTF-8, so the string is 36 bytes long and may be
// cut only at multiples of three.
const std::string kChinese = "船舶动态监控系统港口引航";  // 12 characters

class CanvasTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp also skips the test body, so no test runs on a canvas without a
    // target.
    ASSERT_TRUE(target.Create(300, 200, 1));
    ASSERT_TRUE(canvas.BindImage(&target));
    canvas.SetFont("Consolas", 20);
    canvas.SetTextColor(kInk);
    canvas.BeginDraw();
    // Text and background are both black and differ only in alpha, which is what lets Ink() tell
    // them apart.
    canvas.Clear(Color{0, 0, 0, 0});
  }
  // Box of everything drawn since the last clear; empty when nothing was drawn.
  RectI Ink() {
    canvas.EndDraw();
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&target));
    RectI r;
    lock.OpaqueBounds(Color{0, 0, 0, 0}, &r);
    canvas.BeginDraw();
    return r;
  }
  void Wipe() { canvas.Clear(Color{0, 0, 0, 0}); }
  // Declared before the canvas so that it is destroyed after it: the canvas never outlives the
  // image it is bound to.
  Image target;
  Canvas canvas;
};

TEST(CanvasTextUnbound, MeasuringWithoutTargetIsZero) {
  Canvas canvas;
  // The point is not the origin, so zeros here mean a wholly zero rectangle and not an empty one
  // placed at (5, 5).
  const RectF r = canvas.MeasureText(5, 5, "abc");
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  const RectF b = canvas.MeasureTextInBox(0, 0, 100, 100, "abc", Canvas::MeasureWidth::kTight);
  EXPECT_EQ(b.bottom, 0);
}

TEST_F(CanvasTextTest, EmptyFamilyIsConsolasAndKeepsTheFormat) {
  // Measuring first makes sure there is a text format for the following SetFont calls to keep or
  // drop.
  canvas.MeasureText(0, 0, "x");
  ASSERT_TRUE(canvas.HasTextFormat());
  canvas.SetFont("", 20);
  EXPECT_TRUE(canvas.HasTextFormat()) << "empty family after Consolas is the same font";
  // Family and size stay the same; the change of weight alone is enough to drop the format.
  canvas.SetFont("", 20, {.bold = true});
  EXPECT_FALSE(canvas.HasTextFormat());
  canvas.SetTextColor(kInk);
  canvas.MeasureText(0, 0, "x");
  EXPECT_TRUE(canvas.HasTextBrush());
  canvas.SetTextColor(Color{1, 2, 3, 255});
  EXPECT_FALSE(canvas.HasTextBrush());
}

TEST_F(CanvasTextTest, ConsolasIsMonospacedAndMeasuresFromThePoint) {
  const RectF m = canvas.MeasureText(0, 0, "MMMM");
  const RectF i = canvas.MeasureText(0, 0, "iiii");
  EXPECT_NEAR(m.right - m.left, i.right - i.left, 0.01) << "the monospaced face is in use";
  // 4 * 0.602 * 20 is 48.16, so a substituted face with another advance would fall outside the
  // tolerance.
  EXPECT_NEAR(m.right - m.left, 4 * 0.602 * 20, 1.0);  // DejaVu Sans Mono advances 0.602 em
  EXPECT_GT(m.bottom - m.top, 20);
  EXPECT_LT(m.bottom - m.top, 30);
  const RectF moved = canvas.MeasureText(10, 20, "MMMM");
  EXPECT_FLOAT_EQ(moved.left - m.left, 10);
  EXPECT_FLOAT_EQ(moved.top - m.top, 20);
  // Bigger, bold and italic fonts measure wider or equal.
  canvas.SetFont("Consolas", 40);
  const RectF big = canvas.MeasureText(0, 0, "MMMM");
  EXPECT_NEAR(big.right - big.left, 2 * (m.right - m.left), 1.0);

  // Back to size 20, because the ink below is compared with `moved`, which was measured at that
  // size.
  canvas.SetFont("Consolas", 20);
  canvas.DrawText(10, 20, "HHHH");
  const RectI ink = Ink();
  EXPECT_GE(ink.left, 10);
  // The few pixels of slack allow for the blank space a glyph has before its first stem.
  EXPECT_LE(ink.left, 14);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.bottom, static_cast<int>(moved.bottom) + 1);
  EXPECT_LE(ink.right, static_cast<int>(moved.right) + 1);
}

TEST_F(CanvasTextTest, PointLabelsAlignInTheirRectangle) {
  const RectF rect{20, 30, 220, 130};
  const RectF m = canvas.MeasureText(0, 0, "HHH");
  const float th = m.bottom - m.top;
  // Raw enum values: h 1 is centre, 2 is right, 0 and 3 are left; v 1 is bottom, 2 is middle, 0
  // and 3 are top. The four cases use each value once on both axes.
  struct Case {
    int32_t h, v;
  } cases[] = {{3, 2}, {1, 0}, {2, 1}, {0, 3}};
  for (const auto& c : cases) {
    Wipe();
    canvas.DrawAlignedText("HHH", rect,
                           {.align = static_cast<Canvas::TextAlign>(c.h), .vAlign = static_cast<Canvas::TextVAlign>(c.v)});
    const RectI ink = Ink();
    ASSERT_GT(ink.right, ink.left);
    const float centreX = (ink.left + ink.right) * 0.5f;
    if (c.h == 1) EXPECT_NEAR(centreX, 120, 2.0) << "centred";
    else if (c.h == 2) EXPECT_NEAR(ink.right, 220, 3.0) << "right";
    else EXPECT_NEAR(ink.left, 20, 3.0) << "left for " << c.h;
    // The measured line box sits at the top, bottom or middle; the ink lies inside it.
    const float boxTop = c.v == 2 ? 30 + (100 - th) / 2 : c.v == 1 ? 130 - th : 30;
    // With a line box 24 high, for example, the top would be 30 + (100 - 24) / 2 = 68 for the
    // middle and 130 - 24 = 106 for the bottom.
    EXPECT_GE(ink.top, boxTop - 1) << c.h << "/" << c.v;
    EXPECT_LE(ink.bottom, boxTop + th + 1) << c.h << "/" << c.v;
  }
  EXPECT_EQ(canvas.CurrentState().textAlign, 3) << "point form leaves the box settings alone";
}

TEST_F(CanvasTextTest, ChineseWrapsBetweenCharacters) {
  canvas.SetFont("WenQuanYi Micro Hei", 20);
  const RectF one = canvas.MeasureText(0, 0, "船");
  const float lineHeight = one.bottom - one.top;
  const float charWidth = one.right - one.left;
  ASSERT_GT(charWidth, 15);
  // Three characters fit a line of 3.5 character widths: 12 characters make 4 lines.
  const RectF box = canvas.MeasureTextInBox(0, 0, charWidth * 3.5f, 500, kChinese, Canvas::MeasureWidth::kTight);
  // Half a line of tolerance still tells four lines from three or five.
  EXPECT_NEAR(box.bottom - box.top, 4 * lineHeight, lineHeight * 0.5);
  EXPECT_LE(box.right - box.left, charWidth * 3.5f);
  const RectF wide = canvas.MeasureTextInBox(0, 0, 1000, 500, kChinese, Canvas::MeasureWidth::kBox);
  EXPECT_NEAR(wide.bottom - wide.top, lineHeight, 1.0);
  EXPECT_EQ(wide.right, 1000) << "not tight: the box's width";
  canvas.SetTextAlign(Canvas::TextAlign::kCentre);
  const RectF centred = canvas.MeasureTextInBox(0, 0, 1000, 500, "船舶", Canvas::MeasureWidth::kTight);
  // A tight box follows the alignment, so a short centred text is reported around the middle of
  // the 1000 wide box and not from its left edge.
  EXPECT_NEAR((centred.left + centred.right) / 2, 500, 1.0);
  canvas.SetTextVAlign(Canvas::TextVAlign::kBottom);
  const RectF bottom = canvas.MeasureTextInBox(0, 0, 1000, 500, "船舶", Canvas::MeasureWidth::kTight);
  EXPECT_NEAR(bottom.bottom, 500, 0.5);
}

TEST_F(CanvasTextTest, LongLabelsAreShortenedToTheLongestFittingPrefix) {
  canvas.SetFont("WenQuanYi Micro Hei", 20);
  const RectF one = canvas.MeasureText(0, 0, "船");
  const float lineHeight = one.bottom - one.top, charWidth = one.right - one.left;
  // The extra half character keeps the count at four even when widths round slightly.
  const float w = charWidth * 4.5f;  // four characters a line
  std::string label;
  // Fits: unchanged.
  ASSERT_TRUE(canvas.FitTextToBox(kChinese, w, lineHeight * 3.2f, Canvas::Ellipsis::kAppend, &label));
  // Twelve characters at four a line make three lines, which a height of 3.2 lines holds.
  EXPECT_EQ(label, kChinese);
  // Two lines: eight characters would fit, seven leave room for the ellipsis.
  for (bool ellipsis : {true, false}) {
    ASSERT_TRUE(canvas.FitTextToBox(kChinese, w, lineHeight * 2.2f,
                                    ellipsis ? Canvas::Ellipsis::kAppend : Canvas::Ellipsis::kNone, &label));
    // Seven characters are 21 bytes and eight are 24; the ellipsis takes the place of the eighth.
    const std::string expected = kChinese.substr(0, (ellipsis ? 7 : 8) * 3) + (ellipsis ? "…" : "");
    EXPECT_EQ(label, expected) << "ellipsis " << ellipsis;
  }
  // Latin text with spaces: the prefix fits and one more character would not.
  canvas.SetFont("Consolas", 20);
  const std::string latin = "the quick brown fox jumps over the lazy dog again and again";
  // Measured from y = 0, `bottom` equals the line height, so the box holds two lines and not a
  // third.
  const float h = canvas.MeasureText(0, 0, "x").bottom * 2.5f;
  ASSERT_TRUE(canvas.FitTextToBox(latin, 120, h, Canvas::Ellipsis::kAppend, &label));
  // At least one letter besides the ellipsis, which is three bytes in UTF-8.
  ASSERT_GE(label.size(), 4u);
  EXPECT_EQ(label.substr(label.size() - 3), "…");
  const std::string prefix = label.substr(0, label.size() - 3);
  EXPECT_EQ(latin.compare(0, prefix.size(), prefix), 0);
  // Measures with the width given to FitTextToBox, so the text wraps at the same places.
  auto height = [&](const std::string& s) {
    const RectF r = canvas.MeasureTextInBox(0, 0, 120, h, s, Canvas::MeasureWidth::kBox);
    return r.bottom - r.top;
  };
  EXPECT_LE(height(label), h);
  // Proves the prefix is the longest: one more character with the ellipsis spills onto a third
  // line.
  EXPECT_GT(height(latin.substr(0, prefix.size() + 1) + "…"), h);
  // Not even the ellipsis fits: nothing.
  EXPECT_FALSE(canvas.FitTextToBox(latin, 120, 3, Canvas::Ellipsis::kAppend, &label));
  Wipe();
  canvas.DrawAlignedText(latin, RectF{0, 0, 120, 3}, {.boxed = true, .ellipsis = true});
  const RectI ink = Ink();
  EXPECT_EQ(ink.right, 0) << "nothing drawn";
}

TEST_F(CanvasTextTest, SingleLineBoxedTextIsTrimmedByTheLayout) {
  const std::string text = "a single line far too long for its box";
  const RectF rect{10, 10, 110, 40};
  canvas.DrawAlignedText(text, rect, {.vAlign = Canvas::TextVAlign::kCentre, .boxed = true, .singleLine = true});
  const RectI withoutFlag = Ink();
  EXPECT_LE(withoutFlag.right, 111) << "trimmed to the box";
  // Trimming may remove only the tail; most of the box, which runs from 10 to 110, must still be
  // filled.
  EXPECT_GT(withoutFlag.right, 80);
  const int height = withoutFlag.bottom - withoutFlag.top;
  EXPECT_LT(height, 30) << "one line";
  Wipe();
  canvas.DrawAlignedText(text, rect,
                         {.vAlign = Canvas::TextVAlign::kCentre, .boxed = true, .singleLine = true, .ellipsis = true});
  EXPECT_EQ(Ink(), withoutFlag) << "the ellipsis flag changes nothing in single-line form";
  EXPECT_TRUE(canvas.CurrentState().singleLine);

  // The alignment given to a boxed label stays for the next boxed text.
  Wipe();
  canvas.DrawAlignedText("HH", RectF{0, 0, 300, 50}, {.align = Canvas::TextAlign::kCentre, .boxed = true});
  Wipe();
  // No alignment is passed here, so ink centred on 150 can come only from the setting the previous
  // label left. The box spans y 100 to 150.
  canvas.DrawTextInBox(0, 100, 300, 50, "HH");
  const RectI ink = Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 150, 2.0);
  EXPECT_GE(ink.top, 100);
}

TEST_F(CanvasTextTest, SaveRestoreBringsBackFontAndColour) {
  canvas.Save();
  canvas.SetFont("WenQuanYi Micro Hei", 40, {.italic = true, .bold = true});
  canvas.SetTextColor(Color{255, 0, 0, 255});
  canvas.SetTextAlign(Canvas::TextAlign::kTrailing);
  canvas.Restore();
  const Canvas::State& s = canvas.CurrentState();
  EXPECT_EQ(s.fontFamily, "Consolas");
  EXPECT_EQ(s.fontSize, 20);
  EXPECT_FALSE(s.bold);
  EXPECT_EQ(s.textColor, kInk);
  EXPECT_EQ(s.textAlign, 3);
  // The state alone could be right while the old format was still in use; measuring shows that the
  // font itself came back.
  const RectF m = canvas.MeasureText(0, 0, "MMMM");
  EXPECT_NEAR(m.right - m.left, 4 * 0.602 * 20, 1.0);
}

}  // namespace
}  // namespace Vantir

namespace Vantir {
namespace {

TEST_F(CanvasTextTest, BytesThatAreNotUtf8AreDrawnAsReplacementCharacters) {
  // 0xFF is never valid in UTF-8, 0xC3 lacks its second byte because "C" follows, and 0xE8 0x88 is
  // a three-byte character cut short by the end of the string. The bytes are added as separate
  // chars because "\xC3C" would be read as one longer escape.
  const std::string broken = std::string("AB") + '\xFF' + '\xC3' + "C" + '\xE8' + '\x88';  // stray and cut sequences
  const RectF m = canvas.MeasureText(0, 0, broken);
  const RectF good = canvas.MeasureText(0, 0, "ABxCx");
  // Only a lower bound, as the number of replacement characters depends on how the bad bytes are
  // grouped.
  EXPECT_GT(m.right - m.left, good.right - good.left - 1) << "every character still takes its place";
  canvas.DrawText(0, 0, broken);
  EXPECT_GT(Ink().right, 0);
  std::string label;
  // Two letters about 12 wide fit a line of 30, and a height of 200 has room for enough lines that
  // the bad bytes are not cut off.
  EXPECT_TRUE(canvas.FitTextToBox(broken, 30, 200, Canvas::Ellipsis::kAppend, &label));
  EXPECT_NE(label.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD stands in for the bad bytes";
}

}  // namespace
}  // namespace Vantir

#include <latch>
#include <thread>

#include "render/thread/graphics_thread.h"

namespace Vantir {
namespace {

TEST(GraphicsThread, EachThreadMeasuresWithItsOwnFontMap) {
  InitGraphicsProcess();
  PangoFontMap* mainMap = ComThreadResources::Get().FontMap();
  ASSERT_NE(mainMap, nullptr);
  EXPECT_EQ(ComThreadResources::Get().FontMap(), mainMap) << "one map per thread, made once";
  // Builds its own image and canvas, so that each call works entirely on the thread that makes it
  // and shares no canvas.
  auto measure = [] {
    Image img;
    img.Create(50, 50, 1);
    Canvas canvas;
    canvas.BindImage(&img);
    canvas.SetFont("", 20);
    return canvas.MeasureText(0, 0, "MMMM");
  };
  const RectF here = measure();
  PangoFontMap* workerMaps[2] = {};
  RectF there[2];
  std::thread workers[2];
  std::latch bothAlive(2);  // the two maps exist at once, so their addresses cannot be reused
  for (int i = 0; i < 2; ++i)
    workers[i] = std::thread([&, i] {
      workerMaps[i] = ComThreadResources::Get().FontMap();
      // Each worker has stored its map before it arrives, and neither can go on and end until both
      // have.
      bothAlive.arrive_and_wait();
      there[i] = measure();
    });
  // Joining comes before the arrays are read. Each worker writes only its own slot, so no lock is
  // needed.
  for (auto& w : workers) w.join();
  EXPECT_NE(workerMaps[0], mainMap);
  EXPECT_NE(workerMaps[0], workerMaps[1]);
  for (const RectF& r : there) {
    // Separate font maps must still lead to the same face and metrics, or text would change size
    // with the thread that measures it.
    EXPECT_FLOAT_EQ(r.right, here.right);
    EXPECT_FLOAT_EQ(r.bottom, here.bottom);
  }
}

}  // namespace
}  // namespace Vantir
