// Area rings from edges, and the coverage outlines of a cell.
#include "chartdata/cell_rings.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_record.h"
#include "foundation/shape.h"

namespace Vantir {

// An n of zero or less succeeds without touching the buffer. AssembleRings relies on this when a
// one-point edge shares its only point and passes p + 1 with a count of 0.
bool AppendRingPoints(const PointI* points, int32_t n) {
  if (n <= 0) return true;
  return ScratchGeometry().AppendPoints(points, n);
}

// The corners run left-top, left-bottom, right-bottom, right-top, and the first is repeated to
// close the ring.
bool AppendRectRing(const RectI& r) {
  const PointI outline[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top},
                             {r.left, r.top}};
  return ScratchGeometry().AppendPoints(outline, 5);
}

// The division drops a trailing partial pair: a 1004-byte file holds 125 whole pairs of 8 bytes,
// so the limit is 250.
uint64_t RingPointLimit(const CellFileHandle& file) { return 2 * (file.Size() / sizeof(PointI)); }

// Works on the record last read into CurrentAreaData, which must come from this same file. The
// result stays in the scratch geometry; on false that buffer may hold a partly built ring.
bool VTCFile::AssembleRings() {
  GeometryI& ring = ScratchGeometry();
  ring.Clear();
  AreaData& area = CurrentAreaData();
  PointArray& edge = EdgePoints();
  uint64_t pointsLeft = RingPointLimit(file_);
  const int32_t rings = area.RingCount() < 2 ? 1 : area.RingCount();
  // Runs on across rings because the record keeps one edge list: with ring sizes 3 and 2, ring 0
  // takes edges 0 to 2 and ring 1 takes 3 and 4.
  int32_t nextEdge = 0;
  for (int32_t r = 0; r < rings; ++r) {
    // Ring sizes were checked against the edge count when the record was read.
    int32_t edges = area.RingCount() < 2 ? area.EdgeCount() : area.RingSize(r);
    int32_t ringStart = ring.PointCount();
    for (int32_t e = 0; e < edges; ++e, ++nextEdge) {
      if (!edge.Read(file_, area.EdgeOffset(nextEdge), area.EdgeSize(nextEdge))) return false;
      int32_t n = edge.Count();
      if (n == 0) continue;
      // The whole edge is charged, shared point included, before anything is appended.
      if (uint64_t(n) > pointsLeft) return false;
      pointsLeft -= uint64_t(n);
      const PointI* p = edge.Points();
      // Every edge after the first shares its first point with the previous edge's last.
      int32_t skip = e == 0 ? 0 : 1;
      if ((area.EdgeFlag(nextEdge) & kEdgeReversed) == 0) {
        if (!AppendRingPoints(p + skip, n - skip)) return false;
      } else {
        // Read backwards, the shared point is the last stored one, so it is skipped at that end: 4
        // points with skip 1 give indexes 2, 1, 0.
        for (int32_t i = n - 1 - skip; i >= 0; --i) {
          int32_t before = ring.PointCount();
          if (ring.AddPoint(p[i].x, p[i].y) == before) return false;
        }
      }
    }
    // Part sizes count points, not edges, and are recorded only for two or more rings.
    if (rings >= 2 && !ring.AddPartSize(ring.PointCount() - ringStart)) return false;
  }
  return true;
}

// Each ring set is handed over in the shared scratch geometry, which the next area overwrites, so
// the callback must copy what it keeps. A false from it ends the walk, and so does a record that
// cannot be read, without the fallback below.
void VTCFile::CollectCoverage(std::function<bool(GeometryI&)> ringCallback, std::function<bool()> cancel) {
  auto cancelled = [&cancel] { return cancel && cancel(); };
  bool found = false;
  std::string value;
  for (size_t r = 0; r < index_.size(); ++r) {
    if (cancelled()) return;
    const IndexRecord rec = index_[r];
    if (rec.primitive != 3 || rec.objectCode != kCoverageObjectCode) continue;
    FeatureIterator it;
    it.InitAll(this, rec);
    for (;;) {
      if (cancelled()) return;
      if (!it.Next()) break;
      LineEntry entry = it.CurrentLine();
      FeatureRecord& feature = FeatureRecord::Current();
      // The feature record starts right behind its geometry: offset 1000 and size 200 put it at
      // 1200.
      if (!feature.Load(file_, entry.geometryOffset + uint32_t(entry.geometrySize))) return;
      if (!feature.GetAttribute(kCatcovAttributeCode, &value) || value.empty()) continue;
      if (std::atoi(value.c_str()) != 1) continue;
      if (!CurrentAreaData().Read(file_, entry.geometryOffset, entry.geometrySize) || !AssembleRings()) return;
      found = true;
      if (ringCallback && !ringCallback(ScratchGeometry())) return;
    }
  }
  // Only a walk that met no area with value 1 falls back to the cell's extent, scaled by 100 and
  // rounded, so 12.34 becomes 1234.
  if (found || cancelled()) return;
  GeometryI& ring = ScratchGeometry();
  ring.Clear();
  ring.Reserve(5, 0);
  AppendRectRing(RectI{RoundToInt32(extent_.left * 100), RoundToInt32(extent_.top * 100),
                       RoundToInt32(extent_.right * 100), RoundToInt32(extent_.bottom * 100)});
  if (ringCallback) ringCallback(ring);
}

}  // namespace Vantir
