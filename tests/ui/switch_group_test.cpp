// The labelled switch: its layout, toggling only by a click on the switch, quiet SetChecked, and a
// disabled switch that ignores clicks but still shows what SetChecked sets.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/switch_group.h"

namespace Vantir::UiTest {
namespace {

using UI::SwitchGroup;

class SwitchGroupTest : public WindowTest {
 protected:
  // A group at (100, 100)-(400, 140), built with its label.
  SwitchGroup* AddGroup() {
    auto* g = Add<SwitchGroup>(RectF{100, 100, 400, 140}, nullptr, 300);
    g->Build("显示船名");
    g->OnToggled = [this](bool on) { reports.push_back(on); };
    window.Layout();
    Tick();
    return g;
  }
  void ClickAndSettle(float x, float y) {
    Click(x, y);
    Tick(600);
  }
  Color SwitchFillAt(SwitchGroup* g) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    const RectF f = g->Switch->Frame();
    // Left end of the pill, clear of the knob when it is on the right.
    return img.At(static_cast<int>(f.left + 3), static_cast<int>((f.top + f.bottom) / 2));
  }
  PointF SwitchCentre(SwitchGroup* g) const { return g->Switch->Frame().Center(); }

  std::vector<bool> reports;
};

TEST_F(SwitchGroupTest, SwitchAtTheLeftAndTheLabelAfterIt) {
  SwitchGroup* g = AddGroup();
  ASSERT_NE(g->Switch, nullptr);
  ASSERT_NE(g->Label(), nullptr);
  const RectF sw = g->Switch->Frame();
  EXPECT_NEAR(sw.left, 100, 0.01);
  EXPECT_NEAR(sw.Width(), 40, 0.01);   // 8 mm
  EXPECT_NEAR(sw.Height(), 25, 0.01);  // 5 mm
  EXPECT_NEAR(sw.Center().y, 120, 0.01);
  const RectF label = g->Label()->Frame();
  EXPECT_NEAR(label.left, sw.right, 0.01);
  EXPECT_NEAR(label.right, 400, 0.01);
  EXPECT_NEAR(label.Height(), 30, 0.01);  // 6 mm
  EXPECT_NEAR(label.Center().y, 120, 0.01);
  EXPECT_EQ(std::get<std::string>(g->Label()->text), "显示船名");
  EXPECT_EQ(g->ChildCount(), 2);
  g->Build("again");
  EXPECT_EQ(g->ChildCount(), 2);  // built once only
}

TEST_F(SwitchGroupTest, ClicksOnTheSwitchToggleAndReportTheNewStateClicksOnTheLabelDoNothing) {
  SwitchGroup* g = AddGroup();
  const PointF sw = SwitchCentre(g);
  ClickAndSettle(sw.x, sw.y);
  EXPECT_TRUE(g->IsOn);
  EXPECT_TRUE(g->Switch->on);
  ClickAndSettle(sw.x, sw.y);
  EXPECT_FALSE(g->IsOn);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));

  const PointF label = g->Label()->Frame().Center();
  ClickAndSettle(label.x, label.y);
  EXPECT_FALSE(g->IsOn);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SwitchGroupTest, SetCheckedChangesTheLookWithoutReporting) {
  SwitchGroup* g = AddGroup();
  const Color off = SwitchFillAt(g);
  g->SetChecked(true);
  EXPECT_TRUE(g->IsOn);
  const Color on = SwitchFillAt(g);
  EXPECT_NE(on, off);
  EXPECT_EQ(on, g->Switch->onColor);
  EXPECT_TRUE(reports.empty());
  // The next click starts from the state SetChecked left.
  const PointF sw = SwitchCentre(g);
  ClickAndSettle(sw.x, sw.y);
  EXPECT_EQ(reports, (std::vector<bool>{false}));
}

TEST_F(SwitchGroupTest, DisabledSwitchIgnoresClicksButShowsWhatSetCheckedSets) {
  SwitchGroup* g = AddGroup();
  g->SetSwitchEnabled(false);
  const PointF sw = SwitchCentre(g);
  ClickAndSettle(sw.x, sw.y);
  EXPECT_FALSE(g->IsOn);
  EXPECT_TRUE(reports.empty());
  g->SetChecked(true);
  EXPECT_EQ(SwitchFillAt(g), g->Switch->onColor);
  g->SetSwitchEnabled(true);
  ClickAndSettle(sw.x, sw.y);
  EXPECT_EQ(reports, (std::vector<bool>{false}));

  SwitchGroup unbuilt;  // nothing to enable or check: no crash, the state is still kept
  unbuilt.SetSwitchEnabled(false);
  unbuilt.SetChecked(true);
  EXPECT_TRUE(unbuilt.IsOn);
}

}  // namespace
}  // namespace Vantir::UiTest
