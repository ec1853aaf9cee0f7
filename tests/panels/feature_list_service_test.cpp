// The monitored-area list fed by the rule-engine service fixture: a served area list fills the
// rows, every read a failing service spoils empties them and is told, the service back again fills
// them.
#include <gtest/gtest.h>

#include "foundation/task_manager.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "services/server_poll.h"
#include "tests/panels/panels_fixture.h"
#include "tests/services/services_test_env.h"

namespace Vantir::PanelTest {
namespace {

std::string Collection(const std::vector<std::string>& features) {
  std::string text = R"({"type":"FeatureCollection","all":true,"version":5,"features":[)";
  for (size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
  return text + "]}";
}

class FeatureListServiceTest : public PanelWindowTest {
 protected:
  void SetUp() override {
    AreaTables::Instance().Clear();
    AreaTables::Instance().version = 0;
    ASSERT_TRUE(env.Start());
    uiShelf* shelf = AddShelf();
    panel = new UI::BkFeatureList(&window);
    panel->Build();  // takes the notifications over from the recorder
    ASSERT_TRUE(shelf->GetModel()->Append(panel));
    shelf->Reload();
    window.Layout();
    Tick();
  }
  // One area list request, answered (or failed) and handled.
  void AskForAreas() {
    RequestFeatures();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
    Tick();
  }
  int32_t Rows() { return panel->List()->GetItemCount(); }

  ServicesTestEnv env;
  UI::BkFeatureList* panel = nullptr;
};

TEST_F(FeatureListServiceTest, EveryFailedReadEmptiesTheListUntilTheServiceAnswersAgain) {
  env.fixture.SetBody("/features/get", Collection({AreaFeature(1, "航道", "东港", 121, 31),
                                                  AreaFeature(2, "锚地", "东港", 121.2, 31)}));
  AskForAreas();
  EXPECT_EQ(Rows(), 3);  // the header and two areas
  EXPECT_EQ(ShownToast(), "");

  using Vantir::Test::ServiceFault;
  for (auto fault : {ServiceFault::WrongStatus, ServiceFault::ShortBody, ServiceFault::Reset}) {
    SCOPED_TRACE(int(fault));
    window.HideToast();
    Tick();
    env.fixture.SetFault("/features/get", fault);
    AskForAreas();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(ShownToast(), UI::kAreaListFailedText);
  }
  EXPECT_EQ(env.fixture.Requests("/features/get").size(), 4u);

  // The same areas again: the list shows them again.
  window.HideToast();
  Tick();
  env.fixture.SetFault("/features/get", ServiceFault::None);
  AskForAreas();
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(ShownToast(), "");

  // Then changed areas replace them.
  env.fixture.SetBody("/features/get", Collection({AreaFeature(3, "码头", "北港", 122, 32)}));
  AskForAreas();
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(OP::JsonFeatures::Instance().At(1)->name, "码头");
}

}  // namespace
}  // namespace Vantir::PanelTest
