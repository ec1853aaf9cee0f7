// Toolbar entries on row and column shelves in a root window: sizes, the fills of each kind under
// the pointer and when active, icons and captions, growing text entries and clicks.
#include <gtest/gtest.h>

#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_shelf.h"
#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

using UiTest::CanvasImage;

class ToolbarItemTest : public UiTest::WindowTest {
 protected:
  ToolbarItemTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);  // 5 px per mm
    row = new ToolbarShelf(1);
    UiTest::PlaceAt(row, RectF{0, 0, 800, 40});  // an 8 mm row
    EXPECT_TRUE(window.AddView(row));
  }
  ToolbarItem* Append(ToolbarShelf* shelf, ToolbarItem* item, float lengthMm) {
    item->SetLength(lengthMm);
    EXPECT_TRUE(shelf->GetModel()->Append(item));
    return item;
  }
  void Lay() {
    row->Reload();
    EXPECT_EQ(window.Layout(), 0);
  }
  void Paint(CanvasImage& img) {
    img.canvas.Clear(Color{0, 0, 0, 255});
    window.Paint(&img.canvas);
  }
  ToolbarShelf* row = nullptr;
};

TEST_F(ToolbarItemTest, SizeFollowsTheShelfAndItsOrientation) {
  ToolbarItem loose(kTextItem, "x", kNoTextIcon);
  EXPECT_EQ(loose.Width(), 0);
  EXPECT_EQ(loose.Height(), 0);
  ToolbarItem* a = Append(row, new ToolbarItem(kIconCaptionItem, "设置", 136), 18);
  EXPECT_FLOAT_EQ(a->Width(), 90);
  Lay();
  EXPECT_FLOAT_EQ(a->Height(), 40);

  auto* column = new ToolbarShelf(2);
  column->orientation = uiList::kVertical;
  UiTest::PlaceAt(column, RectF{0, 100, 150, 400});
  ASSERT_TRUE(window.AddView(column));
  ToolbarItem* b = Append(column, new ToolbarItem(kTextItem, "b", kNoTextIcon), 10);
  column->Reload();
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(b->Width(), 150);
  EXPECT_FLOAT_EQ(b->Height(), 50);
}

TEST_F(ToolbarItemTest, HoverPressedAndActiveFillsButNeverOnASeparator) {
  ToolbarItem* entry = Append(row, new ToolbarItem(kIconCaptionItem, "", -5), 18);  // no such icon
  ToolbarItem* sep = Append(row, new ToolbarItem(kSeparatorItem, "", kNoSeparatorIcon), 2);
  Lay();
  CanvasImage img(800, 40);
  const Color back{75 * 200 / 255, 73 * 200 / 255, 59 * 200 / 255, 255};  // the bar over black
  Paint(img);
  EXPECT_NEAR(img.At(45, 3).r, back.r, 2);

  window.OnMove(45, 20);
  Paint(img);
  EXPECT_GT(img.At(45, 3).r, back.r + 30);  // the hover grey
  EXPECT_LT(img.At(45, 3).b, img.At(45, 3).r + 5);

  entry->SetActive(true);  // the pressed colour over the whole entry, hover beneath it
  Paint(img);
  const Color active = img.At(45, 3);
  EXPECT_GT(active.r, active.b + 80);
  EXPECT_EQ(img.At(2, 38), active);

  sep->SetActive(true);
  window.OnMove(91, 30);  // over the separator, off its line
  Paint(img);
  EXPECT_NEAR(img.At(91, 3).r, back.r, 2);
  // Its line: light grey through the middle, 1 mm short of both ends.
  EXPECT_GT(img.At(95, 20).g, 150);
  EXPECT_NEAR(img.At(95, 2).g, back.g, 2);
}

TEST_F(ToolbarItemTest, IconAndCaptionAreLaidOutAsTheKindSays) {
  // A square icon (the region playback icon: dashed square, green triangle in its middle).
  Append(row, new ToolbarItem(kIconCaptionItem, "回放", 179), 26);
  Append(row, new ToolbarItem(kIconItem, "", 179), 8);
  Lay();
  CanvasImage img(800, 40);
  Paint(img);
  // Kind 2: 7 mm wide and 6 mm high from 1 mm inside the left edge: centre (22.5, 20).
  const Color mid = img.At(22, 20);
  EXPECT_GT(mid.g, mid.r + 60);
  EXPECT_LT(img.At(42, 20).g, 150);  // nothing of the icon right of x 40
  // The caption ends 1 mm inside the right edge (x 125): white glyphs left of it, none past it.
  int captionPixels = 0, past = 0;
  for (int y = 5; y < 35; ++y) {
    for (int x = 80; x < 125; ++x) captionPixels += img.At(x, y).b > 200;
    for (int x = 126; x < 130; ++x) past += img.At(x, y).b > 200;
  }
  EXPECT_GT(captionPixels, 30);
  EXPECT_EQ(past, 0);
  // Kind 0: the icon stretched over the entry less 1 mm (x 135..165): its middle at x 150.
  const Color iconMid = img.At(150, 20);
  EXPECT_GT(iconMid.g, iconMid.r + 60);
}

TEST_F(ToolbarItemTest, TextEntryGrowsToItsCaptionAndShortCaptionsStay) {
  ToolbarItem* grows = Append(row, new ToolbarItem(kTextItem, "当前比例尺 1:25000", kNoTextIcon), 8);
  ToolbarItem* stays = Append(row, new ToolbarItem(kTextItem, "1", kNoTextIcon), 8);
  grows->SetAutoSize(true);
  stays->SetAutoSize(true);
  Lay();
  CanvasImage img(800, 40);
  Paint(img);
  EXPECT_GT(grows->Length(), 30);
  EXPECT_EQ(stays->Length(), 8);
  const float grown = grows->Length();
  Tick(10);  // the shelf lays its entries out again
  Paint(img);
  EXPECT_EQ(grows->Length(), grown);
  EXPECT_FLOAT_EQ(row->ItemOffset(1), grown / 0.2f);
  int text = 0;
  for (int x = 0; x < int(grown / 0.2f); ++x) text += img.At(x, 20).r > 200;
  EXPECT_GT(text, 5);
}

// The status bar's scale: sized at 1:246, then zoomed out to 1:10951. Two digits more do not fit
// the 2 mm its text keeps from each end; the entry grows again instead of showing "1:109…".
TEST_F(ToolbarItemTest, AGrowingEntryGrowsAgainBeforeItsCaptionIsCut) {
  ToolbarItem* scale = Append(row, new ToolbarItem(kTextItem, "当前比例尺 1:246", kNoTextIcon), 8);
  scale->SetAutoSize(true);
  Lay();
  CanvasImage img(800, 40);
  Paint(img);
  Tick(10);
  Paint(img);
  const float sized = scale->Length();
  scale->SetCaption("当前比例尺 1:10951");
  Paint(img);
  EXPECT_GT(scale->Length(), sized);
  Tick(10);
  Paint(img);
  // Bold 4 mm text: the whole caption fits between the entry's 2 mm insets.
  img.canvas.SetFont("Consolas", 20, {.bold = true});
  const float captionMm = img.canvas.MeasureText(0, 0, "当前比例尺 1:10951").Width() * 0.2f;
  EXPECT_LE(captionMm + 4, scale->Length());
}

TEST_F(ToolbarItemTest, OverlongTextIsTrimmedAndClicksRunTheActionWhenThereIsOne) {
  ToolbarItem* text = Append(row, new ToolbarItem(kTextItem, "一段很长很长很长很长很长的说明文字", kNoTextIcon), 12);
  ToolbarItem* plain = Append(row, new ToolbarItem(kTextItem, "b", kNoTextIcon), 8);
  Lay();
  CanvasImage img(800, 40);
  Paint(img);
  EXPECT_EQ(text->Length(), 12);
  // Trimmed, not spilled: nothing white over the next entry.
  int spill = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 61; x < 70; ++x) spill += img.At(x, y).r > 200;
  EXPECT_EQ(spill, 0);
  int runs = 0;
  text->SetAction([&] { ++runs; });
  Click(30, 20);
  EXPECT_EQ(runs, 1);
  Tick(1000);
  Click(80, 20);  // no action: nothing
  EXPECT_EQ(runs, 1);
  (void)plain;
}

}  // namespace
}  // namespace Vantir::UI
