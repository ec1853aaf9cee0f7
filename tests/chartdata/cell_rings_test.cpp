// Ring assembly from edges and the coverage outlines of a cell.
#include "chartdata/cell_rings.h"

#include <gtest/gtest.h>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "foundation/shape.h"
#include "tests/chartdata/cell_test_util.h"
#include "tests/support/allocation_meter.h"
#include "tools/fixtures/cell_writer.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;
using TestSupport::AllocationMeter;

// Copies the points out because the scratch geometry is shared and the next assembly overwrites
// it. The points of all parts run together; PartSizes tells where one ring ends.
std::vector<PointI> RingPoints() {
  const GeometryI& g = ScratchGeometry();
  return std::vector<PointI>(g.Points(), g.Points() + g.PointCount());
}

TEST(CellRings, JoinsForwardAndReversedEdges) {
  TempFolder dir;
  CellWriter w(0);
  uint32_t a = w.AddEdge({{0, 0}, {10, 0}});
  // Stored from 20 to 10, this edge continues the first one only when it is read backwards. Sizes
  // in the edge references are bytes at 8 per point: 16 for two points, 24 for three.
  uint32_t b = w.AddEdge({{20, 0}, {10, 0}});
  uint32_t c = w.AddEdge({{20, 0}, {20, 10}, {0, 0}});
  auto single = w.AddLineFeature({{0, a, 16}, {kEdgeReversed, b, 16}}, {}, {1});
  auto closed = w.AddLineFeature({{0, a, 16}, {kEdgeReversed, b, 16}, {0, c, 24}}, {}, {});
  // The last argument gives the edges per ring: three for the first, one for the second. In the
  // first feature a lone count of 1 splits nothing, and both of its edges end up in one line.
  auto two = w.AddLineFeature({{0, a, 16}, {kEdgeReversed, b, 16}, {0, c, 24}, {kEdgeReversed, c, 24}}, {}, {3, 1});
  ASSERT_TRUE(w.WriteTo(dir.File("r.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("r.vtc")));

  // Read fills the shared current area, and AssembleRings, which takes no arguments, works from it
  // and leaves its result in the scratch geometry. The two calls therefore have to follow each
  // other in this order.
  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), single.first, single.second));
  ASSERT_TRUE(cell.AssembleRings());
  EXPECT_EQ(RingPoints(), (std::vector<PointI>{{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_LT(ScratchGeometry().PartCount(), 2);

  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), closed.first, closed.second));
  ASSERT_TRUE(cell.AssembleRings());
  // A joint is stored once: the edges have 2 + 2 + 3 points, and two joints leave 5.
  EXPECT_EQ(RingPoints(), (std::vector<PointI>{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 0}}));

  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), two.first, two.second));
  ASSERT_TRUE(cell.AssembleRings());
  const GeometryI& g = ScratchGeometry();
  ASSERT_EQ(g.PartCount(), 2);
  EXPECT_EQ(g.PartSizes()[0], 5);
  EXPECT_EQ(g.PartSizes()[1], 3);  // the reversed edge alone: all its points, last to first
  EXPECT_EQ(RingPoints().back(), (PointI{20, 0}));
}

TEST(CellRings, LongRingsGrowTheBufferAndBadEdgesFail) {
  TempFolder dir;
  CellWriter w(0);
  std::vector<EdgeRef> edges;
  for (int e = 0; e < 300; ++e) {
    uint32_t at = w.AddEdge({{e * 10, 0}, {e * 10 + 5, 1}, {e * 10 + 10, 0}});
    // The reversed edges do not really meet their neighbours: edge 0 ends at x = 10 while edge 1
    // read backwards starts at 20. The first point of each later edge is dropped by position,
    // without comparing it, which gives 3 + 299 * 2 = 601 points.
    edges.push_back({uint8_t(e % 2 ? kEdgeReversed : 0), at, 24});
  }
  auto many = w.AddLineFeature(edges, {}, {});
  // This offset lies far beyond the end of the file. Reading the area itself still succeeds, and
  // the failure comes from AssembleRings when it fetches the edge.
  auto broken = w.AddLineFeature({{0, 0x7FFFFFF0, 800}}, {}, {});
  ASSERT_TRUE(w.WriteTo(dir.File("l.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("l.vtc")));
  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), many.first, many.second));
  ASSERT_TRUE(cell.AssembleRings());
  EXPECT_EQ(ScratchGeometry().PointCount(), 3 + 299 * 2);
  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), broken.first, broken.second));
  EXPECT_FALSE(cell.AssembleRings());
}

// Each edge reference takes 8 bytes of the cell; one that names a long edge again adds the whole edge
// to the ring. An area of 1,500 references to one 3,000-point edge would be rings of 4.5 million
// points from a cell of 36 KB.
TEST(CellRings, AnAreaNamingOneEdgeOverAndOverFailsWithinWhatTheCellHolds) {
  TempFolder dir;
  CellWriter w(0);
  std::vector<PointI> line;
  for (int32_t i = 0; i < 3000; ++i) line.push_back({i, i % 7});
  const uint32_t edge = w.AddEdge(line);
  const std::vector<EdgeRef> again(1500, EdgeRef{0, edge, int32_t(line.size() * 8)});
  auto area = w.AddLineFeature(again, {}, {});
  auto twice = w.AddLineFeature({{0, edge, int32_t(line.size() * 8)}, {kEdgeReversed, edge, int32_t(line.size() * 8)}},
                                {}, {});
  const std::vector<uint8_t> bytes = w.Build();
  ASSERT_TRUE(w.WriteTo(dir.File("again.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("again.vtc")));

  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), area.first, area.second));
  {
    // The inner block limits the measurement to this one assembly. Returning false is not enough,
    // since the rings could be built first and rejected afterwards; the peak has to stay within
    // eight times the cell's size, far below the 36 MB that 4.5 million points would take.
    AllocationMeter meter;
    EXPECT_FALSE(cell.AssembleRings());
    if (AllocationMeter::Available()) {
      EXPECT_LE(meter.PeakBytes(), 8 * bytes.size());
    }
  }
  // An edge used forward and back (both sides of a cut) is still within the cell's points.
  ASSERT_TRUE(CurrentAreaData().Read(cell.File(), twice.first, twice.second));
  ASSERT_TRUE(cell.AssembleRings());
  // The turning point is shared by both passes and kept once, giving 5999 points.
  EXPECT_EQ(ScratchGeometry().PointCount(), 2 * 3000 - 1);
}

TEST(CellRings, CoverageFromCoverageAreasOrTheHeaderExtent) {
  TempFolder dir;
  {
    CellWriter w(0);
    // Integer coordinates are hundredths of the header's units: 1.5 becomes 150, and 4.004 becomes
    // 400 because the remainder is lost. The outline is a closed ring, so its first corner appears
    // again at the end.
    w.extent = RectD{1.5, 2, 3, 4.004};
    ASSERT_TRUE(w.WriteTo(dir.File("plain.vtc")));
  }
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("plain.vtc")));
  std::vector<std::vector<PointI>> rings;
  auto collect = [&rings](GeometryI& g) {
    rings.emplace_back(g.Points(), g.Points() + g.PointCount());
    return true;
  };
  cell.CollectCoverage(collect, nullptr);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0], (std::vector<PointI>{{150, 200}, {150, 400}, {300, 400}, {300, 200}, {150, 200}}));

  CellWriter w(1);
  uint32_t e1 = w.AddEdge({{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  uint32_t e2 = w.AddEdge({{500, 500}, {600, 500}, {500, 500}});
  auto covered = w.AddLineFeature({{0, e1, 32}}, {{18, "1"}}, {});
  // Attribute 18 decides whether an area counts as covered: "1" does and "2" does not. This area
  // uses the same edge as the one after it, so only the number of rings shows that it was skipped.
  auto notCovered = w.AddLineFeature({{0, e2, 24}}, {{18, "2"}}, {});
  auto second = w.AddLineFeature({{0, e2, 24}}, {{18, "1"}}, {});
  std::vector<IndexedEntry> entries;
  for (auto [at, size] : {covered, notCovered, second}) {
    entries.push_back({0, 0, 600, 600, LineEntryBytes(0, 0, 600, 600, at, size)});
  }
  w.SetIndexRecord(0, w.IndexEntries(302, 3, entries));
  ASSERT_TRUE(w.WriteTo(dir.File("cov.vtc")));
  // Opening again on the same object replaces the plain cell. Now that coverage areas exist, the
  // header extent adds no ring of its own, hence two rings and not three.
  ASSERT_TRUE(cell.Open(dir.File("cov.vtc")));
  rings.clear();
  cell.CollectCoverage(collect, nullptr);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].size(), 4u);
  EXPECT_EQ(rings[1][1], (PointI{600, 500}));

  rings.clear();
  // The ring is collected before the false result is formed, so exactly one is recorded before the
  // collection stops.
  cell.CollectCoverage([&](GeometryI& g) { return collect(g) && false; }, nullptr);
  EXPECT_EQ(rings.size(), 1u);  // the callback stopped the collection
  rings.clear();
  // The second callback is a cancel check that is asked before the first ring is delivered; a null
  // one, as above, means no cancelling.
  cell.CollectCoverage(collect, [] { return true; });
  EXPECT_TRUE(rings.empty());
}

}  // namespace
}  // namespace Vantir
