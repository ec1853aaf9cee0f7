// A root window with the window chrome built as the program builds it (title bar, main toolbar,
// side shelf, and a plain status bar stand-in), at 5 pixels per millimetre, with toolbar services
// that make test panels and record what the toolbar asks of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/root_parts.h"
#include "dialogs/app_title.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/trans_shelf.h"
#include "dialogs/window_chrome.h"
#include "foundation/task_manager.h"
#include "net/tls_session.h"
#include "render/canvas/display_units.h"
#include "services/monitored_area.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/ui_form.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UI::ChromeTest {

// A side panel of a given block type, filled with a colour, 60 mm high.
class TestPanel : public uiBlock {
 public:
  TestPanel(int32_t type, Color fill) : type_(type) {
    Pack().Root()->onDraw = UiTest::FillWith(fill);
  }
  int32_t TypeId() const override { return type_; }
  float Height() const override { return 300; }
  std::vector<int32_t> selected;  // the monitored-area list's selection

 private:
  int32_t type_;
};

class ChromeWindowTest : public UiTest::WindowTest {
 protected:
  ChromeWindowTest() {
    // The refresh and delete entries post HTTP requests: OpenSSL sets itself up here, on the main
    // thread, rather than in a task worker's thread-local storage, which the leak checker reports.
    TlsClientContext::Instance().Get();
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    window.Root()->SetFrame(RectF{0, 0, 1600, 500});
    RegisterServices();
    // The status bar stand-in along the bottom, 8 mm high.
    auto* status = new uiView(kStatusBarId);
    status->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
    status->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
    status->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
    status->SetYSize(SizeAnchor(LayoutLength::Mm(8)));
    EXPECT_TRUE(window.AddView(status));
    title = AddAppTitle(window);
    toolbar = AddMainToolbar(window);
    shelf = AddSideShelf(window);
    EXPECT_EQ(window.Layout(), 0);
  }
  ~ChromeWindowTest() override {
    // The refresh and delete entries post requests: the test ends only once no worker runs them any
    // more, as the program collects its tasks before it exits (a worker still inside a request
    // would meet the process-wide objects being destroyed).
    WaitForTasks();
    DropInfoBlock();
    window.RemoveView(0, true);
    SetToolbarServices({});
  }

  // Runs the finishing steps of finished tasks until none is left; a failure after a minute (a
  // safety net against a hang, not a timing assumption).
  void WaitForTasks() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!TaskManager::Instance().IsIdle() && std::chrono::steady_clock::now() < limit) {
      TaskManager::Instance().Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(TaskManager::Instance().IsIdle());
  }

  void RegisterServices() {
    ToolbarServices s;
    auto panel = [this](const char* name, int32_t type, Color fill) {
      return [this, name, type, fill]() -> uiBlock* {
        ++made[name];
        auto* p = new TestPanel(type, fill);
        if (type == kFeatureListBlock) featureList = p;
        return p;
      };
    };
    s.featureList = panel("featureList", kFeatureListBlock, Color{60, 90, 60, 255});
    s.settings = panel("settings", kSettingsBlock, Color{90, 60, 60, 255});
    s.shipSearch = panel("shipSearch", kShipSearchBlock, Color{60, 60, 90, 255});
    s.shipPlayback = panel("shipPlayback", kShipPlaybackBlock, Color{90, 90, 60, 255});
    s.regionPlayback = panel("regionPlayback", kRegionPlaybackBlock, Color{90, 60, 90, 255});
    s.regionStatistics = panel("regionStatistics", kRegionStatisticsBlock, Color{60, 90, 90, 255});
    s.pilotPlans = panel("pilotPlans", 40, Color{70, 70, 70, 255});
    s.watchList = panel("watchList", 41, Color{80, 80, 80, 255});
    s.shipFilter = panel("shipFilter", kShipFilterBlock, Color{100, 80, 60, 255});
    s.plotList = panel("plotList", kPlotListBlock, Color{60, 80, 100, 255});
    s.selectedAreaIds = [this](uiBlock* list, std::vector<int32_t>* ids) {
      if (!listHasModel) return false;
      *ids = static_cast<TestPanel*>(list)->selected;
      return true;
    };
    s.confirm = [this](uiWindow*, const std::string& title, const std::string& message, std::function<void()> ok) {
      confirmTitles.push_back(title + "|" + message);
      pendingOk = std::move(ok);
    };
    s.openRuleForm = [this](uiWindow*, const std::shared_ptr<Feature>& area) { ruleFormAreas.push_back(area->id); };
    s.makeRegionSaver = [this]() -> uiForm* {
      ++made["regionSaver"];
      return new uiForm(kRegionSaverId);
    };
    s.buildRegionSaver = [this](uiView* v) { builtSavers.push_back(v); };
    s.displayCategory = [this] { return category; };
    s.setDisplayCategory = [this](int32_t c) { category = c; };
    SetToolbarServices(std::move(s));
  }

  // Scrolls the toolbar so that the entry shows and clicks its middle.
  void ClickEntry(int32_t index) {
    toolbar->SetScrollOffset(std::min(toolbar->ItemOffset(index), toolbar->MaxOffset()), true);
    Tick(1000);
    const float x = toolbar->ItemOffset(index) - toolbar->DisplayOffset() + toolbar->ItemAt(index)->Width() / 2;
    Click(x, 20);
    Tick(10);
  }
  int32_t Index(const std::string& caption) {
    for (int32_t i = 0; i < toolbar->GetModel()->Count(); ++i)
      if (toolbar->ItemAt(i)->Caption() == caption) return i;
    ADD_FAILURE() << "no entry " << caption;
    return 0;
  }
  void ClickEntry(const std::string& caption) { ClickEntry(Index(caption)); }
  std::vector<int32_t> ShelfTypes() {
    std::vector<int32_t> types;
    for (uiBlock* b : shelf->GetModel()->Blocks()) types.push_back(b->TypeId());
    return types;
  }
  std::string ToastText() {
    window.Tick();
    return UiTest::ShownToastText(window);
  }

  AppTitle* title = nullptr;
  ToolbarShelf* toolbar = nullptr;
  TransShelf* shelf = nullptr;
  TestPanel* featureList = nullptr;
  std::map<std::string, int> made;
  bool listHasModel = true;
  std::vector<std::string> confirmTitles;
  std::function<void()> pendingOk;
  std::vector<int32_t> ruleFormAreas;
  std::vector<uiView*> builtSavers;
  int32_t category = 2;
};

}  // namespace Vantir::UI::ChromeTest
