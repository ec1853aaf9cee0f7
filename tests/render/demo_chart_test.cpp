// The committed demo harbour and "world" cells: the catalogue lists them, every record of every
// cell reads back within its bounds, every style resolves against the presentation library, and
// the harbour holds what the drawing passes are exercised with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/style_record.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

using TestSupport::DemoChartFolder;

struct CellContents {
  std::map<std::string, int> featuresByClass;  // acronym -> features
  std::map<std::string, std::set<std::string>> values;  // "CLASS.ATTR" -> values seen
  int negativeSoundings = 0;
  int soundings = 0;
  int unresolved = 0;
  int64_t widestDrawnLeg = 0;  // centimetres east-west, over the legs of drawn area edges
  int undrawnEdges = 0;
  int undrawnOffTheMapEdge = 0;  // undrawn area edges with a point off the map's outer edge
};

// The map's half width in centimetres: the 180th meridian, and the clamped poles of the square map.
constexpr int64_t kMapHalfCm = 2003750834;

bool OnTheMapEdge(const PointI& p) {
  return std::llabs(std::llabs(p.x) - kMapHalfCm) <= 2 || std::llabs(std::llabs(p.y) - kMapHalfCm) <= 2;
}

void MeasureEdge(CellContents& c, uint8_t flags) {
  const PointArray& edge = EdgePoints();
  const PointI* p = edge.Points();
  if (flags & kEdgeNotDrawn) {
    ++c.undrawnEdges;
    for (int32_t i = 0; i < edge.Count(); ++i) {
      if (!OnTheMapEdge(p[i])) {
        ++c.undrawnOffTheMapEdge;
        break;
      }
    }
    return;
  }
  for (int32_t i = 1; i < edge.Count(); ++i)
    c.widestDrawnLeg = std::max<int64_t>(c.widestDrawnLeg, std::llabs(int64_t(p[i].x) - p[i - 1].x));
}

void Remember(CellContents& c, const std::string& cls) {
  const FeatureRecord& f = FeatureRecord::Current();
  for (const char* attr : {"DRVAL1", "PERSTA", "PEREND", "DATEND", "SECTR1", "NOBJNM", "OBJNAM", "VALSOU", "CATCAM",
                           "TOPSHP", "CATZOC", "CATCOV"}) {
    const AttributeDef* def = S57Catalogue::Instance().FindAttribute(attr);
    std::string v;
    if (def && f.GetAttribute(def->code, &v)) c.values[cls + "." + attr].insert(v);
  }
}

int UnresolvedIndexes(const InstructionList& list) {
  int bad = 0;
  for (const auto& inst : list) {
    switch (inst->type) {
      case kInstSY:
      case kInstSYA:
        bad += static_cast<const InstSY&>(*inst).symbol < 0;
        break;
      case kInstLC:
        bad += static_cast<const InstLC&>(*inst).lineStyle < 0;
        break;
      case kInstAP:
        bad += static_cast<const InstAP&>(*inst).areaPattern < 0;
        break;
      case kInstAC:
        bad += static_cast<const InstAC&>(*inst).colour < 0;
        break;
      case kInstLS:
        bad += static_cast<const InstLS&>(*inst).colour < 0;
        break;
      case kInstTX:
      case kInstTE:
        bad += static_cast<const InstTX&>(*inst).colour < 0;
        break;
      default:
        break;
    }
  }
  return bad;
}

// Reads every feature of the cell as the drawing passes would.
CellContents ReadCell(const std::string& name) {
  CellContents c;
  VTCFile cell;
  EXPECT_TRUE(cell.Open(DemoChartFolder() + name + ".vtc")) << name;
  EXPECT_TRUE(cell.LoadStyles()) << name;
  for (const IndexRecord& record : cell.IndexRecords()) {
    const ObjectClassDef* def = S57Catalogue::Instance().FindObjectClassByCode(int32_t(record.objectCode));
    EXPECT_NE(def, nullptr) << record.objectCode;
    const std::string cls = def ? def->acronym : "?";
    for (int32_t ref : {record.style1, record.style2}) {
      const StyleRecord* style = cell.Style(ref);
      EXPECT_NE(style, nullptr) << cls;
      if (style) c.unresolved += UnresolvedIndexes(style->instructions);
    }
    FeatureIterator it;
    it.InitAll(&cell, record);
    while (it.Next()) {
      ++c.featuresByClass[cls];
      if (record.primitive == 1) {
        const PointEntry p = it.CurrentPoint();
        EXPECT_TRUE(FeatureRecord::Current().Load(cell.File(), p.recordOffset)) << cls;
        if (record.objectCode == kSoundingObjectCode) {
          ++c.soundings;
          c.negativeSoundings += p.depth < 0;
        }
      } else {
        const LineEntry e = it.CurrentLine();
        AreaData& area = CurrentAreaData();
        if (!area.Read(cell.File(), e.geometryOffset, e.geometrySize)) {
          ADD_FAILURE() << "geometry of " << cls;
          continue;
        }
        for (int32_t i = 0; i < area.EdgeCount(); ++i) {
          EXPECT_TRUE(EdgePoints().Read(cell.File(), area.EdgeOffset(i), area.EdgeSize(i))) << cls;
          EXPECT_GE(EdgePoints().Count(), 2) << cls;
          MeasureEdge(c, area.EdgeFlag(i));
        }
        EXPECT_TRUE(FeatureRecord::Current().Load(cell.File(), e.geometryOffset + uint32_t(e.geometrySize))) << cls;
      }
      Remember(c, cls);
    }
  }
  return c;
}

class DemoChartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TestSupport::EnsureChartEngine()); }
};

TEST_F(DemoChartTest, CatalogueListsTheWorldAndThreeHarbourScales) {
  CellCatalog catalog(DemoChartFolder());
  ASSERT_TRUE(catalog.Load());
  const auto& entries = catalog.Entries();
  ASSERT_EQ(entries.size(), 4u);
  const CellEntry& world = *entries.at("world");
  const CellEntry& overview = *entries.at(TestSupport::kDemoOverviewCell);
  const CellEntry& approach = *entries.at(TestSupport::kDemoApproachCell);
  const CellEntry& harbour = *entries.at(TestSupport::kDemoHarbourCell);
  EXPECT_EQ(overview.compilationScale, 200000);
  EXPECT_EQ(approach.compilationScale, 50000);
  EXPECT_EQ(harbour.compilationScale, 10000);
  EXPECT_LT(world.level, overview.level);
  EXPECT_LT(overview.level, approach.level);
  EXPECT_LT(approach.level, harbour.level);
  // Each finer cell lies inside the coarser one; the world spans the whole Mercator square.
  auto inside = [](const CellEntry& a, const CellEntry& b) {
    return a.x1 >= b.x1 && a.y1 >= b.y1 && a.x2 <= b.x2 && a.y2 <= b.y2;
  };
  EXPECT_TRUE(inside(harbour, approach));
  EXPECT_TRUE(inside(approach, overview));
  EXPECT_TRUE(inside(overview, world));
  EXPECT_NEAR(world.x2 - world.x1, 2 * 20037508.34, 1.0);
}

TEST_F(DemoChartTest, HarbourCellHoldsEverythingThePassesDraw) {
  const CellContents c = ReadCell(TestSupport::kDemoHarbourCell);
  EXPECT_EQ(c.unresolved, 0);
  for (const char* cls : {"LNDARE", "COALNE", "SLCONS", "DEPARE", "DEPCNT", "SOUNDG", "BOYLAT", "BOYCAR", "BCNLAT",
                          "BCNCAR", "TOPMAR", "LIGHTS", "ACHARE", "RESARE", "FAIRWY", "WRECKS", "UWTROC", "OBSTRN",
                          "M_QUAL", "M_COVR", "SEAARE", "LNDRGN"}) {
    EXPECT_GT(c.featuresByClass.count(cls) ? c.featuresByClass.at(cls) : 0, 0) << cls;
  }
  EXPECT_EQ(c.values.at("DEPARE.DRVAL1"), (std::set<std::string>{"-2.0", "0.0", "5.0", "10.0", "20.0"}));
  EXPECT_GT(c.negativeSoundings, 0);
  EXPECT_GT(c.soundings, 1000);
  EXPECT_EQ(c.values.at("ACHARE.PERSTA"), std::set<std::string>{"--1101"});
  EXPECT_EQ(c.values.at("ACHARE.PEREND"), std::set<std::string>{"--0301"});
  EXPECT_GE(c.values.at("LIGHTS.SECTR1").size(), 3u);
  EXPECT_GE(c.values.at("BOYCAR.CATCAM").size(), 1u);
  EXPECT_EQ(c.values.at("WRECKS.VALSOU").size(), 1u);  // one wreck of known depth, one without
  EXPECT_TRUE(c.values.at("SEAARE.OBJNAM").count("DEMO CHART - NOT FOR NAVIGATION"));
  EXPECT_TRUE(c.values.at("SEAARE.NOBJNM").count("演示海图 不可用于航行"));
}

TEST_F(DemoChartTest, SmallerScaleCellsReadBackAndResolve) {
  for (const char* name : {TestSupport::kDemoOverviewCell, TestSupport::kDemoApproachCell}) {
    const CellContents c = ReadCell(name);
    EXPECT_EQ(c.unresolved, 0) << name;
    EXPECT_EQ(c.featuresByClass.at("DEPARE"), 5) << name;
    EXPECT_GT(c.soundings, 100) << name;
  }
}

TEST_F(DemoChartTest, WorldCellHoldsTheLandOfTheWorldOverTheSea) {
  const CellContents c = ReadCell("world");
  EXPECT_EQ(c.unresolved, 0);
  EXPECT_EQ(c.featuresByClass.size(), 2u);
  EXPECT_GT(c.featuresByClass.count("LNDARE") ? c.featuresByClass.at("LNDARE") : 0, 1000);
  EXPECT_EQ(c.featuresByClass.count("DEPARE") ? c.featuresByClass.at("DEPARE") : 0, 1)
      << "one deep-water area under the land";
  // Land that crosses the 180th meridian is cut there on the flat map: no coast runs across the
  // whole map, and the cuts (and Antarctica's closing along the bottom) lie on the map's edge,
  // where they are not drawn.
  EXPECT_LT(c.widestDrawnLeg, kMapHalfCm);
  EXPECT_GT(c.undrawnEdges, 5);
  EXPECT_EQ(c.undrawnOffTheMapEdge, 0);
}

}  // namespace
}  // namespace Vantir
