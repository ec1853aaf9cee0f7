// The monitoring forms once registered: the toolbar's rule entry pushes the built rule form of the
// area it names (nothing for an area the store no longer has), a double click on an area of the
// main chart opens that area's form, and the chart's clicks reach the camera markers.
#include <gtest/gtest.h>

#include <memory>

#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "chartdata/geojson.h"
#include "chartdata/viewport.h"
#include "render/frame/chart.h"
#include "dialogs/monitoring_forms.h"
#include "dialogs/toolbar_services.h"
#include "panels/rule_form.h"
#include "services/monitored_area.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/host/edit_view.h"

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

TEST_F(MonitoringFormsTest, ADoubleClickOnAnAreaOpensItsRuleForm) {
  UI::RegisterMonitoringForms();
  ASSERT_TRUE(GetRootHandlerHooks().openAreaRules);
  AreaTables::Instance().Clear();
  auto area = std::make_shared<Feature>();
  area->source = std::make_shared<GeoJson::FT>();
  ASSERT_TRUE(area->source->Parse(Json::parse(
      R"({"type":"Feature","properties":{"VANTIR_ID":8,"VANTIR_NAM":"南航道"},)"
      R"("geometry":{"type":"Polygon","coordinates":[[[-30,-30],[30,-30],[30,30],[-30,30],[-30,-30]]]}})")));
  ASSERT_TRUE(area->FromGeoJson());
  AreaTables::Instance().Insert(area);
  // The main chart's view: find a screen point inside the area and one far outside it.
  const Viewport view = MainChart().SyncViewport();
  double sx, sy, ox, oy;
  view.MapToScreenD(0, 0, &sx, &sy);
  view.MapToScreenD(area->geometry.Points()[2].x / 100.0 * 2, area->geometry.Points()[2].y / 100.0 * 2, &ox, &oy);
  CCorvaneDlg dialog;
  GetRootHandlerHooks().openAreaRules(dialog, window, float(ox), float(oy));
  EXPECT_EQ(Depth(), 0);
  GetRootHandlerHooks().openAreaRules(dialog, window, float(sx), float(sy));
  ASSERT_EQ(Depth(), 1);
  auto* form = dynamic_cast<UI::RuleAttribute*>(window.FindView(UI::kRuleFormId));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Area(), area);
  EXPECT_EQ(form->NameEdit()->Text(), "南航道");
  AreaTables::Instance().Clear();
}

}  // namespace
}  // namespace Vantir::UiTest
