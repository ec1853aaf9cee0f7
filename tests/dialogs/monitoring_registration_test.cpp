// What the monitoring panels hand to the shell: the toolbar's side-panel factory with its selection
// reader and the save-focused-area form, the focused-areas form built from the stored list, the
// agreement pushed at start-up, the new-version form of the update check, the colour tables of the
// ship layer and the server data poll of the root tick.
#include <gtest/gtest.h>

#include <memory>

#include "ais/ship_colour_tables.h"
#include "app/app_config.h"
#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "app/update_check.h"
#include "dialogs/about_form.h"
#include "dialogs/monitoring_registration.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/version_form.h"
#include "panels/feature_list.h"
#include "panels/focused_area_store.h"
#include "panels/focused_areas.h"
#include "panels/group_list.h"
#include "panels/region_saver.h"
#include "services/json_features.h"
#include "services/monitored_area.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "tests/ui/dialog_fixture.h"

namespace Vantir::UiTest {
namespace {

// Each test starts with the monitoring panels registered and then goes through the registries the
// shell itself uses: toolbar services, root parts, root handler hooks and the colour table
// getters. Those registries and the area stores outlive a test, so the fixture registers in its
// constructor and empties them in its destructor. A test that fills another shared store has to
// add it to that cleanup, or its data reaches the next test.
class MonitoringRegistrationTest : public DialogTest {
 protected:
  MonitoringRegistrationTest() { UI::RegisterMonitoringPanels(); }
  ~MonitoringRegistrationTest() override {
    // The destructor body runs before `dialog` and the base class are destroyed, so the views go
    // while both still exist.
    window.RemoveView(0, true);
    ClearRootParts();
    UI::SetToolbarServices({});
    SetVersionFormOpener(nullptr);
    GetRootHandlerHooks().pollServerData = nullptr;
    FocusedAreas().clear();
    GetAppConfig().focusedAreas.clear();
    OP::JsonFeatures::Instance().Clear();
  }
  CCorvaneDlg dialog;
};

TEST_F(MonitoringRegistrationTest, FeatureListFactoryAndItsSelection) {
  const UI::ToolbarServices& services = UI::GetToolbarServices();
  ASSERT_TRUE(services.featureList && services.selectedAreaIds);
  // No shelf takes this block, so the test owns it and frees it at the end of the scope.
  std::unique_ptr<uiBlock> block(services.featureList());
  auto* panel = dynamic_cast<UI::BkFeatureList*>(block.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->List(), nullptr);
  EXPECT_EQ(panel->TypeId(), UI::kFeatureListBlock);

  auto area = [](int32_t id) {
    auto f = std::make_shared<Feature>();
    f->id = id;
    f->group = "G";
    return f;
  };
  // The areas arrive after the panel was made, and nothing here refreshes the list by hand: its
  // model has to show the groups built below.
  OP::JsonFeatures::Instance().Add(area(9));
  OP::JsonFeatures::Instance().Add(area(4));
  OP::JsonFeatures::Instance().BuildGroups();
  // Both areas share group "G", and selecting rows 1 and 2 yields both, so row 0 is not an area.
  // The ids come back as 4, 9 although 9 was added first: callers can't count on insertion order.
  panel->List()->Model().SetSelected(1, true);
  panel->List()->Model().SetSelected(2, true);
  std::vector<int32_t> ids;
  ASSERT_TRUE(services.selectedAreaIds(block.get(), &ids));
  EXPECT_EQ(ids, (std::vector<int32_t>{4, 9}));
  // Without a block the reader reports failure by its return value, which a caller has to check
  // before using `ids`.
  EXPECT_FALSE(services.selectedAreaIds(nullptr, &ids));
}

TEST_F(MonitoringRegistrationTest, RegionSaverIsMadeAndBuilt) {
  const UI::ToolbarServices& services = UI::GetToolbarServices();
  ASSERT_TRUE(services.makeRegionSaver && services.buildRegionSaver);
  uiForm* form = services.makeRegionSaver();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Id(), UI::kRegionSaverId);
  window.ShowModeless(form, true);
  // Building is a separate step after showing; the OK button is looked for only once it has run.
  services.buildRegionSaver(form);
  EXPECT_NE(static_cast<UI::RegionSaver*>(form)->OkButton, nullptr);
}

TEST_F(MonitoringRegistrationTest, FocusedAreasFormStartsFromTheStoredList) {
  const std::string stored = PackFocusedAreas({{"港口", 121.5, 31.25, 50000, 0}, {"外海", 123, 30, 1e5, 9000}});
  // Copied by length rather than as a C string, so zero bytes in the packed list survive.
  GetAppConfig().focusedAreas.assign(stored.begin(), stored.end());
  auto* title = new uiView(kTitleBarId);
  PlaceAt(title, RectF{500, 0, 800, 40});
  window.Root()->AddChild(title);
  ASSERT_TRUE(BuildRootPart(RootPart::kFocusedAreas, dialog, window));
  auto* form = static_cast<UI::FocusedArea*>(window.FindView(kFocusedAreaFormId));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->visibility, uiView::kShown);
  EXPECT_EQ(form->List()->GetItemCount(), 2);
  ASSERT_EQ(FocusedAreas().size(), 2u);
  // The rotation is the last field of the last entry (9000, against 0 in the first), so a list cut
  // short or misaligned while unpacking would show here.
  EXPECT_EQ(FocusedAreas()[1].rotation, 9000);
}

TEST_F(MonitoringRegistrationTest, AgreementAndNewVersionFormsAreShown) {
  ASSERT_TRUE(BuildRootPart(RootPart::kAgreement, dialog, window));
  auto* about = dynamic_cast<UI::AboutForm*>(window.FindView(UI::kAboutFormId));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Mode, UI::AboutForm::kAgreement);
  // The agreement is taken off first, so the new-version form is shown without it.
  ASSERT_TRUE(window.PopForm());

  // A decision filled in by hand reaches the form without asking an update server.
  UpdateDecision decision;
  decision.verdict = UpdateVerdict::kNewVersion;
  decision.manifest = {{"version", "9.0"}, {"note", "新"}};
  ShowUpdateDecision(&window, decision);
  EXPECT_NE(window.FindView(UI::kVersionFormId), nullptr);
}

TEST_F(MonitoringRegistrationTest, ShipLayerHasTheColourTablesAndTheTickPolls) {
  // Addresses are compared, not contents: the ship layer must read the very tables that the rules
  // and groups fill, so later colour changes reach it without registering again.
  EXPECT_EQ(RuleColourTable(), &RuleColours());
  EXPECT_EQ(GroupColourTable(), &GroupColours());
  EXPECT_TRUE(GetRootHandlerHooks().pollServerData);
}

}  // namespace
}  // namespace Vantir::UiTest
