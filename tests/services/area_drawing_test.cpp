// Monitored areas drawn with the drawing assist against the services fixture: a point is sent by
// its click, lines and areas collect clicks and are sent by the double click (areas closed), the
// finished drawing takes no more clicks, and the double click of no drawing is left to the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "render/overlays/assist_data.h"
#include "services/area_drawing.h"
#include "services/monitored_area.h"
#include "services/service_task.h"
#include "tests/services/services_test_env.h"

namespace Vantir {
namespace {

constexpr const char* kAddPath = "/features/add";

class AreaDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.Start());
    env_.fixture.SetBody(kAddPath, R"({"result":true})");
    GetAssistData().Reset();
  }
  void TearDown() override { GetAssistData().Reset(); }

  void StartDrawing(uint8_t tool) {
    AssistData& assist = GetAssistData();
    assist.Reset();
    assist.tool = tool;
    assist.drawing = true;
  }
  bool Click(float x, float y) { return AreaDrawingClick(viewport_, mercator_, x, y, Toast()); }
  bool DoubleClick(float x, float y) { return AreaDrawingDoubleClick(viewport_, mercator_, x, y, Toast()); }
  AreaDrawingToast Toast() {
    return [this](const std::string& text) { toasts_.push_back(text); };
  }
  // The features of the add requests received so far, once `count` have been answered.
  std::vector<Json> SentFeatures(int count) {
    EXPECT_TRUE(env_.PumpUntil([&] { return env_.Count(kAddFeatureRequest, true) >= count; }));
    std::vector<Json> out;
    for (const auto& request : env_.fixture.Requests(kAddPath)) {
      const Json body = Json::parse(request.body, nullptr, false);
      if (body.is_object() && body["features"].is_array() && body["features"].size() == 1)
        out.push_back(body["features"][0]);
    }
    return out;
  }

  // The whole world on 512 x 512 pixels: the centre is longitude 0, latitude 0, a quarter of the
  // width is 90 degrees of longitude.
  Viewport viewport_;
  Mercator mercator_;
  ServicesTestEnv env_;
  std::vector<std::string> toasts_;
};

// Longitude and latitude of a GeoJSON position.
void ExpectPosition(const Json& position, double lon, double lat) {
  ASSERT_TRUE(position.is_array());
  ASSERT_EQ(position.size(), 2u);
  EXPECT_NEAR(position[0].get<double>(), lon, 1e-6);
  EXPECT_NEAR(position[1].get<double>(), lat, 1e-6);
}

TEST_F(AreaDrawingTest, APointIsSentByItsClickAndTheFinishedDrawingTakesNoMoreClicks) {
  StartDrawing(AssistData::kPoint);
  EXPECT_TRUE(Click(384, 256));
  EXPECT_TRUE(GetAssistData().finished);
  const std::vector<Json> sent = SentFeatures(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["geometry"]["type"], "Point");
  ExpectPosition(sent[0]["geometry"]["coordinates"], 90, 0);
  EXPECT_EQ(sent[0]["properties"][kAreaNameKey], "未命名");
  EXPECT_TRUE(sent[0]["properties"][kAreaLastKey].is_string());
  EXPECT_FALSE(sent[0]["properties"].contains("VANTIR_ID")) << "a new area has no server id";

  // Finished: clicks are left to the shell's picking and add nothing.
  EXPECT_FALSE(Click(128, 256));
  EXPECT_FALSE(DoubleClick(128, 256));
  EXPECT_EQ(GetAssistData().points.size(), 1u);
  EXPECT_TRUE(toasts_.empty()) << "a sent area is not answered with a message";
  EXPECT_EQ(env_.fixture.Requests(kAddPath).size(), 1u);
}

TEST_F(AreaDrawingTest, LinesAndAreasCollectClicksAndAreSentByTheDoubleClick) {
  struct Case {
    uint8_t tool;
    std::vector<PointF> clicks;  // the last is the double click
    const char* type;
    std::vector<PointD> expected;  // longitude, latitude
  };
  // The latitude of the pixel row 128, a quarter of the world's height above the equator.
  double lon = 0, north = 0;
  mercator_.Inverse(0, Viewport::kWorldHalf / 2, &lon, &north);
  const Case cases[] = {
      // A double click on the last clicked place adds nothing more: its clicks repeat that point.
      {AssistData::kLine, {{256, 256}, {384, 256}, {384, 256}}, "LineString", {{0, 0}, {90, 0}}},
      {AssistData::kArea, {{256, 256}, {384, 256}, {128, 256}}, "Polygon", {{0, 0}, {90, 0}, {-90, 0}, {0, 0}}},
      // A ring that already ends where it starts is not closed a second time.
      {AssistData::kArea,
       {{256, 256}, {384, 256}, {384, 128}, {256, 256}},
       "Polygon",
       {{0, 0}, {90, 0}, {90, north}, {0, 0}}},
  };
  int sentSoFar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StartDrawing(c.tool);
    for (size_t i = 0; i + 1 < c.clicks.size(); ++i) {
      EXPECT_TRUE(Click(c.clicks[i].x, c.clicks[i].y));
      EXPECT_FALSE(GetAssistData().finished) << "only the double click ends a line or an area";
    }
    // The double click's two releases arrive as clicks first.
    EXPECT_TRUE(Click(c.clicks.back().x, c.clicks.back().y));
    EXPECT_TRUE(Click(c.clicks.back().x, c.clicks.back().y));
    EXPECT_EQ(env_.fixture.Requests(kAddPath).size(), size_t(sentSoFar));
    EXPECT_TRUE(DoubleClick(c.clicks.back().x, c.clicks.back().y));
    EXPECT_TRUE(GetAssistData().finished);
    const std::vector<Json> sent = SentFeatures(++sentSoFar);
    ASSERT_EQ(sent.size(), size_t(sentSoFar));
    const Json& geometry = sent.back()["geometry"];
    EXPECT_EQ(geometry["type"], c.type);
    const Json& positions = c.tool == AssistData::kArea ? geometry["coordinates"][0] : geometry["coordinates"];
    ASSERT_EQ(positions.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) ExpectPosition(positions[i], c.expected[i].x, c.expected[i].y);
  }
  EXPECT_TRUE(toasts_.empty()) << "a sent area is not answered with a message";
}

TEST_F(AreaDrawingTest, TooFewDifferentPointsAreRefusedAndTheDrawingStaysOpen) {
  struct Case {
    uint8_t tool;
    std::vector<PointF> clicks;  // the last is the double click
    const char* toast;
  };
  const Case cases[] = {
      {AssistData::kLine, {{256, 256}}, kTooFewLinePointsText},
      {AssistData::kArea, {{256, 256}}, kTooFewAreaPointsText},
      {AssistData::kArea, {{256, 256}, {384, 256}}, kTooFewAreaPointsText},
      {AssistData::kArea, {{256, 256}, {384, 256}, {256, 256}}, kTooFewAreaPointsText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks.size());
    toasts_.clear();
    StartDrawing(c.tool);
    for (const PointF& p : c.clicks) EXPECT_TRUE(Click(p.x, p.y));
    EXPECT_TRUE(Click(c.clicks.back().x, c.clicks.back().y));
    EXPECT_TRUE(DoubleClick(c.clicks.back().x, c.clicks.back().y)) << "the double click is taken";
    EXPECT_EQ(toasts_, std::vector<std::string>{c.toast});
    EXPECT_FALSE(GetAssistData().finished);
    EXPECT_TRUE(GetAssistData().drawing);
  }
  // The open drawing goes on: one more point makes a triangle, and it is sent.
  EXPECT_TRUE(Click(384, 128));
  EXPECT_TRUE(DoubleClick(384, 128));
  EXPECT_TRUE(GetAssistData().finished);
  EXPECT_EQ(SentFeatures(1).size(), 1u);
}

TEST_F(AreaDrawingTest, DoubleClicksOutsideALineOrAreaDrawingAreLeftToTheShell) {
  // No drawing at all.
  EXPECT_FALSE(Click(10, 10));
  EXPECT_FALSE(DoubleClick(10, 10));
  // The point tool is sent by clicks only.
  StartDrawing(AssistData::kPoint);
  GetAssistData().drawing = false;
  EXPECT_FALSE(DoubleClick(10, 10));
  // A line tool chosen but not drawing.
  StartDrawing(AssistData::kLine);
  GetAssistData().drawing = false;
  EXPECT_FALSE(DoubleClick(10, 10));
  EXPECT_TRUE(GetAssistData().points.empty());
  EXPECT_TRUE(env_.fixture.Requests(kAddPath).empty());
}

TEST(DrawnArea, NoAreaWithoutPointsOrForAnUnknownTool) {
  const Mercator mercator;
  EXPECT_EQ(MakeDrawnArea(AssistData::kArea, {}, mercator), nullptr);
  EXPECT_EQ(MakeDrawnArea(AssistData::kNone, {{0, 0}}, mercator), nullptr);
  const auto area = MakeDrawnArea(AssistData::kArea, {{0, 0}}, mercator);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->id, 0);
  EXPECT_EQ(area->name, "未命名");
}

}  // namespace
}  // namespace Vantir
