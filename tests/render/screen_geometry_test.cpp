// Feature geometry on the screen: area rings assembled from shared edges (reversed edges, several
// rings), clipping, projection of shapes and the label points of areas and edges with their size
// and coverage tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "foundation/shape.h"
#include "presentation/csp_drawer.h"
#include "presentation/display_settings.h"
#include "render/s52/coverage_mask.h"
#include "render/canvas/display_units.h"
#include "render/geometry/polygon_clipper.h"
#include "render/s52/screen_geometry.h"
#include "render/geometry/view_transform.h"
#include "tests/support/allocation_meter.h"
#include "tools/fixtures/cell_writer.h"

namespace Vantir {
namespace {

using TestSupport::EdgeRef;

// One pixel per metre, no rotation: screen points map to whole world centimetres.
class ScreenGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Viewport v;
    v.snapScale = false;
    v.scale = 1.0;
    v.offsetX = 0;
    v.offsetY = 0;
    PassViewTransform().Setup(v, 1);
    savedPixel_ = GetPixelSizeMm();
    SetPixelSizeMm(0.2f);
    DisplaySettings& s = DisplaySettings::Instance();
    savedInView_ = s.labelInViewOnly;
    savedMin_ = s.labelMinSizeMm;
    s.labelInViewOnly = false;
    s.labelMinSizeMm = 15.0f;
    GetPolygonClipper().SetClipWindow(RectI{0, 0, 1000, 1000});
    path_ = (std::filesystem::temp_directory_path() / ("screen_geom_" + std::to_string(::getpid()) + ".vtc")).string();
  }
  void TearDown() override {
    SetPixelSizeMm(savedPixel_);
    DisplaySettings::Instance().labelInViewOnly = savedInView_;
    DisplaySettings::Instance().labelMinSizeMm = savedMin_;
    file_.Close();
    std::remove(path_.c_str());
  }
  static PointI W(int32_t x, int32_t y) {
    double X, Y;
    PassViewTransform().ScreenToWorld(x, y, &X, &Y);
    return PointI{int32_t(std::lround(X)), int32_t(std::lround(Y))};
  }
  std::vector<PointI> Edge(std::initializer_list<std::pair<int, int>> screen) {
    std::vector<PointI> out;
    for (auto [x, y] : screen) out.push_back(W(x, y));
    return out;
  }
  // Writes the edges and one area record over them, opens the cell and reads the area.
  void LoadArea(const std::vector<std::vector<PointI>>& edges, const std::vector<uint8_t>& flags,
                const std::vector<int32_t>& rings) {
    TestSupport::CellWriter writer(0);
    std::vector<EdgeRef> refs;
    for (size_t i = 0; i < edges.size(); ++i) {
      refs.push_back({flags[i], writer.AddEdge(edges[i]), int32_t(edges[i].size() * 8)});
    }
    auto [offset, size] = writer.AddLineFeature(refs, {}, rings);
    ASSERT_TRUE(writer.WriteTo(path_));
    ASSERT_TRUE(file_.Open(path_));
    ASSERT_TRUE(CurrentAreaData().Read(file_, offset, size));
  }
  static std::vector<std::pair<int, int>> Points(const GeometryI& g) {
    std::vector<std::pair<int, int>> out;
    for (int32_t i = 0; i < g.PointCount(); ++i) out.push_back({g.Points()[i].x, g.Points()[i].y});
    return out;
  }

  float savedPixel_ = 0.2f;
  bool savedInView_ = false;
  float savedMin_ = 15.0f;
  std::string path_;
  CellFileHandle file_;
};

TEST_F(ScreenGeometryTest, RingFromAForwardAndAReversedEdge) {
  LoadArea({Edge({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {40, 20}}), Edge({{10, 10}, {10, 20}, {20, 20}, {40, 20}})},
           {0x00, 0x20}, {1});
  RectI bounds;
  GeometryI* g = BuildScreenRings(file_, &bounds);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Points(*g), (std::vector<std::pair<int, int>>{
                            {10, 10}, {20, 10}, {30, 10}, {40, 10}, {40, 20}, {20, 20}, {10, 20}, {10, 10}}));
  EXPECT_EQ(bounds, (RectI{10, 10, 40, 20}));
}

TEST_F(ScreenGeometryTest, SeveralRingsBecomeParts) {
  LoadArea({Edge({{0, 0}, {100, 0}, {100, 100}}), Edge({{100, 100}, {0, 100}, {0, 0}}),
            Edge({{10, 10}, {20, 10}, {20, 20}, {10, 10}}), Edge({{50, 50}, {60, 50}, {60, 60}, {50, 50}})},
           {0, 0, 0, 0}, {2, 1, 1});
  RectI bounds;
  GeometryI* g = BuildScreenRings(file_, &bounds);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->PartCount(), 3);
  EXPECT_EQ(g->PartSizes()[0], 5);
  EXPECT_EQ(g->PartSizes()[1], 4);
  EXPECT_EQ(g->PartSizes()[2], 4);
  EXPECT_EQ(g->PointCount(), 13);
  EXPECT_EQ(bounds, (RectI{0, 0, 100, 100}));
}

// The area's 1,500 edge references (8 bytes each) all name one 3,000-point edge: as many screen
// points as that would be millions from a cell of 36 KB, so the area fails within what the cell holds.
TEST_F(ScreenGeometryTest, AnAreaNamingOneEdgeOverAndOverFails) {
  std::vector<std::pair<int, int>> screen;
  for (int i = 0; i < 3000; ++i) screen.push_back({i % 1000, i / 1000 + i % 3});
  std::vector<PointI> line;
  for (auto [x, y] : screen) line.push_back(W(x, y));
  TestSupport::CellWriter writer(0);
  const uint32_t edge = writer.AddEdge(line);
  auto [offset, size] = writer.AddLineFeature(std::vector<EdgeRef>(1500, EdgeRef{0, edge, int32_t(line.size() * 8)}), {}, {1});
  const size_t cellBytes = writer.Build().size();
  ASSERT_TRUE(writer.WriteTo(path_));
  ASSERT_TRUE(file_.Open(path_));
  ASSERT_TRUE(CurrentAreaData().Read(file_, offset, size));
  TestSupport::AllocationMeter meter;
  RectI bounds;
  EXPECT_EQ(BuildScreenRings(file_, &bounds), nullptr);
  if (TestSupport::AllocationMeter::Available()) {
    EXPECT_LE(meter.PeakBytes(), 8 * cellBytes);
  }
}

TEST_F(ScreenGeometryTest, ClippedRingsOnlyWhenTheyLeaveTheWindow) {
  LoadArea({Edge({{-50, 10}, {60, 10}, {60, 60}, {-50, 60}, {-50, 10}})}, {0}, {1});
  GetPolygonClipper().SetClipWindow(RectI{0, 0, 100, 100});
  RectI bounds;
  GeometryI* g = BuildClippedScreenRings(file_, &bounds);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, &GetPolygonClipper().output);
  EXPECT_EQ(bounds, (RectI{0, 10, 60, 60}));
  for (int32_t i = 0; i < g->PointCount(); ++i) EXPECT_GE(g->Points()[i].x, 0);
  GetPolygonClipper().SetClipWindow(RectI{-100, 0, 100, 100});
  EXPECT_EQ(BuildClippedScreenRings(file_, &bounds), &ScratchGeometry());
}

TEST_F(ScreenGeometryTest, AreaLabelNeedsSizeAndAnUncoveredPoint) {
  // 0.2 mm pixels: the minimum label extent of 15 mm is 75 pixels; the larger side must exceed it.
  struct Case {
    int width;
    bool labelled;
  } cases[] = {{74, false}, {75, false}, {76, true}};
  for (const Case& c : cases) {
    LoadArea({Edge({{100, 100}, {100 + c.width, 100}, {100 + c.width, 120}, {100, 120}, {100, 100}})}, {0}, {1});
    AreaLabel& label = CurrentAreaLabel();
    label.Reset();
    EXPECT_EQ(label.Compute(file_, nullptr), c.labelled) << c.width;
    EXPECT_TRUE(label.computed);
    file_.Close();
  }
  LoadArea({Edge({{100, 100}, {176, 100}, {176, 120}, {100, 120}, {100, 100}})}, {0}, {1});
  AreaLabel& label = CurrentAreaLabel();
  label.Reset();
  ASSERT_TRUE(label.Compute(file_, nullptr));
  EXPECT_GT(label.x, 100);
  EXPECT_LT(label.x, 176);
  CoverageMask mask;
  mask.Reset(RectI{0, 0, 300, 300});
  const PointI square[5] = {{50, 50}, {250, 50}, {250, 250}, {50, 250}, {50, 50}};
  mask.AddPolygon(ShapeView{kShapeArea, 5, 0, nullptr, square});
  label.Reset();
  EXPECT_FALSE(label.Compute(file_, &mask));
  // Once computed the answer stays, whatever the mask says afterwards.
  EXPECT_FALSE(label.Compute(file_, nullptr));
}

TEST_F(ScreenGeometryTest, LabelOfAnAreaReachingOutOfTheView) {
  // Most of the area lies left of the window; its own label point falls outside.
  LoadArea({Edge({{-2000, 100}, {100, 100}, {100, 300}, {-2000, 300}, {-2000, 100}})}, {0}, {1});
  GetPolygonClipper().SetClipWindow(RectI{0, 0, 1000, 1000});
  AreaLabel& label = CurrentAreaLabel();
  label.Reset();
  ASSERT_TRUE(label.Compute(file_, nullptr));
  EXPECT_LT(label.x, 0);
  DisplaySettings::Instance().labelInViewOnly = true;
  label.Reset();
  ASSERT_TRUE(label.Compute(file_, nullptr));
  EXPECT_GE(label.x, 0);
  EXPECT_LE(label.x, 100);
}

TEST_F(ScreenGeometryTest, EdgeLabelAtTheMidpointOfALongEnoughEdge) {
  TestSupport::CellWriter writer(0);
  const std::vector<PointI> exact = Edge({{0, 10}, {75, 10}});
  const std::vector<PointI> longer = Edge({{0, 10}, {50, 10}, {50, 60}});
  const uint32_t a = writer.AddEdge(exact), b = writer.AddEdge(longer);
  ASSERT_TRUE(writer.WriteTo(path_));
  ASSERT_TRUE(file_.Open(path_));
  EdgeLabel label;
  EdgeEntry entry{a, 16, 0, false, false, 1, nullptr};
  EXPECT_FALSE(label.Compute(entry, file_, nullptr));  // exactly the minimum is not enough
  label.Reset();
  entry = EdgeEntry{b, 24, 0, false, false, 1, nullptr};
  ASSERT_TRUE(label.Compute(entry, file_, nullptr));
  EXPECT_EQ(label.x, 50);
  EXPECT_EQ(label.y, 10);
  label.Reset();
  entry.size = 4000;  // runs past the file: no label
  EXPECT_FALSE(label.Compute(entry, file_, nullptr));
}

TEST_F(ScreenGeometryTest, ShapesProjectPartByPart) {
  const std::vector<PointI> pts = {W(0, 0), W(10, 0), W(10, 10), W(20, 20), W(30, 20)};
  const int32_t parts[2] = {3, 2};
  ProjectShapeToScratch(ShapeView{kShapeLine, 5, 2, parts, pts.data()});
  const GeometryI& g = ScratchGeometry();
  ASSERT_EQ(g.PartCount(), 2);
  EXPECT_EQ(g.PartSizes()[0], 3);
  EXPECT_EQ(g.PartSizes()[1], 2);
  EXPECT_EQ(Points(g), (std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}}));
  // Part sizes that claim more points than the shape has give nothing.
  const int32_t bad[2] = {3, 9};
  ProjectShapeToScratch(ShapeView{kShapeLine, 5, 2, bad, pts.data()});
  EXPECT_EQ(ScratchGeometry().PointCount(), 0);
  // In place: world points in the scratch geometry become screen points.
  ASSERT_TRUE(ScratchGeometry().Assign(pts.data(), 5, parts, 2));
  ProjectScratchGeometry();
  EXPECT_EQ(Points(ScratchGeometry()),
            (std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}}));
}

}  // namespace
}  // namespace Vantir
