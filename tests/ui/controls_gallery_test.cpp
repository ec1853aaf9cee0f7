// A gallery of the toolkit's controls in their states, painted by one root window: a form with its
// title bar and buttons, labels, sliders, switches, a progress label, tab header, two time pickers
// (date and time page), search result lines, paired readouts, an option list and text labels. Every widget must have drawn
// something in its place; with CORVANE_PNG_OUT_DIR set the picture is written there as
// "controls_gallery.png" to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/date_wheel.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/option_list.h"
#include "ui/widgets/paired_readout_view.h"
#include "ui/widgets/progress_text_view.h"
#include "ui/widgets/search_label_view.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/switch_view.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/tab_header.h"
#include "ui/widgets/time_picker.h"
#include "ui/core/ui_form.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

constexpr Color kChartBlue{92, 120, 150, 255};

class GalleryTest : public WindowTest {
 protected:
  GalleryTest() {
    window.Root()->SetFrame(RectF{0, 0, 1100, 760});
    ApplyUiPalette(0);
    Add(RectF{0, 0, 1100, 760})->onDraw = FillWith(kChartBlue);
  }
  template <typename V>
  V* Place(V* v, const RectF& r) {
    PlaceAt(v, r);
    EXPECT_TRUE(window.AddView(v));
    cells.push_back(r);
    return v;
  }

  std::vector<RectF> cells;
};

TEST_F(GalleryTest, EveryControlDrawsInItsPlace) {
  // A form with its title bar, back and close buttons, and two push-button labels.
  auto* form = Place(new uiForm, RectF{20, 20, 360, 200});
  form->onDrawBelow = FillWith(Color{75, 73, 59, 232});
  auto* title = new UI::FormTitle;
  title->Text = "船舶信息 Ship";
  title->ShowClose = title->ShowBack = true;
  ASSERT_TRUE(form->Pack().AddView(title));
  title->CreateButtons();
  const char* texts[] = {"取消", "确定"};
  for (int i = 0; i < 2; ++i) {
    auto* b = new UI::TextView;
    b->Text = texts[i];
    b->BackColor = Color{80, 193, 251, 255};
    b->TextColor = Color{255, 255, 255, 232};
    b->Rounded = i == 1;
    b->BorderColor = i == 1 ? Color{255, 255, 255, 255} : Color{};
    PlaceAt(b, RectF{20.0f + i * 160, 120, 160.0f + i * 160, 160});
    ASSERT_TRUE(form->Pack().AddView(b));
  }

  auto* slider = Place(new uiSliderView, RectF{380, 20, 780, 100});
  slider->SetValue(30);
  slider->SetValueSuffix("%");
  slider->SetCaption("回放进度");
  auto* bare = Place(new uiSliderView, RectF{380, 110, 780, 190});
  bare->SetStepButtonsVisible(false);
  bare->SetRange(1, 3);
  bare->SetValue(2);
  bare->SetAccentColor(Color{0, 162, 232, 200});

  auto* off = Place(new uiSwitch, RectF{800, 30, 840, 55});
  auto* on = Place(new uiSwitch, RectF{860, 30, 900, 55});
  on->on = true;
  (void)off;
  auto* progress = Place(new uiExTextView, RectF{800, 80, 1000, 120});
  progress->percent = 40;
  progress->Text = "查询 40%";
  progress->TextColor = Color{255, 255, 255, 255};
  progress->BorderColor = Color{200, 200, 200, 200};

  auto* tabs = Place(new uiTabHeader, RectF{800, 140, 1080, 190});
  for (const char* t : {"驶入", "驶出", "停留"}) tabs->AddTab(t);
  ASSERT_TRUE(tabs->Build());
  tabs->selected = 1;

  // Each picker in a form of its own, as panels open them (its wheels and buttons have fixed ids).
  uiTimePicker* timePicker = nullptr;
  for (int i = 0; i < 2; ++i) {
    auto* holder = Place(new uiForm, RectF{20.0f + i * 340, 220, 340.0f + i * 340, 540});
    auto* picker = new uiTimePicker;
    FillPackRoot(picker);
    ASSERT_TRUE(holder->Pack().AddView(picker));
    ASSERT_TRUE(picker->Build(i == 0 ? Time::FromDateTime(2026, 12, 10, 8, 30, 0, -1)
                                     : Time::FromDateTime(2024, 2, 29, 23, 59, 0, -1)));
    timePicker = picker;
  }

  auto* mmsi = Place(new UI::LabelView(UI::LabelView::kMmsi, "413012345"), RectF{700, 220, 1080, 260});
  mmsi->SetHighlight("0123");
  Place(new UI::LabelView(UI::LabelView::kName, "COSCO SHIPPING 远洋"), RectF{700, 270, 1080, 310});
  auto* readout = Place(new UI::ParallelView(0), RectF{700, 330, 1080, 450});
  readout->left = {"航向", "-12.46", "°", UI::ParallelView::kUnitTop, true};
  readout->right = {"航速", "8.3", "kn", UI::ParallelView::kUnitCentre, true};
  auto* readout2 = Place(new UI::ParallelView(0), RectF{700, 470, 1080, 590});
  readout2->left = {"艏向", "0.0000001", "", UI::ParallelView::kUnitCentre, true};
  readout2->right = {"转向率", "-4", "°/min", UI::ParallelView::kUnitBottom, true};

  auto* options = Place(new UI::uiOptionList, RectF{20, 560, 320, 600});
  options->orientation = uiList::kHorizontal;
  for (const char* kind : {"点", "线", "面"}) options->AddOption(kind);
  options->Select(1);
  auto* textView = Place(new uiTextView, RectF{360, 560, 600, 600});
  textView->text = std::string("圆角标签 fit text that is too long to fit");
  textView->shape = uiTextView::kRoundedRectangle;
  textView->backgroundColor = Color{0, 162, 232, 200};
  textView->textColor = Color{255, 255, 255, 255};
  textView->borderColor = Color{255, 255, 255, 255};
  textView->fitText = true;
  auto* circle = Place(new uiTextView, RectF{620, 560, 700, 600});
  circle->text = std::string("9");
  circle->shape = uiTextView::kCircle;
  circle->backgroundColor = Color{255, 139, 0, 255};
  circle->textColor = Color{255, 255, 255, 255};

  ASSERT_EQ(window.Layout(), 0);
  CanvasImage warmUp(1100, 760);
  window.Paint(&warmUp.canvas);  // the wheels load their fields at their first draw
  Click(600, 245);  // the time page of the second picker
  Tick(600);
  window.OnMove(250, 155);  // hover the second button of the form
  CanvasImage img(1100, 760);
  window.Paint(&img.canvas);

  for (const RectF& r : cells) {
    int drawn = 0;
    for (int y = int(r.top); y < r.bottom; y += 2) {
      for (int x = int(r.left); x < r.right; x += 2) drawn += !(img.At(x, y) == kChartBlue);
    }
    EXPECT_GT(drawn, 10) << r.left << "," << r.top;
  }
  EXPECT_EQ(timePicker->Header()->GetSelected(), 1);
  if (const char* dir = std::getenv("CORVANE_PNG_OUT_DIR")) {
    EXPECT_TRUE(WriteWindowPng(window, 1100, 760, kChartBlue, std::string(dir) + "/controls_gallery.png"));
  }
}

}  // namespace
}  // namespace Vantir::UiTest
