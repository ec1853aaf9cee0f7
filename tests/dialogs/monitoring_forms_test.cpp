// The monitoring forms once registered: the toolbar's rule entry pushes the built rule form of the
// area it names (nothing for an area the store no longer has), and the chart's clicks reach the
// camera markers.
#include <gtest/gtest.h>

#include <memory>

#include "app/root_handlers.h"
#include "dialogs/monitoring_forms.h"
#include "dialogs/toolbar_services.h"
#include "panels/rule_form.h"
#include "services/monitored_area.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/edit_view.h"

namespace Vantir::UiTest {
namespace {

class MonitoringFormsTest : public DialogTest {
 protected:
  MonitoringFormsTest() : saved_(UI::GetToolbarServices()), savedHooks_(GetRootHandlerHooks()) {}
  ~MonitoringFormsTest() override {
    UI::SetToolbarServices(saved_);
    GetRootHandlerHooks() = savedHooks_;
  }

  UI::ToolbarServices saved_;
  RootHandlerHooks savedHooks_;
};

TEST_F(MonitoringFormsTest, TheToolbarOpensTheBuiltRuleFormOfTheArea) {
  UI::RegisterMonitoringForms();
  const auto& open = UI::GetToolbarServices().openRuleForm;
  ASSERT_TRUE(open);
  EXPECT_TRUE(GetRootHandlerHooks().cameraClick);

  open(&window, nullptr);
  EXPECT_EQ(Depth(), 0) << "no form for an area that is gone";

  auto area = std::make_shared<Feature>();
  area->id = 5;
  area->name = "北锚地";
  open(&window, area);
  ASSERT_EQ(Depth(), 1);
  auto* form = dynamic_cast<UI::RuleAttribute*>(window.FindView(UI::kRuleFormId));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->NameEdit(), nullptr) << "built";
  EXPECT_EQ(form->NameEdit()->Text(), "北锚地");
}

}  // namespace
}  // namespace Vantir::UiTest
